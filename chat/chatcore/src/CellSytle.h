#pragma once

#include <QColor>
#include <QWidget>

class QVBoxLayout;

// The frame of one grid position: holds at most one cell, centred, and draws
// a 1-pixel border in its colour.
class CellSytle : public QWidget
{
    Q_OBJECT

public:
    explicit CellSytle(QWidget* parent = nullptr);

    void SetColor(const QColor& color);
    QColor color() const { return m_color; }
    QVBoxLayout* cellLayout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_layout; // owned by the widget
    QColor m_color = Qt::black;
};
