#pragma once

// The data of a busy room, for the room window's benchmarks and tests: a gift
// of the catalogue with its picture and fifty viewers in the online list. A
// window shown over it has something in every panel without a server.

#include <QString>
#include <QtGlobal>

namespace sampleroom {

// The viewers: ids kFirstViewerId .. + kViewerCount - 1, nicknames
// "viewer0" ...; the gift of the catalogue is kGiftId.
constexpr quint64 kFirstViewerId = 100;
constexpr int kViewerCount = 50;
constexpr int kGiftId = 1;

// Fills the room data manager: the catalogue gift, its picture written to
// `folder`/gift.png, and the viewers.
void fill(const QString& folder);

// Announces the room's gift list on the room hub, as the room's answer does:
// windows shown over the data make their gift cells (each with its hover
// card). Call it on the GUI thread once the window is made.
void announce();

// The nickname of viewer `index` (0 .. kViewerCount - 1).
QString viewerName(int index);

} // namespace sampleroom
