#pragma once

// How a text that users or the server wrote is shown by a window: for every
// label, message box, button, line and text edit, window title, list or tree
// item and tool tip under a widget, the text a person sees (rich text
// rendered, plain text as it stands). Tests feed a hostile name
// ("<b>M&amp;</b>") through a window and check that it is seen exactly as
// written, that no widget reads it as markup, and that none shows it escaped
// (a plain-text place given HTML-escaped text shows "&lt;b&gt;"). The same
// walk finds the labels whose text does not fit them: a line wider than the
// label (a long name cut at its edge instead of shortened with "…") or more
// lines than its height holds (a line cut through the middle of its
// characters). Header only: include it from widget tests (they link Qt
// Widgets); windows must be shown for their labels to have their sizes.

#include <QAbstractButton>
#include <QFontMetrics>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>
#include <QtMath>

namespace testsupport {

struct ShownText
{
    // Somewhere the text is seen exactly as written (or cut with "…").
    bool seenLiterally = false;
    // Widgets that read the text as markup: "objectName: raw text".
    QStringList readAsMarkup;
    // Widgets that show the text's markup escaped ("&lt;b&gt;"): escaped for
    // a place that does not read markup, or escaped twice.
    QStringList shownEscaped;
    // Shown labels whose text is wider or taller than the label:
    // "objectName: needed WxH in WxH: text".
    QStringList cutOff;
};

namespace detail {

inline QString seenText(const QString& raw, bool rich)
{
    if (!rich) {
        return raw;
    }
    QTextDocument document;
    document.setHtml(raw);
    return document.toPlainText();
}

inline QString withoutSpace(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

inline bool showsWritten(const QString& shown, const QString& written)
{
    // A text broken into lines to fit its label is still the text as
    // written: line breaks and the spaces they replaced are not compared.
    const QString seen = withoutSpace(shown);
    const QString text = withoutSpace(written);
    if (seen.contains(text)) {
        return true;
    }
    // An elided label keeps a prefix of at least a few characters.
    const QChar ellipsis(0x2026);
    const int cut = seen.indexOf(ellipsis);
    if (cut >= 4) {
        for (int start = 0; start + 4 <= cut; ++start) {
            if (text.startsWith(seen.mid(start, cut - start))) {
                return true;
            }
        }
    }
    return false;
}

inline QString escapedMarkup(const QString& markup)
{
    return markup.toHtmlEscaped();
}

// A text that is already what a person sees (a text document's plain text, a
// title, a button): the text as written, its markup escaped, or what the text
// turns into when read as markup ("M&") where the text itself is absent.
inline void inspectSeen(const QString& where, const QString& seen, const QString& text,
                        const QString& markup, ShownText& result)
{
    if (seen.isEmpty()) {
        return;
    }
    if (showsWritten(seen, text)) {
        result.seenLiterally = true;
    }
    if (seen.contains(escapedMarkup(markup))) {
        result.shownEscaped.append(where + QLatin1String(": ") + seen);
    }
    // What is left once the text as written and as escaped is taken out.
    QString rest = seen;
    rest.remove(text);
    rest.remove(text.toHtmlEscaped());
    const QString rendered = seenText(text, true);
    if (!rendered.isEmpty() && rendered != text && rest.contains(rendered)) {
        result.readAsMarkup.append(where + QLatin1String(": ") + seen);
    }
}

inline void inspectOne(const QString& where, const QString& raw, bool rich, const QString& text,
                       const QString& markup, ShownText& result)
{
    if (raw.isEmpty()) {
        return;
    }
    const QString seen = seenText(raw, rich);
    if (showsWritten(seen, text)) {
        result.seenLiterally = true;
    }
    if (rich && raw.contains(markup)) {
        result.readAsMarkup.append(where + QLatin1String(": ") + raw);
    }
    if (seen.contains(escapedMarkup(markup))) {
        result.shownEscaped.append(where + QLatin1String(": ") + raw);
    }
}

// Every item of a list, tree or table: its text (drawn plain by the item
// views' own delegate) and its tool tip.
inline void inspectItems(const QString& where, const QAbstractItemModel* model,
                         const QModelIndex& parent, const QString& text, const QString& markup,
                         ShownText& result)
{
    if (!model) {
        return;
    }
    const int rows = model->rowCount(parent);
    const int columns = model->columnCount(parent);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = model->index(row, column, parent);
            const QString item = where + QStringLiteral(" item %1,%2").arg(row).arg(column);
            inspectOne(item, index.data(Qt::DisplayRole).toString(), false, text, markup, result);
            const QString tip = index.data(Qt::ToolTipRole).toString();
            inspectOne(item + QLatin1String(" (tool tip)"), tip, Qt::mightBeRichText(tip), text,
                       markup, result);
            if (column == 0 && model->hasChildren(index)) {
                inspectItems(where, model, index, text, markup, result);
            }
        }
    }
}

// What a shown label's text needs against what the label gives it; empty
// when the text fits (an elided text fits: what was cut is not drawn).
inline QString labelCutOff(const QLabel* label)
{
    const QString text = label->text();
    if (text.isEmpty() || !label->isVisible() || label->hasScaledContents())
        return QString();
    QRect room = label->contentsRect();
    const int margin = label->margin();
    room.adjust(margin, margin, -margin, -margin);
    if (label->indent() > 0)
        room.adjust(label->indent(), 0, 0, 0);
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    QSize needed;
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        document.setHtml(text);
        if (label->wordWrap())
            document.setTextWidth(room.width());
        needed = QSize(qCeil(document.idealWidth()), qCeil(document.size().height()));
    } else {
        const QFontMetrics metrics = label->fontMetrics();
        const int flags = label->wordWrap() ? int(Qt::TextWordWrap) : 0;
        needed = metrics.boundingRect(QRect(0, 0, room.width(), 1 << 20), flags, text).size();
    }
    // A pixel of rounding either way is no cut.
    if (needed.width() <= room.width() + 1 && needed.height() <= room.height() + 1)
        return QString();
    return QStringLiteral("needed %1x%2 in %3x%4: ")
               .arg(needed.width())
               .arg(needed.height())
               .arg(room.width())
               .arg(room.height()) +
           text.left(60);
}

} // namespace detail

