// Private messages and their history: messages between friends reach the
// instant-messaging hub, private messages inside a room reach the room hub
// (at once from a known partner, after the partner's address from an
// unknown one), the history counts lead to one history request per sender,
// every history answer is copied into a block that one owner frees.

#include "DataIntActGlobalSignal.h"
#include "ImSeCodeLink.h"
#include "ImTestSupport.h"
#include "QImDataGlobalSingle.h"
#include "ShowDataManager.h"
#include "im/ImSharedBlock.h"
#include "testsupport/qt/QtWait.h"
#include "QUserMangerTestAccess.h"

#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <cstddef>

using namespace imtest;

namespace {

// Wider than 32 bits on purpose: cut to 32 bits, kPartner would read 2 and kStranger 3, so a
// handler that narrowed an id would fail the comparisons below.
constexpr qint64 kPartner = 0x200000002LL;
constexpr qint64 kStranger = 0x300000003LL;
constexpr qint64 kOtherStranger = 44;

// Builds a record as the network library would hand it over. The record is zeroed first, so a text
// shorter than the field ends in NUL; the text must fit into the field. In the tests below, type 0
// is a message between friends and type 100 one inside a room.
RecvMsgRequest_t message(qint64 from, quint32 type, const std::string& text)
{
    RecvMsgRequest_t record{};
    record.from_user_id = static_cast<quint64>(from);
    record.to_user_id = kOwnId;
    record.message_pts = 123456;
    record.message_type = type;
    record.message_len = static_cast<quint32>(text.size());
    // Copied by length and not as a C string, so that a NUL inside the text, and the bytes behind
    // it, reach the handler too.
    std::memcpy(record.message, text.data(), text.size());
    return record;
}

// An address answer about exactly one user. user_count has to agree with the number of entries
// appended, and the caller keeps the returned bytes alive while a handler reads them.
BlockBytes onlineStateOf(qint64 id, const char* ip, quint32 port)
{
    GetUserOnlineStateResponse_t head{};
    head.user_count = 1;
    UserOnlineState_t entry{};
    entry.user_id = static_cast<quint64>(id);
    entry.online_state = 1;
    setText(entry.mts_ip, ip);
    entry.mts_port = port;
    return listBytes(head, offsetof(GetUserOnlineStateResponse_t, user_info),
                     std::vector<UserOnlineState_t>{entry});
}

// Only count follows from the messages. The total 9, the index 2 and the time are fixed values
// that differ from one another, so a test can tell whether each head field was copied to its own
// place.
BlockBytes history(quint64 from, const std::vector<RecvMsgRequest_t>& messages)
{
    HistoryMessageResponse_t head{};
    head.from_user_id = from;
    head.to_user_id = kOwnId;
    head.current_time = 1700000000;
    head.total_count = 9;
    head.count = static_cast<quint32>(messages.size());
    head.index = 2;
    return listBytes(head, offsetof(HistoryMessageResponse_t, messages), messages);
}

// An answer carrying `messages` of the `total` its query found, from `index`.
BlockBytes historyPart(quint32 total, quint32 index, const std::vector<RecvMsgRequest_t>& messages)
{
    HistoryMessageResponse_t head{};
    head.from_user_id = static_cast<quint64>(kPartner);
    head.to_user_id = kOwnId;
    head.total_count = total;
    head.count = static_cast<quint32>(messages.size());
    head.index = index;
    return listBytes(head, offsetof(HistoryMessageResponse_t, messages), messages);
}

// The private-chat notices of the room hub, as "sender>receiver:text".
class RoomChatLog
{
public:
    // Both connections are direct, so an event is noted on the emitting thread during the emission
    // itself, and the order of the list is the order of the signals. The hub is also the context
    // object, which means Qt does not drop the connections when this log goes.
    RoomChatLog()
    {
        DataIntActGlobalSignal* room = DataIntActGlobalSignal::instance();
        m_connections.push_back(QObject::connect(
            room, &DataIntActGlobalSignal::UpDataUI_RecvPrivateChatMsg_signle, room,
            [this](qlonglong from, qlonglong to, QString text) {
                add(QStringLiteral("chat %1>%2:%3").arg(from).arg(to).arg(text));
            },
            Qt::DirectConnection));
        m_connections.push_back(QObject::connect(
            room, &DataIntActGlobalSignal::UpdateUI_GetUserOnlineStateResponse_signle, room,
            [this] { add(QStringLiteral("partner")); }, Qt::DirectConnection));
    }
    // The lambdas hold a pointer to this log while the hub lives on; without the disconnect, the
    // next room signal would call into a destroyed object.
    ~RoomChatLog()
    {
        for (const auto& connection : m_connections) {
            QObject::disconnect(connection);
        }
    }
    // Returns a copy made under the lock, so a test can compare it while another thread may still
    // be adding events.
    QStringList events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }

private:
    void add(const QString& event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.append(event);
    }
    mutable std::mutex m_mutex;
    QStringList m_events;
    std::vector<QMetaObject::Connection> m_connections;
};

