#pragma once

#include "UiKitExport.h"

#include <QCheckBox>

// The check box of the common look; behaves as a QCheckBox.
class UIKIT_EXPORT LumoCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit LumoCheckBox(QWidget* parent = nullptr);
    explicit LumoCheckBox(const QString& text, QWidget* parent = nullptr);
    ~LumoCheckBox() override;
};
