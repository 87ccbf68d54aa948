// The instant-messaging signal hub: its signals in the designed order, each
// entry point emitting its signal, the entry points that copy records, the
// friend and room private messages, and the singleton.

#include "DataIntActGlobalSignal.h"
#include "HubTestSupport.h"
#include "QImDataGlobalSingle.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using hubtest::ForwardEntry;
using hubtest::SignalEntry;

// The hub's signals in meta-object order, as designed.
const SignalEntry kSignals[] = {
    {"Signal_LoginResponse", ""},
    {"Signal_KeepLiveResponse", "int result"},
    {"Signal_LogoutResponse", ""},
    {"Signal_KickUserOffline", ""},
    {"Signal_GetFriendIdListResponse", ""},
    {"Signal_GetGroupListResponse", ""},
    {"Signal_GetChannelListResponse", ""},
    {"Signal_GetLiveNotifyIDListResponse", ""},
    {"Signal_DnsIpForLogin", ""},
    {"Signal_AddFriendRequest", ""},
    {"Signal_AddFriendResponse", "AddFriendResponse_t"},
    {"Signal_FriendVerificationRequest", "FriendVerificationRequest_t"},
    {"Signal_FriendVerificationResponse", "FriendVerificationResponse_t"},
    {"Signal_AddFriendNotify", "AddFriendNotify_t"},
    {"Signal_JoinGroupVerifyRequest", "JoinGroupVerifyRequest_t rInfo"},
    {"Signal_JoinGroupAuditNotify", "JoinGroupAuditNotify_t rInfo"},
    {"Signal_GetGroupManagerListReqsponse", "GetGroupManagerListResponse_t* pInfo"},
    {"Signal_DeleteFrientResponse", ""},
    {"Signal_DeleteFrientNotify", "qlonglong userid"},
    {"Signal_ChangeBranchResponse", ""},
    {"Signal_GetUserInfoResponse", ""},
    {"Signal_UpdateFriendRemarkResponse", ""},
    {"Signal_SetAuthorityResponse", ""},
    {"Signal_SetAttentionResponse", ""},
    {"Signal_MoveToBlackListResponse", ""},
    {"Signal_AddBranchResponse", ""},
    {"Signal_DeleteBranchResponse", ""},
    {"Signal_UpdateBranchNameResponse", ""},
    {"Signal_GetBranchListResponse", ""},
    {"Signal_UpdateOnlineStateResponse", ""},
    {"Signal_FriendStateNotify", "qlonglong, int"},
    {"Signal_FriendStateList", ""},
    {"Signal_FriendSettingResponse", ""},
    {"Signal_OnlineStatusNotify", "int state"},
    {"Signal_JoinGroupResponse", "JoinGroupResponse_t rInfo"},
    {"Signal_GroupVerificationRequest", ""},
    {"Signal_GroupVerificationResponse", ""},
    {"Signal_JoinGroupNotify", "JoinGroupNotify_t rInfo"},
    {"Signal_QuitGroupResponse", "qlonglong groupid"},
    {"Signal_QuitGroupNotify", "qlonglong groupid, qlonglong userid"},
    {"Signal_GetGroupMemberListResponse", ""},
    {"Signal_GetGroupMemberIDListResponse", ""},
    {"Signal_KickoutGroupMemberResponse", ""},
    {"Signal_KickoutGroupMemberNotify", "qlonglong GroupId, qlonglong GroupUser"},
    {"Signal_SetGroupManagerResponse", "qlonglong GroupId"},
    {"Signal_SetGroupManagerNotify", "qlonglong GroupId, qlonglong GroupUserId"},
    {"Signal_CreateGroupReqsponse", "qlonglong GroupId"},
    {"Signal_DropGroupReqsponse", "qlonglong GroupId"},
    {"Signal_DropGroupNotify", "qlonglong GroupId, qlonglong userid"},
    {"Signal_UpdateGroupRemarkReqsponse", "qlonglong GroupId"},
    {"Signal_UpdateGroupRemarkNotify", ""},
    {"Signal_UpdateGroupInfoReqsponse", ""},
    {"Signal_UpdateGroupInfoNotify", ""},
    {"Signal_UpdateGroupStateNotify", ""},
    {"Signal_UpdateGroupSettingReqsponse", ""},
    {"Signal_UpdateGroupSettingNotify", ""},
    {"Signal_GetGroupInfoReqsponse", ""},
    {"Signal_UpdateGroupNoticeReqsponse", ""},
    {"Signal_UpdateGroupNoticeNotify", ""},
    {"Signal_GetGroupCardReqsponse", ""},
    {"Signal_UpdateGroupCardReqsponse", ""},
    {"Signal_UpdateGroupCardNotify", ""},
    {"Signal_GetGroupUserInfoReqsponse", ""},
    {"Signal_UpdateGroupInfoResponse", ""},
    {"Signal_GetGroupOptionReqsponse", ""},
    {"Signal_SetGroupMsgModeResponse", ""},
    {"Signal_SetGroupTalkModeResponse", ""},
    {"Signal_uploadGroupHead", "QString str"},
    {"Signal_UpdateUserInfoReqsponse", ""},
    {"Signal_UpdateUserMoodReqsponse", ""},
    {"Signal_UpdateUserNicknameReqsponse", ""},
    {"Signal_UpdateUserAvatarReqsponse", ""},
    {"Signal_GetChannelInfoReqsponse", ""},
    {"Signal_UpdateChannelRemarkReqsponse", ""},
    {"Signal_AddCollectionReqsponse", ""},
    {"Signal_GetCollectionListReqsponse", ""},
    {"Signal_RecvSendMessageResponse", "const char* pMsg, int cseq"},
    {"Signal_GetHistoryMessageResponse", "HistoryMessageResponse_t* pInfo"},
    {"Signal_RecvSendGroupMsgResponse", ""},
    {"Signal_RecvMessage", ""},
    {"Signal_Test", ""},
    {"Signal_RecvGroupMsg", "RecvGroupMsgRequest_t rInfo"},
    {"Signal_RegisterInterestGroupIdResponse", ""},
    {"Signal_UnRegisterInterestGroupIdResponse", ""},
    {"Signal_SystemMsgNotify", ""},
    {"Signal_JsonData", ""},
    {"Signal_RegisterInterestNotify", ""},
    {"Signal_GetAttentionIDListResponse", ""},
    {"Signal_LiveNotify", ""},
    {"Signal_GetHistoryMessageCountResponse", "HistoryMessageResponse_t rInfo"},
    {"Signal_GetHistoryGroupMessageResponse", "HistoryGroupMessageResponse_t* rInfo"},
    {"Signal_GetGroupUserBaseInfoResponse", ""},
    {"Signal_GetFriendBaseInfoListResponse", ""},
    {"Signal_GetAttentionIdListResponse", ""},
    {"Signal_GetLiveNotifyIdListResponse", ""},
    {"Signal_UpdateGroupUserRemarkReqsponse", ""},
    {"Signal_UpdateGroupUserRemarkNotify", ""},
    {"Signal_SetGroupUserGagReqsponse", ""},
    {"Signal_SetGroupUserGagNotify", ""},
    {"Signal_SetGroupMsgReqsponse", ""},
    {"Signal_GroupUserStateNotify", ""},
    {"Signal_GetUserOnlineStateResponse", "qlonglong userid, int state"},
    {"Signal_GetSetGroupUser", ""},
    {"Signal_UpdateUserInfo", ""},
    {"Signal_UpdataJoinGroup", "qlonglong groupid"},
    {"Signal_ChnRecord", ""},
    {"Signal_ChanlRecordFromShow", ""},
    {"Signal_ChnList", ""},
    {"Signal_Collection", ""},
    {"Signal_addCollection", ""},
    {"Signal_removeCollection", ""},
    {"Signal_clearHisList", ""},
    {"Signal_modCollNote", ""},
    {"Signal_collectChn", ""},
};

