#pragma once

#include "UiKitExport.h"

#include <QLabel>

// A label that reports clicks: every left click inside it emits
// customClick(); a linked label (setBLinked) also looks like a link (pointing
// hand, underlined while hovered) and emits sigClickLabel().
class UIKIT_EXPORT LumoLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LumoLabel(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    explicit LumoLabel(const QString& text, QWidget* parent = nullptr);
    ~LumoLabel() override;

    void setBLinked(bool linked);
    bool isBLinked() const { return m_linked; }

signals:
    void customClick();
    void sigClickLabel();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setUnderline(bool underline);

    bool m_linked = false;
    bool m_pressed = false;
};
