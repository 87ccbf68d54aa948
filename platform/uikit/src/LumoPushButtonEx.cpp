/*
 * Paints a button from separate pictures for normal, hover and pressed, with an optional icon and
 * a caption placed by the caller. Setters and mouse events only record state and request a
 * repaint; paintEvent reads it back through CurrentPicture, CurrentFontColor and ShownText. Two
 * other widgets can be attached and are watched by an event filter: one keeps the button looking
 * pressed while it is visible, the other slips out on hover and hides once the pointer has left
 * both it and the button.
 */
#include "LumoPushButtonEx.h"

#include "PictureUtil.h"
#include "StyleSheetFile.h"

#include <QCursor>
#include <QFile>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

using uikit::detail::globalRect;
using uikit::detail::loadPicture;

LumoPushButtonEx::LumoPushButtonEx(QWidget* parent) : QPushButton(parent)
{
    setFlat(true);
}

LumoPushButtonEx::~LumoPushButtonEx() = default;

void LumoPushButtonEx::setNorPic(const QString& picture)
{
    m_normalPic = picture;
    updateGeometry();
    update();
}

void LumoPushButtonEx::setEntPic(const QString& picture)
{
    m_hoverPic = picture;
    update();
}

void LumoPushButtonEx::setPrePic(const QString& picture)
{
    m_pressedPic = picture;
    update();
}

void LumoPushButtonEx::SetIcon(bool show, const QString& icon, const QPoint& pos)
{
    m_showIcon = show;
    m_icon = icon;
    m_iconPos = pos;
    update();
}

QSize LumoPushButtonEx::sizeHint() const
{
    // After SetText the size follows the caption, even if that was set with show false; before it,
    // the normal picture decides.
    if (!m_textSet) {
        const QPixmap picture = loadPicture(m_normalPic);
        if (!picture.isNull()) {
            return picture.size();
        }
    }
    return QPushButton::sizeHint();
}

QSize LumoPushButtonEx::minimumSizeHint() const
{
    // Without a caption the minimum equals the hint, which keeps layouts from squeezing the
    // picture.
    return m_textSet ? QPushButton::minimumSizeHint() : sizeHint();
}

QString LumoPushButtonEx::ShownText() const
{
    // Room kept between a shortened caption and the button's edge.
    constexpr int kCutCaptionMargin = 4;
    const QFontMetrics metrics(font());
    const int room = width() - m_textPos.x();
    // In a button 100 wide with the caption at x = 10, room is 90: a 90 pixel text is drawn whole,
    // a longer one is elided to fit 86. A start beyond the right edge makes room negative, hence
    // the qMax.
    if (metrics.horizontalAdvance(m_text) <= room)
        return m_text;
    return metrics.elidedText(m_text, Qt::ElideRight, qMax(0, room - kCutCaptionMargin));
}

void LumoPushButtonEx::SetText(bool show, const QString& text, const QPoint& pos)
{
    m_showText = show;
    m_textSet = true;
    m_text = text;
    m_textPos = pos;
    // The base class needs the text too, as its sizeHint() measures it.
    setText(text);
    updateGeometry();
    update();
}

QString LumoPushButtonEx::GetText() const
{
    return m_textSet ? m_text : text();
}

void LumoPushButtonEx::SetFontSize(int pixelSize, bool bold)
{
    QFont f = font();
    // QFont rejects pixel sizes of zero or less, so such a value keeps the present size and
    // changes only the weight.
    if (pixelSize > 0) {
        f.setPixelSize(pixelSize);
    }
    f.setBold(bold);
    setFont(f);
    update();
}

void LumoPushButtonEx::SetNormalFontColor(const QColor& color)
{
    m_normalFontColor = color;
    update();
}

void LumoPushButtonEx::SetActiveFontColor(const QColor& color)
{
    m_activeFontColor = color;
    update();
}

void LumoPushButtonEx::SetSelectedFontColor(const QColor& color)
{
    m_selectedFontColor = color;
    update();
}

