#pragma once

// How a text that users or the server wrote is shown by a window: for every
// label, message box, button, line and text edit, window title, list or tree
// item and tool tip under a widget, the text a person sees (rich text
// rendered, plain text as it stands). Tests feed a hostile name
// ("<b>M&amp;</b>") through a window and check that it is seen exactly as
// written, that no widget reads it as markup, and that none shows it escaped
// (a plain-text place given HTML-escaped text shows "&lt;b&gt;"). Header only:
// include it from widget tests (they link Qt Widgets).

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>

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

inline bool showsWritten(const QString& seen, const QString& text)
{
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
