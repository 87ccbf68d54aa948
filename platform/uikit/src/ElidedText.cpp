/*
 * Cuts a label's text to the lines that fit its width, ending in an ellipsis when something is
 * left out. show stores the whole text and the line limit as properties on the label; fill reads
 * them back, has fitted compute the visible form and sets it with a tooltip. WidthFollower is an
 * event filter that calls fill again on resize, show, font and style events. The label's own text
 * may thus be shortened, so fullText is the way to read the whole.
 */
#include "ElidedText.h"

#include "PlainText.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QTextLayout>
#include <QTextOption>

namespace ElidedText {
namespace {

const char* const kFullText = "elidedFullText";
const char* const kMaxLines = "elidedMaxLines";

// Fits the label's text again when the label's width changes.
class WidthFollower : public QObject
{
public:
    explicit WidthFollower(QLabel* label) : QObject(label) { label->installEventFilter(this); }

    static void fill(QLabel* label)
    {
        const QString text = fullText(label);
        if (!label->isVisible()) {
            // Its width is not known before it shows: whole until then.
            if (label->text() != text)
                label->setText(text);
            label->setToolTip(QString());
            return;
        }
        const int maxLines = qMax(1, label->property(kMaxLines).toInt());
        const QRect room = label->contentsRect();
        // QLabel's default indent is negative and counts as zero here: a contents width of 200
        // with margin 4 and indent -1 leaves 192.
        const int width = room.width() - 2 * label->margin() - qMax(0, label->indent());
        const QString shown = fitted(text, label->font(), width, maxLines);
        if (label->text() != shown)
            label->setText(shown);
        const bool cut = shown.contains(QChar(0x2026)) && !text.contains(QChar(0x2026));
        label->setToolTip(cut ? PlainText::toolTip(text) : QString());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
            event->type() == QEvent::FontChange ||
            event->type() == QEvent::StyleChange || event->type() == QEvent::Polish) {
            fill(static_cast<QLabel*>(watched));
        }
        // Returning false lets the label handle the event as usual.
        return false;
    }
};

} // namespace

QString fitted(const QString& text, const QFont& font, int width, int maxLines)
{
    if (text.isEmpty())
        return text;
    const QChar ellipsis(0x2026);
    if (width <= 0)
        return QString(ellipsis);
    QString flat = text;
    // Line breaks in the source become spaces, so lines come from wrapping alone.
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    int lastStart = 0;
    bool more = false;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With maxLines 2, a valid third line only proves that text remains; lastStart still
        // points at the second, where the final line is rebuilt from.
        if (lines.size() == qMax(1, maxLines)) {
            more = true;
            break;
        }
        lastStart = line.textStart();
        // A line broken between words keeps the space at its end.
        lines << flat.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (more) {
        // The last line allowed holds what fits of the rest, and the ellipsis.
        const QString rest = flat.mid(lastStart).trimmed();
        QString last = QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
        // elidedText returns text that fits unchanged, so ellipses are appended to show the cut,
        // and the result is elided again if that makes it too wide.
        if (!last.endsWith(ellipsis))
            last = QFontMetrics(font).elidedText(rest + ellipsis + ellipsis, Qt::ElideRight, width);
        lines.last() = last;
    }
    return lines.join(QLatin1Char('\n'));
}

void show(QLabel* label, const QString& text, int maxLines)
{
    if (!label)
        return;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    // The label takes the width its layout gives it; the text follows.
    QSizePolicy policy = label->sizePolicy();
    // With the size hint ignored, the shortened text cannot feed back into the width it was fitted
    // to.
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    label->setSizePolicy(policy);
    label->setProperty(kFullText, text);
    label->setProperty(kMaxLines, qMax(1, maxLines));
    if (!label->findChild<WidthFollower*>(QString(), Qt::FindDirectChildrenOnly))
        new WidthFollower(label);
    WidthFollower::fill(label);
}

QString fullText(const QLabel* label)
{
    if (!label)
        return {};
    // A label that never went through show has no such property, and its own text is the full one.
    const QVariant full = label->property(kFullText);
    return full.isValid() ? full.toString() : label->text();
}

} // namespace ElidedText
