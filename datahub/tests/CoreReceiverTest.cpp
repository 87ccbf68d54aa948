// The callback receiver, driven by a fake network object that calls it from
// threads of its own: answers are taken only with the stored sequence number
// of their kind, pushes always; copies reach the handlers on the callback
// worker; connection events raise the notices and the re-login.

#include "CoreFakeKoraCommon.h"
#include "CoreTestEnvironment.h"
#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "GlobalSignal.h"
#include "HttpReqAndRes.h"
#include "QImDataGlobalSingle.h"
#include "QLoginManger.h"
#include "QUpdateManger.h"
#include "show/ShowCallbackTypes.h"
#include "show/ShowSeCodeLink.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "testsupport/qt/QtWait.h"

namespace {

using Fire = std::function<void(IKoraCallBackNotify&, int seq, int error, const char* text)>;

// Joins a type number with the call that produces it, so that one loop can drive callbacks with
// different record types. The number is also what the recorder reports, so a row with the wrong
// number fails the comparison of types.
struct CallbackCase
{
    int type;
    Fire fire;
};

// The first byte of a record that is neither part of a pointer nor of the
// count or length that goes with one; -1 for records made of a pointer only
// and for the empty records (one byte that no copy carries).
int markOffset(int type)
{
    // The result is used without a null check, so the type must be one that the table knows.
    const showcallback::CallbackTypeInfo* info = showcallback::callbackTypeInfo(type);
    if (info->recordSize == 1) {
        return -1;
    }
    const auto taken = [info](std::size_t offset) {
        for (const showcallback::Piece* piece : {&info->pieces.first, &info->pieces.second}) {
            if (piece->kind == showcallback::PieceKind::None) {
                continue;
            }
            // The subtraction is unsigned, so one comparison tests both ends. With 8-byte pointers
            // and a pointer at offset 8, offsets 8 to 15 give 0 to 7 and are taken, while offset 4
            // wraps to a huge number and is not.
            if (offset - piece->pointerOffset < sizeof(void*)) {
                return true;
            }
            // Text that ends at its NUL has no count beside it, so its countOffset is not looked
            // at and the pointer bytes alone are excluded.
            if (piece->kind != showcallback::PieceKind::TextToNul &&
                offset - piece->countOffset < 4) {
                return true;
            }
        }
        return false;
    };
    // With a pointer at bytes 0 to 7 and its count at 8 to 11, the first free offset is 12,
    // provided the record is longer than that.
    for (std::size_t offset = 0; offset < info->recordSize; ++offset) {
        if (!taken(offset)) {
            return static_cast<int>(offset);
        }
    }
    return -1;
}

// A record whose mark byte tells it apart from the records of other types.
template <typename Record>
Record marked(int type)
{
    // Value initialisation leaves the pointers null and the counts zero. The mark avoids those
    // bytes, because a changed pointer or count would send the receiver's copy to memory that is
    // not there.
    Record record{};
    const int offset = markOffset(type);
    if (offset >= 0) {
        // The type fits into one byte, as the highest number in the tables is 77. Answers that
        // share a record, such as types 4 and 7 with cmd_resp, differ in this byte.
        reinterpret_cast<unsigned char*>(&record)[offset] = static_cast<unsigned char>(type);
    }
    return record;
}

// The lambda captures nothing, so Type must be a constant that can be pasted into its body. The
// record is a temporary that dies when the call returns, so a handler that runs later can see the
// mark only in a copy.
#define ANSWER(Type, Operation, Record)                                                        \
    CallbackCase                                                                                 \
    {                                                                                            \
        Type, [](IKoraCallBackNotify& n, int seq, int error, const char* text) {                \
            n.Operation(marked<Record>(Type), seq, error, text);                                 \
        }                                                                                        \
    }
// Takes the same parameters as an answer but ignores the sequence number, which pushes do not
// have. Both kinds therefore fit into one vector type.
#define PUSH(Type, Operation, Record)                                                          \
    CallbackCase                                                                                 \
    {                                                                                            \
        Type, [](IKoraCallBackNotify& n, int, int error, const char* text) {                    \
            n.Operation(marked<Record>(Type), error, text);                                      \
        }                                                                                        \
    }

// Every answer that goes through the queue.
std::vector<CallbackCase> queuedAnswers()
{
    // Types 13 and 34 are answers too but are left out, because they are handled at once and have
    // a test of their own. Types 52 and 54 are listed although they have no key, so the loops
    // below must ask for the key first.
    return {
        ANSWER(1, OnEnterChannel, EnterChannelResponse_s),
        ANSWER(2, OnExitChannel, ExitChannelResponse_s),
        ANSWER(3, OnGetChannelInfo, GetChannelInfoResponse_s),
        ANSWER(4, OnSetChannelInfo, cmd_resp),
        ANSWER(6, OnGetUserInfo, UserInfo_s),
        ANSWER(7, OnSetUserInfo, cmd_resp),
        ANSWER(8, OnGetAnchorInfo, GetAnchorInfoResponse_s),
        ANSWER(11, OnGetChannelManager, GetChannelManagerResponse_s),
        ANSWER(15, OnGetChannelNotice, GetChannelNoticeResponse_s),
        ANSWER(16, OnSetChannelNotice, cmd_resp),
        ANSWER(18, OnGetUserBlackList, GetUserBlackListResponse_s),
        ANSWER(19, OnSetUserBlackList, cmd_resp),
        ANSWER(20, OnGetAmusementTask, GetAmusementTaskResponse_s),
        ANSWER(21, OnSetAmusementTaskFlower, SetAmusementTaskFlowerResponse_s),
        ANSWER(23, OnSetLiveNotifyMe, cmd_resp),
        ANSWER(25, OnGetChannelBlackList, GetChannelBlackListResponse_s),
        ANSWER(26, OnSetChannelBlackList, cmd_resp),
        ANSWER(28, OnGetMicStateInfo, GetMicStateInfoResponse_s),
        ANSWER(29, OnControlMenuMic, ControlMenuMicResponse_s),
        ANSWER(30, OnGetMicUserList, GetMicUserListResponse_s),
        ANSWER(31, OnControlMicQueue, ControlMicQueueResponse_s),
        ANSWER(35, OnQueryAccountBalance, QueryAccountBalanceResponse_s),
        ANSWER(36, OnGetGift, GetGiftResponse_s),
        ANSWER(38, OnSendGift, SendGiftResponse_s),
        ANSWER(40, OnGetSupportTeams, GetSupportTeamsResponse_s),
        ANSWER(43, OnGetIntimate, GetIntimateResponse_s),
        ANSWER(44, OnSetAmusementTaskHeart, SetAmusementTaskHeartResponse_s),
        ANSWER(46, OnShoutTrumpet, ShoutTrumpetResponse_s),
        ANSWER(48, OnGetControlGlobal, LevelControl_s),
        ANSWER(50, OnGetExpendTopUser, GetExpendTopUserResponse_s),
        ANSWER(52, OnGetVisitRecord, GetVisitRecordResponse_s),
        ANSWER(54, OnSetCollectionUserChannel, cmd_resp),
        ANSWER(55, OnGetChannelUnionList, GetChannelUnionListResponse_s),
        ANSWER(56, OnGetOnlineUserInfo, GetOnlineUserInfoResponse_s),
        ANSWER(61, OnGetVipUsers, GetVipUsersResponse_s),
        ANSWER(63, OnGetCarConfig, GetCarConfigResponse_s),
        ANSWER(65, OnKickChannelUser, KickChannelUserResponse_s),
        ANSWER(67, OnSetBroadcast, SetBroadcastResponse_s),
        ANSWER(72, OnGetChannelLimitUserList, GetChannelLimitUserListResponse_s),
        ANSWER(73, OnSetChannelLimitUser, SetChannelLimitUserResponse_s),
        ANSWER(75, OnGetChannelWriteLimit, GetChannelWriteLimitResponse_s),
        ANSWER(76, OnSetChannelWriteLimit, SetChannelWriteLimitResponse_s),
    };
}

// Every push that goes through the queue.
std::vector<CallbackCase> queuedPushes()
{
    // Types 57 and 60 use the same record, so the type and the mark byte are what tells them
    // apart. Type 14 is missing because it does not go through the queue alone with the others but
    // is handled at once.
    return {
        PUSH(5, OnNotifySetChannelInfo, SetChannelInfoNotify_s),
        PUSH(9, OnNotifySetAnchorInfo, SetAnchorInfoNotify_s),
        PUSH(10, OnNotifyAnchorMicStarted, AnchorMicStartedNotify_s),
        PUSH(12, OnNotifyChannelManageUserInfo, ChannelManageUserInfoNotify_s),
        PUSH(17, OnNotifySetChannelBaseInfo, SetChannelBaseInfoNotify_s),
        PUSH(22, OnNotifySendFlower, SendFlowerNotify_s),
        PUSH(24, OnNotifySubscribeLiveCount, SubscribeLiveCountNotify_s),
        PUSH(27, OnNotifySetChannelBlackUser, SetChannelBlackUserNotify_s),
        PUSH(32, OnNotifyControlMic, ControlMicNotify_s),
        PUSH(33, OnNotifyMicControlMenu, MicControlMenuNotify_s),
        PUSH(37, OnNotifySetGift, SetGiftNotify_s),
        PUSH(39, OnNotifySendGift, SendGiftNotify_s),
        PUSH(41, OnNotifySupportingTeam, SupportingTeamNotify_s),
        PUSH(42, OnNotifyChangeSupportingTeam, ChangeSupportingTeamNotify_s),
        PUSH(45, OnNotifyClickHeart, ClickHeartNotify_s),
        PUSH(47, OnNotifyShoutTrumpet, ShoutTrumpetNotify_s),
        PUSH(49, OnNotifySetControlGlobal, SetControlGlobalNotify_s),
        PUSH(51, OnNotifyExpendTopUserChange, ExpendTopUserChangeNotify_s),
        PUSH(57, OnNotifyUserOnline, UserOnlineNotify_s),
        PUSH(58, OnNotifyOnlineUserCount, OnlineUserCountNotify_s),
        PUSH(59, OnNotifyExitChannel, ExitChannelNotify_s),
        PUSH(60, OnNotifySetUserInfo, UserOnlineNotify_s),
        PUSH(62, OnNotifySetNoble, SetNobleNotify_s),
        PUSH(64, OnNotifyUpdateCarConfig, UpdateCarConfigNotify_s),
        PUSH(66, OnNotifyKickChannelUser, KickChannelUserNotify_s),
        PUSH(68, OnNotifySetBroadcast, SetBroadcastNotify_s),
        PUSH(69, OnNotifyBroadcastMsg, BroadcastMsgNotify_s),
        PUSH(70, OnNotifySysBroadcastMsg, SendSysBroadcastMsgRequest_s),
        PUSH(71, OnNotifySetChannelBroadcast, SetChannelBroadcastNotify_s),
        PUSH(74, OnNotifySetChannelLimitUser, SetChannelLimitUserNotify_s),
        PUSH(77, OnNotifyChannelWriteLimit, ChannelWriteLimitNotify_s),
    };
}

std::vector<int> allQueuedTypes()
{
    std::vector<int> types;
    for (const auto& c : queuedAnswers()) {
        types.push_back(c.type);
    }
    for (const auto& c : queuedPushes()) {
        types.push_back(c.type);
    }
    // These three are in neither table, since they are handled on the network thread. The recorder
    // needs them all the same to catch their calls.
    types.push_back(13);
    types.push_back(14);
    types.push_back(34);
    return types;
}

// Gives the key under which the sequence number of this type is stored, or kNoKey when its answers
// are taken without a check.
int keyOf(int type)
{
    return showcallback::callbackTypeInfo(type)->key;
}

class CoreReceiverTest : public CoreManagersTest
{
protected:
    // The journal, the installed fake and the route recorder are members with initialisers, so
    // they are ready before the data manager is created here.
    CoreReceiverTest()
    {
        m_manager = DataManager::CreateInstance();
        m_workerThread = nullptr;
    }