// Each entry point and the one signal it emits with the same arguments.
const ForwardEntry kEntryPoints[] = {
    {"RecvMsg_AddBranchResponse()", "Signal_AddBranchResponse()"},
    {"RecvMsg_AddCollectionReqsponse()", "Signal_AddCollectionReqsponse()"},
    {"RecvMsg_AddFriendRequest()", "Signal_AddFriendRequest()"},
    {"RecvMsg_ChangeBranchResponse()", "Signal_ChangeBranchResponse()"},
    {"RecvMsg_ChanlRecordFromShow()", "Signal_ChanlRecordFromShow()"},
    {"RecvMsg_ChnList()", "Signal_ChnList()"},
    {"RecvMsg_ChnRecord()", "Signal_ChnRecord()"},
    {"RecvMsg_Collection()", "Signal_Collection()"},
    {"RecvMsg_CreateGroupReqsponse(qlonglong)", "Signal_CreateGroupReqsponse(qlonglong)"},
    {"RecvMsg_DeleteBranchResponse()", "Signal_DeleteBranchResponse()"},
    {"RecvMsg_DeleteFrientNotify(qlonglong)", "Signal_DeleteFrientNotify(qlonglong)"},
    {"RecvMsg_DeleteFrientResponse()", "Signal_DeleteFrientResponse()"},
    {"RecvMsg_DropGroupNotify(qlonglong,qlonglong)", "Signal_DropGroupNotify(qlonglong,qlonglong)"},
    {"RecvMsg_DropGroupReqsponse(qlonglong)", "Signal_DropGroupReqsponse(qlonglong)"},
    {"RecvMsg_FriendSettingResponse()", "Signal_FriendSettingResponse()"},
    {"RecvMsg_FriendStateList()", "Signal_FriendStateList()"},
    {"RecvMsg_FriendStateNotify(qlonglong,int)", "Signal_FriendStateNotify(qlonglong,int)"},
    {"RecvMsg_GetAttentionIDListResponse()", "Signal_GetAttentionIDListResponse()"},
    {"RecvMsg_GetAttentionIdListResponse()", "Signal_GetAttentionIdListResponse()"},
    {"RecvMsg_GetBranchListResponse()", "Signal_GetBranchListResponse()"},
    {"RecvMsg_GetChannelInfoReqsponse()", "Signal_GetChannelInfoReqsponse()"},
    {"RecvMsg_GetChannelListResponse()", "Signal_GetChannelListResponse()"},
    {"RecvMsg_GetCollectionListReqsponse()", "Signal_GetCollectionListReqsponse()"},
    {"RecvMsg_GetFriendBaseInfoListResponse()", "Signal_GetFriendBaseInfoListResponse()"},
    {"RecvMsg_GetFriendIdListResponse()", "Signal_GetFriendIdListResponse()"},
    {"RecvMsg_GetGroupCardReqsponse()", "Signal_GetGroupCardReqsponse()"},
    {"RecvMsg_GetGroupInfoReqsponse()", "Signal_GetGroupInfoReqsponse()"},
    {"RecvMsg_GetGroupListResponse()", "Signal_GetGroupListResponse()"},
    {"RecvMsg_GetGroupManagerListReqsponse(GetGroupManagerListResponse_t*)",
     "Signal_GetGroupManagerListReqsponse(GetGroupManagerListResponse_t*)"},
    {"RecvMsg_GetGroupMemberIDListResponse()", "Signal_GetGroupMemberIDListResponse()"},
    {"RecvMsg_GetGroupMemberListResponse()", "Signal_GetGroupMemberListResponse()"},
    {"RecvMsg_GetGroupOptionReqsponse()", "Signal_GetGroupOptionReqsponse()"},
    {"RecvMsg_GetGroupUserBaseInfoResponse()", "Signal_GetGroupUserBaseInfoResponse()"},
    {"RecvMsg_GetGroupUserInfoReqsponse()", "Signal_GetGroupUserInfoReqsponse()"},
    {"RecvMsg_GetHistoryGroupMessageResponse(HistoryGroupMessageResponse_t*)",
     "Signal_GetHistoryGroupMessageResponse(HistoryGroupMessageResponse_t*)"},
    {"RecvMsg_GetHistoryMessageResponse(HistoryMessageResponse_t*)",
     "Signal_GetHistoryMessageResponse(HistoryMessageResponse_t*)"},
    {"RecvMsg_GetLiveNotifyIDListResponse()", "Signal_GetLiveNotifyIDListResponse()"},
    {"RecvMsg_GetLiveNotifyIdListResponse()", "Signal_GetLiveNotifyIdListResponse()"},
    {"RecvMsg_GetSetGroupUser()", "Signal_GetSetGroupUser()"},
    {"RecvMsg_GetUserInfoResponse()", "Signal_GetUserInfoResponse()"},
    {"RecvMsg_GetUserOnlineStateResponse(qlonglong,int)",
     "Signal_GetUserOnlineStateResponse(qlonglong,int)"},
    {"RecvMsg_GroupUserStateNotify()", "Signal_GroupUserStateNotify()"},
    {"RecvMsg_GroupVerificationRequest()", "Signal_GroupVerificationRequest()"},
    {"RecvMsg_GroupVerificationResponse()", "Signal_GroupVerificationResponse()"},
    {"RecvMsg_JoinGroupAuditNotify(JoinGroupAuditNotify_t)",
     "Signal_JoinGroupAuditNotify(JoinGroupAuditNotify_t)"},
    {"RecvMsg_JoinGroupNotify(JoinGroupNotify_t)", "Signal_JoinGroupNotify(JoinGroupNotify_t)"},
    {"RecvMsg_JoinGroupResponse(JoinGroupResponse_t)",
     "Signal_JoinGroupResponse(JoinGroupResponse_t)"},
    {"RecvMsg_JoinGroupVerifyRequest(JoinGroupVerifyRequest_t)",
     "Signal_JoinGroupVerifyRequest(JoinGroupVerifyRequest_t)"},
    {"RecvMsg_JsonData()", "Signal_JsonData()"},
    {"RecvMsg_KeepLiveResponse(int)", "Signal_KeepLiveResponse(int)"},
    {"RecvMsg_KickUserOffline()", "Signal_KickUserOffline()"},
    {"RecvMsg_KickoutGroupMemberResponse()", "Signal_KickoutGroupMemberResponse()"},
    {"RecvMsg_LiveNotify()", "Signal_LiveNotify()"},
    {"RecvMsg_LoginResponse()", "Signal_LoginResponse()"},
    {"RecvMsg_LogoutResponse()", "Signal_LogoutResponse()"},
    {"RecvMsg_MoveToBlackListResponse()", "Signal_MoveToBlackListResponse()"},
    {"RecvMsg_OnlineStatusNotify(int)", "Signal_OnlineStatusNotify(int)"},
    {"RecvMsg_QuitGroupNotify(qlonglong,qlonglong)", "Signal_QuitGroupNotify(qlonglong,qlonglong)"},
    {"RecvMsg_QuitGroupResponse(qlonglong)", "Signal_QuitGroupResponse(qlonglong)"},
    {"RecvMsg_RecvGroupMsg(RecvGroupMsgRequest_t)", "Signal_RecvGroupMsg(RecvGroupMsgRequest_t)"},
    {"RecvMsg_RecvSendGroupMsgResponse()", "Signal_RecvSendGroupMsgResponse()"},
    {"RecvMsg_RecvSendMessageResponse(const char*,int)",
     "Signal_RecvSendMessageResponse(const char*,int)"},
    {"RecvMsg_RegisterInterestGroupIdResponse()", "Signal_RegisterInterestGroupIdResponse()"},
    {"RecvMsg_SetAttentionResponse()", "Signal_SetAttentionResponse()"},
    {"RecvMsg_SetAuthorityResponse()", "Signal_SetAuthorityResponse()"},
    {"RecvMsg_SetGroupManagerNotify(qlonglong,qlonglong)",
     "Signal_SetGroupManagerNotify(qlonglong,qlonglong)"},
    {"RecvMsg_SetGroupManagerResponse(qlonglong)", "Signal_SetGroupManagerResponse(qlonglong)"},
    {"RecvMsg_SetGroupMsgModeResponse()", "Signal_SetGroupMsgModeResponse()"},
    {"RecvMsg_SetGroupMsgReqsponse()", "Signal_SetGroupMsgReqsponse()"},
    {"RecvMsg_SetGroupTalkModeResponse()", "Signal_SetGroupTalkModeResponse()"},
    {"RecvMsg_SetGroupUserGagNotify()", "Signal_SetGroupUserGagNotify()"},
    {"RecvMsg_SetGroupUserGagReqsponse()", "Signal_SetGroupUserGagReqsponse()"},
    {"RecvMsg_SystemMsgNotify()", "Signal_SystemMsgNotify()"},
    {"RecvMsg_UnRegisterInterestGroupIdResponse()", "Signal_UnRegisterInterestGroupIdResponse()"},
    {"RecvMsg_UpdateBranchNameResponse()", "Signal_UpdateBranchNameResponse()"},
    {"RecvMsg_UpdateChannelRemarkReqsponse()", "Signal_UpdateChannelRemarkReqsponse()"},
    {"RecvMsg_UpdateFriendRemarkResponse()", "Signal_UpdateFriendRemarkResponse()"},
    {"RecvMsg_UpdateGroupCardNotify()", "Signal_UpdateGroupCardNotify()"},
    {"RecvMsg_UpdateGroupCardReqsponse()", "Signal_UpdateGroupCardReqsponse()"},
    {"RecvMsg_UpdateGroupInfoNotify()", "Signal_UpdateGroupInfoNotify()"},
    {"RecvMsg_UpdateGroupInfoReqsponse()", "Signal_UpdateGroupInfoReqsponse()"},
    {"RecvMsg_UpdateGroupInfoResponse()", "Signal_UpdateGroupInfoResponse()"},
    {"RecvMsg_UpdateGroupNoticeNotify()", "Signal_UpdateGroupNoticeNotify()"},
    {"RecvMsg_UpdateGroupNoticeReqsponse()", "Signal_UpdateGroupNoticeReqsponse()"},
    {"RecvMsg_UpdateGroupRemarkNotify()", "Signal_UpdateGroupRemarkNotify()"},
    {"RecvMsg_UpdateGroupRemarkReqsponse(qlonglong)",
     "Signal_UpdateGroupRemarkReqsponse(qlonglong)"},
    {"RecvMsg_UpdateGroupSettingNotify()", "Signal_UpdateGroupSettingNotify()"},
    {"RecvMsg_UpdateGroupSettingReqsponse()", "Signal_UpdateGroupSettingReqsponse()"},
    {"RecvMsg_UpdateGroupStateNotify()", "Signal_UpdateGroupStateNotify()"},
    {"RecvMsg_UpdateGroupUserRemarkNotify()", "Signal_UpdateGroupUserRemarkNotify()"},
    {"RecvMsg_UpdateGroupUserRemarkReqsponse()", "Signal_UpdateGroupUserRemarkReqsponse()"},
    {"RecvMsg_UpdateOnlineStateResponse()", "Signal_UpdateOnlineStateResponse()"},
    {"RecvMsg_UpdateUserAvatarReqsponse()", "Signal_UpdateUserAvatarReqsponse()"},
    {"RecvMsg_UpdateUserInfoReqsponse()", "Signal_UpdateUserInfoReqsponse()"},
    {"RecvMsg_UpdateUserMoodReqsponse()", "Signal_UpdateUserMoodReqsponse()"},
    {"RecvMsg_UpdateUserNicknameReqsponse()", "Signal_UpdateUserNicknameReqsponse()"},
    {"RecvMsg_addCollection()", "Signal_addCollection()"},
    {"RecvMsg_clearHisList()", "Signal_clearHisList()"},
    {"RecvMsg_collectChn()", "Signal_collectChn()"},
    {"RecvMsg_modCollNote()", "Signal_modCollNote()"},
    {"RecvMsg_removeCollection()", "Signal_removeCollection()"},
    {"Recv_uploadGroupHead(QString)", "Signal_uploadGroupHead(QString)"},
    {"RegisterInterestNotify()", "Signal_RegisterInterestNotify()"},
    {"Send_UpdataJoinGroup(qlonglong)", "Signal_UpdataJoinGroup(qlonglong)"},
    {"UpdateDnsIpForLogin()", "Signal_DnsIpForLogin()"},
    {"UpdateUserInfo()", "Signal_UpdateUserInfo()"},
};

