#include "CardText.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace cards::detail {

QString elidedForLabel(const QLabel* label, const QString& text, int width)
{
    return label->fontMetrics().elidedText(text, Qt::ElideRight, width, Qt::TextShowMnemonic);
}

void followCardWidth(QLabel* label, int lastCardWidth, int curCardWidth)
{
    // Moved from the label's own minimum: by the time the card paints, the
    // layout may already have widened the label itself, and adding the change
    // to that width again would make the minimum run away from the card.
    const int difference = curCardWidth - lastCardWidth;
    if (difference != 0) {
        label->setMinimumWidth(std::max(0, label->minimumWidth() + difference));
    }
}

} // namespace cards::detail
