// The microphone-queue control requests the room sends: they are bounded so
// that a notice that makes the user interface send a request whose answer
// brings the same notice cannot keep the client and the room busy; and the
// room's control and forbid state follows the executed commands, whether
// the own answer or the room's notice of them comes first.

#include "Room2TestSupport.h"
#include "show/MicRequestBounds.h"

#include <QObject>

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

using roomtest::recordOf;
using roomtest::RoomFixture;

namespace {

constexpr quint64 kCarol = 8;
constexpr quint64 kOwn = RoomFixture::kOwnUserId;

using Request = std::pair<int, int>; // (type, action)

class Room2MicRequestsTest : public RoomFixture
{
protected:
    DataIntActGlobalSignal* roomHub() { return DataIntActGlobalSignal::instance(); }

    // The requests sent so far, in order.
    std::vector<Request> sent()
    {
        std::vector<Request> requests;
        for (const CoreFakeCall& call : callsOf("ControlMicQueue")) {
            const auto record = recordOf<ControlMicQueueRequest_s>(call);
            requests.emplace_back(int(record.type), int(record.action));
        }
        return requests;
    }

    int count(const Request& request)
    {
        int n = 0;
        for (const Request& r : sent()) {
            n += r == request ? 1 : 0;
        }
        return n;
    }

    static std::vector<QueueMicUser_s> queueOf(std::initializer_list<quint64> ids)
    {
        std::vector<QueueMicUser_s> users;
        for (const quint64 id : ids) {
            QueueMicUser_s user{};
            user.uid = id;
            users.push_back(user);
        }
        return users;
    }

    void notice(quint64 uid, int type, quint64 action, std::vector<QueueMicUser_s> users)
    {
        ControlMicNotify_s res{};
        res.group_id = kChannelId;
        res.uid = uid;
        res.channel_id = kChannelId;
        res.type = type;
        res.action = action;
        res.count = static_cast<std::uint32_t>(users.size());
        res.mic_users = users.empty() ? nullptr : users.data();
        manager().RecvMsg_NotifyControlMic(res, 0, "");
    }

    void answer(int type, quint64 action)
    {
        ControlMicQueueResponse_s res{};
        res.uid = kOwn;
        res.channel_id = kChannelId;
        res.type = type;
        res.action = action;
        manager().RecvMsg_ControlMicQueue(res, 0, "");
    }