// Both hubs are process-wide singletons that the tests reach through instance(), so the fixture
// holds no members and needs no set-up. What it does give is the end state: no hub outlives its
// test, so counts, kept messages and connections cannot leak into the next one.
class ImSignalHubTest : public ::testing::Test
{
protected:
    // GoogleTest calls this also when an ASSERT has ended the test body early. The spies are
    // locals of the body, so they are gone before the hubs they watch are released.
    void TearDown() override
    {
        // Runs whether or not the test made the hub: the order test only reads the static
        // meta-object, and the singleton test has already released it. release() therefore has to
        // accept being called with no instance and being called twice.
        QImDataGlobalSingle::release();
        // Only the message tests ask for the room hub; after the others this call finds whatever
        // state they left, usually no instance at all.
        DataIntActGlobalSignal::release();
    }
};

// Works on the static meta-object, so no hub is created. Qt numbers signals in the order they are
// declared, so moving a declaration in the class changes that order and calls for the same move in
// kSignals.
TEST_F(ImSignalHubTest, SignalsFollowTheDesignedOrderTypesAndNames)
{
    hubtest::expectSignalsInOrder(QImDataGlobalSingle::staticMetaObject, kSignals,
                                  std::size(kSignals));
}

// The table's signatures are in Qt's normalized form, without parameter names or spare spaces, and
// a new row has to be written the same way. Entry points that take a raw record, or that choose a
// signal by the message's type, are not plain forwarders and have their own tests below.
TEST_F(ImSignalHubTest, EachEntryPointEmitsItsSignalWithItsArguments)
{
    hubtest::expectForwarders(QImDataGlobalSingle::instance(), kEntryPoints,
                              std::size(kEntryPoints));
}

