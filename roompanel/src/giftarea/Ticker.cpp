/*
 * Moves the text by one pixel per 60 ms tick: step advances the offset and paintEvent draws from
 * it. The timer lives from showEvent to hideEvent, and an id of 0 marks that there is none.
 */
#include "Ticker.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimerEvent>

Ticker::Ticker(QWidget* parent)
    : QWidget(parent), m_strText(QStringLiteral("是孤舟就该忍下满帆的寂寞！！！     "))
{}

Ticker::~Ticker() = default;

void Ticker::setText(const QString& newText)
{
    m_strText = newText;
    update();
    updateGeometry();
}

QSize Ticker::sizeHint() const
{
    return fontMetrics().size(0, m_strText);
}

void Ticker::step()
{
    ++m_nOffset;
    // After one full text width the picture equals that of offset 0, so the wrap is invisible.
    if (m_nOffset >= fontMetrics().horizontalAdvance(m_strText)) {
        m_nOffset = 0;
    }
    scroll(-1, 0);
}

void Ticker::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const int textWidth = fontMetrics().horizontalAdvance(m_strText);
    // With a width of zero the loop below would never advance.
    if (textWidth < 1) {
        return;
    }
    // A text of 100 pixels at offset 30 in a widget of 250 is drawn at -30, 70 and 170.
    for (int x = -m_nOffset; x < width(); x += textWidth) {
        painter.drawText(x, 0, textWidth, height(), Qt::AlignLeft | Qt::AlignVCenter, m_strText);
    }
}

void Ticker::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_nTimerId) {
        step();
    } else {
        QWidget::timerEvent(event);
    }
}

void Ticker::showEvent(QShowEvent* /*event*/)
{
    if (m_nTimerId == 0) {
        m_nTimerId = startTimer(60, Qt::CoarseTimer);
    }
}

void Ticker::hideEvent(QHideEvent* /*event*/)
{
    killTimer(m_nTimerId);
    m_nTimerId = 0;
}