    MacStateInfo micState()
    {
        QMutexLocker locker(&manager().m_micUserMutex);
        return manager().m_macStateInfo;
    }
};

// The hand-over of the first microphone with the own user second in the
// queue, against a user interface that answers what the room tells it as the
// storm did: the first microphone's user leaving makes it close the own
// media and ask to go up, and every notice that a user closed the media makes
// it close the own media again. The room answers each request and, as a room
// that tells everything it executes, tells it back.
TEST_F(Room2MicRequestsTest, TheHandOverToTheSecondUserEndsAfterAFewRequests)
{
    notice(kCarol, 3, 0, queueOf({kCarol, kOwn}));
    QObject client;
    QObject::connect(roomHub(), &DataIntActGlobalSignal::MicControlOp, &client,
                     [this](qulonglong user, qulonglong action) {
                         if (user == kCarol && action == 1) {
                             roomHub()->ControlMicQueueRequest(0, 1);
                             roomHub()->ControlMicQueueRequest(1, 1);
                             roomHub()->ControlMicQueueRequest(3, 2);
                         }
                     });
    QObject::connect(roomHub(), &DataIntActGlobalSignal::MicAVPlayControl, &client,
                     [this](qulonglong, qulonglong action) {
                         if (action == 1) {
                             roomHub()->ControlMicQueueRequest(0, 1);
                             roomHub()->ControlMicQueueRequest(1, 1);
                         }
                     });

    notice(kCarol, 3, 1, queueOf({kOwn}));
    // Each request is answered and told back, until no new request comes or
    // far more came than a hand-over needs.
    constexpr std::size_t kEndless = 200;
    std::size_t served = 0;
    while (served < sent().size() && served < kEndless) {
        const auto [type, action] = sent()[served++];
        answer(type, quint64(action));
        notice(kOwn, type, quint64(action), queueOf({kOwn}));
    }
    ASSERT_LT(served, kEndless) << "the requests never ended";
    EXPECT_EQ(count({3, 2}), 1);
    EXPECT_LE(count({0, 1}), datahub::detail::MicRequestBounds::kPerQueueChange);
    EXPECT_LE(count({1, 1}), datahub::detail::MicRequestBounds::kPerQueueChange);
    EXPECT_EQ(sent().size(), std::size_t(count({3, 2}) + count({0, 1}) + count({1, 1})));
}

TEST_F(Room2MicRequestsTest, ARequestWaitingForItsAnswerIsNotSentAgain)
{
    roomHub()->ControlMicQueueRequest(5, 0);
    roomHub()->ControlMicQueueRequest(5, 0);
    EXPECT_EQ(sent(), (std::vector<Request>{{5, 0}}));
    // Another request goes out meanwhile; the answer frees the first again.
    roomHub()->ControlMicQueueRequest(5, 1);
    answer(5, 0);
    roomHub()->ControlMicQueueRequest(5, 0);
    EXPECT_EQ(sent(), (std::vector<Request>{{5, 0}, {5, 1}, {5, 0}}));
}

TEST_F(Room2MicRequestsTest, AChangeOfTheQueueAllowsTheRequestsOfTheUserInterfaceAgain)
{
    const int limit = datahub::detail::MicRequestBounds::kPerQueueChange;
    const auto goUpAnswered = [this] {
        roomHub()->ControlMicQueueRequest(3, 2);
        answer(3, 2);
    };
    notice(kOwn, 3, 0, queueOf({kOwn}));
    for (int i = 0; i < limit + 2; ++i) {
        goUpAnswered();
    }
    EXPECT_EQ(count({3, 2}), limit);
    // The same queue told again is no change.
    notice(kOwn, 3, 2, queueOf({kOwn}));
    goUpAnswered();
    EXPECT_EQ(count({3, 2}), limit);
    notice(kCarol, 3, 0, queueOf({kOwn, kCarol}));
    goUpAnswered();
    EXPECT_EQ(count({3, 2}), limit + 1);

    // Opening the video again after closing it is the user's, not a repeat.
    for (int i = 0; i < limit + 2; ++i) {
        roomHub()->ControlMicQueueRequest(0, 0);
        answer(0, 0);
        roomHub()->ControlMicQueueRequest(0, 1);
        answer(0, 1);
    }
    EXPECT_EQ(count({0, 0}), limit + 2);
    EXPECT_EQ(count({0, 1}), limit + 2);
}

TEST_F(Room2MicRequestsTest, NothingIsSentOutsideARoomAndANewRoomStartsAfresh)
{
    const int limit = datahub::detail::MicRequestBounds::kPerQueueChange;
    for (int i = 0; i < limit; ++i) {
        roomHub()->ControlMicQueueRequest(0, 1);
        answer(0, 1);
    }
    roomHub()->ControlMicQueueRequest(4, 0); // no answer comes
    manager().ResetShowDate();
    roomHub()->ControlMicQueueRequest(0, 1);
    EXPECT_EQ(count({0, 1}), limit);
    manager().setCurrentChannelId(kChannelId);
    roomHub()->ControlMicQueueRequest(0, 1);
    roomHub()->ControlMicQueueRequest(4, 0);
    EXPECT_EQ(count({0, 1}), limit + 1);
    EXPECT_EQ(count({4, 0}), 2);
}

TEST(MicRequestBoundsTest, AnAnswerThatNeverComesHoldsTheRequestBackForAWhileOnly)
{
    datahub::detail::MicRequestBounds bounds;
    const qint64 wait = datahub::detail::MicRequestBounds::kAnswerWaitMs;
    EXPECT_TRUE(bounds.mayGoOut(500, 5, 0, 1000));
    EXPECT_FALSE(bounds.mayGoOut(500, 5, 0, 1000 + wait - 1));
    EXPECT_TRUE(bounds.mayGoOut(500, 5, 0, 1000 + wait));
    EXPECT_FALSE(bounds.mayGoOut(0, 4, 0, 1000)) << "outside a room";
}

TEST_F(Room2MicRequestsTest, ControlAndForbidFollowTheExecutedCommandsInEitherOrder)
{
    struct Case
    {
        const char* name;
        bool noticeFirst;
    };
    for (const Case c : {Case{"answer first", false}, Case{"notice first", true}}) {
        SCOPED_TRACE(c.name);
        for (const auto& [type, action] :
             std::vector<Request>{{5, 0}, {4, 0}, {4, 1}, {5, 1}, {5, 0}}) {
            if (c.noticeFirst) {
                notice(kOwn, type, quint64(action), queueOf({kCarol}));
                answer(type, quint64(action));
            } else {
                answer(type, quint64(action));
                notice(kOwn, type, quint64(action), queueOf({kCarol}));
            }
            const MacStateInfo state = micState();
            const bool on = type == 4 ? state.m_bMicControl : state.m_bMicForbid;
            EXPECT_EQ(on, action == 0) << type << "," << action;
        }
        EXPECT_TRUE(micState().m_bMicForbid);
        EXPECT_FALSE(micState().m_bMicControl);
    }
}

} // namespace
