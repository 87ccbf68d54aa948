#pragma once

// A marquee: one line of text scrolls from right to left without end,
// repeated side by side so that the line is always full. It scrolls only
// while shown; the offset survives hiding and new texts.

#include "RoomPanelExport.h"

#include <QWidget>

class Ticker : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    explicit Ticker(QWidget* parent = nullptr);
    ~Ticker() override;

    void setText(const QString& newText);
    QString text() const { return m_strText; }
    QSize sizeHint() const override;

    int offset() const { return m_nOffset; }
    int timerId() const { return m_nTimerId; }
    // One step of the scroll (the timer calls it; tests drive it).
    void step();

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString m_strText;
    int m_nOffset = 0;
    int m_nTimerId = 0;
};
