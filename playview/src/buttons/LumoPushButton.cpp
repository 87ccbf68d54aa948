/*
 * Paints buttons from picture files and text instead of the platform style. The picture button's
 * mouse handlers keep a small state number, and paintEvent picks the normal, hover or pressed file
 * from it. AVButton extends that class with its own caption, while the report tab just draws text
 * and an underline. The picture button stores paths, not pictures, and reads the file it needs at
 * each paint.
 */
#include "buttons/LumoPushButton.h"

#include "PlayViewDetail.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace playview {

namespace {

// A picture read from a file; `format` empty: found from the content.
QPixmap readPicture(const QString& file, const char* format)
{
    QPixmap picture;
    if (!file.isEmpty()) {
        picture.load(file, format && *format ? format : nullptr);
    }
    return picture;
}

} // namespace

LumoPushButton::LumoPushButton(QWidget* parent) : QPushButton(parent) {}

LumoPushButton::~LumoPushButton() = default;

void LumoPushButton::SetPicture(QString path, QString hoverSuffix, QString pressedSuffix,
                                const char* format)
{
    m_normalPicture = path;
    // Plain appending: "skin/but" with "_hover" gives "skin/but_hover".
    m_hoverPicture = path + hoverSuffix;
    m_pressedPicture = path + pressedSuffix;
    detail::copyBounded(m_format, format);
    // The size is taken here, so SetAutoSize(false) must come before SetPicture to have an effect
    // on it.
    if (m_bAutoSize) {
        setFixedSize(readPicture(m_normalPicture, nullptr).size());
    }
}

void LumoPushButton::SetAutoSize(bool autoSize)
{
    m_bAutoSize = autoSize;
}

void LumoPushButton::ShowPicture(bool show)
{
    setFixedSize(show ? readPicture(m_normalPicture, nullptr).size() : QSize(0, 0));
}

void LumoPushButton::SetText(QString text)
{
    m_caption = text;
}

void LumoPushButton::enterEvent(QEvent*)
{
    m_nState = 1;
    update();
}

void LumoPushButton::leaveEvent(QEvent*)
{
    m_nState = 0;
    update();
}

void LumoPushButton::mousePressEvent(QMouseEvent* event)
{
    // Other buttons are ignored. QPushButton's handler is not called for the left one either, so
    // its own click handling stays out and the release handler has to emit clicked.
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_bPressed = true;
    m_nState = 2;
    update();
}

void LumoPushButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_bPressed || !rect().contains(event->pos())) {
        return;
    }
    m_bPressed = false;
    // The pointer is still over the button, so it goes back to hover, not normal. The state is
    // settled before the connected slots run.
    m_nState = 1;
    update();
    emit clicked(false);
}

QPen LumoPushButton::captionPen()
{
    QPen pen(QColor(130, 130, 130, 255));
    pen.setWidth(2);
    pen.setStyle(Qt::SolidLine);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::BevelJoin);
    return pen;
}

void LumoPushButton::paintEvent(QPaintEvent*)
{
    QPixmap picture;
    switch (m_nState) {
    case 0:
    case 3:
        picture = readPicture(m_normalPicture, m_format);
        break;
    case 1:
        picture = readPicture(m_hoverPicture, m_format);
        break;
    case 2:
        picture = readPicture(m_pressedPicture, m_format);
        break;
    default:
        picture = readPicture(m_normalPicture, nullptr);
        break;
    }
    QPainter painter(this);
    if (!picture.isNull()) {
        painter.drawPixmap(rect(), picture);
    }
    painter.setPen(captionPen());
    painter.drawText(rect(), Qt::AlignCenter, m_caption);
}

AVButton::AVButton(QWidget* parent) : LumoPushButton(parent) {}

AVButton::~AVButton() = default;

// Not virtual: a call through a LumoPushButton pointer sets just the base caption and does not
// repaint.
void AVButton::SetText(QString text)
{
    m_text = text;
    LumoPushButton::SetText(text);
    // The button's own text is the caption it shows, for whatever reads the
    // button rather than its pixels (its accessible name, the test control).
    setText(text);
    update();
}

void AVButton::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before the base class opens its own; a widget may have
        // only one active painter at a time. The base then draws its picture over this text and
        // its caption over the picture.
        QPainter painter(this);
        painter.setPen(captionPen());
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }
    LumoPushButton::paintEvent(event);
}

PushButtonReport::PushButtonReport(QWidget* parent) : QPushButton(parent) {}

PushButtonReport::~PushButtonReport() = default;

void PushButtonReport::SetText(QString text)
{
    m_text = text;
}

void PushButtonReport::SetSelected(bool selected)
{
    m_bSelected = selected;
}

void PushButtonReport::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPen pen;
    pen.setStyle(Qt::SolidLine);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::BevelJoin);
    if (m_bSelected) {
        pen.setColor(QColor(105, 179, 233, 255));
        pen.setWidth(2);
        painter.setPen(pen);
        painter.drawText(rect(), Qt::AlignCenter, m_text);
        pen.setWidth(4);
        // The painter holds a copy of the pen, so a changed width needs setPen again.
        painter.setPen(pen);
        painter.drawLine(rect().bottomLeft(), rect().bottomRight());
    } else {
        pen.setColor(QColor(0, 0, 0, 255));
        pen.setWidth(2);
        painter.setPen(pen);
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }
}

} // namespace playview