// These entry points get a bare pointer to a record's bytes and emit the record by value. The test
// compares the emitted argument with the source byte for byte, so a field lost or changed on the
// way shows without naming each field.
TEST_F(ImSignalHubTest, EntryPointsCopyTheNetworkRecord)
{
    QImDataGlobalSingle* hub = QImDataGlobalSingle::instance();
    // Watching the hub's signals together, rather than the expected one alone, lets the test also
    // notice an entry point that emits something extra.
    hubtest::AllSignalsSpy spies(hub);

    // The empty braces initialize the members that are not set below, so the later whole-record
    // comparison does not depend on leftover stack contents.
    AddFriendNotify_t notice{};
    // An id with its top bit set: kept in 32 bits it would become 1, and read as a signed 64-bit
    // number it would be negative. The copy must bring back all eight bytes unchanged.
    notice.user_id = Q_UINT64_C(0xF000000000000001);
    notice.friend_id = 2;
    std::strcpy(notice.msg, "hello");
    AddFriendResponse_t answer{};
    answer.verify_type = 3;
    answer.question_type = 4;
    FriendVerificationRequest_t request{};
    // Again an id above the signed 64-bit range, here for the request record; cut to its low 32
    // bits it would be 5.
    request.friend_id = Q_UINT64_C(0xF000000000000005);
    std::strcpy(request.verify_msg, "who");
    FriendVerificationResponse_t reply{};
    reply.friend_id = 6;
    reply.is_allow = 1;
    std::strcpy(reply.reason, "ok");

    // Each row ties an entry point to its record and the signal expected from it. The size is
    // stored beside the pointer because the cast to const char* drops the record's type, and with
    // it the only way to know how many bytes to compare.
    const struct
    {
        // A pointer to member lets one loop call the different entry points on the same hub; it
        // also fixes their signature, since an entry point with another parameter type would not
        // compile here.
        void (QImDataGlobalSingle::*entry)(const char*);
        const char* data;
        std::size_t size;
        const char* signal;
    } cases[] = {
        {&QImDataGlobalSingle::RecvMsg_AddFriendNotify, reinterpret_cast<const char*>(&notice),
         sizeof(notice), "Signal_AddFriendNotify(AddFriendNotify_t)"},
        {&QImDataGlobalSingle::RecvMsg_AddFriendResponse, reinterpret_cast<const char*>(&answer),
         sizeof(answer), "Signal_AddFriendResponse(AddFriendResponse_t)"},
        {&QImDataGlobalSingle::RecvMsg_FriendVerificationRequest,
         reinterpret_cast<const char*>(&request), sizeof(request),
         "Signal_FriendVerificationRequest(FriendVerificationRequest_t)"},
        {&QImDataGlobalSingle::RecvMsg_FriendVerificationResponse,
         reinterpret_cast<const char*>(&reply), sizeof(reply),
         "Signal_FriendVerificationResponse(FriendVerificationResponse_t)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        // The spies are shared by all rows, so they are emptied before each call. Otherwise the
        // second row would still count the first row's signal and the total would be 2 instead of
        // 1.
        spies.clear();
        (hub->*c.entry)(c.data);
        // The signal is looked up by its signature text, so a misspelt or renamed signal can only
        // show at run time. The null check stops the test before the pointer is used.
        QSignalSpy* spy = spies.spy(c.signal);
        ASSERT_NE(spy, nullptr);
        // Fatal on purpose: reading the first emission below needs at least one entry in the spy's
        // list.
        ASSERT_EQ(spy->count(), 1);
        // Together with the count above, a total of 1 means that the expected signal was the only
        // one seen.
        EXPECT_EQ(spies.totalCount(), 1);
        // The spy stores each argument as a QVariant, so this is the record as it was at the
        // moment of emission, held apart from the source struct.
        const QVariant copy = spy->first().at(0);
        // Guards the comparison that follows: memcmp reads c.size bytes from the variant's
        // storage, which is only valid when the stored type is that large. A type Qt does not know
        // would already fail here.
        ASSERT_EQ(static_cast<std::size_t>(QMetaType::sizeOf(copy.userType())), c.size);
        EXPECT_EQ(std::memcmp(copy.constData(), c.data, c.size), 0);

        // Without a record nothing is announced.
        spies.clear();
        (hub->*c.entry)(nullptr);
        // The total is checked, not just the row's own signal, so a null pointer must lead to no
        // emission of any kind, not even one with an empty record.
        EXPECT_EQ(spies.totalCount(), 0);
    }
}

// The notice is raw bytes: the group's id in the first eight and the user's id in the next eight.
// The entry point takes them apart and emits two numbers instead of a struct.
TEST_F(ImSignalHubTest, KickoutNoticeCarriesTheTwoIdsAtItsStart)
{
    QImDataGlobalSingle* hub = QImDataGlobalSingle::instance();
    QSignalSpy spy(hub, SIGNAL(Signal_KickoutGroupMemberNotify(qlonglong, qlonglong)));
    // Ids at an odd address: the record is read without alignment.
    alignas(8) char block[1 + 2 * sizeof(qint64) + 4] = {};
    // Each id has a different value in both halves. Cut to 32 bits they would arrive as 1 and 2,
    // and swapped they would not match their positions, so either mistake is caught.
    const qint64 ids[2] = {Q_INT64_C(0x100000001), Q_INT64_C(0x200000002)};
    // The block itself is aligned to 8, so block + 1 is certain to be odd. The ids fill bytes 1 to
    // 16 and four zero bytes follow, 21 in all. memcpy is used because storing through a qint64
    // pointer at such an address is undefined.
    std::memcpy(block + 1, ids, sizeof(ids));

    hub->RecvMsg_KickoutGroupMemberNotify(block + 1);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().at(0).toLongLong(), ids[0]);
    EXPECT_EQ(spy.first().at(1).toLongLong(), ids[1]);

    hub->RecvMsg_KickoutGroupMemberNotify(nullptr);
    // The spy is not cleared between the calls, so a count still at 1 means the null pointer added
    // nothing.
    EXPECT_EQ(spy.count(), 1);
}

