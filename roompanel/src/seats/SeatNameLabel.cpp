#include "SeatNameLabel.h"

#include "PlainText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

SeatNameLabel::SeatNameLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
}

QString SeatNameLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize SeatNameLabel::minimumSizeHint() const
{
    // Room for the ellipsis alone: any name fits by being shortened.
    const QSize hint = QLabel::minimumSizeHint();
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")), hint.height());
}

void SeatNameLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QString shown = shownText();
    // The whole name is at hand under the pointer whenever it is cut, as
    // written (a tool tip reads markup whenever the text looks like it).
    const QString tip = shown == text() ? QString() : PlainText::toolTip(text());
    if (toolTip() != tip)
        setToolTip(tip);
    style()->drawItemText(&painter, contentsRect(),
                          QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
}