void LumoPushButtonEx::SetSelectedState(bool selected)
{
    m_selected = selected;
    update();
}

void LumoPushButtonEx::SetStyleSheet(const QString& sheetOrPath)
{
    // A style sheet never starts with ":/" and is rarely a bare file name;
    // a name that opens is read, anything else is taken as the text itself.
    QFile file(sheetOrPath);
    if (!sheetOrPath.contains(QLatin1Char('{')) && file.exists() &&
        file.open(QIODevice::ReadOnly)) {
        setStyleSheet(StyleSheetFile::decode(file.readAll()));
        return;
    }
    if (sheetOrPath.startsWith(QLatin1String(":/"))) {
        return; // a missing resource changes nothing
    }
    setStyleSheet(sheetOrPath);
}

void LumoPushButtonEx::SetButtonEnable(bool enable)
{
    setEnabled(enable);
    // Hover is dropped as well, so a button enabled under the pointer looks normal until the next
    // mouse event.
    setState(ButtonState::Normal);
}

void LumoPushButtonEx::SetIsNeedPressEffect(bool need)
{
    m_pressEffect = need;
    update();
}

void LumoPushButtonEx::setHavePopSubWidget(bool have, QWidget* widget)
{
    // The old widget is released first, or its show and hide events would keep arriving here.
    if (m_popWidget) {
        m_popWidget->removeEventFilter(this);
    }
    m_popWidget = have ? widget : nullptr;
    watch(m_popWidget);
    update();
}

void LumoPushButtonEx::setHaveSlipSubWidget(bool have, QWidget* widget)
{
    if (m_slipWidget && m_slipWidget != widget) {
        m_slipWidget->removeEventFilter(this);
    }
    m_slipWidget = have ? widget : nullptr;
    watch(m_slipWidget);
}

void LumoPushButtonEx::watch(QWidget* widget)
{
    if (widget) {
        widget->removeEventFilter(this); // installed once even when set again
        widget->installEventFilter(this);
    }
}

QString LumoPushButtonEx::CurrentPicture() const
{
    if (!isEnabled()) {
        return m_normalPic;
    }
    const QString& pressed = m_pressedPic.isEmpty() ? m_normalPic : m_pressedPic;
    const QString& hover = m_hoverPic.isEmpty() ? m_normalPic : m_hoverPic;
    // Selection or an open pop widget outranks the mouse state, and also the press effect switch.
    if (m_selected || (m_popWidget && m_popWidget->isVisible())) {
        return pressed;
    }
    switch (m_state) {
    case ButtonState::Pressed:
        // With the press effect off, a press keeps the hover picture.
        return m_pressEffect ? pressed : hover;
    case ButtonState::Hover:
        return hover;
    case ButtonState::Normal:
        break;
    }
    return m_normalPic;
}

QColor LumoPushButtonEx::CurrentFontColor() const
{
    const QColor normal =
        m_normalFontColor.isValid() ? m_normalFontColor : palette().color(QPalette::ButtonText);
    // Disabled comes first, so a selected button that is disabled still gets the palette's
    // disabled colour.
    if (!isEnabled()) {
        return palette().color(QPalette::Disabled, QPalette::ButtonText);
    }
    if (m_selected && m_selectedFontColor.isValid()) {
        return m_selectedFontColor;
    }
    // The active colour serves both hover and press.
    if (m_state != ButtonState::Normal && m_activeFontColor.isValid()) {
        return m_activeFontColor;
    }
    return normal;
}

void LumoPushButtonEx::setState(ButtonState state)
{
    if (m_state != state) {
        m_state = state;
        update();
    }
}

void LumoPushButtonEx::enterEvent(QEvent* event)
{
    setState(ButtonState::Hover);
    QPushButton::enterEvent(event);
    emit mouseEnter();
    // Checked after the signal, so a slot that attaches a slip widget or disables the button takes
    // effect at once.
    if (m_slipWidget && isEnabled()) {
        showSlipWidget();
    }
}