// Feeds raw records to the manager on a network thread, as the library would, and watches what
// comes out: on the messaging hub, on the room hub, or as a request in the journal of the fake
// network library.
class ImFriendsMessagesTest : public ImManagersTest
{
protected:
    ShowDataManager* room = ShowDataManager::instance();
    QImDataGlobalSingle* hub = QImDataGlobalSingle::instance();

    void receive(const RecvMsgRequest_t& record)
    {
        onNetworkThread(
            [&] { users->RecvMsg_RecvMessage(reinterpret_cast<const char*>(&record)); });
    }

    // The line RoomChatLog writes for a private message to the signed-in user. The receiver is
    // kRoomOwnId, although the record itself is addressed to kOwnId: the room is told its own id
    // for the user.
    static QString chat(qint64 from, const QString& text)
    {
        return QStringLiteral("chat %1>%2:%3").arg(from).arg(kRoomOwnId).arg(text);
    }
};

// ---- Private messages ---------------------------------------------------------------

TEST_F(ImFriendsMessagesTest, AFriendMessageIsKeptByTheHubWithItsTextUpToItsNul)
{
    QSignalSpy received(hub, &QImDataGlobalSingle::Signal_RecvMessage);
    RoomChatLog roomChat;
    // The length 11 must be given, or the string would end at the NUL: two characters of three
    // UTF-8 bytes each, the NUL at index 6, then the four bytes of "tail". Index 7 therefore held
    // 't' when the record was sent, and must be NUL in the kept copy.
    receive(message(kPartner, 0, std::string("你好\0tail", 11)));
    EXPECT_EQ(received.count(), 1);
    const RecvMsgRequest_t kept = hub->lastRecvMsg();
    EXPECT_EQ(kept.from_user_id, static_cast<quint64>(kPartner));
    EXPECT_EQ(kept.message_pts, 123456u);
    EXPECT_STREQ(kept.message, "你好");
    EXPECT_EQ(kept.message[7], '\0') << "nothing after the NUL is kept";
    EXPECT_TRUE(roomChat.events().isEmpty());
}

TEST_F(ImFriendsMessagesTest, ARoomMessageFromAKnownPartnerIsShownAtOnce)
{
    // An entry in this map is what makes a partner known. With it in place the text needs no
    // address query, which is why the journal has to stay empty at the end.
    PRICHATUSER_INFO partner;
    partner.m_nUserID = kPartner;
    room->m_priChatUserMap.insert(kPartner, partner);
    RoomChatLog roomChat;
    receive(message(kPartner, 100, "在吗"));
    EXPECT_EQ(roomChat.events(), QStringList{chat(kPartner, QStringLiteral("在吗"))});
    EXPECT_EQ(room->m_nPriChatUserId, kPartner);
    EXPECT_TRUE(journal->calls().empty());
}

TEST_F(ImFriendsMessagesTest, ARoomMessageFromAnUnknownPartnerWaitsForThePartnersAddress)
{
    RoomChatLog roomChat;
    // The fake library returns 321 as the sequence number of the next request; the answer further
    // down must carry the same number to be matched to it.
    journal->scriptResults({321});
    receive(message(kStranger, 100, "first words"));

    EXPECT_TRUE(roomChat.events().isEmpty());
    const auto asked = callsOf("GetUserOnlineState");
    ASSERT_EQ(asked.size(), 1u);
    const auto request = recordOf<GetUserOnlineStateRequest_t>(asked[0].record);
    EXPECT_EQ(request.user_count, 1);
    EXPECT_EQ(entryOf<quint64>(asked[0].record, offsetof(GetUserOnlineStateRequest_t, user_id), 0),
              static_cast<quint64>(kStranger));
    // Mode 2 marks the query as one made for a room's private chat; the same value is passed by
    // hand in the test of the overtaking answer below.
    EXPECT_EQ(QUserMangerTestAccess::onlineStateMode(*users), 2);
    EXPECT_EQ(room->m_nPriChatUserId, kStranger);
    EXPECT_EQ(room->m_strPriChatMsg, QStringLiteral("first words"));

    const BlockBytes answer = onlineStateOf(kStranger, "10.9.8.7", 8800);
    onNetworkThread([&] { users->RecvMsg_GetUserOnlineStateResponse(answer.data(), 321); });
    // The partner is announced before his text, so the room already has his address when the first
    // line appears.
    EXPECT_EQ(roomChat.events(), (QStringList{QStringLiteral("partner"),
                                              chat(kStranger, QStringLiteral("first words"))}));
    ASSERT_TRUE(room->m_priChatUserMap.contains(kStranger));
    EXPECT_EQ(room->m_priChatUserMap[kStranger].m_strMtsAddress, QStringLiteral("10.9.8.7"));
    EXPECT_EQ(room->m_priChatUserMap[kStranger].m_nMtsPort, 8800);
    EXPECT_EQ(room->m_nPriChatUserId, kStranger);

    // The text is shown once: a later answer about the partner repeats nothing.
    onNetworkThread([&] { users->RecvMsg_GetUserOnlineStateResponse(answer.data(), 321); });
    // Two events from the first answer and one more "partner" from the second make three; a
    // repeated text would make four.
    EXPECT_EQ(roomChat.events().size(), 3);
    EXPECT_EQ(roomChat.events().last(), QStringLiteral("partner"));
    // And the next message from that partner is shown at once.
    receive(message(kStranger, 100, "again"));
    EXPECT_EQ(roomChat.events().last(), chat(kStranger, QStringLiteral("again")));
}

