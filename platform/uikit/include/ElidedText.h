#pragma once

#include "UiKitExport.h"

#include <QString>

class QFont;
class QLabel;

// Texts of unknown length (names, signs, notices, gift descriptions that
// users or the server wrote) in labels of a fixed width: they are broken into
// lines that fit the label, between words where there are words and anywhere
// else where there are none (a 150-character name without a space), and
// after the last line allowed the rest is cut with an ellipsis. A label so
// filled never shows a text wider than itself, never a line cut through the
// middle of its characters, and the whole text stays in its tool tip.
namespace ElidedText {

// The text broken into lines of at most `width` pixels in `font` ("\n"
// between them), at most `maxLines` of them; when the text needs more, the
// last line ends with "…".
UIKIT_EXPORT QString fitted(const QString& text, const QFont& font, int width, int maxLines);

// Shows the text in the plain-text label, fitted to the label's width while
// the label shows (whole while it is hidden, its width unknown) and again
// whenever that width changes; the label's width follows its layout, not
// its text. When the text is cut, its tool tip shows it whole.
UIKIT_EXPORT void show(QLabel* label, const QString& text, int maxLines = 1);

// The whole text last given to show() (the label's own text for a label
// never given one).
UIKIT_EXPORT QString fullText(const QLabel* label);

} // namespace ElidedText
