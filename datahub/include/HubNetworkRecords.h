#pragma once

// The network library's records that the data library's signal hubs carry,
// known to Qt's meta-type system under their own names. Only plain record
// headers are included here, never the network library's interfaces.

#include "ImAnswerRecords.h"
#include "ImRequestRecords.h"
#include "RoomNotifyRecords.h"
#include "RoomRequestRecords.h"

#include <QMetaType>

Q_DECLARE_METATYPE(LiveStartedNotify_s)
Q_DECLARE_METATYPE(ControlMenuMicRequest_s)
Q_DECLARE_METATYPE(AddFriendResponse_t)
Q_DECLARE_METATYPE(FriendVerificationRequest_t)
Q_DECLARE_METATYPE(AddFriendNotify_t)
Q_DECLARE_METATYPE(JoinGroupVerifyRequest_t)
Q_DECLARE_METATYPE(JoinGroupAuditNotify_t)
Q_DECLARE_METATYPE(JoinGroupResponse_t)
Q_DECLARE_METATYPE(JoinGroupNotify_t)
Q_DECLARE_METATYPE(RecvMsgRequest_t)
Q_DECLARE_METATYPE(RecvGroupMsgRequest_t)
Q_DECLARE_METATYPE(HistoryMessageResponse_t)
Q_DECLARE_METATYPE(GetGroupManagerListResponse_t*)
Q_DECLARE_METATYPE(HistoryMessageResponse_t*)
Q_DECLARE_METATYPE(HistoryGroupMessageResponse_t*)