TEST_F(ImFriendsMessagesTest, AWaitingTextIsShownOnlyAsItsOwnSenders)
{
    RoomChatLog roomChat;
    // Results are handed out in the order of the requests: kStranger's query gets 401 and
    // kOtherStranger's 402. The answers are then delivered the other way round.
    journal->scriptResults({401, 402});
    receive(message(kStranger, 100, "from the first"));
    receive(message(kOtherStranger, 100, "from the second"));

    // The second sender's answer comes first: only his text is shown.
    const BlockBytes second = onlineStateOf(kOtherStranger, "2.2.2.2", 2);
    onNetworkThread([&] { users->RecvMsg_GetUserOnlineStateResponse(second.data(), 402); });
    EXPECT_EQ(roomChat.events(),
              (QStringList{QStringLiteral("partner"),
                           chat(kOtherStranger, QStringLiteral("from the second"))}));

    // The first sender's text was not lost to the second one.
    const BlockBytes first = onlineStateOf(kStranger, "1.1.1.1", 1);
    onNetworkThread([&] { users->RecvMsg_GetUserOnlineStateResponse(first.data(), 401); });
    // The first two events belong to the second sender and were compared above; from index 2 on
    // there are only those caused by answer 401.
    EXPECT_EQ(roomChat.events().mid(2),
              (QStringList{QStringLiteral("partner"),
                           chat(kStranger, QStringLiteral("from the first"))}));
}

TEST_F(ImFriendsMessagesTest, ABurstBeforeTheAddressIsKnownIsShownWholeAndInOrder)
{
    RoomChatLog roomChat;
    // Enough results for one query per line of the burst. Only the answer numbered 501 is
    // delivered for this sender, and it alone has to release all three texts.
    journal->scriptResults({501, 502, 503});
    const QStringList lines{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")};
    for (const QString& line : lines) {
        receive(message(kStranger, 100, line.toStdString()));
    }
    EXPECT_TRUE(roomChat.events().isEmpty());

    const BlockBytes answer = onlineStateOf(kStranger, "1.1.1.1", 1);
    onNetworkThread([&] { users->RecvMsg_GetUserOnlineStateResponse(answer.data(), 501); });
    QStringList expected{QStringLiteral("partner")};
    for (const QString& line : lines) {
        expected.append(chat(kStranger, line));
    }
    EXPECT_EQ(roomChat.events(), expected);

    // Leaving the room forgets texts still waiting.
    receive(message(kOtherStranger, 100, "late"));
    room->ResetShowDate();
    const BlockBytes other = onlineStateOf(kOtherStranger, "2.2.2.2", 2);
    onNetworkThread([&] { users->RecvMsg_GetUserOnlineStateResponse(other.data(), 502); });
    // The address itself is still announced after the reset, but "late" does not follow it, so the
    // last event is the notice and not a chat line.
    EXPECT_EQ(roomChat.events().last(), QStringLiteral("partner"));
}

// When the address of a room partner will not come, the room is told which
// partner it was (the private lines typed to him wait for it), and what he
// wrote meanwhile is shown all the same, once.
TEST_F(ImFriendsMessagesTest, ARoomPartnersAddressThatWillNotComeIsReported)
{
    // Answered is the control case, in which no failure may be reported. The other four have to
    // end in one report and in the waiting text being shown.
    enum class Outcome
    {
        Answered,
        NotSent,
        EmptyAnswer,
        AnswerAboutAnother,
        NoRecord
    };
    struct Case
    {
        const char* name;
        Outcome outcome;
    };
    const Case cases[] = {
        {"answered", Outcome::Answered},
        {"request not sent", Outcome::NotSent},
        {"answer without an entry", Outcome::EmptyAnswer},
        {"answer about another user", Outcome::AnswerAboutAnother},
        {"answer without a record", Outcome::NoRecord},
    };
    // Raised before each case, giving 601 to 605, so that no answer can match a request left over
    // from an earlier case.
    int sequence = 600;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the partner whom the previous case made known. Were he still in the map, his
        // text would be shown at once, no address would be asked for, and the case would test
        // nothing.
        room->ResetShowDate();
        ++sequence;
        // A result of 0 stands for a request that could not be sent.
        journal->scriptResults({c.outcome == Outcome::NotSent ? 0 : sequence});
        // Must exist before the message is received: in the case "request not sent" the failure is
        // reported from within that call.
        QSignalSpy failed(DataIntActGlobalSignal::instance(),
                          &DataIntActGlobalSignal::UpdateUI_GetUserOnlineStateFailed_signle);
        RoomChatLog roomChat;
        receive(message(kStranger, 100, "before the address"));
        // A request that could not be sent fails at once; otherwise the text
        // waits for the answer.
        if (c.outcome != Outcome::NotSent) {
            ASSERT_TRUE(roomChat.events().isEmpty());
        }

        // The zeroed head has a user_count of 0, so this is a proper record without entries,
        // unlike the null pointer of NoRecord.
        const BlockBytes empty = listBytes(GetUserOnlineStateResponse_t{},
                                           offsetof(GetUserOnlineStateResponse_t, user_info),
                                           std::vector<UserOnlineState_t>{});
        const BlockBytes own = onlineStateOf(kStranger, "1.1.1.1", 1);
        const BlockBytes other = onlineStateOf(kOtherStranger, "2.2.2.2", 2);
        // Stays null for two cases: NoRecord delivers the null itself, while NotSent delivers no
        // answer at all at this point. The three byte blocks are declared outside the switch so
        // that the chosen one is still alive during the call.
        const char* answer = nullptr;
        switch (c.outcome) {
        case Outcome::Answered:
            answer = own.data();
            break;
        case Outcome::EmptyAnswer:
            answer = empty.data();
            break;
        case Outcome::AnswerAboutAnother:
            answer = other.data();
            break;
        case Outcome::NotSent:
        case Outcome::NoRecord:
            break;
        }
        if (c.outcome != Outcome::NotSent) {
            // Each answer carries the number of kStranger's request. In the case about another
            // user the entry names kOtherStranger, so the partner to report can be found only
            // through the request and not from the answer.
            onNetworkThread([&] { users->RecvMsg_GetUserOnlineStateResponse(answer, sequence); });
        }

        const QString shown = chat(kStranger, QStringLiteral("before the address"));
        if (c.outcome == Outcome::Answered) {
            EXPECT_EQ(failed.count(), 0);
            EXPECT_EQ(roomChat.events(), (QStringList{QStringLiteral("partner"), shown}));
            continue;
        }
        ASSERT_EQ(failed.count(), 1);
        EXPECT_EQ(failed.at(0).at(0).toLongLong(), kStranger);
        ASSERT_FALSE(roomChat.events().isEmpty());
        // Only the last event is compared, which leaves open whether other notices precede the
        // text in one case or another.
        EXPECT_EQ(roomChat.events().last(), shown);
        EXPECT_FALSE(room->m_priChatUserMap.contains(kStranger));

        // Shown once and told once: the partner's address coming after all
        // repeats neither.
        const int events = roomChat.events().size();
        onNetworkThread([&] { users->RecvMsg_GetUserOnlineStateResponse(own.data(), sequence); });
        EXPECT_EQ(roomChat.events().mid(events), QStringList{QStringLiteral("partner")});
        EXPECT_EQ(failed.count(), 1);
    }
}

