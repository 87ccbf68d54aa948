// The group manager's requests: every request reaches the network object's
// operation of its name with the caller's record unchanged, returns the
// operation's sequence number and stores it under its key in the same step
// as the send; the member-list request sends only for a held group without
// members and announces held members at once.

#include "DataManager.h"
#include "ImSeCodeLink.h"
#include "ImTestSupport.h"
#include "QImDataGlobalSingle.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using namespace imtest;

namespace {

using imtest::kHighestKey;
using imtest::kNoKey;

using GroupRequestCase = imtest::RequestCase<QGroupManger>;
using GroupCases = imtest::RequestCases<QGroupManger>;

// Checks what the groups manager's requests hand to the network object and what they keep for the
// later answer. This table pairs each request with the operation it must reach, the key its number
// is stored under and the bytes expected there; expectRequestTable runs the rows against the
// manager. The other tests go past the table: a record hook looks at the manager while a send is
// still in progress, and the groups held decide whether a member list is asked for at all. The
// manager's fields are guarded by m_dataMutex, so the tests take it to touch them.
std::vector<GroupRequestCase> groupRequestCases()
{
    // The number after the key runs from 1 to 26 over these rows, and the patterned record below
    // goes on with 27. A new row should take an unused number, so that no two requests share one.
    std::vector<GroupRequestCase> cases = {
        GroupCases::fixed<CreateGroupRequest_t>(
            "create", "CreateGroup", 30, 1,
            [](QGroupManger& m, CreateGroupRequest_t r) { return m.Send_CreateGroupRequest(r); }),
        GroupCases::fixed<DropGroupRequest_t>(
            "drop", "DropGroup", 31, 2,
            [](QGroupManger& m, DropGroupRequest_t r) { return m.Send_DropGroupRequest(r); }),
        GroupCases::fixed<GetGroupCardRequest_t>(
            "card", "GetGroupCard", 37, 3,
            [](QGroupManger& m, GetGroupCardRequest_t r) { return m.Send_GetGroupCardRequest(r); }),
        GroupCases::fixed<GetGroupInfoRequest_t>(
            "info", "GetGroupInfo", 35, 4,
            [](QGroupManger& m, GetGroupInfoRequest_t r) { return m.Send_GetGroupInfoRequest(r); }),
        GroupCases::fixed<GetGroupListRequest_t>(
            "list", "GetGroupList", 6, 5,
            [](QGroupManger& m, GetGroupListRequest_t r) { return m.Send_GetGroupListRequest(r); }),
        GroupCases::fixed<GetGroupOptionRequest_t>("options", "GetGroupOption", 39, 6,
                                                   [](QGroupManger& m, GetGroupOptionRequest_t r) {
                                                       return m.Send_GetGroupOptionRequest(r);
                                                   }),
        GroupCases::fixed<JoinGroupRequest_t>(
            "join", "JoinGroup", 24, 7,
            [](QGroupManger& m, JoinGroupRequest_t r) { return m.Send_JoinGroupRequest(r); }),
        GroupCases::fixed<KickoutGroupMemberInfo_t>(
            "kick out", "KickoutGroupMember", 28, 8,
            [](QGroupManger& m, KickoutGroupMemberInfo_t r) {
                return m.Send_KickoutGroupMemberRequest(r);
            }),
        GroupCases::fixed<QuitGroupRequest_t>(
            "quit", "QuitGroup", 25, 9,
            [](QGroupManger& m, QuitGroupRequest_t r) { return m.Send_QuitGroupRequest(r); }),
        GroupCases::fixed<SendGroupMsgRequest_t>(
            "group message", "SendGroupMsg", 14, 10,
            [](QGroupManger& m, SendGroupMsgRequest_t r) { return m.Send_SendGroupMsgRequest(r); }),
        GroupCases::fixed<SetGroupManagerInfo_t>("manager", "SetGroupManager", 29, 11,
                                                 [](QGroupManger& m, SetGroupManagerInfo_t r) {
                                                     return m.Send_SetGroupManagerRequest(r);
                                                 }),
        GroupCases::fixed<SetGroupMsgModeRequest_t>(
            "message mode", "SetGroupMsgMode", 40, 12,
            [](QGroupManger& m, SetGroupMsgModeRequest_t r) {
                return m.Send_SetGroupMsgModeRequest(r);
            }),
        GroupCases::fixed<SetGroupTalkModeRequest_t>(
            "talk mode", "SetGroupTalkMode", 41, 13,
            [](QGroupManger& m, SetGroupTalkModeRequest_t r) {
                return m.Send_SetGroupTalkModeRequest(r);
            }),
        GroupCases::fixed<UpdateGroupCardRequest_t>(
            "update card", "UpdateGroupCard", 38, 14,
            [](QGroupManger& m, UpdateGroupCardRequest_t r) {
                return m.Send_UpdateGroupCardRequest(r);
            }),
        GroupCases::fixed<UpdateGroupInfo_t>(
            "update info", "UpdateGroupInfo", 33, 15,
            [](QGroupManger& m, UpdateGroupInfo_t r) { return m.Send_UpdateGroupInfoRequest(r); }),
        GroupCases::fixed<UpdateGroupNotice_t>("notice", "UpdateGroupNotice", 36, 16,
                                               [](QGroupManger& m, UpdateGroupNotice_t r) {
                                                   return m.Send_UpdateGroupNoticeRequest(r);
                                               }),
        GroupCases::fixed<UpdateGroupSettingRequest_t>(
            "setting", "UpdateGroupSetting", 34, 17,
            [](QGroupManger& m, UpdateGroupSettingRequest_t r) {
                return m.Send_UpdateGroupSettingRequest(r);
            }),
        GroupCases::fixed<UpdateGroupUserRemarkInfo_t>(
            "member remark", "UpdateGroupUserRemark", 32, 18,
            [](QGroupManger& m, UpdateGroupUserRemarkInfo_t r) {
                return m.Send_UpdateGroupUserRemarkRequest(r);
            }),
        GroupCases::fixed<GetGroupManagerListRequest_t>(
            "manager list", "GetGroupManagerList", kNoKey, 19,
            [](QGroupManger& m, GetGroupManagerListRequest_t r) {
                return m.SendMsg_GetGroupManagerListRequest(r);
            }),
        GroupCases::fixed<JoinGroupConfirmRequest_t>(
            "join confirm", "JoinGroupConfirm", kNoKey, 20,
            [](QGroupManger& m, JoinGroupConfirmRequest_t r) {
                return m.SendMsg_JoinGroupConfirmRequest(r);
            }),
        GroupCases::fixed<JoinGroupVerifyRequest_t>(
            "join verify", "JoinGroupVerify", kNoKey, 21,
            [](QGroupManger& m, JoinGroupVerifyRequest_t r) {
                return m.SendMsg_JoinGroupVerifyRequest(r);
            }),
        GroupCases::fixed<GetGroupUserInfoRequest_t>(
            "member info", "", kNoKey, 22,
            [](QGroupManger& m,
               GetGroupUserInfoRequest_t r) { return m.Send_GetGroupUserInfoRequest(r); }),
        GroupCases::fixed<GroupVerificationRequest_t>(
            "verification", "", kNoKey, 23,
            [](QGroupManger& m,
               GroupVerificationRequest_t r) { return m.Send_GroupVerificationRequest(r); }),
        GroupCases::fixed<GroupVerificationResponse_t>(
            "verification answer", "", kNoKey, 24,
            [](QGroupManger& m, GroupVerificationResponse_t r) {
                return m.Send_GroupVerificationResponse(r);
            }),
        GroupCases::fixed<SetGroupUserGagRequest_t>(
            "gag", "", kNoKey, 25,
            [](QGroupManger& m,
               SetGroupUserGagRequest_t r) { return m.Send_SetGroupUserGagRequest(r); }),
        GroupCases::fixed<UpdateGroupRemarkRequest_t>(
            "group remark", "", kNoKey, 26,
            [](QGroupManger& m,
               UpdateGroupRemarkRequest_t r) { return m.Send_UpdateGroupRemarkRequest(r); }),
    };
    // The message-mode request with its extra value reaches the same
    // operation as the message-mode request, without that value.
    const SetGroupMsgRequest_t withExtra = patterned<SetGroupMsgRequest_t>(27);
    // The cast leaves only the message-mode part in the expected bytes, so the extra value would
    // show up as a difference if it were passed on. The row has kNoKey, although the plain
    // message-mode request to the same operation has key 40.
    cases.push_back({"message mode with extra value", "SetGroupMsgMode", kNoKey,
                     [withExtra](QGroupManger& m) { return m.Send_SetGroupMsgRequest(withExtra); },
                     bytesOf(static_cast<const SetGroupMsgModeRequest_t&>(withExtra))});

    GetGroupUserBaseInfoRequest_t members{};
    // The group id and the user id both fill the upper 32 bits, so a shortened id could not match
    // the expected bytes.
    members.group_id = 0x1111222233334444ULL;
    members.count = 1;
    members.user_ids[0] = 0x5555666677778888ULL;
    cases.push_back({"member base info", "GetGroupUserBaseInfo", 27,
                     [members](QGroupManger& m) mutable {
                         // The request takes a pointer to a record it may change, so the lambda
                         // keeps its own copy and is mutable. The expected bytes come from the
                         // original, and a change made to the copy before the send would therefore
                         // be noticed.
                         return m.Send_GetGroupUserBaseInfoRequest(&members);
                     },
                     bytesOf(members)});
    RegisterInterestGroupIdRequest_t interest{};
    interest.user_id = kOwnId;
    interest.count = 1;
    // The largest unsigned 64-bit number, which reads as -1 when signed; it has to arrive with all
    // its bits.
    interest.entries[0].number = 0xffffffffffffffffULL;
    interest.entries[0].type = 1;
    cases.push_back({"register interest", "RegisterInterestGroupId", 17,
                     [interest](QGroupManger& m) mutable {
                         return m.Send_RegisterInterestGroupIdRequest(&interest);
                     },
                     bytesOf(interest)});
    UnRegisterInterestGroupIdRequest_t noInterest{};
    noInterest.user_id = kOwnId;
    noInterest.count = 1;
    // This id also needs more than 32 bits, so the unregister request is checked for shortening
    // like the register request.
    noInterest.entries[0].number = 123456789012ULL;
    noInterest.entries[0].type = 1;
    cases.push_back({"unregister interest", "UnRegisterInterestGroupId", 18,
                     [noInterest](QGroupManger& m) mutable {
                         return m.Send_UnRegisterInterestGroupIdRequest(&noInterest);
                     },
                     bytesOf(noInterest)});
    return cases;
}

class ImGroupsRequestsTest : public ImManagersTest
{
protected:
    // A held group, with the given members.
    void holdGroup(qint64 groupId, const QList<qint64>& members)
    {
        GROUP_INFO group;
        group.m_nGroupId = groupId;
        for (const qint64 id : members) {
            GroupMemberInfo member;
            // The id is stored twice, as the map key and inside the member, and the two must
            // agree.
            member.m_nUserID = id;
            group.m_mapMember.insert(id, member);
        }
        // The group is built before the lock is taken, so the mutex is held for the insertion
        // only.
        QMutexLocker locker(&groups->m_dataMutex);
        groups->m_groupInfoMap.insert(groupId, group);
    }
};

// A request is covered here only if it has a row in groupRequestCases; one added to the manager
// needs a row as well.
TEST_F(ImGroupsRequestsTest, EveryRequestPassesItsRecordAndStoresItsNumber)
{
    expectRequestTable(groupRequestCases(), *groups, 2000);
}

TEST_F(ImGroupsRequestsTest, ValuesTheAnswersNeedAreKeptBeforeTheSend)
{
    GroupManagerRequestInfo manager;
    qint64 drop = 0;
    qint64 quit = 0;
    qint64 remark = 0;
    // The hook runs when the network object records a call, which is before the send returns. A
    // value the manager stored only after the send would still be the old one here. Every call
    // refreshes all four copies, so each check must directly follow its own send.
    journal->setRecordHook([&](const CoreFakeCall&) {
        QMutexLocker locker(&groups->m_dataMutex);
        manager = groups->m_setManagerRequest;
        drop = groups->m_nDropGroupId;
        quit = groups->m_nQuitGroupId;
    });
    // The two records order their fields differently: the group id comes second in the drop
    // request and first in the quit request. A mix-up would leave kOwnId in the result, and a cut
    // to 32 bits would turn 0x700000001 into 1.
    groups->Send_DropGroupRequest(DropGroupRequest_t{kOwnId, 0x700000001ULL});
    EXPECT_EQ(drop, 0x700000001LL);
    groups->Send_QuitGroupRequest(QuitGroupRequest_t{0x700000002ULL, kOwnId});
    EXPECT_EQ(quit, 0x700000002LL);
    // Four different values in the order group, user, operator, control value, so that two swapped
    // fields cannot pass unnoticed.
    groups->Send_SetGroupManagerRequest(
        SetGroupManagerInfo_t{0x700000003ULL, 0x800000004ULL, 9, 1});
    EXPECT_EQ(manager.m_nGroupId, 0x700000003LL);
    EXPECT_EQ(manager.m_nUserId, 0x800000004LL);
    EXPECT_EQ(manager.m_nOperatorId, 9);
    EXPECT_EQ(manager.m_nControlValue, 1);

    // The group remark has no operation: the group id is kept all the same.
    UpdateGroupRemarkRequest_t request{};
    request.user_id = kOwnId;
    request.group_id = 0x700000005ULL;
    // Without an operation there is no recorded call and the hook does not run, so the field is
    // read directly after the request.
    groups->Send_UpdateGroupRemarkRequest(request);
    QMutexLocker locker(&groups->m_dataMutex);
    remark = groups->m_nRemarkGroupId;
    EXPECT_EQ(remark, 0x700000005LL);
}

TEST_F(ImGroupsRequestsTest, MemberListIsAskedOnlyForAHeldGroupWithoutMembers)
{
    // Groups 10 and 20 are held and 30 is not, which gives the three states the request tells
    // apart.
    holdGroup(10, {});
    holdGroup(20, {201, 202});
    // The spies are never cleared, so they count over the whole loop and not for one row.
    QSignalSpy baseInfo(QImDataGlobalSingle::instance(),
                        &QImDataGlobalSingle::Signal_GetGroupUserBaseInfoResponse);
    QSignalSpy setUser(QImDataGlobalSingle::instance(),
                       &QImDataGlobalSingle::Signal_GetSetGroupUser);
    // The result is both the return value and the number expected under key 26. The two signal
    // fields are running totals up to and including the row.
    struct Case
    {
        const char* name;
        qint64 group;
        int mode;
        int result;
        bool sent;
        int baseInfoSignals;
        int setUserSignals;
    };
    // The order of the rows matters because of the running totals. Mode 1 raises the base-info
    // count from 0 to 1; the next row, with mode 2, leaves it at 1 and raises the other count to
    // 1. So each mode announces through one signal only.
    const Case cases[] = {
        {"a group not held", 30, 1, 0, false, 0, 0},
        {"a held group without members", 10, 1, 3001, true, 0, 0},
        {"held members, mode 1", 20, 1, 0, false, 1, 0},
        {"held members, another mode", 20, 2, 0, false, 1, 1},
    };
    // Only a request that really reaches the network object can return 3001; the rows that send
    // nothing return 0.
    journal->setDefaultResult(3001);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The calls, unlike the signals, are counted afresh for each row.
        journal->clearCalls();
        // A leftover number is planted under the key first. Without it, a row that sends nothing
        // could not show that the request resets the stored number to 0 and does not leave the old
        // one, here 55, in place.
        ImSeCodeLink::instance()->SetSeCode(26, 55);
        GetGroupMemberIDListRequest_t request{};
        request.group_id = static_cast<quint64>(c.group);
        request.user_id = kOwnId;
        EXPECT_EQ(groups->Send_GetGroupMemberIDListRequest(request, c.mode), c.result);
        EXPECT_EQ(storedSequence(26), c.result);
        EXPECT_EQ(callsOf("GetGroupMemberIDList").size(), c.sent ? 1u : 0u);
        EXPECT_EQ(baseInfo.count(), c.baseInfoSignals);
        EXPECT_EQ(setUser.count(), c.setUserSignals);
    }
    QMutexLocker locker(&groups->m_dataMutex);
    // The group id is still 10 after two rows for group 20, so a request answered from held
    // members does not replace it. The mode is 2, from the last row, so it is kept even when
    // nothing is sent.
    EXPECT_EQ(groups->m_nMemberListGroupId, 10);
    EXPECT_EQ(groups->m_nMemberListMode, 2);
}

