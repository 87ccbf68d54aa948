/*
 * Turns the picture attributes of a skin into painted widgets. parsePicture reads the attribute
 * text, paintPicture fetches the image through the paint manager and draws it, and the paint code
 * of the widgets ends up there. A background is kept as a dynamic property and drawn by an event
 * filter ahead of the widget's own painting. The button and the progress bar fall back to the
 * standard look when a picture they need cannot be loaded.
 */
#include "SkinWidgets.h"

#include "UIManager.h"

#include <QEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <qdrawutil.h>

namespace DuiLib::detail {

namespace {

const char kBkImageProperty[] = "duiBkImage";

// Right and bottom are exclusive while the corner points of a QRect are inclusive, hence the - 1:
// 0, 0, 10, 20 gives a cell 10 wide and 20 high. Fewer than four numbers give a null rectangle,
// which paintPicture takes as the whole image.
QRect rectFromInts(const QVector<int>& v)
{
    return v.size() >= 4 ? QRect(QPoint(v[0], v[1]), QPoint(v[2] - 1, v[3] - 1)) : QRect();
}

} // namespace

SkinPicture parsePicture(const QString& text)
{
    SkinPicture picture;
    // Without a '=' the whole text is the file name. Otherwise only quoted pairs count:
    // file='a.png' corner='4,4,4,4' sets two fields, and other keys are skipped.
    if (!text.contains(QLatin1Char('='))) {
        picture.file = text.trimmed();
        return picture;
    }
    static const QRegularExpression pair(QStringLiteral("(\\w+)\\s*=\\s*'([^']*)'"));
    auto it = pair.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        const QString key = match.captured(1);
        const QString value = match.captured(2);
        if (key == QLatin1String("file")) {
            picture.file = value;
        } else if (key == QLatin1String("source")) {
            picture.source = rectFromInts(parseInts(value));
        } else if (key == QLatin1String("corner")) {
            const QVector<int> v = parseInts(value);
            if (v.size() >= 4) {
                picture.corner = QMargins(v[0], v[1], v[2], v[3]);
            }
        }
    }
    return picture;
}

bool paintPicture(QPainter& painter, const QRect& target, const QString& text)
{
    if (text.isEmpty()) {
        return false;
    }
    const SkinPicture picture = parsePicture(text);
    const QImage image = CPaintManagerUI::GetImage(picture.file);
    if (image.isNull()) {
        return false;
    }
    // A cell that reaches past the edge is cut to the part the image has.
    const QRect source = picture.source.isValid() ? picture.source & image.rect() : image.rect();
    const QPixmap pixmap = QPixmap::fromImage(image.copy(source));
    if (picture.corner.isNull()) {
        painter.drawPixmap(target, pixmap);
    } else {
        // The margins keep their size in the corners, and the parts between them stretch to fill
        // the target.
        qDrawBorderPixmap(&painter, target, picture.corner, pixmap);
    }
    return true;
}

BackgroundPainter::BackgroundPainter(QWidget* widget) : QObject(widget) {}

bool BackgroundPainter::eventFilter(QObject* watched, QEvent* event)
{
    // The painter ends with this block, before the widget opens its own on the same surface.
    // Returning false lets the paint event go on to the widget.
    if (event->type() == QEvent::Paint) {
        auto* widget = static_cast<QWidget*>(watched);
        QPainter painter(widget);
        paintPicture(painter, widget->rect(), backgroundPicture(widget));
    }
    return false;
}

void setBackgroundPicture(QWidget* widget, const QString& text)
{
    // One filter per widget is enough, since it reads the property at each paint; a later call
    // just replaces the text.
    if (!widget->findChild<BackgroundPainter*>(QString(), Qt::FindDirectChildrenOnly)) {
        widget->installEventFilter(new BackgroundPainter(widget)); // owned by the widget
    }
    widget->setProperty(kBkImageProperty, text);
    widget->update();
}

QString backgroundPicture(const QWidget* widget)
{
    return widget->property(kBkImageProperty).toString();
}

SkinButton::SkinButton(QWidget* parent) : QAbstractButton(parent)
{
    // Makes Qt repaint when the mouse enters or leaves, which the hot picture depends on.
    setAttribute(Qt::WA_Hover);
}

QSize SkinButton::sizeHint() const
{
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, this->text());
    return text + QSize(16, 10);
}

void SkinButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The first state that applies and has a picture wins, so a pressed button without a pushed
    // picture shows the hot one while the mouse is over it.
    const QString& picture = !isEnabled() && !disabledImage.isEmpty() ? disabledImage
                             : isDown() && !pushedImage.isEmpty()     ? pushedImage
                             : underMouse() && !hotImage.isEmpty()    ? hotImage
                                                                      : normalImage;
    if (paintPicture(painter, rect(), picture)) {
        painter.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    QStyleOptionButton option;
    option.initFrom(this);
    option.text = text();
    if (isDown()) {
        option.state |= QStyle::State_Sunken;
    }
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
}

SkinProgress::SkinProgress(QWidget* parent) : QProgressBar(parent) {}

void SkinProgress::paintEvent(QPaintEvent* event)
{
    const QString back = backgroundPicture(this);
    if (back.isEmpty() || foreImage.isEmpty() ||
        CPaintManagerUI::GetImage(parsePicture(back).file).isNull() ||
        CPaintManagerUI::GetImage(parsePicture(foreImage).file).isNull()) {
        QProgressBar::paintEvent(event);
        return;
    }
    // The background was painted by the background painter; the foreground
    // covers the done part.
    QPainter painter(this);
    const int span = maximum() - minimum();
    // The product is taken in 64 bits so that a large range cannot overflow. At width 200 and
    // range 0 to 100, value 25 gives 50 pixels; an empty range gives 0. The foreground is scaled
    // into that strip, not uncovered.
    const int done =
        span > 0 ? static_cast<int>(static_cast<qint64>(width()) * (value() - minimum()) / span)
                 : 0;
    if (done > 0) {
        paintPicture(painter, QRect(0, 0, done, height()), foreImage);
    }
}

} // namespace DuiLib::detail