    // Fires on the fake's own thread; the receiver's records are valid only
    // during the call, as with the network library.
    void fire(const std::function<void(IKoraCallBackNotify&)>& callback)
    {
        // A failed ASSERT ends this helper only, and the calling test runs on. Tests that expect a
        // direct effect check it right after this call, while queued effects need waitForCalls.
        ASSERT_TRUE(m_journal->fireOnOwnThread(callback));
    }

    // The order of these members matters: the installer takes the journal, and the recorder is
    // built after both. They are destroyed in reverse, so the recorder goes first and the journal
    // member last.
    std::shared_ptr<CoreFakeJournal> m_journal = std::make_shared<CoreFakeJournal>();
    CoreFakeInstall m_install{m_journal};
    CoreRouteRecorder m_routes{allQueuedTypes()};
    DataManager* m_manager = nullptr;
    QThread* m_workerThread = nullptr;
};

// Each answer is fired twice: first with a number that differs from the
// stored one, then with the stored one. Only the second reaches its handler,
// and the records arrive in the order they were fired.
TEST_F(CoreReceiverTest, AnswersAreTakenOnlyWithTheStoredSequenceNumber)
{
    std::vector<int> expected;
    for (const CallbackCase& c : queuedAnswers()) {
        const int key = keyOf(c.type);
        // Each type gets its own number. Type 6 stores 5006 and is first fired with 5007, which
        // must be refused, and then with 5006.
        const int stored = 5000 + c.type;
        if (key != showcallback::kNoKey) {
            ShowSeCodeLink::instance()->insert(key, stored);
            // The wrong number is fired first on purpose. If it were taken, its record would be
            // queued ahead of the right one and the type would appear twice in the list compared
            // below.
            fire([&](IKoraCallBackNotify& n) { c.fire(n, stored + 1, 0, nullptr); });
        }
        fire([&](IKoraCallBackNotify& n) { c.fire(n, stored, 0, nullptr); });
        expected.push_back(c.type);
    }
    // The handlers run on another thread, so the test must wait before it reads what was recorded.
    ASSERT_TRUE(m_routes.waitForCalls(expected.size()));
    EXPECT_EQ(m_routes.types(), expected);
    for (const CoreRoutedCall& call : m_routes.calls()) {
        const int offset = markOffset(call.type);
        // Records without a free byte carry no mark, and for them the type and the order are the
        // evidence.
        if (offset >= 0) {
            EXPECT_EQ(static_cast<unsigned char>(call.record[static_cast<std::size_t>(offset)]),
                      call.type)
                << "its own record";
        }
        EXPECT_NE(call.thread, QThread::currentThread()) << "handled on the callback worker";
    }
}

// An answer of a kind never requested (or whose request failed: 0 stored)
// is dropped; visit records and collecting a channel have no check.
TEST_F(CoreReceiverTest, AnswerBeforeAnyRequestOfItsKindIsDropped)
{
    for (const CallbackCase& c : queuedAnswers()) {
        if (keyOf(c.type) != showcallback::kNoKey) {
            // The zero is written explicitly, so a number left in the store by earlier use cannot
            // decide the outcome.
            ShowSeCodeLink::instance()->insert(keyOf(c.type), 0);
            // The answer's number equals the stored one here, 0 and 0. A plain test for equality
            // would let it through, so this shows that a stored 0 means no request is open.
            fire([&](IKoraCallBackNotify& n) { c.fire(n, 0, 0, nullptr); });
            fire([&](IKoraCallBackNotify& n) { c.fire(n, 77, 0, nullptr); });
        }
    }
    // These two are fired last and serve as an end mark. The queue keeps its order, so an answer
    // wrongly taken in the loop would have to stand before them, and a list of just 52 and 54
    // proves that none was.
    const CallbackCase visits = ANSWER(52, OnGetVisitRecord, GetVisitRecordResponse_s);
    const CallbackCase collect = ANSWER(54, OnSetCollectionUserChannel, cmd_resp);
    fire([&](IKoraCallBackNotify& n) { visits.fire(n, 123456, 0, nullptr); });
    fire([&](IKoraCallBackNotify& n) { collect.fire(n, 0, 0, nullptr); });
    ASSERT_TRUE(m_routes.waitForCalls(2));
    EXPECT_EQ(m_routes.types(), (std::vector<int>{52, 54}));
}

TEST_F(CoreReceiverTest, PushesAreQueuedWithoutAnyCheckAndKeepTheirStatus)
{
    std::vector<int> expected;
    for (const CallbackCase& c : queuedPushes()) {
        // The 0 is dropped by the PUSH lambda. Status 3 is an error, yet the push must still reach
        // its handler, which is left to judge the status.
        fire([&](IKoraCallBackNotify& n) { c.fire(n, 0, 3, nullptr); });
        expected.push_back(c.type);
    }
    ASSERT_TRUE(m_routes.waitForCalls(expected.size()));
    EXPECT_EQ(m_routes.types(), expected);
    for (const CoreRoutedCall& call : m_routes.calls()) {
        EXPECT_EQ(call.error, 3) << call.type;
        // The text was passed as a null pointer and arrives as an empty string, so handlers need
        // not deal with null.
        EXPECT_EQ(call.text, "") << call.type;
    }
}

TEST_F(CoreReceiverTest, KickedTextReachesTheEnterHandlerUnchanged)
{
    // The number 31 is stored under key 0 and comes back with the answer below, so the answer
    // passes the sequence check in spite of its error status.
    ShowSeCodeLink::instance()->insert(0, 31);
    EnterChannelResponse_s answer{};
    answer.channel_id = 0x1234567890ABCDEFULL;
    answer.uid = 0xFEDCBA0987654321ULL;
    // The status is negative and the reason is in the text. The receiver must neither drop such an
    // answer nor interpret the number in the text, since the enter handler gets both as they came.
    fire([&](IKoraCallBackNotify& n) { n.OnEnterChannel(answer, 31, -1, "error code 451"); });
    ASSERT_TRUE(m_routes.waitForCalls(1));
    const CoreRoutedCall call = m_routes.calls()[0];
    EXPECT_EQ(call.type, 1);
    EXPECT_EQ(call.error, -1);
    EXPECT_EQ(call.text, "error code 451");
    EnterChannelResponse_s copy;
    // Copied out of the byte string, so the fields are read from a properly typed record.
    std::memcpy(&copy, call.record.data(), sizeof(copy));
    EXPECT_EQ(+copy.channel_id, 0x1234567890ABCDEFULL) << "64-bit ids stay 64-bit";
    EXPECT_EQ(+copy.uid, 0xFEDCBA0987654321ULL);
}

// The manage-level answer (after its key-8 check) and the manager notice are
// handled at once on the network thread; the free-voice answer is handled
// at once and then once more from the queue.
TEST_F(CoreReceiverTest, CallbacksHandledAtOnceRunOnTheNetworkThread)
{
    // The manage-level answer is checked against key 8 and the free-voice answer against key 44.
    // The different numbers, 40 and 41, keep the two checks apart.
    ShowSeCodeLink::instance()->insert(8, 40);
    ShowSeCodeLink::instance()->insert(44, 41);
    std::vector<std::thread::id> fireThreads;
    // Filled on the firing thread and read by the test after fire has returned. Each call notes
    // its thread separately, so nothing here assumes that two fires share one.
    std::vector<QThread*> callingThreads;

    fire([&](IKoraCallBackNotify& n) { n.OnSetChannelManageUserInfo(cmd_resp{}, 39, 0, nullptr); });
    EXPECT_TRUE(m_routes.calls().empty()) << "a manage-level answer with another number";
    fire([&](IKoraCallBackNotify& n) {
        n.OnSetChannelManageUserInfo(cmd_resp{}, 40, 0, nullptr);
        callingThreads.push_back(QThread::currentThread());
    });
    fire([&](IKoraCallBackNotify& n) {
        n.OnNotifySetChannelManager(SetChannelManagerNotify_s{}, 0, nullptr);
        callingThreads.push_back(QThread::currentThread());
    });
    // There is deliberately no wait before this check, because a queued call might not have
    // arrived yet. Stopping on failure also protects the two index accesses that follow.
    ASSERT_EQ(m_routes.types(), (std::vector<int>{13, 14})) << "both done before the call returned";
    EXPECT_EQ(m_routes.calls()[0].thread, callingThreads[0]);
    EXPECT_EQ(m_routes.calls()[1].thread, callingThreads[1]);

    std::uint64_t ids[2] = {7, 8};
    RequestFreeVoiceResponse_s voice{};
    // The count must match the array, as it tells how many ids lie behind the pointer. The array
    // is a local of the test and outlives both fires.
    voice.user_count = 2;
    voice.user_ids = ids;
    // The stored number is 41, so this answer is dropped from both paths, the direct one and the
    // queued one.
    fire([&](IKoraCallBackNotify& n) { n.OnRequestFreeVoice(voice, 99, 0, nullptr); });
    QThread* voiceThread = nullptr;
    fire([&](IKoraCallBackNotify& n) {
        voiceThread = QThread::currentThread();
        n.OnRequestFreeVoice(voice, 41, 0, nullptr);
    });
    // The four calls are types 13 and 14 and then type 34 twice. The wait is needed for the last
    // one, which comes from the queue.
    ASSERT_TRUE(m_routes.waitForCalls(4));
    const auto calls = m_routes.calls();
    EXPECT_EQ(calls[2].type, 34);
    EXPECT_EQ(calls[2].thread, voiceThread) << "first at once, on the network thread";
    EXPECT_EQ(calls[3].type, 34);
    EXPECT_NE(calls[3].thread, voiceThread) << "then from the queue";
    EXPECT_EQ(calls.size(), 4U) << "the answer with another number was dropped";
}

TEST_F(CoreReceiverTest, ExpectedDisconnectionIsSilentAndItsRecoverySendsNoLogin)
{
    QSignalSpy disconnected(GlobalSignal::instance(), &GlobalSignal::sigServerDisconnected);
    QSignalSpy recovered(GlobalSignal::instance(), &GlobalSignal::sigServerRecovered);
    QSignalSpy playDown(DataIntActGlobalSignal::instance(), &DataIntActGlobalSignal::Signal_AllPlayDown);
    // Marks the coming loss as expected. The receiver then reports no disconnection, stops no
    // media and does not log in again on recovery.
    m_manager->SetLoginPwdWrong();
    m_journal->clearCalls();
    fire([](IKoraCallBackNotify& n) { n.OnServerDisconnected("gone"); });
    fire([](IKoraCallBackNotify& n) { n.OnServerRecovered(); });
    // The recovery itself is still announced after an expected loss. The signal is awaited with
    // the event loop running, so it need not have arrived when fire returns.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return recovered.count() == 1; }));
    // Gives a disconnection signal that was queued by mistake the chance to arrive before it is
    // counted as absent.
    QCoreApplication::processEvents();
    EXPECT_EQ(disconnected.count(), 0);
    EXPECT_EQ(playDown.count(), 0);
    EXPECT_TRUE(m_journal->calls().empty()) << "no login after an expected loss";

    // The flag served once: the next loss is reported (the account-switch
    // flag behaves the same way).
    m_manager->SetSwitchAccFlag();
    fire([](IKoraCallBackNotify& n) { n.OnServerDisconnected("gone"); });
    QCoreApplication::processEvents();
    EXPECT_EQ(disconnected.count(), 0);
    // This is the same call as the one before it. The first used up the flag, so this one has to
    // be reported.
    fire([](IKoraCallBackNotify& n) { n.OnServerDisconnected("gone"); });
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return disconnected.count() == 1; }));
}

