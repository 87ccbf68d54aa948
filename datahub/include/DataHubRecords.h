#pragma once

// All records of the data library, and their registration with Qt's meta-type
// system: every record that travels in a signal argument is known under its
// own name, so that queued connections across threads can copy it.

#include "ChannelRecords.h"
#include "DataHubExport.h"
#include "DataHubTypes.h"
#include "GiftRecords.h"
#include "ImRecords.h"
#include "MicRecords.h"
#include "UserRecords.h"

#include <QMetaType>

Q_DECLARE_METATYPE(USER_INFO)
Q_DECLARE_METATYPE(SHOW_USER_INFO)
Q_DECLARE_METATYPE(ANCHOR_INFO)
Q_DECLARE_METATYPE(SUPPORTGRP_INFO)
Q_DECLARE_METATYPE(CONTRIUSER_INFO)
Q_DECLARE_METATYPE(USER_TEMPINFO)
Q_DECLARE_METATYPE(PRICHATUSER_INFO)
Q_DECLARE_METATYPE(ChannelInfoAndSet)
Q_DECLARE_METATYPE(CHANNEL_INFO)
Q_DECLARE_METATYPE(CHANLLIST_INFO)
Q_DECLARE_METATYPE(PROGRAM_CLASS_INFO)
Q_DECLARE_METATYPE(SetBroadcastRequest)
Q_DECLARE_METATYPE(GIFT_GROUP)
Q_DECLARE_METATYPE(GIFT_EFFECT)
Q_DECLARE_METATYPE(GIFT_INFO)
Q_DECLARE_METATYPE(RECV_GIFT_INFO)
Q_DECLARE_METATYPE(RECV_GIFT_INFO_CONTINUE)
Q_DECLARE_METATYPE(CARCONFIG)
Q_DECLARE_METATYPE(VIDEOBACKGROUND)
Q_DECLARE_METATYPE(MicUserCell)
Q_DECLARE_METATYPE(MicUserList)
Q_DECLARE_METATYPE(MicControlMenu)
Q_DECLARE_METATYPE(FriendBaseInfo)
Q_DECLARE_METATYPE(CROWD_INFO)
Q_DECLARE_METATYPE(GroupMemberInfo)
Q_DECLARE_METATYPE(GROUP_INFO)
Q_DECLARE_METATYPE(GroupMemberCardInfo)
Q_DECLARE_METATYPE(StuLiveInfo)
Q_DECLARE_METATYPE(QLoginDef)
Q_DECLARE_METATYPE(UpdateInfoDef)
Q_DECLARE_METATYPE(FriendVerificationResponse_t)
Q_DECLARE_METATYPE(NobleLel)
Q_DECLARE_METATYPE(GenderType)
Q_DECLARE_METATYPE(ManagerLevel_e)
Q_DECLARE_METATYPE(AuchorType)
Q_DECLARE_METATYPE(enum_user_talk_type)

// Registers every record, enumeration and type name that the data library's
// signals carry (and the network library's records they pass on). Safe to
// call any number of times from any thread; the hubs call it when created.
DATAHUB_EXPORT void registerDataHubMetaTypes();
