#pragma once

#include <QString>

class QLabel;

// Texts of the cards: the names that must fit their labels. (Style-sheet
// files are read by UiKit's StyleSheetFile.)
namespace cards::detail {

// `text` shortened at the right end (an ellipsis replaces the cut part) to
// `width` pixels of the label's font.
QString elidedForLabel(const QLabel* label, const QString& text, int width);

// The label's minimum width follows a change of the card's width: it grows or
// shrinks by the change (never below 0), so that a label beside a spacer
// keeps up with the card and a shortened text can grow back.
void followCardWidth(QLabel* label, int lastCardWidth, int curCardWidth);

} // namespace cards::detail
