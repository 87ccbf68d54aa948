#pragma once

#include "UiKitExport.h"

#include <QRadioButton>

// The radio button of the common look; behaves as a QRadioButton.
class UIKIT_EXPORT LumoRadioButton : public QRadioButton
{
    Q_OBJECT

public:
    explicit LumoRadioButton(QWidget* parent = nullptr);
    explicit LumoRadioButton(const QString& text, QWidget* parent = nullptr);
    ~LumoRadioButton() override;
};
