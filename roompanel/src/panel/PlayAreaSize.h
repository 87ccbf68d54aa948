#pragma once

// The size of the room's play area in a panel of a given size: the camera's
// 480 x 360 (4:3) at the room's least size, grown with the panel (a
// maximized room) as far as both the panel's height and the width that the
// seat columns beside it leave allow.

#include <QSize>

namespace roompanel::detail {

// The play area at the room's least size, and the panel's height there: the
// top band (play area and the 46-pixel bar under it, 406) over the gift
// area (206).
constexpr QSize kLeastPlayArea(480, 360);
constexpr int kLeastPanelHeight = 612;
constexpr int kTopBandBesidePlayArea = 46;

// `besideWidth`: what the two seat columns beside the play area need.
QSize playAreaSize(const QSize& panel, int besideWidth);

} // namespace roompanel::detail
