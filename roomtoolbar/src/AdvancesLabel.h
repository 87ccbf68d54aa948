#pragma once

#include <QLabel>

// The "Advanced" label of the audio settings pop-up: a press asks the data
// library's hub for the advanced audio and video settings.
class AdvancesLabel : public QLabel
{
    Q_OBJECT

public:
    explicit AdvancesLabel(QWidget* parent = nullptr);
    ~AdvancesLabel() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
