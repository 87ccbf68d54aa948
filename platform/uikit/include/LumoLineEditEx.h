#pragma once

#include "UiKitExport.h"

#include <QLineEdit>

class QKeyEvent;
class QMouseEvent;

// A line edit that reports every key press that reaches it and every mouse
// press on it before handling them as any QLineEdit does. The events are
// valid only during the signal.
class UIKIT_EXPORT LumoLineEditEx : public QLineEdit
{
    Q_OBJECT

public:
    explicit LumoLineEditEx(QWidget* parent = nullptr);
    explicit LumoLineEditEx(const QString& text, QWidget* parent = nullptr);
    ~LumoLineEditEx() override;

signals:
    void LineEditKeyPressEvent(QKeyEvent* event);
    void LineEditMousePressEvent(QMouseEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