void LumoPushButtonEx::leaveEvent(QEvent* event)
{
    setState(ButtonState::Normal);
    QPushButton::leaveEvent(event);
    emit mouseLeave();
    if (m_slipWidget && m_slipWidget->isVisible()) {
        // The pointer may be on its way into the slip-out widget; look once
        // the events of the move have been handled.
        QTimer::singleShot(0, this, &LumoPushButtonEx::hideSlipWidgetIfLeft);
    }
}

void LumoPushButtonEx::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        setState(ButtonState::Pressed);
    }
    QPushButton::mousePressEvent(event);
}

void LumoPushButtonEx::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_state == ButtonState::Pressed) {
        setState(rect().contains(event->pos()) ? ButtonState::Hover : ButtonState::Normal);
    }
    QPushButton::mouseReleaseEvent(event);
}

void LumoPushButtonEx::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        // Otherwise a button disabled during a press would look pressed again when enabled.
        m_state = ButtonState::Normal;
    }
    QPushButton::changeEvent(event);
}

void LumoPushButtonEx::showSlipWidget()
{
    QWidget* slip = m_slipWidget;
    const QRect button = globalRect(this);
    // Lines up the bottom edges, so the widget extends upwards over the button. QRect::bottom() is
    // top + height - 1, hence the + 1: a button at y = 200, 40 high, has bottom 239, and a slip
    // widget 150 high goes to y = 90.
    const QPoint topLeft(button.left(), button.bottom() + 1 - slip->height());
    uikit::detail::moveToGlobal(slip, topLeft);
    slip->show();
    slip->raise();
}

void LumoPushButtonEx::hideSlipWidgetIfLeft()
{
    QWidget* slip = m_slipWidget;
    // This runs from a timer, so the widget may have been detached or hidden since the leave
    // event.
    if (!slip || !slip->isVisible()) {
        return;
    }
    const QPoint cursor = QCursor::pos();
    // Either rectangle keeps it open, which lets the pointer move between the two.
    if (globalRect(this).contains(cursor) || globalRect(slip).contains(cursor)) {
        return;
    }
    slip->hide();
}

bool LumoPushButtonEx::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_slipWidget && event->type() == QEvent::Leave) {
        QTimer::singleShot(0, this, &LumoPushButtonEx::hideSlipWidgetIfLeft);
    }
    if (watched == m_popWidget &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        // CurrentPicture depends on whether this widget is visible, so the button must be redrawn
        // when that changes.
        update();
    }
    // The event is only observed; the watched widget still receives it.
    return QPushButton::eventFilter(watched, event);
}

void LumoPushButtonEx::paintEvent(QPaintEvent* event)
{
    const QPixmap picture = loadPicture(CurrentPicture());
    const bool ownCaption = m_textSet;
    // Judged by the names, not by what loaded, so an unreadable picture leaves the area empty
    // instead of bringing back the plain look.
    const bool pictured =
        !m_normalPic.isEmpty() || !m_hoverPic.isEmpty() || !m_pressedPic.isEmpty();
    if (!pictured && !ownCaption && !m_showIcon) {
        // Nothing of ours to draw: look like a plain flat button.
        QPushButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    if (!picture.isNull()) {
        painter.drawPixmap(rect(), picture);
    }
    if (m_showIcon) {
        const QPixmap icon = loadPicture(m_icon);
        if (!icon.isNull()) {
            painter.drawPixmap(m_iconPos, icon);
        }
    }
    // Only the caption given to SetText is drawn. A picture button's text
    // from its form is a placeholder (or a state word its owner reads back)
    // and drawn over the picture it would cover the picture's glyph.
    if (ownCaption && m_showText) {
        painter.setFont(font());
        painter.setPen(CurrentFontColor());
        // With a point, drawText takes y as the text's baseline, so the glyphs stand above
        // m_textPos.
        painter.drawText(m_textPos, ShownText());
    }
}
