#pragma once

// The nickname of a seat or ranking row. A seat column can be narrower than
// a long nickname: the label then gives up width instead of pushing the row
// out of its column, draws the name cut at its right end with an ellipsis,
// and offers the whole name as its tooltip. text() stays the whole name.

#include <QLabel>

class SeatNameLabel : public QLabel
{
    Q_OBJECT

public:
    explicit SeatNameLabel(QWidget* parent = nullptr);

    // The name as drawn in the current width.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