TEST_F(CoreReceiverTest, UnexpectedLossThenRecoveryLogsInAgainAndRestartsTheMedia)
{
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    QSignalSpy disconnected(GlobalSignal::instance(), &GlobalSignal::sigServerDisconnected);
    QSignalSpy recovered(GlobalSignal::instance(), &GlobalSignal::sigServerRecovered);
    QSignalSpy playDown(hub, &DataIntActGlobalSignal::Signal_AllPlayDown);
    QSignalSpy picture(hub, &DataIntActGlobalSignal::signal_SetPlayOrStopPic);
    QSignalSpy avState(hub, &DataIntActGlobalSignal::Signal_SetVedioAndAudioState);
    QSignalSpy reconnectAv(hub, &DataIntActGlobalSignal::signal_ReconnectAVServer);

    LogonRequest_t block{};
    std::strcpy(block.login_name, "bob");
    // The block kept by the login manager is what a recovery sends again, so it must be set before
    // the loss.
    QLoginManger::instance()->setLogonRequest(block);
    m_journal->clearCalls();

    fire([](IKoraCallBackNotify& n) { n.OnServerDisconnected("reset by peer"); });
    // The media signals are checked without waiting, as they are emitted while the callback runs.
    // The disconnection notice is awaited further down.
    ASSERT_EQ(playDown.count(), 1);
    ASSERT_EQ(picture.count(), 1);
    EXPECT_FALSE(picture[0][0].toBool());
    ASSERT_EQ(avState.count(), 1);
    EXPECT_EQ(avState[0][0].toULongLong(), 2U);
    EXPECT_EQ(reconnectAv.count(), 0);

    // A result of 0 means that the login was not sent. The loss must stay on record after that, so
    // that the second recovery tries again; if it were cleared, the session would stay logged out.
    m_journal->scriptResults({0}); // the first re-login cannot be sent
    fire([](IKoraCallBackNotify& n) { n.OnServerRecovered(); });
    EXPECT_EQ(reconnectAv.count(), 0) << "no media restart without a login";
    // The script held a single result, so this login gets the fake's unscripted one. It counts as
    // sent, and the media restart is asked for once.
    fire([](IKoraCallBackNotify& n) { n.OnServerRecovered(); });
    EXPECT_EQ(reconnectAv.count(), 1);
    const std::vector<CoreFakeCall> calls = m_journal->calls();
    ASSERT_EQ(calls.size(), 2U);
    for (const CoreFakeCall& call : calls) {
        EXPECT_EQ(call.operation, "Login");
        // The whole block is compared byte for byte, which shows that the failed attempt left the
        // stored login unchanged for the next one.
        EXPECT_EQ(call.record, std::string(reinterpret_cast<const char*>(&block), sizeof(block)));
    }
    // One loss and two recoveries are announced, so the recovery notice does not depend on whether
    // the login could be sent.
    ASSERT_TRUE(testsupport::qtWaitUntil(
        [&] { return disconnected.count() == 1 && recovered.count() == 2; }));

    // Connected again: a recovery without a loss sends nothing.
    fire([](IKoraCallBackNotify& n) { n.OnServerConnected(); });
    // The count stays at 2, the two logins from before. Without this rule a repeated recovery
    // event would log in a second time over a working session.
    fire([](IKoraCallBackNotify& n) { n.OnServerRecovered(); });
    EXPECT_EQ(m_journal->calls().size(), 2U);
}

