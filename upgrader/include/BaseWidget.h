#pragma once

#include "UpgraderExport.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

class LumoPushButton;

// A frameless window with rounded corners and a coloured title band that the
// user drags with the left mouse button.
class UPGRADER_EXPORT BaseWidget : public QWidget
{
    Q_OBJECT

public:
    explicit BaseWidget(QWidget* parent = nullptr);
    ~BaseWidget() override;

    // Places a window without a parent in the middle of its screen's free
    // area; the update dialogs open there, not at the screen's corner.
    static void centreOnScreen(QWidget* window);

protected:
    // Gives the title band's close button the skin's close pictures (normal,
    // under the pointer, pressed), drawn at their own size: the band is taller
    // than the picture, and a stretched cross reads as the letter X.
    static void useCloseArt(LumoPushButton* button);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The first show places the window in the middle of the screen.
    void showEvent(QShowEvent* event) override;

private:
    bool m_placed = false;
    bool m_pressed = false;
    QPoint m_offset;
    QRect m_rect;
    QString m_text;
    QColor m_titleColor{183, 96, 142};
};