// Inspects root and its children. markup is a piece of text that is a tag
// only when read as markup (for "<b>M&amp;</b>": "<b>").
inline void inspectShownText(QWidget* root, const QString& text, const QString& markup,
                             ShownText& result)
{
    if (!root) {
        return;
    }
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        const QString where = QString::fromLatin1(widget->metaObject()->className()) +
                              QLatin1Char(' ') + widget->objectName();
        if (auto* box = qobject_cast<QMessageBox*>(widget)) {
            const bool rich =
                box->textFormat() == Qt::RichText ||
                (box->textFormat() == Qt::AutoText && Qt::mightBeRichText(box->text()));
            detail::inspectOne(where, box->text(), rich, text, markup, result);
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            // Message boxes show their text in an inner label of the same
            // format; it is judged with the box above.
            if (!qobject_cast<QMessageBox*>(label->parentWidget())) {
                const bool rich =
                    label->textFormat() == Qt::RichText ||
                    (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
                detail::inspectOne(where, label->text(), rich, text, markup, result);
            }
            const QString cut = detail::labelCutOff(label);
            if (!cut.isEmpty())
                result.cutOff.append(where + QLatin1String(": ") + cut);
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            detail::inspectSeen(where, button->text(), text, markup, result);
        } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            detail::inspectSeen(where, line->text(), text, markup, result);
        } else if (auto* edit = qobject_cast<QTextEdit*>(widget)) {
            detail::inspectSeen(where, edit->document()->toPlainText(), text, markup, result);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
            detail::inspectSeen(where, plain->toPlainText(), text, markup, result);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
            detail::inspectItems(where, view->model(), view->rootIndex(), text, markup, result);
        }
        if (widget->isWindow()) {
            detail::inspectSeen(where + QLatin1String(" (title)"), widget->windowTitle(), text,
                                markup, result);
        }
        detail::inspectOne(where + QLatin1String(" (tool tip)"), widget->toolTip(),
                           Qt::mightBeRichText(widget->toolTip()), text, markup, result);
    }
}

// The same for every top-level window (pop-ups and message boxes included).
inline ShownText inspectShownTextEverywhere(const QString& text, const QString& markup)
{
    ShownText result;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        inspectShownText(window, text, markup, result);
    }
    return result;
}

} // namespace testsupport
