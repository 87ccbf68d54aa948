// Every room operation of the client's network library against the service:
// sent by a library user inside room 1001, answered as the client reads it,
// and heard by another user in the room where the room is to hear it.

#include "OperationCase.h"
#include "util/WireText.h"

#include <gtest/gtest.h>

namespace kora::localservice::test {
namespace {

using W = OperationWorld;
// Makes a callable that builds the record, hands its address to the named library method and
// returns that method's result, the number by which an answer can be waited for. The record is
// variadic because the preprocessor splits at commas inside braces: EnterChannelRequest_s{kRoom,
// w.asker.id(), 6, 0} would otherwise count as four arguments. The record is a local and is gone
// once the callable returns.
#define SEND(Operation, ...)                                                                       \
    [](W& w) {                                                                                     \
        auto record = __VA_ARGS__;                                                                 \
        (void)w;                                                                                   \
        return w.asker.library().Operation(&record);                                               \
    }

// Takes the uid as a parameter because the asker's id is only known once the world has logged in;
// the SetUserInfo row passes w.asker.id().
UserInfo_s ownProfile(std::uint64_t uid)
{
    // Value-initialized, so every field not set below goes out as zero or as an empty text instead
    // of stack garbage. The other request builders here do the same.
    UserInfo_s info{};
    info.uid = uid;
    // The profile's texts are set as written, without toWireGbk, unlike the notice, the shout and
    // the collection remarks below.
    setText(info.calias, "Erin 新名字");
    setText(info.header_pic_id, "head/erin2.png");
    setText(info.cidiograph, "新签名");
    info.gender = 0;
    info.platform_type = 6;
    info.noble_level = 0;
    // Sent as 0 although erin manages this room; the row still expects 200 and a 2017 notice to
    // bob.
    info.channel_manage_level = 0;
    info.anchor_type = 0;
    info.channel_id = kRoom;
    return info;
}

// Used twice with opposite results: erin listing alice is answered 200 and heard as 2014, while
// alice, a visitor, listing bob gets 403 and the room hears nothing.
SetChannelBlackListRequest_s listing(std::uint64_t uid, std::uint64_t target)
{
    SetChannelBlackListRequest_s request{};
    request.uid = uid;
    request.channel_id = kRoom;
    request.hacker_u = target;
    // 1 puts the target on the list, as opposed to taking an entry off it.
    request.set_opt = 1;
    setText(request.why, "恶意刷屏");
    return request;
}

// Serves both the manager's row and the visitor's, so the two requests differ in nothing but the
// uid and the different status must come from who asks.
SetChannelNoticeRequest_s noticeRequest(std::uint64_t uid)
{
    SetChannelNoticeRequest_s request{};
    request.uid = uid;
    request.channel_id = kRoom;
    // Converted before it is copied into the record's fixed field, so it is the GBK bytes that
    // have to fit there, not the UTF-8 ones.
    setText(request.notice, toWireGbk("新公告"));
    return request;
}

// The operator comes first here, while the record's uid is the user whose level changes. Erin may
// set bob to 2 but not to 4, which is her own level: a manager can hand out only levels below the
// one held.
SetChannelManageUserInfoRequest_s level(std::uint64_t by, std::uint64_t target, int value)
{
    SetChannelManageUserInfoRequest_s request{};
    request.operator_uid = by;
    request.uid = target;
    request.channel_id = kRoom;
    request.channel_manage_level = value;
    return request;
}

// Run by carol, the owner, with 200 and notice 2005, and by erin, a manager, with 403 and silence.
// The two rows share this function, so the settings are the same in both.
int setChannelInfo(W& w)
{
    // Kept in a named string because the request below stores only a pointer into it. A temporary
    // would be destroyed before the library read the text, which is also why this operation has a
    // function of its own instead of using SEND.
    const std::string settings =
        R"({"ChannelInfo":{"ChannelName":"星光大厅二号"},"ChannelWelCome":"欢迎"})";
    // The length travels beside the pointer and counts bytes, not characters: each Chinese
    // character of the settings takes three bytes in UTF-8.
    SetChannelInfoRequest_s request{kRoom, settings.c_str(),
                                    static_cast<std::uint32_t>(settings.size())};
    return w.asker.library().SetChannelInfo(&request);
}

// Needs its own function because the record points at an array of levels, which has to exist
// before the record is filled.
int broadcastSent(W& w)
{
    // Static, so the array outlives the call whether or not the library copies it before
    // returning. Its one level, 0, addresses the ordinary visitors, which is what bob, the
    // observer, is.
    static const std::int32_t levels[] = {0};
    SetBroadcastRequest_s request{};
    request.channel_id = kRoom;
    // Must match the array's length, since the record carries the levels as a bare pointer.
    request.level_count = 1;
    request.manage_levels = levels;
    setText(request.broadcast_msg, "全体游客请注意");
    request.uid = w.asker.id();
    return w.asker.library().SetBroadcast(&request);
}

// The text is converted first and then copied into the record, which a single braced initializer
// in SEND could not do.
int trumpet(W& w)
{
    ShoutTrumpetRequest_s request{};
    request.uid = w.asker.id();
    request.channel_id = kRoom;
    // Shouts and collection remarks travel in GBK, as the data library sends them.
    setText(request.msg, toWireGbk("大家好"));
    return w.asker.library().ShoutTrumpet(&request);
}

int collect(W& w)
{
    // The remarks start out empty and are filled by setText in the next step, because a char array
    // member cannot be initialized from a std::string.
    SetCollectionUserChannelRequest_s request{w.asker.id(), kRoom, 0, ""};
    setText(request.remarks, toWireGbk("才华横溢"));
    return w.asker.library().SetCollectionUserChannel(&request);
}

// Asks for two gifts by id. As with the broadcast's levels, the ids go by pointer and count, so
// the 2 in the record and the array's length have to change together.
int giftInfo(W& w)
{
    static const std::uint32_t ids[] = {1, 2};
    GetGlobalGiftInfoRequest_s request{w.asker.id(), kRoom, 2, ids};
    return w.asker.library().GetGlobalGiftInfo(&request);
}

// Bob subscribes to Carol's live-start notices.
void bobFollowsCarol(W& w)
{
    // Sent as a raw request over bob's own connection, not through the library, because only the
    // asker is driven through the library here.
    roomserver::live_notify_me request;
    request.set__uid(kBob);
    request.set__channel_id(kRoom);
    // The anchor followed is carol, who is also the asker in the NotifyLiveStart row; with another
    // anchor here bob would have no subscription to the one going live.
    request.set__ancher_uid(kCarol);
    request.set__check_opt(1);
    // Waits for the answer before the operation starts, so the subscription is in place when carol
    // goes live. ASSERT returns from the function on failure, which GoogleTest allows only in
    // functions returning void.
    ASSERT_EQ(call(*w.observer.access, 0x300e, request).header.status, kStatusOk);
}

// A row reads: name, asker, observer, whether the room is entered beforehand, preparation,
// operation, the callback awaited, its status, and what the observer hears with the notice number.
// EnterChannel alone has false, since entering is the operation itself, and its preparation brings
// in bob. Refused rows expect silence, so a 403 that still notified the room would fail. The
// callback is not always named after the operation: GetShowUserInfo is answered by OnGetUserInfo.
// RequestFreeVoice first sends a queue request and waits for its answer, so the two cannot
// overtake each other.
const OperationCase kCases[] = {
    {"EnterChannel", "erin", "bob", false, [](W& w) { ASSERT_EQ(enterRoom(w.observer, kRoom).header.status, kStatusOk); },
     SEND(EnterChannel, EnterChannelRequest_s{kRoom, w.asker.id(), 6, 0}), "OnEnterChannel", 200, Heard::RoomNotice, 2000},
    {"SetChannelInfo", "carol", "bob", true, {}, setChannelInfo, "OnSetChannelInfo", 200, Heard::RoomNotice, 2005},
    {"SetChannelInfoByAManager", "erin", "bob", true, {}, setChannelInfo, "OnSetChannelInfo", 403, Heard::Nothing, 0},
    {"SetUserInfo", "erin", "bob", true, {}, SEND(SetUserInfo, ownProfile(w.asker.id())), "OnSetUserInfo", 200, Heard::RoomNotice, 2017},
    {"SetChannelBlackList", "erin", "bob", true, {}, SEND(SetChannelBlackList, listing(w.asker.id(), kAlice)), "OnSetChannelBlackList", 200, Heard::RoomNotice, 2014},
    {"SetChannelBlackListByAVisitor", "alice", "bob", true, {}, SEND(SetChannelBlackList, listing(w.asker.id(), kBob)), "OnSetChannelBlackList", 403, Heard::Nothing, 0},
    {"SetAmusementTaskFlower", "erin", "bob", true, {},
     SEND(SetAmusementTaskFlower, SetAmusementTaskFlowerRequest_s{w.asker.id(), "Erin", 0, kRoom, kCarol, "", 0, 3, 0}), "OnSetAmusementTaskFlower", 200, Heard::RoomNotice, 2003},
    {"GetChannelManager", "erin", "bob", true, {}, SEND(GetChannelManager, GetChannelManagerRequest_s{kRoom}), "OnGetChannelManager", 200, Heard::Nothing, 0},
    {"SetChannelNotice", "erin", "bob", true, {}, SEND(SetChannelNotice, noticeRequest(w.asker.id())), "OnSetChannelNotice", 200, Heard::RoomNotice, 2011},
    {"SetChannelNoticeByAVisitor", "alice", "bob", true, {}, SEND(SetChannelNotice, noticeRequest(w.asker.id())), "OnSetChannelNotice", 403, Heard::Nothing, 0},
    {"GetUserBlackList", "erin", "bob", true, {}, SEND(GetUserBlackList, GetUserBlackListRequest_s{w.asker.id(), 0, 50}), "OnGetUserBlackList", 200, Heard::Nothing, 0},
    {"SetLiveNotifyMe", "erin", "bob", true, {}, SEND(SetLiveNotifyMe, SetLiveNotifyMeRequest_s{w.asker.id(), kRoom, kCarol, 1}), "OnSetLiveNotifyMe", 200, Heard::RoomNotice, 2010},
    {"ExitChannel", "erin", "bob", true, {}, SEND(ExitChannel, ExitChannelRequest_s{w.asker.id(), "", 0, kRoom, w.asker.id(), "", 0, 0}), "OnExitChannel", 200, Heard::RoomNotice, 2009},
    {"GetChannelInfo", "erin", "bob", true, {}, SEND(GetChannelInfo, GetChannelInfoRequest_s{kRoom}), "OnGetChannelInfo", 200, Heard::Nothing, 0},
    {"GetChannelBlackList", "erin", "bob", true, {}, SEND(GetChannelBlackList, GetChannelBlackListRequest_s{w.asker.id(), kRoom, 0, 50}), "OnGetChannelBlackList", 200, Heard::Nothing, 0},
    {"GetAmusementTask", "erin", "bob", true, {}, SEND(GetAmusementTask, GetAmusementTaskRequest_s{w.asker.id()}), "OnGetAmusementTask", 200, Heard::Nothing, 0},
    {"GetChannelNotice", "erin", "bob", true, {}, SEND(GetChannelNotice, GetChannelNoticeRequest_s{w.asker.id(), kRoom}), "OnGetChannelNotice", 200, Heard::Nothing, 0},
    {"GetMicStateInfo", "erin", "bob", true, {}, SEND(GetMicStateInfo, GetMicStateInfoRequest_s{w.asker.id(), kRoom}), "OnGetMicStateInfo", 200, Heard::Nothing, 0},
    {"GetGift", "erin", "bob", true, {}, SEND(GetGift, GetGiftRequest_s{w.asker.id()}), "OnGetGift", 200, Heard::Nothing, 0},
    {"GetSupportTeams", "erin", "bob", true, {}, SEND(GetSupportTeams, GetSupportTeamsRequest_s{w.asker.id(), kRoom, kCarol}), "OnGetSupportTeams", 200, Heard::Nothing, 0},
    {"GetIntimate", "erin", "bob", true, {}, SEND(GetIntimate, GetIntimateRequest_s{w.asker.id(), kRoom, kCarol}), "OnGetIntimate", 200, Heard::Nothing, 0},
    {"GetAnchorInfo", "erin", "bob", true, {}, SEND(GetAnchorInfo, GetAnchorInfoRequest_s{w.asker.id(), kRoom, kCarol}), "OnGetAnchorInfo", 200, Heard::Nothing, 0},
    {"GetShowUserInfo", "erin", "bob", true, {}, SEND(GetShowUserInfo, GetUserInfoRequest_s{w.asker.id(), kRoom}), "OnGetUserInfo", 200, Heard::Nothing, 0},
    {"SetChannelManageUserInfo", "erin", "bob", true, {}, SEND(SetChannelManageUserInfo, level(w.asker.id(), kBob, 2)), "OnSetChannelManageUserInfo", 200, Heard::RoomNotice, 2012},
    {"SetChannelManageUserInfoToOwnLevel", "erin", "bob", true, {}, SEND(SetChannelManageUserInfo, level(w.asker.id(), kBob, 4)), "OnSetChannelManageUserInfo", 403, Heard::Nothing, 0},
    {"GetControlGlobal", "erin", "bob", true, {}, SEND(GetControlGlobal, GetControlGlobalRequest_s{w.asker.id()}), "OnGetControlGlobal", 200, Heard::Nothing, 0},
    {"GetExpendTopUser", "erin", "bob", true, {}, SEND(GetExpendTopUser, GetExpendTopUserRequest_s{w.asker.id(), kRoom, kCarol}), "OnGetExpendTopUser", 200, Heard::Nothing, 0},
    {"GetVisitRecord", "erin", "bob", true, {}, SEND(GetVisitRecord, GetVisitRecordRequest_s{w.asker.id()}), "OnGetVisitRecord", 200, Heard::Nothing, 0},
    {"SetCollectionUserChannel", "erin", "bob", true, {}, collect, "OnSetCollectionUserChannel", 200, Heard::Nothing, 0},
    {"SetAmusementTaskHeart", "erin", "bob", true, {}, SEND(SetAmusementTaskHeart, SetAmusementTaskHeartRequest_s{w.asker.id(), kCarol, kRoom, "Erin", 0, "", 0}), "OnSetAmusementTaskHeart", 200, Heard::RoomNotice, 2004},
    {"GetChannelUnionList", "erin", "bob", true, {}, SEND(GetChannelUnionList, GetChannelUnionListRequest_s{w.asker.id()}), "OnGetChannelUnionList", 200, Heard::Nothing, 0},
    {"SetUserBlackList", "erin", "bob", true, {}, SEND(SetUserBlackList, SetUserBlackListRequest_s{w.asker.id(), kDave, 0x10, 0}), "OnSetUserBlackList", 200, Heard::Nothing, 0},
    {"GetCollectionUserChannel", "erin", "bob", true, {}, SEND(GetCollectionUserChannel, GetCollectionUserChannelRequest_s{w.asker.id(), 0, 50}), "OnGetCollectionUserChannel", 200, Heard::Nothing, 0},
    {"GetOnlineUserInfo", "erin", "bob", true, {}, SEND(GetOnlineUserInfo, GetOnlineUserInfoRequest_s{w.asker.id(), kRoom, 0, 50}), "OnGetOnlineUserInfo", 200, Heard::Nothing, 0},
    {"SendGift", "erin", "bob", true, {}, SEND(SendGift, SendGiftRequest_s{w.asker.id(), kCarol, kRoom, 1, 1, 1}), "OnSendGift", 200, Heard::RoomNotice, 2008},
    {"ControlMenuMic", "erin", "bob", true, {}, SEND(ControlMenuMic, ControlMenuMicRequest_s{w.asker.id(), kBob, kRoom, 8}), "OnControlMenuMic", 200, Heard::RoomNotice, 2007},
    {"ControlMenuMicByAVisitor", "alice", "bob", true, {}, SEND(ControlMenuMic, ControlMenuMicRequest_s{w.asker.id(), kBob, kRoom, 8}), "OnControlMenuMic", 403, Heard::Nothing, 0},
    {"GetMicUserList", "erin", "bob", true, {}, SEND(GetMicUserList, GetMicUserListRequest_s{w.asker.id(), kRoom}), "OnGetMicUserList", 200, Heard::Nothing, 0},
    {"ControlMicQueue", "alice", "bob", true, {}, SEND(ControlMicQueue, ControlMicQueueRequest_s{w.asker.id(), kRoom, 3, 0, 0}), "OnControlMicQueue", 200, Heard::RoomNotice, 2006},
    {"QueryAccountBalance", "erin", "bob", true, {}, SEND(QueryAccountBalance, QueryAccounBalancetRequest_s{w.asker.id(), 0}), "OnQueryAccountBalance", 200, Heard::Nothing, 0},
    {"GetVipUsers", "erin", "bob", true, {}, SEND(GetVipUsers, GetVipUsersRequest_s{w.asker.id(), kRoom, 0, 50}), "OnGetVipUsers", 200, Heard::Nothing, 0},
    {"GetCarConfig", "erin", "bob", true, {}, SEND(GetCarConfig, GetCarConfigRequest_s{w.asker.id()}), "OnGetCarConfig", 200, Heard::Nothing, 0},
    {"KickChannelUser", "erin", "bob", true, {}, SEND(KickChannelUser, KickChannelUserRequest_s{kBob, w.asker.id(), kRoom, 0, 60, "刷屏"}), "OnKickChannelUser", 200, Heard::RoomNotice, 2019},
    {"KickChannelUserByAVisitor", "alice", "bob", true, {}, SEND(KickChannelUser, KickChannelUserRequest_s{kBob, w.asker.id(), kRoom, 0, 60, "x"}), "OnKickChannelUser", 403, Heard::Nothing, 0},
    {"SetBroadcast", "erin", "bob", true, {}, broadcastSent, "OnSetBroadcast", 200, Heard::RoomNotice, 2022},
    {"GetFreeVoiceUserList", "erin", "bob", true, {}, SEND(GetFreeVoiceUserList, GetFreeVoiceUserListRequest_s{w.asker.id(), kRoom}), "OnGetFreeVoiceUserList", 200, Heard::Nothing, 0},
    {"RequestFreeVoice", "erin", "bob", true,
     [](W& w) { ControlMicQueueRequest_s free{w.asker.id(), kRoom, 2, 0, 0}; const int seq = w.asker.library().ControlMicQueue(&free); ASSERT_TRUE(w.asker.recorder().waitFor("OnControlMicQueue", seq)); },
     SEND(RequestFreeVoice, RequestFreeVoiceRequest_s{w.asker.id(), kRoom, 0}), "OnRequestFreeVoice", 200, Heard::RoomNotice, 2027},
    {"ShoutTrumpet", "erin", "bob", true, {}, trumpet, "OnShoutTrumpet", 200, Heard::RoomNotice, 2028},
    {"NotifyLiveStart", "carol", "bob", true, bobFollowsCarol, SEND(NotifyLiveStart, NotifyLiveStartRequest_s{w.asker.id(), kRoom}), "OnNotifyLiveStart", 200, Heard::RoomNotice, 2033},
    {"GetChannelLimitUserList", "erin", "bob", true, {}, SEND(GetChannelLimitUserList, GetChannelLimitUserListRequest_s{w.asker.id(), kRoom}), "OnGetChannelLimitUserList", 200, Heard::Nothing, 0},
    {"SetChannelLimitUser", "erin", "bob", true, {}, SEND(SetChannelLimitUser, SetChannelLimitUserRequest_s{kRoom, kBob, w.asker.id(), "", 0, "", 0, 2, 1}), "OnSetChannelLimitUser", 200, Heard::RoomNotice, 2034},
    {"GetChannelWriteLimit", "erin", "bob", true, {}, SEND(GetChannelWriteLimit, GetChannelWriteLimitRequest_s{w.asker.id(), kRoom}), "OnGetChannelWriteLimit", 200, Heard::Nothing, 0},
    {"SetChannelWriteLimit", "erin", "bob", true, {}, SEND(SetChannelWriteLimit, SetChannelWriteLimitRequest_s{w.asker.id(), kRoom, "", 0, 2}), "OnSetChannelWriteLimit", 200, Heard::RoomNotice, 2035},
    {"GetGlobalGiftConf", "erin", "bob", true, {}, SEND(GetGlobalGiftConf, GetGlobalGiftConfRequest_s{w.asker.id(), kRoom}), "OnGetGlobalGiftConf", 200, Heard::Nothing, 0},
    {"GetGlobalGiftInfo", "erin", "bob", true, {}, giftInfo, "OnGetGlobalGiftInfo", 200, Heard::Nothing, 0},
    {"GetLevelControlVest", "erin", "bob", true, {}, SEND(GetLevelControlVest, GetLevelControlVestRequest_s{w.asker.id(), 4}), "OnGetLevelControlVest", 200, Heard::Nothing, 0},
    {"GetLevelControlVip", "erin", "bob", true, {}, SEND(GetLevelControlVip, GetLevelControlVipRequest_s{w.asker.id(), 1}), "OnGetLevelControlVip", 200, Heard::Nothing, 0},
    {"GetLevelControlNoble", "erin", "bob", true, {}, SEND(GetLevelControlNoble, GetLevelControlNobleRequest_s{w.asker.id(), 1}), "OnGetLevelControlNoble", 200, Heard::Nothing, 0},
    {"GetLevelControlAnchor", "erin", "bob", true, {}, SEND(GetLevelControlAnchor, GetLevelControlAnchorRequest_s{w.asker.id(), 1}), "OnGetLevelControlAnchor", 200, Heard::Nothing, 0},
};

// Parameterized over whole rows, so a new operation needs a row in kCases and, if its record holds
// pointers or converted text, a small function beside the others.
class RoomOperationsTest : public ::testing::TestWithParam<OperationCase>
{
protected:
    // Each row gets a service of its own with the shipped seed. Rows that kick bob, change his
    // level or spend on a gift therefore leave nothing behind, and the rows may run in any order
    // or alone.
    std::unique_ptr<LocalService> service = startService();
};

TEST_P(RoomOperationsTest, IsAnsweredAndHeardByTheRoom)
{
    // All checks sit in the shared runner, which takes everything that differs between operations
    // from the row.
    runOperationCase(*service, GetParam());
}

// ValuesIn copies the rows when the tests are registered. The callables in them run later, inside
// the test, when the world and its users exist.
INSTANTIATE_TEST_SUITE_P(Operations, RoomOperationsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OperationCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // rejects duplicates, which is why a second row for one operation
                             // carries a suffix such as ByAVisitor.
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace kora::localservice::test
