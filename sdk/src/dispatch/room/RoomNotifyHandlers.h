/*
 * Declares the functions that the lookup table in RoomNotifyDecoder.cpp points to, so that the
 * table can name decoders defined in several topic files. They share one signature, take the
 * envelope of the carrying group message, and return 1 after delivering a record or 0 after
 * reporting an error. A new notification needs a declaration here, a definition in a topic file, a
 * row in the table and a type that IsRoomNotifyType accepts.
 */
#pragma once

// The decoders of the room notifications, one per message type, each named
// after the receiver operation it calls. Defined by topic in
// RoomNotify*.cpp; the switch in RoomNotifyDecoder.cpp picks them by type.

#include "dispatch/room/RoomNotifyDecoder.h"

namespace kora::dispatch::room {

// Keeps the declarations identical to the NotifyDecoder pointer type, which the table's rows
// require. It is undefined again at the end so that it does not leak into including files.
#define KORA_ROOM_NOTIFY_DECODER(name)                                                             \
    int name(const Context& context, const RoomNotifyEnvelope& envelope)

// Users of the room.
KORA_ROOM_NOTIFY_DECODER(HandleNotifyUserOnline);         // 2000
KORA_ROOM_NOTIFY_DECODER(HandleNotifyOnlineUserCount);    // 2001
KORA_ROOM_NOTIFY_DECODER(HandleNotifyExitChannel);        // 2009
// Decodes the same message and record types as 2000; only the receiver operation differs.
KORA_ROOM_NOTIFY_DECODER(HandleNotifySetUserInfo);        // 2017
KORA_ROOM_NOTIFY_DECODER(HandleNotifyKickChannelUser);    // 2019
KORA_ROOM_NOTIFY_DECODER(HandleNotifySetNoble);           // 2031
// Shares its fill template with 2031, but has its own message and record types.
KORA_ROOM_NOTIFY_DECODER(HandleNotifyRenewNoble);         // 2032
KORA_ROOM_NOTIFY_DECODER(HandleNotifyUserUpdateLumoid);   // 2036
KORA_ROOM_NOTIFY_DECODER(HandleNotifyUserSignVip);        // 2037
KORA_ROOM_NOTIFY_DECODER(HandleNotifyUserUpdateBaseInfo); // 2038
KORA_ROOM_NOTIFY_DECODER(HandleNotifyUserUpdateCar);      // 2039

// Anchors and supporters.
KORA_ROOM_NOTIFY_DECODER(HandleNotifySupportingTeam);       // 2002
KORA_ROOM_NOTIFY_DECODER(HandleNotifySubscribeLiveCount);   // 2010
KORA_ROOM_NOTIFY_DECODER(HandleNotifyExpendTopUserChange);  // 2016
KORA_ROOM_NOTIFY_DECODER(HandleNotifySetAnchorInfo);        // 2018
KORA_ROOM_NOTIFY_DECODER(HandleNotifyChangeSupportingTeam); // 2020
KORA_ROOM_NOTIFY_DECODER(HandleNotifyAnchorMicStarted);     // 2030
KORA_ROOM_NOTIFY_DECODER(HandleNotifyLiveStarted);          // 2033

// Flowers, hearts and gifts.
KORA_ROOM_NOTIFY_DECODER(HandleNotifySendFlower); // 2003
// Shares the copying of the task's parties with 2003.
KORA_ROOM_NOTIFY_DECODER(HandleNotifyClickHeart); // 2004
KORA_ROOM_NOTIFY_DECODER(HandleNotifySendGift);   // 2008

// The channel.
KORA_ROOM_NOTIFY_DECODER(HandleNotifySetChannelInfo);        // 2005
KORA_ROOM_NOTIFY_DECODER(HandleNotifySetChannelBaseInfo);    // 2011
KORA_ROOM_NOTIFY_DECODER(HandleNotifySetChannelManager);     // 2012
KORA_ROOM_NOTIFY_DECODER(HandleNotifySetChannelBlackUser);   // 2014
KORA_ROOM_NOTIFY_DECODER(HandleNotifyChannelManageUserInfo); // 2026
KORA_ROOM_NOTIFY_DECODER(HandleNotifyFrozenChannel);         // 2029
KORA_ROOM_NOTIFY_DECODER(HandleNotifySetChannelLimitUser);   // 2034
KORA_ROOM_NOTIFY_DECODER(HandleNotifyChannelWriteLimit);     // 2035

// The microphone.
KORA_ROOM_NOTIFY_DECODER(HandleNotifyControlMic);       // 2006
// Carries a list of queued users, as 2006 does, so it can also fail when the lists exceed their
// budget.
KORA_ROOM_NOTIFY_DECODER(HandleNotifyMicControlMenu);   // 2007
// Its list holds plain numbers, not user records.
KORA_ROOM_NOTIFY_DECODER(HandleNotifyVoiceUserChanged); // 2027
KORA_ROOM_NOTIFY_DECODER(HandleNotifyForbidChannelMic); // 2040
KORA_ROOM_NOTIFY_DECODER(HandleNotifyForbidAnchorMic);  // 2041

// Broadcasts and trumpets.
KORA_ROOM_NOTIFY_DECODER(HandleNotifySetChannelBroadcast); // 2013
KORA_ROOM_NOTIFY_DECODER(HandleNotifyBroadcastMsg);        // 2021
KORA_ROOM_NOTIFY_DECODER(HandleNotifySetBroadcast);        // 2022
KORA_ROOM_NOTIFY_DECODER(HandleNotifyShoutTrumpet);        // 2028

// Configuration documents.
KORA_ROOM_NOTIFY_DECODER(HandleNotifySetGift);          // 2097
// Hands over its document as text with a length, without reading the contents; 2099 and 2100 do
// the same.
KORA_ROOM_NOTIFY_DECODER(HandleNotifySetControlGlobal); // 2098
KORA_ROOM_NOTIFY_DECODER(HandleNotifyUpdateCarConfig);  // 2099
KORA_ROOM_NOTIFY_DECODER(HandleNotifySetUpdateConfig);  // 2100

#undef KORA_ROOM_NOTIFY_DECODER

} // namespace kora::dispatch::room
