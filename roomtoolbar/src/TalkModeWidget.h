#pragma once

#include <QMargins>
#include <QWidget>

#include <optional>

// The tool bar's talk-mode indicator: a plain container of a picture and a
// text that looks raised while hovered, pressed while held, and emits
// clicked() on every release.
class TalkModeWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TalkModeWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~TalkModeWidget() override;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The margins before the press; restored at the release.
    std::optional<QMargins> m_marginsBeforePress;
};
