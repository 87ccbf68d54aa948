#pragma once

// A widget dragged with the left mouse button anywhere on its free surface.

#include "PlayViewExport.h"

#include <QPoint>
#include <QWidget>

class PLAYVIEW_EXPORT MoveWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MoveWidget(QWidget* parent = nullptr);
    ~MoveWidget() override;

    bool IsMoving() const { return m_bMove; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool m_bMove = false;
    QPoint m_ptOffset;
};