// Instant-messaging pushes go at once, on the network thread, to the friends
// and groups managers, whose announcements come from that thread.
TEST_F(CoreReceiverTest, InstantMessagingPushesReachTheirManagersAtOnce)
{
    QImDataGlobalSingle* hub = QImDataGlobalSingle::instance();
    QSignalSpy online(hub, &QImDataGlobalSingle::Signal_OnlineStatusNotify);
    QSignalSpy dropped(hub, &QImDataGlobalSingle::Signal_DropGroupNotify);
    DropGroupNotify_t drop{};
    drop.super_admin_user_id = 0x8000000000000011ULL;
    drop.group_id = 0x7000000000000022ULL;
    fire([&](IKoraCallBackNotify& n) {
        n.RecvMsg_OnlineStatusNotify(3);
        n.RecvMsg_DropGroupNotify(reinterpret_cast<const char*>(&drop));
    });
    ASSERT_EQ(online.count(), 1) << "emitted before the callback returned";
    EXPECT_EQ(online[0][0].toInt(), 3);
    ASSERT_EQ(dropped.count(), 1);
    // The group id comes first in the signal although the administrator was set first in the
    // record. Both are 64-bit ids, so a mix-up would compile and show only in these values.
    EXPECT_EQ(dropped[0][0].toLongLong(), 0x7000000000000022LL);
    // The administrator's id has its top bit set and travels as a signed number, so it is cast
    // back before the comparison.
    EXPECT_EQ(static_cast<quint64>(dropped[0][1].toLongLong()), 0x8000000000000011ULL);
}

