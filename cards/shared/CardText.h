#pragma once

#include <QString>

class QLabel;
class QWidget;

// Texts of the cards: their style sheet files and the names that must fit
// their labels.
namespace cards::detail {

// Reads a style sheet file (a resource or a file) whole, as GBK text. False,
// and `sheet` untouched, when the file cannot be opened.
bool readGbkStyleSheet(const QString& path, QString* sheet);

// Applies the style sheet file at `path` to `widget`; a file that cannot be
// opened changes nothing. Whether it was applied.
bool applyGbkStyleSheet(QWidget* widget, const QString& path);

// `text` shortened at the right end (an ellipsis replaces the cut part) to
// `width` pixels of the label's font.
QString elidedForLabel(const QLabel* label, const QString& text, int width);

// The label's minimum width follows a change of the card's width: it grows or
// shrinks by the change (never below 0), so that a label beside a spacer
// keeps up with the card and a shortened text can grow back.
void followCardWidth(QLabel* label, int lastCardWidth, int curCardWidth);

} // namespace cards::detail