// Builds a message as the network would deliver it, with a fixed receiver, 99. The text is copied
// without a bound, so it must fit the message array together with its terminator.
RecvMsgRequest_t messageOf(std::uint32_t type, std::uint64_t from, const char* text)
{
    RecvMsgRequest_t message{};
    message.from_user_id = from;
    message.to_user_id = 99;
    message.message_type = type;
    std::strcpy(message.message, text);
    // Counts bytes, without the terminator: "friend text" gives 11, while the four Chinese
    // characters used below give 12, three for each in UTF-8.
    message.message_len = static_cast<std::uint32_t>(std::strlen(text));
    return message;
}

// The message type decides the route: 0 is kept in this hub and signalled without arguments, 1 is
// passed to the room hub with its text, and the other types tried are dropped. Both spies stay
// attached throughout, so each step also shows that the other route was silent.
TEST_F(ImSignalHubTest, FriendMessagesAreKeptRoomMessagesGoToTheRoomHub)
{
    QImDataGlobalSingle* hub = QImDataGlobalSingle::instance();
    DataIntActGlobalSignal* room = DataIntActGlobalSignal::instance();
    QSignalSpy friendSpy(hub, SIGNAL(Signal_RecvMessage()));
    QSignalSpy roomSpy(room,
                       SIGNAL(UpDataUI_RecvPrivateChatMsg_signle(qlonglong, qlonglong, QString)));

    hub->RecvMsg_RecvMessage(messageOf(0, 11, "friend text"));
    EXPECT_EQ(friendSpy.count(), 1);
    EXPECT_EQ(roomSpy.count(), 0);
    // The friend signal carries no arguments, so a receiver has to fetch the message from the hub;
    // this reads it the same way.
    EXPECT_EQ(hub->lastRecvMsg().from_user_id, 11u);
    EXPECT_STREQ(hub->lastRecvMsg().message, "friend text");

    const QByteArray roomText = QStringLiteral("房间私聊").toUtf8();
    // The sender's id needs more than 32 bits and the text is not ASCII, so the step covers both
    // the id's width and the decoding from UTF-8.
    hub->RecvMsg_RecvMessage(messageOf(1, Q_UINT64_C(0x100000022), roomText.constData()));
    EXPECT_EQ(friendSpy.count(), 1);
    ASSERT_EQ(roomSpy.count(), 1);
    EXPECT_EQ(roomSpy.first().at(0).toLongLong(), Q_INT64_C(0x100000022));
    // The second id arrives as 0 although the message names receiver 99: the receiver is not
    // handed on to the room hub.
    EXPECT_EQ(roomSpy.first().at(1).toLongLong(), 0);
    EXPECT_EQ(roomSpy.first().at(2).toString(), QStringLiteral("房间私聊"));
    // The room message leaves the kept friend message as it was.
    EXPECT_EQ(hub->lastRecvMsg().from_user_id, 11u);

    // 2 lies just past the known types and 100 far from them, so neither route may act as a
    // fallback for unknown types.
    for (std::uint32_t other : {2u, 100u}) {
        hub->RecvMsg_RecvMessage(messageOf(other, 33, "ignored"));
    }
    EXPECT_EQ(friendSpy.count(), 1);
    EXPECT_EQ(roomSpy.count(), 1);
    // Sender 33 has not replaced 11, so an ignored message is not stored either.
    EXPECT_EQ(hub->lastRecvMsg().from_user_id, 11u);
}