// The answer to a partner's address may come on the network thread while
// the request is still being sent: it must be matched to the partner all the
// same, or a partner the service does not know is never reported and the
// lines typed to him wait for ever.
TEST_F(ImFriendsMessagesTest, AnAnswerThatOvertakesItsRequestsBookkeepingStillNamesThePartner)
{
    room->ResetShowDate();
    constexpr int kSequence = 701;
    journal->scriptResults({kSequence});
    QSignalSpy failed(DataIntActGlobalSignal::instance(),
                      &DataIntActGlobalSignal::UpdateUI_GetUserOnlineStateFailed_signle);
    const BlockBytes empty = listBytes(GetUserOnlineStateResponse_t{},
                                       offsetof(GetUserOnlineStateResponse_t, user_info),
                                       std::vector<UserOnlineState_t>{});
    std::thread network;
    std::promise<void> answered;
    // Neither ready nor timeout: if the hook never ran, the comparison with timeout below would
    // fail instead of passing by accident.
    std::future_status whileSending = std::future_status::deferred;
    // Runs inside the sending call, before that call returns its sequence number. It is good for
    // one recorded call only: a second would assign to a thread that is still joinable, which ends
    // the program, and would ask the promise for its future twice.
    journal->setRecordHook([&](const CoreFakeCall&) {
        // The answer arrives while the request is on its way out; the
        // sender gives it a moment to be handled before it notes the request.
        network = std::thread([&] {
            users->RecvMsg_GetUserOnlineStateResponse(empty.data(), kSequence);
            answered.set_value();
        });
        // The wait has to be bounded. The handler is expected to block until the sender has noted
        // its request, and the sender cannot do so before this hook returns; waiting without a
        // limit would hold both threads for ever. Running into the 300 ms is thus the expected
        // outcome.
        whileSending = answered.get_future().wait_for(std::chrono::milliseconds(300));
    });
    GetUserOnlineStateRequest_t request{};
    request.user_count = 1;
    request.user_id[0] = static_cast<quint64>(kStranger);
    EXPECT_EQ(users->Send_GetUserOnlineStateRequest(&request, 2), kSequence);
    // Stops here if the hook never started the thread, since joining it would then throw.
    ASSERT_TRUE(network.joinable());
    // The failure signal comes from this thread, so it has to finish before the spy is read and
    // before the locals it refers to go out of scope.
    network.join();
    // The hook captures locals of this test by reference and must not stay in the journal after
    // they are gone.
    journal->setRecordHook(nullptr);

    // The answer waited for the request to be noted, then named its partner.
    EXPECT_EQ(whileSending, std::future_status::timeout);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toLongLong(), kStranger);
}

