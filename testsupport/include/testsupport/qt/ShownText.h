#pragma once

// How a text that users or the server wrote is shown by a window: for every
// label, message box and tool tip under a widget, the text a person sees
// (rich text rendered, plain text as it stands). Tests feed a hostile name
// ("<b>M&amp;</b>") through a window and check that it is seen exactly as
// written, and that no widget reads it as markup. Header only: include it from
// widget tests (they link Qt Widgets).

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <QWidget>

namespace testsupport {

struct ShownText
{
    // Somewhere the text is seen exactly as written (or cut with "…").
    bool seenLiterally = false;
    // Widgets that read the text as markup: "objectName: raw text".
    QStringList readAsMarkup;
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

inline void inspectOne(const QString& where, const QString& raw, bool rich, const QString& text,
                       const QString& markup, ShownText& result)
{
    if (raw.isEmpty()) {
        return;
    }
    if (showsWritten(seenText(raw, rich), text)) {
        result.seenLiterally = true;
    }
    if (rich && raw.contains(markup)) {
        result.readAsMarkup.append(where + QLatin1String(": ") + raw);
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
