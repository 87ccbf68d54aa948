#pragma once

#include "UiKitExport.h"

#include <QColor>
#include <QPoint>
#include <QWidget>

// Base of the frameless windows: it turns its window frameless with a
// translucent background, paints a soft drop shadow in a band along its
// edges and lets the user drag the window by pressing anywhere on it that a
// child does not take.
//
// Subclasses keep their content inside the band (their layout margins) and
// call the paint, mouse-press and mouse-release handlers after their own.
class UIKIT_EXPORT DropShadowWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DropShadowWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~DropShadowWidget() override;

    // Width of the shadow band in pixels (5 unless changed); 0 paints none.
    void SetShadowWidth(int width);
    int ShadowWidth() const { return m_shadowWidth; }
    // Colour of the shadow next to the content; it fades out to the edge.
    void SetShadowColor(const QColor& color);
    QColor ShadowColor() const { return m_shadowColor; }

    // Dragging with the left button moves the window (on unless switched off).
    void SetDraggable(bool draggable);
    bool IsDraggable() const { return m_draggable; }
    // True between a left press that starts a drag and its release.
    bool IsDragging() const { return m_dragging; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_shadowWidth = 5;
    QColor m_shadowColor{0, 0, 0, 60};
    bool m_draggable = true;
    bool m_dragging = false;
    // Press position relative to the window's top-left corner.
    QPoint m_dragOffset;
};
