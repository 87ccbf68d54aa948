#pragma once

// The decoders of the room notifications, one per message type, each named
// after the receiver operation it calls. Defined by topic in
// RoomNotify*.cpp; the switch in RoomNotifyDecoder.cpp picks them by type.

#include "dispatch/room/RoomNotifyDecoder.h"

namespace kora::dispatch::room {

#define KORA_ROOM_NOTIFY_DECODER(name) \
    int name(const Context& context, const RoomNotifyEnvelope& envelope)

// Users of the room.
KORA_ROOM_NOTIFY_DECODER(HandleNotifyUserOnline);         // 2000
KORA_ROOM_NOTIFY_DECODER(HandleNotifyOnlineUserCount);    // 2001
KORA_ROOM_NOTIFY_DECODER(HandleNotifyExitChannel);        // 2009
KORA_ROOM_NOTIFY_DECODER(HandleNotifySetUserInfo);        // 2017
KORA_ROOM_NOTIFY_DECODER(HandleNotifyKickChannelUser);    // 2019
KORA_ROOM_NOTIFY_DECODER(HandleNotifySetNoble);           // 2031
KORA_ROOM_NOTIFY_DECODER(HandleNotifyRenewNoble);         // 2032
KORA_ROOM_NOTIFY_DECODER(HandleNotifyUserUpdateLumoid);   // 2036
KORA_ROOM_NOTIFY_DECODER(HandleNotifyUserSignVip);        // 2037
KORA_ROOM_NOTIFY_DECODER(HandleNotifyUserUpdateBaseInfo); // 2038
KORA_ROOM_NOTIFY_DECODER(HandleNotifyUserUpdateCar);      // 2039

#undef KORA_ROOM_NOTIFY_DECODER

} // namespace kora::dispatch::room