TEST_F(ImSignalHubTest, AFullTextWithoutTerminatorStaysInsideItsArray)
{
    QImDataGlobalSingle* hub = QImDataGlobalSingle::instance();
    QSignalSpy roomSpy(DataIntActGlobalSignal::instance(),
                       SIGNAL(UpDataUI_RecvPrivateChatMsg_signle(qlonglong, qlonglong, QString)));
    // Type 1 takes the room route, where the text is turned into a QString. The empty text leaves
    // message_len at 0, and it stays 0 after the array is filled, so the expected full text cannot
    // come from that field.
    RecvMsgRequest_t message = messageOf(1, 5, "");
    // Overwrites every byte, the terminator included, so a plain C string read would run on into
    // whatever follows the array.
    std::memset(message.message, 'x', sizeof(message.message));
    hub->RecvMsg_RecvMessage(message);
    ASSERT_EQ(roomSpy.count(), 1);
    // One character per byte of the array: a shorter string would mean a lost last character, a
    // longer one a read past the end.
    EXPECT_EQ(roomSpy.first().at(2).toString(), QString(sizeof(message.message), QLatin1Char('x')));
}

TEST_F(ImSignalHubTest, IsOneInstancePublishedInTheGlobalPointer)
{
    // Holds only because earlier tests released the hub in TearDown; this test must start with no
    // instance for the race below to be about creation.
    EXPECT_FALSE(QImDataGlobalSingle::isInstance());
    EXPECT_EQ(g_pImDataGloSignal, nullptr);
    constexpr int kThreads = 8;
    // Sized before the threads start, so each thread writes its own element and the vector never
    // reallocates; no lock is needed.
    std::vector<QImDataGlobalSingle*> seen(kThreads, nullptr);
    std::atomic<int> ready{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it; seen and ready are captured
        // by reference and outlive the threads, which are joined below.
        callers.emplace_back([t, &seen, &ready] {
            ++ready;
            // A starting gate: no thread goes on until all eight have counted themselves in, so
            // their first calls to instance() fall close together. Without it, the first thread
            // could have created the hub before the last one existed.
            while (ready.load() < kThreads) {
                std::this_thread::yield();
            }
            seen[t] = QImDataGlobalSingle::instance();
        });
    }
    for (std::thread& caller : callers) {
        // Joining makes the threads' writes to seen visible here, and it must come before the
        // vector is destroyed, since destroying a joinable std::thread ends the program.
        caller.join();
    }
    for (QImDataGlobalSingle* hub : seen) {
        EXPECT_EQ(hub, seen.front());
    }
    EXPECT_EQ(g_pImDataGloSignal, seen.front());
    // Released by hand to check that the flag and the global pointer are both reset; TearDown then
    // releases once more with no instance left.
    QImDataGlobalSingle::release();
    EXPECT_FALSE(QImDataGlobalSingle::isInstance());
    EXPECT_EQ(g_pImDataGloSignal, nullptr);
}

} // namespace
