// Group messages: ordinary group chat reaches the instant-messaging hub as a
// copy, a live room's public chat reaches the room hub (and from there a
// receiver on the GUI thread) unless the room hides its sender, other group
// types are ignored; the sent-message answer is announced to both hubs.

#include "DataIntActGlobalSignal.h"
#include "ImSeCodeLink.h"
#include "ImTestSupport.h"
#include "QImDataGlobalSingle.h"
#include "ShowDataManager.h"
#include "testsupport/qt/QtWait.h"

#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

using namespace imtest;

namespace {

// Builds group message records and sent-message answers, hands them to the groups manager on the
// network thread and checks which hub signals follow. The answer tests first send under scripted
// numbers, because the hubs' announcement depends on the number the latest send got. Direct
// connections and signal spies see an announcement inside the emitting call, while the room view
// on the GUI thread gets it through its event queue and has to be waited for. Both ids need more
// than 32 bits, so a cut would show: kSender would become 6 and kRoomGroup 7.
constexpr qint64 kSender = 0x600000006LL;
constexpr qint64 kRoomGroup = 0x700000007LL;

// The text must fit the record's message array. Its size is counted in bytes, including any NUL
// inside it.
RecvGroupMsgRequest_t groupMessage(quint32 type, qint64 from, const std::string& text)
{
    RecvGroupMsgRequest_t record{};
    record.group_id = static_cast<quint64>(kRoomGroup);
    record.from_user_id = static_cast<quint64>(from);
    record.group_type = type;
    record.message_pts = 42;
    record.message_type = 3;
    record.message_len = static_cast<quint32>(text.size());
    // No terminator is copied; the zero-filled record supplies it after a shorter text.
    std::memcpy(record.message, text.data(), text.size());
    return record;
}

class ImGroupsMessagesTest : public ImManagersTest
{
protected:
    QImDataGlobalSingle* hub = QImDataGlobalSingle::instance();
    DataIntActGlobalSignal* roomHub = DataIntActGlobalSignal::instance();