// The message-transfer login's success reaches the hub at once, on the
// network thread: the login flow waits for it before it reports the login.
TEST_F(CoreReceiverTest, TransferLoginSuccessIsAnnounced)
{
    QSignalSpy done(QImDataGlobalSingle::instance(),
                    &QImDataGlobalSingle::Signal_RegisterInterestNotify);
    fire([](IKoraCallBackNotify& n) { n.OnServerConnected(); });
    EXPECT_EQ(done.count(), 0) << "connected is not yet logged in";
    // The count is read without running the event loop, so a delayed announcement would fail here.
    fire([](IKoraCallBackNotify& n) { n.RegisterInterestNotify(); });
    EXPECT_EQ(done.count(), 1);
}

TEST_F(CoreReceiverTest, LiveStartNoticeGoesOnOnlyWithStatusZero)
{
    QSignalSpy live(DataIntActGlobalSignal::instance(), &DataIntActGlobalSignal::Signal_LiveNotify);
    LiveStartedNotify_s notice{};
    notice.anchor_id = 0x8000000000000001ULL;
    // This id still fits a signed 64-bit number but would shrink to 2 if cut to 32 bits. The
    // anchor id above has its top bit set and covers the signed case.
    notice.channel_id = 0x7FFFFFFF00000002ULL;
    std::strcpy(notice.anchor_calias, "anchor");
    // The record is complete and valid, so the status of 1 is the sole reason for dropping it. The
    // same record with status 0 goes through below.
    fire([&](IKoraCallBackNotify& n) { n.OnNotifyLiveStarted(notice, 1, nullptr); });
    EXPECT_EQ(live.count(), 0);
    fire([&](IKoraCallBackNotify& n) { n.OnNotifyLiveStarted(notice, 0, nullptr); });
    ASSERT_EQ(live.count(), 1);
    // The signal carries the record by value inside a QVariant, so the listener reads a copy and
    // does not depend on the memory of the callback.
    const auto forwarded = live[0][0].value<LiveStartedNotify_s>();
    EXPECT_EQ(+forwarded.anchor_id, 0x8000000000000001ULL);
    EXPECT_EQ(+forwarded.channel_id, 0x7FFFFFFF00000002ULL);
    EXPECT_STREQ(forwarded.anchor_calias, "anchor");
}

