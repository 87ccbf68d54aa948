#pragma once

#include <QLabel>
#include <QPixmap>

// The tool bar's own head picture, drawn as a circle with a light border;
// emits customClick() when the mouse button is released on it.
class UserHeadPicLabel : public QLabel
{
    Q_OBJECT

public:
    explicit UserHeadPicLabel(QWidget* parent = nullptr);
    ~UserHeadPicLabel() override;

    // Keeps the picture and schedules a repaint.
    void SetHeadPixmap(QPixmap pixmap);
    QPixmap HeadPixmap() const { return m_headPixmap; }

signals:
    void customClick();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_headPixmap;
};
