#pragma once

// The room state that the instant-messaging managers use: the room data
// manager's private-chat partner, partners and pending text, and its lists of
// ids whose public chat is not shown. Each function takes the room data
// manager's lock for what it touches, so that a check and the change that
// depends on it form one step.

#include "DataHubRecords.h"

#include <QString>
#include <QStringList>

namespace detail {

// A private message inside a room from `senderId`. When the sender is a
// known partner it becomes the current partner and true is returned; when it
// is not, the sender becomes the current partner, `text` joins the sender's
// waiting texts, and false is returned (the caller asks for the sender's
// address).
bool roomTakePrivateMessage(qint64 senderId, const QString& text);

// A partner described by an online-state answer: stored (replacing an
// earlier record) and made the current partner. Returns the texts this
// partner left while his address was unknown, oldest first, and forgets them.
QStringList roomStorePartner(const PRICHATUSER_INFO& partner);

// The texts `senderId` left while his address was awaited, oldest first,
// forgotten here: his address will not come.
QStringList roomTakePendingMessages(qint64 senderId);

// The own user's id in the room.
qint64 roomOwnUserId();

// Whether the room hides the public chat of `senderId`.
bool roomHidesPublicChatOf(qint64 senderId);

} // namespace detail
