#pragma once

#include <QStringList>

// The names the emoticon grids give their cells: the emoticon names, each
// with one leading space except numbers 1, 5, 53 and 60.
const QStringList& emotionCellNames();

// The name of cell i (0-based). A grid filled more than once has more cells
// than names; the extra cells repeat the names in order.
QString emotionCellName(int index);