TEST_F(ImFriendsMessagesTest, OtherMessageTypesAndMissingRecordsAreIgnored)
{
    QSignalSpy received(hub, &QImDataGlobalSingle::Signal_RecvMessage);
    RoomChatLog roomChat;
    // Numbers next to the two handled types, 0 and 100. One mistaken for type 0 would show in the
    // spy; one mistaken for type 100 would show as a chat line or, for a partner not yet known, as
    // an address query in the journal.
    for (const quint32 type : {1u, 2u, 99u, 101u}) {
        receive(message(kPartner, type, "x"));
    }
    onNetworkThread([&] { users->RecvMsg_RecvMessage(nullptr); });
    EXPECT_EQ(received.count(), 0);
    EXPECT_TRUE(roomChat.events().isEmpty());
    EXPECT_TRUE(journal->calls().empty());
}

TEST_F(ImFriendsMessagesTest, TheSentMessageAnswerOfTheLastMessageIsPassedOn)
{
    // Keeps the pointer itself and not the text, because the test asks whether the very record
    // that came in is passed on uncopied.
    std::vector<std::pair<const char*, int>> passed;
    QObject::connect(
        hub, &QImDataGlobalSingle::Signal_RecvSendMessageResponse, &scope,
        [&](const char* record, int seq) { passed.emplace_back(record, seq); },
        Qt::DirectConnection);
    // The message sent next gets number 71, so of the two answers below the one numbered 70
    // belongs to no current message and is dropped.
    journal->scriptResults({71});
    users->Send_SendMessageRequest(SendMsgRequest_t{});
    const std::string ok = statusBytes(0);
    onNetworkThread([&] {
        users->RecvMsg_RecvSendMessageResponse(ok.data(), 70);
        users->RecvMsg_RecvSendMessageResponse(ok.data(), 71);
    });
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_EQ(passed[0].first, ok.data());
    EXPECT_EQ(passed[0].second, 71);
}

// ---- History ----------------------------------------------------------------------------

// A sender who left nothing unread is not asked: a request for no count
// would bring the whole stored conversation back as if it were new.
TEST_F(ImFriendsMessagesTest, CountsLeadToOneHistoryRequestPerSenderWithUnreadLines)
{
    // The begin time and the length of the period are not per sender: they have to appear
    // unchanged in every history request that follows from this answer.
    GetHistoryMessageCountResponse_t head{};
    head.to_user_id = kOwnId;
    head.begin_time = 1700000000;
    head.time_length = 7200;
    head.user_count = 3;
    HistoryCountItem_t a{static_cast<quint64>(kPartner), 5};
    // Placed between the two senders with unread lines, so that a loop which stopped at the first
    // zero count would miss kStranger.
    HistoryCountItem_t none{static_cast<quint64>(kOwnId + 77), 0};
    HistoryCountItem_t b{static_cast<quint64>(kStranger), 12};
    const BlockBytes answer =
        listBytes(head, offsetof(GetHistoryMessageCountResponse_t, message_count_infos),
                  std::vector<HistoryCountItem_t>{a, none, b});
    onNetworkThread([&] {
        users->RecvMsg_GetHistoryMessageCountResponse(answer.data(), 1);
        users->RecvMsg_GetHistoryMessageCountResponse(nullptr, 1);
    });
    const auto calls = callsOf("GetHistoryMessage");
    // Two requests for three entries: the zero count is skipped, and the null record delivered
    // after the answer adds none. The check also keeps the index into the table below within its
    // two rows.
    ASSERT_EQ(calls.size(), 2u);
    const struct
    {
        qint64 from;
        quint32 count;
    } expected[] = {{kPartner, 5}, {kStranger, 12}};
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const auto request = recordOf<HistoryMessageRequest_t>(calls[i].record);
        EXPECT_EQ(request.from_user_id, static_cast<quint64>(expected[i].from));
        EXPECT_EQ(request.to_user_id, static_cast<quint64>(kOwnId));
        EXPECT_EQ(request.begin_time, 1700000000u);
        EXPECT_EQ(request.time_length, 7200u);
        EXPECT_EQ(request.message_count, expected[i].count);
    }
}

TEST_F(ImFriendsMessagesTest, EveryWaitingHistoryRequestHasItsAnswerTakenOnce)
{
    std::vector<quint64> senders;
    QObject::connect(
        hub, &QImDataGlobalSingle::Signal_GetHistoryMessageResponse, &scope,
        [&](HistoryMessageResponse_t* block) { senders.push_back(block->from_user_id); },
        Qt::DirectConnection);
    // Senders 1, 2 and 3 are asked under the numbers 81, 82 and 83, in that order.
    journal->scriptResults({81, 82, 83});
    for (quint64 from : {1ULL, 2ULL, 3ULL}) {
        HistoryMessageRequest_t request{};
        request.from_user_id = from;
        users->Send_GetHistoryMessageRequest(request);
    }
    struct Case
    {
        int seq;
        quint64 from;
    };
    // Traced: 82 is taken for sender 2 and 81 for sender 1; the second 81 finds its request
    // already used up; 99 was never given out; 83 is taken for sender 3; 0 is not the number of
    // any request. What remains is 2, 1, 3, the order of the answers and not of the requests.
    const Case answers[] = {{82, 2}, {81, 1}, {81, 1}, {99, 9}, {83, 3}, {0, 7}};
    for (const Case& c : answers) {
        // Without messages the answer cannot lead to a request for the rest, although its head
        // claims a total of 9, so the three scripted numbers suffice.
        const BlockBytes answer = history(c.from, {});
        onNetworkThread([&] { users->RecvMsg_GetHistoryMessageResponse(answer.data(), c.seq); });
    }
    EXPECT_EQ(senders, (std::vector<quint64>{2, 1, 3}));
}

