/*
 * Two flat buttons that paint themselves from picture files chosen by state. Mouse events set the
 * state and ask for a repaint; paintEvent then turns base name and state into a picture name
 * through CurrentPicture and hands both to drawPicture, which falls back to the base picture.
 * LumoPushButton takes its suffixes from the caller, while LumoPushButton5 has fixed ones plus a
 * special flag that overrides the mouse state. Without a base name both look like an ordinary
 * QPushButton.
 */
#include "LumoPushButton.h"

#include "PictureUtil.h"

#include <QMouseEvent>
#include <QPainter>

using uikit::detail::loadPicture;
using uikit::detail::resolvePicture;

namespace {

// Draws the picture of the current state over the whole button, else the
// normal picture; a missing picture draws nothing. Returns false only when
// the button has no picture name at all and is to look like a plain button.
bool drawPicture(QWidget& button, const QString& current, const QString& baseName,
                 const QString& format)
{
    QPixmap picture = loadPicture(current, format);
    if (picture.isNull()) {
        picture = loadPicture(baseName, format);
    }
    if (picture.isNull()) {
        // A name whose file can't be read still counts as handled, so the caller doesn't paint the
        // plain button in its place.
        return !baseName.isEmpty();
    }
    QPainter painter(&button);
    // Drawing into rect() stretches the picture when the button's size differs from the picture's.
    painter.drawPixmap(button.rect(), picture);
    return true;
}

} // namespace

LumoPushButton::LumoPushButton(QWidget* parent) : QPushButton(parent)
{
    setFlat(true);
}

LumoPushButton::~LumoPushButton() = default;

void LumoPushButton::setPicName(const QString& baseName, const QString& hoverSuffix,
                                const QString& pressedSuffix, const QString& format)
{
    m_baseName = baseName;
    m_hoverSuffix = hoverSuffix;
    m_pressedSuffix = pressedSuffix;
    m_format = format;
    // sizeHint() depends on the base picture, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QString LumoPushButton::CurrentPicture() const
{
    if (m_baseName.isEmpty()) {
        return QString();
    }
    if (isEnabled()) {
        if (m_state == ButtonState::Pressed) {
            // With base "close" and suffix "_down" this gives "close_down"; the file extension is
            // added later, in resolvePicture.
            return m_baseName + m_pressedSuffix;
        }
        if (m_state == ButtonState::Hover) {
            return m_baseName + m_hoverSuffix;
        }
    }
    // A disabled button ends here whatever m_state still holds.
    return m_baseName;
}

QSize LumoPushButton::sizeHint() const
{
    const QPixmap normal = loadPicture(m_baseName, m_format);
    return normal.isNull() ? QPushButton::sizeHint() : normal.size();
}

void LumoPushButton::setState(ButtonState state)
{
    if (m_state != state) {
        m_state = state;
        update();
    }
}

void LumoPushButton::enterEvent(QEvent* event)
{
    setState(ButtonState::Hover);
    QPushButton::enterEvent(event);
}

void LumoPushButton::leaveEvent(QEvent* event)
{
    setState(ButtonState::Normal);
    QPushButton::leaveEvent(event);
}

void LumoPushButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        setState(ButtonState::Pressed);
    }
    QPushButton::mousePressEvent(event);
}

void LumoPushButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a press still in force is ended here; a state changed in the meantime is kept.
    if (event->button() == Qt::LeftButton && m_state == ButtonState::Pressed) {
        // The button gets the release even when the pointer was dragged off it, so the position
        // decides whether hover remains.
        setState(rect().contains(event->pos()) ? ButtonState::Hover : ButtonState::Normal);
    }
    QPushButton::mouseReleaseEvent(event);
}

void LumoPushButton::paintEvent(QPaintEvent* event)
{
    // The base class paints only when there is no base name, so a pictured button never shows its
    // text().
    if (!drawPicture(*this, CurrentPicture(), m_baseName, m_format)) {
        QPushButton::paintEvent(event);
    }
}

LumoPushButton5::LumoPushButton5(QWidget* parent) : QPushButton(parent)
{
    setFlat(true);
}

LumoPushButton5::~LumoPushButton5() = default;

void LumoPushButton5::setPicName(const QString& baseName, const QString& specialSuffix)
{
    m_baseName = baseName;
    m_specialSuffix = specialSuffix;
    updateGeometry();
    update();
}

void LumoPushButton5::SetSpecialFlag(bool special)
{
    m_special = special;
    update();
}

QString LumoPushButton5::CurrentPicture() const
{
    if (m_baseName.isEmpty()) {
        return QString();
    }
    // Tested before isEnabled(), so the special picture also shows on a disabled button and hides
    // hover and press.
    if (m_special) {
        return m_baseName + m_specialSuffix;
    }
    if (isEnabled()) {
        using State = LumoPushButton::ButtonState;
        const QString variant = m_state == State::Pressed ? QStringLiteral("_pressed")
                                : m_state == State::Hover ? QStringLiteral("_hover")
                                                          : QString();
        // A variant is named only if its file exists: "close" under the pointer gives
        // "close_hover" when close_hover.png is there, else plain "close".
        if (!variant.isEmpty() && !resolvePicture(m_baseName + variant).isEmpty()) {
            return m_baseName + variant;
        }
    }
    return m_baseName;
}

QSize LumoPushButton5::sizeHint() const
{
    const QPixmap normal = loadPicture(m_baseName);
    return normal.isNull() ? QPushButton::sizeHint() : normal.size();
}

void LumoPushButton5::enterEvent(QEvent* event)
{
    m_state = LumoPushButton::ButtonState::Hover;
    update();
    QPushButton::enterEvent(event);
}

void LumoPushButton5::leaveEvent(QEvent* event)
{
    m_state = LumoPushButton::ButtonState::Normal;
    update();
    QPushButton::leaveEvent(event);
}

void LumoPushButton5::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_state = LumoPushButton::ButtonState::Pressed;
        update();
    }
    QPushButton::mousePressEvent(event);
}

void LumoPushButton5::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_state == LumoPushButton::ButtonState::Pressed) {
        m_state = rect().contains(event->pos()) ? LumoPushButton::ButtonState::Hover
                                                : LumoPushButton::ButtonState::Normal;
        update();
    }
    QPushButton::mouseReleaseEvent(event);
}

void LumoPushButton5::paintEvent(QPaintEvent* event)
{
    if (!drawPicture(*this, CurrentPicture(), m_baseName, QString())) {
        QPushButton::paintEvent(event);
    }
}