TEST_F(CoreReceiverTest, UpdateConfigurationIsReadLikeTheWebReply)
{
    struct Case
    {
        const char* mandatory;
        bool expected;
    };
    // The text "0" counts as mandatory, so the field is not read as a number. Of these three,
    // "false" is the one that turns it off.
    const Case cases[] = {{"0", true}, {"false", false}, {"true", true}};
    QSignalSpy updated(DataIntActGlobalSignal::instance(),
                       &DataIntActGlobalSignal::UpdateUpdateInfo_signle);
    int expectedSignals = 0;
    for (const Case& c : cases) {
        const std::string json = std::string("{\"res\":{\"result\":\"ok\",\"version\":\"2.1.0\","
                                             "\"device\":\"6\",\"mandatory\":\"") +
                                 c.mandatory + "\",\"update_file_type\":\"install\"}}";
        SetUpdateConfigNotify_s notice{};
        // The notice merely points into the string, which therefore has to live until fire
        // returns. The length leaves out the terminator.
        notice.json = json.c_str();
        notice.json_length = static_cast<std::uint32_t>(json.size());
        fire([&](IKoraCallBackNotify& n) { n.OnNotifySetUpdateConfig(notice, 0, nullptr); });
        ++expectedSignals;
        // The spy counts over all rounds, so the expected value grows to 1, 2 and 3. Each notice
        // must raise exactly one signal.
        ASSERT_EQ(updated.count(), expectedSignals);
        UpdateInfoDef info;
        {
            // The update information is guarded by the mutex of the web replies. The lock covers
            // just the copy, and the checks then work on the local value without holding it.
            QMutexLocker locker(HttpReqAndRes::replyDataMutex());
            info = QUpdateManger::instance()->m_updateInfo;
        }
        EXPECT_EQ(info.m_bMandatory, c.expected) << c.mandatory;
        // The flags come from words and the device from text: "ok" gives m_bResult, "install"
        // gives m_bInstall and "6" becomes the number 6.
        EXPECT_TRUE(info.m_bResult);
        EXPECT_EQ(info.m_strVersion, QStringLiteral("2.1.0"));
        EXPECT_EQ(info.m_nDevice, 6);
        EXPECT_TRUE(info.m_bInstall);
    }
    // The pointer is null and the length 0. The receiver must stop before parsing, so the count
    // stays at 3 and listeners are not told of an update.
    SetUpdateConfigNotify_s empty{};
    fire([&](IKoraCallBackNotify& n) { n.OnNotifySetUpdateConfig(empty, 0, nullptr); });
    EXPECT_EQ(updated.count(), expectedSignals) << "no text: nothing";
}

} // namespace