// The service keeps every answer within the frame limit: an answer that
// carries only part of what its query found is handed on, and the rest is
// asked for with the same query for fewer lines, until all have come. An
// answer that carries nothing, or would make the next request no smaller,
// is not followed: no peer keeps the library asking.
TEST_F(ImFriendsMessagesTest, AnAnswerThatCarriesPartOfItsLinesLeadsToARequestForTheRest)
{
    std::vector<quint32> handedOn;
    QObject::connect(
        hub, &QImDataGlobalSingle::Signal_GetHistoryMessageResponse, &scope,
        [&](HistoryMessageResponse_t* block) { handedOn.push_back(block->count); },
        Qt::DirectConnection);
    const RecvMsgRequest_t line = message(kPartner, 0, "line");
    struct Step
    {
        const char* name;
        quint32 total;
        quint32 index;
        std::size_t carried;
        quint32 asksFor; // 0: no further request
    };
    // The rest is the total less the index less the lines carried: 300 - 0 - 2 = 298, then 298 - 0
    // - 3 = 295, then 295 - 5 - 2 = 288. The last answer carries all 288, which leaves 0 and ends
    // the chain.
    const Step steps[] = {
        {"the oldest of 300", 300, 0, 2, 298},
        {"the oldest of the rest", 298, 0, 3, 295},
        {"from an index", 295, 5, 2, 288},
        {"the last part", 288, 0, 288, 0},
    };
    // Both would leave a rest if one only subtracted: 300 - 0 - 0 = 300 repeats the request of 300
    // lines, and 800 - 0 - 1 = 799 is larger than it. Following either could go on without end.
    const Step ignored[] = {
        {"an answer that carries nothing", 300, 0, 0, 0},
        {"a rest no smaller than the request", 800, 0, 1, 0},
    };
    // One number for the first request and three for the requests that follow from the first three
    // answers.
    journal->scriptResults({101, 102, 103, 104});
    HistoryMessageRequest_t first{};
    first.from_user_id = static_cast<quint64>(kPartner);
    first.to_user_id = kOwnId;
    first.begin_time = 1700000000;
    first.time_length = 7200;
    first.message_count = 300;
    users->Send_GetHistoryMessageRequest(first);
    // The number of the request that the next answer belongs to. It moves on only when a step
    // leads to a further request.
    int seq = 101;
    for (const Step& step : steps) {
        const BlockBytes part =
            historyPart(step.total, step.index, std::vector<RecvMsgRequest_t>(step.carried, line));
        onNetworkThread([&] { users->RecvMsg_GetHistoryMessageResponse(part.data(), seq); });
        const auto calls = callsOf("GetHistoryMessage");
        // At 101 one request has been sent, at 102 two, and so on; a step with a rest adds one
        // more. After the first step that makes 2, and after the last one 4 + 0.
        ASSERT_EQ(calls.size(), static_cast<std::size_t>(seq - 100) + (step.asksFor ? 1 : 0))
            << step.name;
        if (step.asksFor) {
            const auto rest = recordOf<HistoryMessageRequest_t>(calls.back().record);
            EXPECT_EQ(rest.message_count, step.asksFor) << step.name;
            EXPECT_EQ(rest.from_user_id, static_cast<quint64>(kPartner)) << step.name;
            EXPECT_EQ(rest.to_user_id, static_cast<quint64>(kOwnId)) << step.name;
            EXPECT_EQ(rest.begin_time, 1700000000u) << step.name;
            EXPECT_EQ(rest.time_length, 7200u) << step.name;
            ++seq;
        }
    }
    EXPECT_EQ(handedOn, (std::vector<quint32>{2, 3, 2, 288})) << "every part handed on";

    for (const Step& step : ignored) {
        const std::size_t before = callsOf("GetHistoryMessage").size();
        journal->scriptResults({200});
        HistoryMessageRequest_t request = first;
        request.message_count = 300;
        users->Send_GetHistoryMessageRequest(request);
        const BlockBytes part =
            historyPart(step.total, step.index, std::vector<RecvMsgRequest_t>(step.carried, line));
        onNetworkThread([&] { users->RecvMsg_GetHistoryMessageResponse(part.data(), 200); });
        // The one additional call is the request this loop sent itself; a follow-up would make it
        // two.
        EXPECT_EQ(callsOf("GetHistoryMessage").size(), before + 1) << step.name;
    }
}

