/*
 * Makes the data hub's records, enums and a few type names known to Qt's meta type system, so that
 * signals can carry them over queued connections. registerDataHubMetaTypes() is the entry point;
 * it runs the whole list once per process, through the small template that ties a type to its
 * name.
 */
#include "DataHubRecords.h"
#include "HubNetworkRecords.h"

#include <QPixmap>

#include <mutex>

namespace {

// Qt finds the argument types of a queued connection by the text in the signal's signature, so
// `name` must match that spelling exactly. T needs a public default constructor, copy constructor
// and destructor, since Qt makes and destroys copies of it.
template <typename T>
void registerNamed(const char* name)
{
    qRegisterMetaType<T>(name);
}

// A record that is newly passed through a queued signal needs a line here. Without it the code
// still compiles, but Qt refuses the queued connection at run time with a warning and the slot is
// not called.
void registerAll()
{
    registerNamed<USER_INFO>("USER_INFO");
    registerNamed<SHOW_USER_INFO>("SHOW_USER_INFO");
    registerNamed<ANCHOR_INFO>("ANCHOR_INFO");
    registerNamed<SUPPORTGRP_INFO>("SUPPORTGRP_INFO");
    registerNamed<CONTRIUSER_INFO>("CONTRIUSER_INFO");
    registerNamed<USER_TEMPINFO>("USER_TEMPINFO");
    registerNamed<PRICHATUSER_INFO>("PRICHATUSER_INFO");
    registerNamed<ChannelInfoAndSet>("ChannelInfoAndSet");
    registerNamed<CHANNEL_INFO>("CHANNEL_INFO");
    registerNamed<CHANLLIST_INFO>("CHANLLIST_INFO");
    registerNamed<PROGRAM_CLASS_INFO>("PROGRAM_CLASS_INFO");
    registerNamed<SetBroadcastRequest>("SetBroadcastRequest");
    registerNamed<GIFT_GROUP>("GIFT_GROUP");
    registerNamed<GIFT_EFFECT>("GIFT_EFFECT");
    registerNamed<GIFT_INFO>("GIFT_INFO");
    registerNamed<RECV_GIFT_INFO>("RECV_GIFT_INFO");
    registerNamed<RECV_GIFT_INFO_CONTINUE>("RECV_GIFT_INFO_CONTINUE");
    registerNamed<CARCONFIG>("CARCONFIG");
    registerNamed<VIDEOBACKGROUND>("VIDEOBACKGROUND");
    registerNamed<MicUserCell>("MicUserCell");
    registerNamed<MicUserList>("MicUserList");
    registerNamed<MicControlMenu>("MicControlMenu");
    registerNamed<FriendBaseInfo>("FriendBaseInfo");
    registerNamed<CROWD_INFO>("CROWD_INFO");
    registerNamed<GroupMemberInfo>("GroupMemberInfo");
    registerNamed<GROUP_INFO>("GROUP_INFO");
    registerNamed<GroupMemberCardInfo>("GroupMemberCardInfo");
    registerNamed<StuLiveInfo>("StuLiveInfo");
    registerNamed<QLoginDef>("QLoginDef");
    registerNamed<UpdateInfoDef>("UpdateInfoDef");
    registerNamed<FriendVerificationResponse_t>("FriendVerificationResponse_t");
    registerNamed<NobleLel>("NobleLel");
    registerNamed<GenderType>("GenderType");
    registerNamed<ManagerLevel_e>("ManagerLevel_e");
    registerNamed<AuchorType>("AuchorType");
    registerNamed<enum_user_talk_type>("enum_user_talk_type");

    // Type names that signal signatures spell literally.
    registerNamed<uint64>("uint64");
    registerNamed<uint32>("uint32");
    registerNamed<QPixmap>("QPixmap");

    // The network library's records that the hubs pass on by value.
    registerNamed<LiveStartedNotify_s>("LiveStartedNotify_s");
    registerNamed<ControlMenuMicRequest_s>("ControlMenuMicRequest_s");
    registerNamed<AddFriendResponse_t>("AddFriendResponse_t");
    registerNamed<FriendVerificationRequest_t>("FriendVerificationRequest_t");
    registerNamed<AddFriendNotify_t>("AddFriendNotify_t");
    registerNamed<JoinGroupVerifyRequest_t>("JoinGroupVerifyRequest_t");
    registerNamed<JoinGroupAuditNotify_t>("JoinGroupAuditNotify_t");
    registerNamed<JoinGroupResponse_t>("JoinGroupResponse_t");
    registerNamed<JoinGroupNotify_t>("JoinGroupNotify_t");
    registerNamed<RecvMsgRequest_t>("RecvMsgRequest_t");
    registerNamed<RecvGroupMsgRequest_t>("RecvGroupMsgRequest_t");
    registerNamed<HistoryMessageResponse_t>("HistoryMessageResponse_t");
    // The star is part of the name: a pointer is a different meta type from its record, as
    // HistoryMessageResponse_t shows by being listed in both forms. A queued call copies only the
    // pointer, so the object behind it must live until the slot has run.
    registerNamed<GetGroupManagerListResponse_t*>("GetGroupManagerListResponse_t*");
    registerNamed<HistoryMessageResponse_t*>("HistoryMessageResponse_t*");
    registerNamed<HistoryGroupMessageResponse_t*>("HistoryGroupMessageResponse_t*");
}

} // namespace

// Call it before the first queued connection that uses one of these types. Repeated calls cost
// next to nothing.
void registerDataHubMetaTypes()
{
    static std::once_flag once;
    // If two threads arrive together, the second waits until the list is complete, so on return
    // the types are registered for either caller.
    std::call_once(once, registerAll);
}