    // The record is passed by address, so it has to live until the call on the network thread is
    // over. The tests read their results straight after this returns.
    void receive(const RecvGroupMsgRequest_t& record)
    {
        onNetworkThread(
            [&] { groups->RecvMsg_RecvGroupMsg(reinterpret_cast<const char*>(&record)); });
    }
};

TEST_F(ImGroupsMessagesTest, OrdinaryGroupChatReachesTheHubAsACopy)
{
    std::vector<RecvGroupMsgRequest_t> received;
    // The direct connection runs the lambda on the emitting thread, so the vector is filled
    // without an event loop.
    QObject::connect(
        hub, &QImDataGlobalSingle::Signal_RecvGroupMsg, &scope,
        [&](RecvGroupMsgRequest_t record) { received.push_back(record); }, Qt::DirectConnection);
    QSignalSpy publicChat(roomHub, &DataIntActGlobalSignal::UpDataUI_RecvPublicChatMsg_signle);
    // Three characters of 3 bytes, the NUL and "rest" make 9 + 1 + 4 = 14 bytes. The copy keeps
    // the length 14 but not the tail: byte 10 was 'r' on the way in and must be zero on the way
    // out.
    receive(groupMessage(0, kSender, std::string("大家好\0rest", 14)));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(valueOf(received[0].group_id), static_cast<quint64>(kRoomGroup));
    EXPECT_EQ(received[0].from_user_id, static_cast<quint64>(kSender));
    EXPECT_EQ(valueOf(received[0].message_pts), 42u);
    EXPECT_EQ(valueOf(received[0].message_type), 3u);
    EXPECT_EQ(valueOf(received[0].message_len), 14u);
    EXPECT_STREQ(received[0].message, "大家好");
    EXPECT_EQ(received[0].message[10], '\0') << "nothing after the NUL is kept";
    EXPECT_EQ(publicChat.count(), 0);
}

TEST_F(ImGroupsMessagesTest, ARoomsPublicChatReachesTheRoomsViewOnTheGuiThread)
{
    ImPublicChatView view;
    ASSERT_TRUE(QObject::connect(roomHub,
                                 SIGNAL(UpDataUI_RecvPublicChatMsg_signle(qlonglong, QString)),
                                 &view, SLOT(onPublicChat(qlonglong, QString))));
    QSignalSpy groupChat(hub, &QImDataGlobalSingle::Signal_RecvGroupMsg);
    receive(groupMessage(1, kSender, "主播好"));
    // The signal is emitted on the network thread and the view belongs to this one, so the slot
    // runs only when this thread handles events.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return !view.shown.isEmpty(); }));
    EXPECT_EQ(view.shown, QStringList{QString::number(kSender) + QStringLiteral(":主播好")});
    EXPECT_EQ(view.threads.value(0), QThread::currentThread());
    EXPECT_EQ(groupChat.count(), 0);
}

TEST_F(ImGroupsMessagesTest, HiddenSendersOtherGroupTypesAndMissingRecordsShowNothing)
{
    // The list is matched against the sender's id here, not the group's: the message comes from
    // kSender in kRoomGroup.
    ShowDataManager::instance()->m_groupIdList.append(kSender);
    QSignalSpy publicChat(roomHub, &DataIntActGlobalSignal::UpDataUI_RecvPublicChatMsg_signle);
    QSignalSpy groupChat(hub, &QImDataGlobalSingle::Signal_RecvGroupMsg);
    receive(groupMessage(1, kSender, "hidden"));
    // Sender 5 is not on the hidden list, so the silence can only come from the group type. The
    // last value is the largest signed 32-bit number.
    for (const quint32 type : {2u, 3u, 2147483647u}) {
        receive(groupMessage(type, 5, "other"));
    }
    onNetworkThread([&] { groups->RecvMsg_RecvGroupMsg(nullptr); });
    EXPECT_EQ(publicChat.count(), 0);
    EXPECT_EQ(groupChat.count(), 0);

    // The same sender 5 gets through with type 1, which shows that the spies were listening and
    // that the null record before it did no lasting harm.
    receive(groupMessage(1, 5, "shown"));
    ASSERT_EQ(publicChat.count(), 1);
    EXPECT_EQ(publicChat.at(0).at(0).toLongLong(), 5);
    EXPECT_EQ(publicChat.at(0).at(1).toString(), QStringLiteral("shown"));
}

TEST_F(ImGroupsMessagesTest, TheSentMessageAnswerGoesToBothHubsInOrder)
{
    ImEventLog log(journal);
    log.watch(hub, &QImDataGlobalSingle::Signal_RecvSendGroupMsgResponse, "im");
    QList<int> codes;
    QObject::connect(
        roomHub, &DataIntActGlobalSignal::UpDataUI_RecvSendGroupMsgResponse_signle, &scope,
        [&](int code) {
            codes.append(code);
            log.add(QStringLiteral("room"));
        },
        Qt::DirectConnection);
    journal->scriptResults({14});
    groups->Send_SendGroupMsgRequest(SendGroupMsgRequest_t{});
    const std::string refused = statusBytes(408);
    const std::string ok = statusBytes(0);
    onNetworkThread([&] {
        // Number 13 is not the latest send's 14, so this answer is dropped. Had it passed, codes
        // would start with an extra 0.
        groups->RecvMsg_RecvSendGroupMsgResponse(ok.data(), 13); // an earlier message's
        groups->RecvMsg_RecvSendGroupMsgResponse(refused.data(), 14);
        // A second answer with number 14 is announced too: the first one does not use the stored
        // number up.
        groups->RecvMsg_RecvSendGroupMsgResponse(ok.data(), 14);
    });
    EXPECT_EQ(log.names(), (QStringList{"im", "room", "im", "room"}));
    EXPECT_EQ(codes, (QList<int>{408, 0}));
}

// The hubs hear the latest line's answer only; a sender of several lines
// learns of each of its own from the manager, by the number its send got.
TEST_F(ImGroupsMessagesTest, EveryLinesAnswerIsAnnouncedWithItsNumber)
{
    QList<QPair<int, int>> answers;
    QObject::connect(
        groups, &QGroupManger::GroupLineAnswered, &scope,
        [&](int seq, int code) { answers.append({seq, code}); }, Qt::DirectConnection);
    journal->scriptResults({21});
    groups->Send_SendGroupMsgRequest(SendGroupMsgRequest_t{});
    journal->scriptResults({22});
    groups->Send_SendGroupMsgRequest(SendGroupMsgRequest_t{});
    const std::string refused = statusBytes(425);
    const std::string ok = statusBytes(0);
    onNetworkThread([&] {
        // By now 22 is the latest number, yet the answer for 21 is still announced, paired with
        // its own code 425.
        groups->RecvMsg_RecvSendGroupMsgResponse(refused.data(), 21);
        groups->RecvMsg_RecvSendGroupMsgResponse(ok.data(), 22);
    });
    EXPECT_EQ(answers, (QList<QPair<int, int>>{{21, 425}, {22, 0}}));
}

} // namespace