TEST_F(ImFriendsMessagesTest, AHistoryAnswerIsCopiedWithTextsUpToTheirNul)
{
    std::vector<HistoryMessageResponse_t> heads;
    std::vector<std::vector<RecvMsgRequest_t>> copies;
    QObject::connect(
        hub, &QImDataGlobalSingle::Signal_GetHistoryMessageResponse, &scope,
        [&](HistoryMessageResponse_t* block) {
            // Copied out while the signal is being delivered, because the block is freed after the
            // last receiver and its pointer is of no use later. Only the fixed part goes into the
            // head; the messages are copied separately, as many as count says.
            HistoryMessageResponse_t head;
            std::memcpy(&head, block, offsetof(HistoryMessageResponse_t, messages));
            heads.push_back(head);
            std::vector<RecvMsgRequest_t> messages(head.count);
            std::memcpy(messages.data(),
                        reinterpret_cast<const char*>(block) +
                            offsetof(HistoryMessageResponse_t, messages),
                        sizeof(RecvMsgRequest_t) * head.count);
            copies.push_back(messages);
        },
        Qt::DirectConnection);
    // No request is sent in this test: the 5 set here under code 15 is the number the answer
    // carries, and it takes the place of a request's own number.
    ImSeCodeLink::instance()->SetSeCode(15, 5);
    const BlockBytes answer = history(
        kPartner, {message(kPartner, 0, std::string("one\0junk", 8)), message(kPartner, 0, "二")});
    onNetworkThread([&] { users->RecvMsg_GetHistoryMessageResponse(answer.data(), 5); });
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].from_user_id, static_cast<quint64>(kPartner));
    EXPECT_EQ(valueOf(heads[0].to_user_id), static_cast<quint64>(kOwnId));
    EXPECT_EQ(valueOf(heads[0].current_time), 1700000000u);
    EXPECT_EQ(valueOf(heads[0].total_count), 9u);
    EXPECT_EQ(valueOf(heads[0].index), 2u);
    ASSERT_EQ(copies[0].size(), 2u);
    EXPECT_STREQ(copies[0][0].message, "one");
    // Index 4 held the 'j' of "junk", the first byte after the NUL.
    EXPECT_EQ(copies[0][0].message[4], '\0');
    // The length stays as it arrived, 3 + 1 + 4 = 8, even though the copied text ends after three
    // bytes. Whoever reads the copy must go by the NUL and not by this length.
    EXPECT_EQ(valueOf(copies[0][0].message_len), 8u);
    EXPECT_STREQ(copies[0][1].message, "二");
    EXPECT_EQ(valueOf(copies[0][1].message_pts), 123456u);
}

// ---- Ownership of the history copies ----------------------------------------------------

// A receiver living on a thread of its own with an event loop.
class ThreadReceiver : public QObject
{
public:
    // Written on the receiver's own thread and read by the test, hence atomic. The other two
    // fields mean something only once a call has been counted.
    std::atomic<int> calls{0};
    std::atomic<bool> contentsValid{true};
    std::atomic<int> referencesSeen{0};
};