// The answer comes on another thread before the send has returned its number. It must wait until
// that number is stored; compared earlier, it would meet an older number and be dropped.
TEST_F(ImGroupsRequestsTest, AnAnswerArrivingDuringTheSendIsComparedWithItsOwnNumber)
{
    int emitted = 0;
    // The direct connection counts on the answering thread. The plain int is read only after the
    // join, so the two threads do not touch it at the same time.
    QObject::connect(
        QImDataGlobalSingle::instance(), &QImDataGlobalSingle::Signal_RecvSendGroupMsgResponse,
        &scope, [&] { ++emitted; }, Qt::DirectConnection);
    const std::string ok = statusBytes(0);
    std::thread answerThread;
    std::future<void> answered;
    journal->setRecordHook([&](const CoreFakeCall&) {
        // The task is shared with the thread, because the hook's own pointer is gone once the hook
        // returns, while the answer may still be waiting to run.
        auto task = std::make_shared<std::packaged_task<void()>>(
            [&] { groups->RecvMsg_RecvSendGroupMsgResponse(ok.data(), 5001); });
        answered = task->get_future();
        answerThread = std::thread([task] { (*task)(); });
        // The timeout is the expected outcome: the answer stays blocked as long as the send is
        // inside the operation. The hook must not wait for the answer without a limit, since the
        // answer can go on only after the hook returns.
        EXPECT_EQ(answered.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    });
    // The scripted number is the one the answer already carries, so the answer counts as this
    // send's own.
    journal->scriptResults({5001});
    EXPECT_EQ(groups->Send_SendGroupMsgRequest(SendGroupMsgRequest_t{}), 5001);
    // The hook refers to locals of this test, so it is taken out before they go.
    journal->setRecordHook(nullptr);
    // The join has to come before the check: after the send returns, the answer may still be on
    // its way.
    answerThread.join();
    EXPECT_EQ(emitted, 1);
}

} // namespace