TEST_F(ImFriendsMessagesTest, HistoryCopiesAreFreedAfterTheLastReceiverAndNeverByOne)
{
    ImSeCodeLink::instance()->SetSeCode(15, 5);
    const BlockBytes answer = history(kPartner, {message(kPartner, 0, "kept")});

    struct Case
    {
        const char* name;
        int queuedReceivers;
        bool directReceiver;
    };
    const Case cases[] = {
        {"no receiver", 0, false},
        {"one direct receiver", 0, true},
        {"two queued receivers on other threads", 2, false},
        {"a direct and two queued receivers", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<QThread>> threads;
        std::vector<std::unique_ptr<ThreadReceiver>> receivers;
        std::vector<QMetaObject::Connection> connections;
        // The address of the copy as last seen by a receiver. It stays null when there is no
        // receiver, and the check at the end of the case is then skipped.
        std::atomic<const void*> block{nullptr};
        std::atomic<int> referencesWhileDirect{0};
        for (int i = 0; i < c.queuedReceivers; ++i) {
            threads.push_back(std::make_unique<QThread>());
            receivers.push_back(std::make_unique<ThreadReceiver>());
            receivers.back()->moveToThread(threads.back().get());
            // The lambda needs a plain pointer of its own: the unique_ptr cannot be copied into
            // it, and back() names another receiver in the next round.
            ThreadReceiver* receiver = receivers.back().get();
            connections.push_back(QObject::connect(
                hub, &QImDataGlobalSingle::Signal_GetHistoryMessageResponse, receiver,
                [receiver, &block](HistoryMessageResponse_t* copy) {
                    block = copy;
                    // Read inside the slot, while the queued delivery is still under way; at least
                    // one reference has to exist then, even if the emission returned long ago.
                    receiver->referencesSeen = detail::sharedBlockReferences(copy);
                    RecvMsgRequest_t first;
                    std::memcpy(&first,
                                reinterpret_cast<const char*>(copy) +
                                    offsetof(HistoryMessageResponse_t, messages),
                                sizeof(first));
                    receiver->contentsValid = std::string(first.message) == "kept";
                    // Counted last, so that a test which sees the call also sees the results
                    // stored before it.
                    ++receiver->calls;
                },
                Qt::QueuedConnection));
            threads.back()->start();
        }
        if (c.directReceiver) {
            connections.push_back(QObject::connect(
                hub, &QImDataGlobalSingle::Signal_GetHistoryMessageResponse, &scope,
                [&](HistoryMessageResponse_t* copy) {
                    block = copy;
                    referencesWhileDirect = detail::sharedBlockReferences(copy);
                },
                Qt::DirectConnection));
        }

        onNetworkThread([&] { users->RecvMsg_GetHistoryMessageResponse(answer.data(), 5); });

        // Queued slots run some time after the emission has returned, so their calls have to be
        // waited for. With no queued receivers the loop is empty and the condition holds at once.
        EXPECT_TRUE(testsupport::qtWaitUntil([&] {
            for (const auto& receiver : receivers) {
                if (receiver->calls != 1) {
                    return false;
                }
            }
            return true;
        }));
        for (const auto& receiver : receivers) {
            EXPECT_TRUE(receiver->contentsValid);
            EXPECT_GE(receiver->referencesSeen, 1) << "a queued receiver holds its own reference";
        }
        if (c.directReceiver) {
            EXPECT_GE(referencesWhileDirect, 1);
        }
        // The lambdas refer to locals of this round, and the direct one hangs on scope, which
        // outlives the round. Left connected, it would write to dead variables in the next case.
        for (const auto& connection : connections) {
            QObject::disconnect(connection);
        }
        // Each thread must have stopped before the vectors are destroyed: destroying a QThread
        // that is still running ends the program, and no receiver may go while its thread could
        // still be delivering to it.
        for (auto& thread : threads) {
            thread->quit();
            thread->wait();
        }
        // Every delivery is over: the copy is gone.
        if (block.load()) {
            // Polled rather than checked once, since a delivery gives up its reference only after
            // the slot has returned. 0 is also what is reported for a pointer that was never a
            // shared block.
            EXPECT_TRUE(testsupport::qtWaitUntil(
                [&] { return detail::sharedBlockReferences(block.load()) == 0; }));
        }
    }
}

TEST_F(ImFriendsMessagesTest, ASpyRecordingTheCopyKeepsItReadableUntilTheSpyGoes)
{
    ImSeCodeLink::instance()->SetSeCode(16, 6);
    HistoryGroupMessageResponse_t head{};
    head.group_id = 5001;
    head.count = 1;
    RecvGroupMsgRequest_t groupMessage{};
    groupMessage.group_id = 5001;
    setText(groupMessage.message, "群");
    const BlockBytes answer = listBytes(head, offsetof(HistoryGroupMessageResponse_t, messages),
                                        std::vector<RecvGroupMsgRequest_t>{groupMessage});
    // Declared outside the inner block so that the count can be asked for again once the spy is
    // gone. After that point the address serves only for the question and is not read through.
    const void* copy = nullptr;
    {
        // A spy stores the signal's arguments, and the stored argument holds a reference to the
        // copy; the end of the inner block destroys the spy and with it this last reference.
        QSignalSpy spy(hub, &QImDataGlobalSingle::Signal_GetHistoryGroupMessageResponse);
        onNetworkThread([&] { users->RecvMsg_GetHistoryGroupMessageResponse(answer.data(), 6); });
        ASSERT_EQ(spy.count(), 1);
        auto* block = spy.at(0).at(0).value<HistoryGroupMessageResponse_t*>();
        ASSERT_NE(block, nullptr);
        copy = block;
        // Exactly one: the emission is over and has given up its own reference, which leaves the
        // recorded argument as the only holder.
        EXPECT_EQ(detail::sharedBlockReferences(copy), 1);
        EXPECT_EQ(block->group_id, 5001u);
        EXPECT_STREQ(block->messages[0].message, "群");
    }
    EXPECT_EQ(detail::sharedBlockReferences(copy), 0);
}

TEST_F(ImFriendsMessagesTest, PointersMadeElsewherePassThroughUntouched)
{
    // Lives on the stack and was not made by the manager. It goes straight to the hub, so the
    // owner of the shared blocks knows nothing of it; if it were counted and then freed like a
    // copy, the program would release memory that was never allocated.
    HistoryMessageResponse_t own{};
    own.count = 0;
    {
        QSignalSpy spy(hub, &QImDataGlobalSingle::Signal_GetHistoryMessageResponse);
        hub->RecvMsg_GetHistoryMessageResponse(&own);
        ASSERT_EQ(spy.count(), 1);
        // The same address has to come out, not a copy, and the count of 0 below shows that the
        // pointer was not taken into ownership on the way.
        EXPECT_EQ(spy.at(0).at(0).value<HistoryMessageResponse_t*>(), &own);
        EXPECT_EQ(detail::sharedBlockReferences(&own), 0);
    }
    // Has to report success here too, after the signal has already been delivered with this
    // pointer type.
    EXPECT_TRUE(detail::registerSharedBlockTypes());
}

} // namespace
