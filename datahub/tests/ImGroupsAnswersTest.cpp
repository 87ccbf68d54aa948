// The group manager's answers and pushes: the group list with its interest
// registration and the prompt when that fails, group information with the
// history requests, options, members, cards, roles, creation, dropping,
// quitting and the answers that only announce.

#include "ImSeCodeLink.h"
#include "ImTestSupport.h"
#include "QImDataGlobalSingle.h"
#include "im/ImSharedBlock.h"
#include "testsupport/qt/QtWait.h"
#include "QGroupMangerTestAccess.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <cstddef>

using namespace imtest;

namespace {

// The group and member ids exceed 32 bits so that a narrowing conversion anywhere on the path
// shows up: cut to 32 bits, kGroupA would become 1 and kMember 9. kGroupB is small, and because
// QMap sorts its keys, 600 comes before kGroupA wherever a test expects keys or requests in map
// order.
constexpr qint64 kGroupA = 0x500000001LL; // above 32 bits on purpose
constexpr qint64 kGroupB = 600;
constexpr qint64 kMember = 0x900000009LL;

// Builds one entry of a group list answer. The record is zeroed first, so fields not set here
// reach the manager as 0.
GroupListItem_t listItem(qint64 id, const char* name, quint16 avatarId, const char* avatar,
                         const char* remark)
{
    GroupListItem_t item{};
    item.group_id = static_cast<quint64>(id);
    setText(item.group_name, name);
    item.avatar_id = avatarId;
    setText(item.avatar, avatar);
    setText(item.remark, remark);
    return item;
}

// Lays out a whole group list answer: the head, then the entries from the offset of group_item.
// The count is taken from the vector, so head and entries cannot disagree, and an empty vector
// gives a valid answer with count 0.
BlockBytes groupList(qint64 user, const std::vector<GroupListItem_t>& items)
{
    GetGroupListResponse_t head{};
    head.user_id = static_cast<quint64>(user);
    head.group_count = static_cast<quint32>(items.size());
    return listBytes(head, offsetof(GetGroupListResponse_t, group_item), items);
}

// Builds a member id answer. The helper sets no group in it, so a test must tell the manager
// beforehand which group the ids belong to, through m_nMemberListGroupId.
BlockBytes memberIds(const std::vector<quint64>& ids)
{
    GetGroupMemberIDListResponse_t head{};
    head.user_count = static_cast<quint32>(ids.size());
    return listBytes(head, offsetof(GetGroupMemberIDListResponse_t, user_id), ids);
}

// Builds one member entry. The avatar id 4 and "m.png" are the same for every entry, and the base
// information test checks for exactly these two values.
GroupUserBaseInfo_t memberInfo(qint64 id, const char* nick, quint16 state, quint16 role)
{
    GroupUserBaseInfo_t entry{};
    entry.user_id = static_cast<quint64>(id);
    setText(entry.nick_name, nick);
    entry.avatar_id = 4;
    setText(entry.avatar, "m.png");
    entry.online_state = state;
    entry.role = role;
    return entry;
}

// Unlike the id list, this answer carries its group in the head, so the manager can find the
// members to fill without remembering the request's group.
BlockBytes memberInfos(qint64 group, const std::vector<GroupUserBaseInfo_t>& entries)
{
    GetGroupUserBaseInfoResponse_t head{};
    head.group_id = static_cast<quint64>(group);
    head.user_count = static_cast<quint32>(entries.size());
    return listBytes(head, offsetof(GetGroupUserBaseInfoResponse_t, user_info), entries);
}

// A prompt that records what it shows and on which thread.
class RecordingPrompt : public QGroupMangerPrompt
{
public:
    // One prompt as it was shown. The thread is kept because the tests care where the prompt runs
    // as much as what it says.
    struct Shown
    {
        QString title;
        QString text;
        QThread* thread = nullptr;
    };
    // The manager takes ownership of the prompt through a unique_ptr, so the test could not safely
    // read a record stored inside it. The shared vector stays with the test and outlives the
    // prompt whichever goes first.
    explicit RecordingPrompt(std::shared_ptr<std::vector<Shown>> shown) : m_shown(std::move(shown))
    {}
    void showCritical(const QString& title, const QString& text) override
    {
        // The thread is taken at the moment of the call, so it names the thread that really shows
        // the prompt and not the one that asked for it.
        m_shown->push_back({title, text, QThread::currentThread()});
    }

private:
    std::shared_ptr<std::vector<Shown>> m_shown;
};

// Adds group helpers to the common manager fixture. Most tests first put the manager in a known
// state with holdTwoGroups and setMembers, then hand it raw records on the network thread and
// compare the stored groups, the hub's signals and the journal of sent requests.
class ImGroupsAnswersTest : public ImManagersTest
{
protected:
    // The hub is a process-wide singleton, so it outlives each test. Lambda slots are therefore
    // tied to the fixture's scope object as their context, and spies are locals that disconnect
    // when the test ends.
    QImDataGlobalSingle* hub = QImDataGlobalSingle::instance();

    // Groups A and B held through a group list answer.
    void holdTwoGroups()
    {
        // Key 6 holds the number of the latest group list request. The answer below must carry the
        // same 66, otherwise the manager drops it and no group is held.
        ImSeCodeLink::instance()->SetSeCode(6, 66);
        const BlockBytes list = groupList(kOwnId, {listItem(kGroupA, "甲群", 1, "a.png", "ra"),
                                                   listItem(kGroupB, "B", 2, "b.png", "rb")});
        onNetworkThread([&] { groups->RecvMsg_GetGroupListResponse(list.data(), 66); });
        // Taking the list sends a registration, which lands in the journal. Emptying it here lets
        // a test count only the requests it causes itself.
        journal->clearCalls();
    }

    // Replaces a group's members directly, without an answer from the server. Each pair is a user
    // id and a role. The other member fields keep their defaults, and the group entry is created
    // if it is not held yet.
    void setMembers(qint64 group, const std::vector<std::pair<qint64, int>>& members)
    {
        // The map is shared with the handlers that run on the network thread, so direct edits take
        // the manager's mutex. The lock ends with the function, before any answer is delivered.
        QMutexLocker locker(&groups->m_dataMutex);
        GROUP_INFO& held = groups->m_groupInfoMap[group];
        held.m_nGroupId = group;
        held.m_mapMember.clear();
        for (const auto& entry : members) {
            GroupMemberInfo member;
            member.m_nUserID = entry.first;
            member.m_nRole = entry.second;
            held.m_mapMember.insert(entry.first, member);
        }
    }

    // Looks a member up without inserting anything. A missing group or member comes back as a
    // default object, so a test that must prove presence checks the id or the map's keys and not
    // just a field that could equal its default.
    GroupMemberInfo member(qint64 group, qint64 id) const
    {
        return groups->groups().value(group).m_mapMember.value(id);
    }
};

// ---- Group list ----------------------------------------------------------------------

TEST_F(ImGroupsAnswersTest, GroupListStoresGroupsRegistersThemThenAnnounces)
{
    // The log notes for each signal how many requests the journal held at that moment, written as
    // name@count. That is how the tests check the order of sending and announcing.
    ImEventLog log(journal);
    log.watch(hub, &QImDataGlobalSingle::Signal_GetGroupListResponse, "groupList");
    // One result for each of the two registrations that follow: the one caused inside
    // holdTwoGroups and the one for the second list.
    journal->scriptResults({41, 42});
    holdTwoGroups();
    ImSeCodeLink::instance()->SetSeCode(6, 67);
    // Only group B is listed again, with new values. This shows two things at once: B is
    // overwritten, and A, which the answer does not mention, stays held.
    const BlockBytes list = groupList(kOwnId, {listItem(kGroupB, "B2", 3, "b2.png", "rb2")});
    onNetworkThread([&] { groups->RecvMsg_GetGroupListResponse(list.data(), 67); });

    const auto calls = journal->calls();
    // Just one call is left because holdTwoGroups emptied the journal. It registers the single
    // group of the second answer, so groups held from earlier lists are not registered again.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].operation, "RegisterInterestGroupId");
    const auto head = recordOf<RegisterInterestGroupIdRequest_t>(calls[0].record);
    EXPECT_EQ(head.user_id, static_cast<quint64>(kOwnId));
    EXPECT_EQ(head.count, 1u);
    const auto entry = entryOf<GroupIdItem_t>(
        calls[0].record, offsetof(RegisterInterestGroupIdRequest_t, entries), 0);
    EXPECT_EQ(entry.number, static_cast<quint64>(kGroupB));
    EXPECT_EQ(entry.type, 0u);
    // Each announcement follows its registration (the journal was emptied in between).
    EXPECT_EQ(log.events(),
              (QStringList{QStringLiteral("groupList@1"), QStringLiteral("groupList@1")}));

    const QMap<qint64, GROUP_INFO> held = groups->groups();
    // The keys come in ascending order, 600 before 0x500000001, although the first list named A
    // before B.
    ASSERT_EQ(held.keys(), (QList<qint64>{kGroupB, kGroupA}));
    EXPECT_EQ(held[kGroupA].m_strGroupName, QStringLiteral("甲群"));
    EXPECT_EQ(held[kGroupA].m_nAvatarId, 1);
    EXPECT_EQ(held[kGroupA].m_strListAvatar, QStringLiteral("a.png"));
    EXPECT_EQ(held[kGroupA].m_strRemark, QStringLiteral("ra"));
    EXPECT_EQ(held[kGroupB].m_strGroupName, QStringLiteral("B2"));
    EXPECT_TRUE(QGroupMangerTestAccess::groupListReceived(*groups));
}

// A listed group is replaced as a whole and not merged, so whatever was learned about it since the
// last list is lost, while groups outside the answer keep theirs.
TEST_F(ImGroupsAnswersTest, ARelistedGroupStartsAfreshAndOthersKeepTheirMembers)
{
    holdTwoGroups();
    setMembers(kGroupA, {{kMember, 2}});
    setMembers(kGroupB, {{kMember, 1}});
    {
        // Talk mode is not part of a list entry, so a value of 3 that survived would show that the
        // old entry had been updated in place. The braces release the mutex before the answer is
        // delivered.
        QMutexLocker locker(&groups->m_dataMutex);
        groups->m_groupInfoMap[kGroupA].m_nTalkMode = 3;
    }
    ImSeCodeLink::instance()->SetSeCode(6, 68);
    const BlockBytes list = groupList(kOwnId, {listItem(kGroupA, "again", 1, "", "")});
    onNetworkThread([&] { groups->RecvMsg_GetGroupListResponse(list.data(), 68); });
    // A loses its member and its talk mode falls back from 3 to 0. B was not listed and keeps the
    // member entered above.
    EXPECT_TRUE(groups->groups()[kGroupA].m_mapMember.isEmpty());
    EXPECT_EQ(groups->groups()[kGroupA].m_nTalkMode, 0);
    EXPECT_EQ(groups->groups()[kGroupB].m_mapMember.keys(), (QList<qint64>{kMember}));
}

// Three answers are refused, each for one reason: a foreign user id with the right number 70, the
// own user id with the older number 69, and a null record. None may store, register, announce or
// mark the list as received.
TEST_F(ImGroupsAnswersTest, AGroupListForAnotherUserOrAnEarlierRequestChangesNothing)
{
    QSignalSpy listed(hub, &QImDataGlobalSingle::Signal_GetGroupListResponse);
    ImSeCodeLink::instance()->SetSeCode(6, 70);
    const BlockBytes other = groupList(kOwnId + 1, {listItem(kGroupA, "x", 0, "", "")});
    const BlockBytes own = groupList(kOwnId, {listItem(kGroupA, "x", 0, "", "")});
    onNetworkThread([&] {
        groups->RecvMsg_GetGroupListResponse(other.data(), 70);
        groups->RecvMsg_GetGroupListResponse(own.data(), 69);
        groups->RecvMsg_GetGroupListResponse(nullptr, 70);
    });
    EXPECT_EQ(listed.count(), 0);
    EXPECT_TRUE(groups->groups().isEmpty());
    EXPECT_TRUE(journal->calls().empty());
    // The received flag must stay down as well, since it would otherwise report a list that was
    // never taken.
    EXPECT_FALSE(QGroupMangerTestAccess::groupListReceived(*groups));
}

// The registration is sent from the network thread but the prompt belongs to the GUI thread. The
// handler therefore has to pass it on and return at once; waiting for a user to close a dialog
// would stop further answers from being handled.
TEST_F(ImGroupsAnswersTest, AFailedRegistrationPromptsOnTheGuiThreadWithoutWaiting)
{
    auto shown = std::make_shared<std::vector<RecordingPrompt::Shown>>();
    groups->setPrompt(std::make_unique<RecordingPrompt>(shown));
    QSignalSpy listed(hub, &QImDataGlobalSingle::Signal_GetGroupListResponse);
    // A result of 0 stands for a request that could not be sent, which is the failure that leads
    // to the prompt.
    journal->scriptResults({0});
    ImSeCodeLink::instance()->SetSeCode(6, 71);
    const BlockBytes list = groupList(kOwnId, {listItem(kGroupA, "x", 0, "", "")});
    onNetworkThread([&] { groups->RecvMsg_GetGroupListResponse(list.data(), 71); });

    EXPECT_EQ(listed.count(), 1) << "the list is announced all the same";
    EXPECT_TRUE(shown->empty()) << "the network thread does not wait for the prompt";
    // The prompt appears only once the GUI thread handles its events, which this wait lets it do.
    // Until then the record stays empty, as checked just above.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return !shown->empty(); }));
    ASSERT_EQ(shown->size(), 1u);
    EXPECT_EQ((*shown)[0].title, QStringLiteral("注册群失败"));
    EXPECT_EQ((*shown)[0].text, QStringLiteral("注册感兴趣的群出错！"));
    // The application object lives on the GUI thread, so its thread is the one the prompt has to
    // run on.
    EXPECT_EQ((*shown)[0].thread, QCoreApplication::instance()->thread());
    // Key 17 reads 0 after the failed registration, so no request number is on record for it.
    EXPECT_EQ(storedSequence(17), 0);
}

// With no groups there is nothing to register, and a registration that was never tried must not
// count as a failed one. The answer is still valid, so it is announced and marks the list as
// received.
TEST_F(ImGroupsAnswersTest, AnEmptyGroupListRegistersNothingAndPromptsNothing)
{
    QSignalSpy listed(hub, &QImDataGlobalSingle::Signal_GetGroupListResponse);
    journal->setDefaultResult(0); // a registration could not be sent
    ImSeCodeLink::instance()->SetSeCode(6, 72);
    const BlockBytes list = groupList(kOwnId, {});
    onNetworkThread([&] { groups->RecvMsg_GetGroupListResponse(list.data(), 72); });
    // A prompt would arrive as an event on this thread. Handling events first gives a wrongly
    // raised one the chance to show before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(listed.count(), 1);
    EXPECT_TRUE(journal->calls().empty());
    EXPECT_EQ(*prompts, 0);
    EXPECT_TRUE(QGroupMangerTestAccess::groupListReceived(*groups));
}

// ---- Group information and options ---------------------------------------------------------

TEST_F(ImGroupsAnswersTest, TheFirstGroupInformationAsksEveryGroupsHistoryOnce)
{
    // Both groups must be held beforehand, because the first information answer asks for the
    // history of each held group, not only of the group it describes.
    holdTwoGroups();
    ImEventLog log(journal);
    log.watch(hub, &QImDataGlobalSingle::Signal_GetGroupInfoReqsponse, "info");
    GetGroupInfoResponse_t info{};
    info.user_id = kOwnId;
    info.group_id = kGroupA;
    setText(info.group_name, "新名字");
    setText(info.remark, "备注");
    // Type 7 belongs to the group's information. The history requests checked below still carry
    // group type 0, so the two values are not linked.
    info.type = 7;
    setText(info.group_intro, "intro");
    setText(info.group_notice, "notice");
    setText(info.avatar, "info.png");
    info.owner_id = kMember;
    // The handler reads the clock itself, so the test can only bracket its time. If before is
    // 1000000 and after is 1000001, a begin time of 992800 or 992801 is accepted.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    // The same record is delivered twice under different numbers. No number was stored for it, and
    // both are taken; only the first may lead to history requests.
    onNetworkThread([&] {
        groups->RecvMsg_GetGroupInfoReqsponse(reinterpret_cast<const char*>(&info), 1);
        groups->RecvMsg_GetGroupInfoReqsponse(reinterpret_cast<const char*>(&info), 2);
    });
    const qint64 after = QDateTime::currentSecsSinceEpoch();

    const GROUP_INFO group = groups->groups()[kGroupA];
    EXPECT_EQ(group.m_strGroupName, QStringLiteral("新名字"));
    EXPECT_EQ(group.m_strRemark, QStringLiteral("备注"));
    EXPECT_EQ(group.m_nType, 7);
    EXPECT_EQ(group.m_strIntro, QStringLiteral("intro"));
    EXPECT_EQ(group.m_strNotice, QStringLiteral("notice"));
    // The information's avatar has its own field. The next check shows that the avatar from the
    // group list, "a.png", is not overwritten by it.
    EXPECT_EQ(group.m_strInfoAvatar, QStringLiteral("info.png"));
    EXPECT_EQ(group.m_strListAvatar, QStringLiteral("a.png"));
    EXPECT_EQ(group.m_nOwnerId, kMember);

    const auto calls = callsOf("GetHistoryGroupMessage");
    // Two calls for two groups, although two answers came in. Asking on every answer would give
    // four.
    ASSERT_EQ(calls.size(), 2u);
    // The requests follow the map's key order, so the smaller id, B, is asked first even though
    // the information was about A.
    const qint64 expectedGroups[] = {kGroupB, kGroupA};
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const auto request = recordOf<HistoryGroupMessageRequest_t>(calls[i].record);
        EXPECT_EQ(request.group_number, static_cast<quint64>(expectedGroups[i]));
        EXPECT_EQ(request.group_type, 0u);
        EXPECT_GE(request.begin_time, before - 7200);
        EXPECT_LE(request.begin_time, after - 7200);
        // The window starts 7200 seconds before now and is 7200 seconds long, so it covers the
        // last two hours up to the moment of asking.
        EXPECT_EQ(request.time_length, 7200u);
        EXPECT_EQ(request.message_count, 100u);
    }
    // The first announcement goes out before the history requests, hence 0 calls. The second finds
    // the 2 calls the first answer caused and adds none.
    EXPECT_EQ(log.events(), (QStringList{QStringLiteral("info@0"), QStringLiteral("info@2")}));
    EXPECT_TRUE(QGroupMangerTestAccess::groupInfoReceived(*groups));
    EXPECT_TRUE(QGroupMangerTestAccess::groupHistoryRequested(*groups));
}

// Several history requests are under way at the same time, one for each group, and each has its
// own number. If only the latest number were remembered, the answer for the other group would be
// dropped as out of date.
TEST_F(ImGroupsAnswersTest, EveryGroupsHistoryAnswerIsTaken)
{
    holdTwoGroups();
    QList<quint64> answered;
    // A direct connection runs the slot inside the emit, on the emitting thread. The id is read
    // while the record passed by pointer is still there, and no event loop is needed.
    QObject::connect(
        hub, &QImDataGlobalSingle::Signal_GetHistoryGroupMessageResponse, &scope,
        [&](HistoryGroupMessageResponse_t* copy) { answered.append(copy->group_id); },
        Qt::DirectConnection);
    // The requests go out in key order, so B's gets 801 and A's gets 802.
    journal->scriptResults({801, 802});
    // A null record has no information to store, yet it still sets off the history requests for
    // the held groups.
    onNetworkThread([&] { groups->RecvMsg_GetGroupInfoReqsponse(nullptr, 1); });
    // The answers arrive in the reverse order of the requests, A with 802 and then B with 801, so
    // taking them must not depend on their order.
    for (const auto& reply : {std::make_pair(kGroupA, 802), std::make_pair(kGroupB, 801)}) {
        HistoryGroupMessageResponse_t head{};
        head.group_id = static_cast<quint64>(reply.first);
        onNetworkThread([&] {
            users->RecvMsg_GetHistoryGroupMessageResponse(reinterpret_cast<const char*>(&head),
                                                          reply.second);
        });
    }
    EXPECT_EQ(answered,
              (QList<quint64>{static_cast<quint64>(kGroupA), static_cast<quint64>(kGroupB)}));
}

// Granting decides only what is stored. A refusal with the current number is still announced, so
// receivers hear of it while the group keeps its earlier options.
TEST_F(ImGroupsAnswersTest, OptionsAreKeptOnlyWhenGranted)
{
    holdTwoGroups();
    QSignalSpy announced(hub, &QImDataGlobalSingle::Signal_GetGroupOptionReqsponse);
    ImSeCodeLink::instance()->SetSeCode(39, 39);
    // Builds an options answer for group A. The channel id is wider than 32 bits and the talk mode
    // is negative, so both a narrowed and an unsigned reading would be noticed.
    const auto options = [](quint32 code, int msgMode) {
        GetGroupOptionResponse_t record{};
        record.code = code;
        record.group_id = kGroupA;
        record.verify_type = 2;
        record.channel_id = 0x400000004ULL;
        record.msg_mode = msgMode;
        record.talk_mode = -1;
        return bytesOf(record);
    };
    // The two records differ in message mode, 5 against 9, which makes it visible if the refused
    // one was stored.
    const std::string granted = options(0, 5);
    const std::string refused = options(1, 9);
    onNetworkThread([&] {
        groups->RecvMsg_GetGroupOptionReqsponse(granted.data(), 38); // an earlier request's
        groups->RecvMsg_GetGroupOptionReqsponse(granted.data(), 39);
        groups->RecvMsg_GetGroupOptionReqsponse(refused.data(), 39);
    });
    // Of three answers two are announced: the granted and the refused one with number 39. The one
    // with 38 is dropped before anything else happens.
    EXPECT_EQ(announced.count(), 2);
    const GROUP_INFO group = groups->groups()[kGroupA];
    EXPECT_EQ(group.m_nVerifyType, 2);
    EXPECT_EQ(group.m_nChannelID, 0x400000004LL);
    EXPECT_EQ(group.m_nMsgMode, 5);
    EXPECT_EQ(group.m_nTalkMode, -1);
}

// ---- Members ---------------------------------------------------------------------------------

TEST_F(ImGroupsAnswersTest, MemberIdsEnterBareMembersAndAskTheirBaseInformation)
{
    holdTwoGroups();
    // Member 5 is held but missing from the answer, and kMember is in both. Together with the new
    // id 7 this covers keeping, replacing and adding.
    setMembers(kGroupA, {{kMember, 1}, {5, 2}}); // announced at once, then asked again
    {
        QMutexLocker locker(&groups->m_dataMutex);
        groups->m_groupInfoMap[kGroupA].m_mapMember[kMember].m_strNickName = QStringLiteral("old");
        // The id answer does not name its group here, so the manager files the ids under the group
        // noted in this field. Without it they would not reach group A.
        groups->m_nMemberListGroupId = kGroupA;
    }
    ImEventLog log(journal);
    log.watch(hub, &QImDataGlobalSingle::Signal_GetGroupMemberIDListResponse, "memberIds");
    ImSeCodeLink::instance()->SetSeCode(26, 26);
    const BlockBytes ids = memberIds({static_cast<quint64>(kMember), 7});
    onNetworkThread([&] {
        groups->RecvMsg_GetGroupMemberIDListResponse(ids.data(), 25);
        groups->RecvMsg_GetGroupMemberIDListResponse(ids.data(), 26);
    });
    const GROUP_INFO group = groups->groups()[kGroupA];
    // Ids from the answer are entered and nobody is removed: 5 stays, 7 is new, and kMember is
    // present in its new bare form.
    EXPECT_EQ(group.m_mapMember.keys(), (QList<qint64>{5, 7, kMember}));
    EXPECT_EQ(group.m_mapMember[kMember].m_strNickName, QString()) << "reset to its bare id";
    const auto calls = callsOf("GetGroupUserBaseInfo");
    ASSERT_EQ(calls.size(), 1u);
    const auto head = recordOf<GetGroupUserBaseInfoRequest_t>(calls[0].record);
    EXPECT_EQ(head.group_id, static_cast<quint64>(kGroupA));
    // The follow-up asks only for the two ids of the answer, in the answer's order. Member 5 was
    // not listed and is not asked for.
    EXPECT_EQ(head.count, 2u);
    EXPECT_EQ(
        entryOf<quint64>(calls[0].record, offsetof(GetGroupUserBaseInfoRequest_t, user_ids), 0),
        static_cast<quint64>(kMember));
    EXPECT_EQ(
        entryOf<quint64>(calls[0].record, offsetof(GetGroupUserBaseInfoRequest_t, user_ids), 1),
        7u);
    // The count of 1 shows that the request for base information is sent before the ids are
    // announced. The answer with the old number 25 left no event.
    EXPECT_EQ(log.events(), QStringList{QStringLiteral("memberIds@1")});
    EXPECT_TRUE(QGroupMangerTestAccess::memberIdListReceived(*groups));
}

// The same answer serves two purposes, and m_nMemberListMode decides which signal is raised: 1
// gives the base information signal, 2 gives Signal_GetSetGroupUser instead. The mode has to be
// set before the answer arrives.
TEST_F(ImGroupsAnswersTest, BaseInformationFillsHeldMembersAndAnnouncesByMode)
{
    holdTwoGroups();
    setMembers(kGroupA, {{kMember, 2}});
    QSignalSpy baseInfo(hub, &QImDataGlobalSingle::Signal_GetGroupUserBaseInfoResponse);
    QSignalSpy setUser(hub, &QImDataGlobalSingle::Signal_GetSetGroupUser);
    ImSeCodeLink::instance()->SetSeCode(27, 27);
    // The second entry, 42, is not a member of the group. Base information only fills members
    // already entered, so this one must be ignored and not added.
    const BlockBytes answer =
        memberInfos(kGroupA, {memberInfo(kMember, "成员", 1, 0), memberInfo(42, "nobody", 1, 1)});
    {
        QMutexLocker locker(&groups->m_dataMutex);
        groups->m_nMemberListMode = 1;
    }
    onNetworkThread([&] {
        groups->RecvMsg_GetGroupUserBaseInfoResponse(answer.data(), 20); // an earlier request's
        groups->RecvMsg_GetGroupUserBaseInfoResponse(answer.data(), 27);
    });
    EXPECT_EQ(baseInfo.count(), 1);
    EXPECT_EQ(setUser.count(), 0);
    const GroupMemberInfo filled = member(kGroupA, kMember);
    EXPECT_EQ(filled.m_strNickName, QStringLiteral("成员"));
    EXPECT_EQ(filled.m_nAvatarId, 4);
    EXPECT_EQ(filled.m_strAvatar, QStringLiteral("m.png"));
    EXPECT_EQ(filled.m_nOnlineState, 1);
    // The member started with role 2, and the answer says 0, so the role is overwritten along with
    // the texts.
    EXPECT_EQ(filled.m_nRole, 0);
    EXPECT_FALSE(groups->groups()[kGroupA].m_mapMember.contains(42));

    {
        QMutexLocker locker(&groups->m_dataMutex);
        groups->m_nMemberListMode = 2;
    }
    // The number 27 is accepted a second time: taking an answer does not use up the stored number.
    onNetworkThread([&] { groups->RecvMsg_GetGroupUserBaseInfoResponse(answer.data(), 27); });
    EXPECT_EQ(baseInfo.count(), 1);
    EXPECT_EQ(setUser.count(), 1);
}

// A card, unlike base information, does add a member it does not find, but only if the group
// itself is held. An unheld group is not created for it.
TEST_F(ImGroupsAnswersTest, ACardUpdatesOrAddsTheMemberOfAHeldGroup)
{
    holdTwoGroups();
    setMembers(kGroupA, {{kMember, 1}});
    QSignalSpy announced(hub, &QImDataGlobalSingle::Signal_GetGroupCardReqsponse);
    ImSeCodeLink::instance()->SetSeCode(37, 37);
    // Apart from the nickname the card texts are fixed, so each card can be told apart by its name
    // alone.
    const auto card = [](qint64 group, qint64 user, const char* nick) {
        GetGroupCardResponse_t record{};
        record.user_id = static_cast<quint64>(user);
        record.group_id = static_cast<quint64>(group);
        setText(record.nickname, nick);
        setText(record.tel, "123");
        setText(record.email, "a@b.c");
        setText(record.remark, "r");
        return bytesOf(record);
    };
    const std::string known = card(kGroupA, kMember, "名片");
    const std::string added = card(kGroupA, 77, "new");
    const std::string elsewhere = card(999, 78, "x");
    onNetworkThread([&] {
        groups->RecvMsg_GetGroupCardReqsponse(known.data(), 37);
        groups->RecvMsg_GetGroupCardReqsponse(added.data(), 37);
        groups->RecvMsg_GetGroupCardReqsponse(elsewhere.data(), 37);
        groups->RecvMsg_GetGroupCardReqsponse(known.data(), 36);
    });
    // Three of four cards are announced. The one for group 999 counts too, although nothing is
    // stored for it; only the card with the old number 36 is dropped.
    EXPECT_EQ(announced.count(), 3);
    const GroupMemberInfo updated = member(kGroupA, kMember);
    EXPECT_EQ(updated.m_strNickName, QStringLiteral("名片"));
    EXPECT_EQ(updated.m_strTel, QStringLiteral("123"));
    EXPECT_EQ(updated.m_strEmail, QStringLiteral("a@b.c"));
    EXPECT_EQ(updated.m_strRemark, QStringLiteral("r"));
    // The role 1 set at the start is still there, so a card changes the member in place and does
    // not replace it.
    EXPECT_EQ(updated.m_nRole, 1);
    // Checking the id proves that the member was really entered, since a lookup that finds nothing
    // returns a default member.
    EXPECT_EQ(member(kGroupA, 77).m_nUserID, 77);
    EXPECT_FALSE(groups->groups().contains(999));
}

// Announcing and storing are separate here. Every record that is not null is announced, but a
// member is entered and asked for only when the group is held, so a join to an unknown group sends
// no request.
TEST_F(ImGroupsAnswersTest, AJoinedMemberIsEnteredAndAskedForOfAHeldGroupOnly)
{
    holdTwoGroups();
    std::vector<JoinGroupResponse_t> announced;
    QObject::connect(
        hub, &QImDataGlobalSingle::Signal_JoinGroupResponse, &scope,
        [&](JoinGroupResponse_t r) { announced.push_back(r); }, Qt::DirectConnection);
    // The fields are filled by position: group, member and verify type. Both ids are 64-bit
    // numbers, so swapping them would compile without complaint.
    JoinGroupResponse_t held{static_cast<quint64>(kGroupA), static_cast<quint64>(kMember), 3};
    JoinGroupResponse_t unknown{12345, 5, 0};
    onNetworkThread([&] {
        groups->RecvMsg_JoinGroupResponse(reinterpret_cast<const char*>(&held),
                                          777); // not compared
        groups->RecvMsg_JoinGroupResponse(reinterpret_cast<const char*>(&unknown), 1);
        groups->RecvMsg_JoinGroupResponse(nullptr, 1);
    });
    EXPECT_TRUE(groups->groups()[kGroupA].m_mapMember.contains(kMember));
    const auto calls = callsOf("GetGroupUserBaseInfo");
    ASSERT_EQ(calls.size(), 1u);
    const auto head = recordOf<GetGroupUserBaseInfoRequest_t>(calls[0].record);
    EXPECT_EQ(head.group_id, static_cast<quint64>(kGroupA));
    EXPECT_EQ(head.count, 1u);
    EXPECT_EQ(
        entryOf<quint64>(calls[0].record, offsetof(GetGroupUserBaseInfoRequest_t, user_ids), 0),
        static_cast<quint64>(kMember));
    // The held and the unknown group are announced in the order they came. The null record adds
    // nothing.
    ASSERT_EQ(announced.size(), 2u);
    EXPECT_EQ(valueOf(announced[0].verify_type), 3);
    EXPECT_EQ(valueOf(announced[1].group_id), 12345u);
}

// Control value 1 makes the member a manager with role 1; any other value tried here gives role 2.
// The answer to the own request and the notice about someone else's must lead to the same role.
TEST_F(ImGroupsAnswersTest, ManagerRolesFollowTheControlValue)
{
    holdTwoGroups();
    QList<qlonglong> answered;
    QList<QPair<qlonglong, qlonglong>> notified;
    QObject::connect(
        hub, &QImDataGlobalSingle::Signal_SetGroupManagerResponse, &scope,
        [&](qlonglong group) { answered.append(group); }, Qt::DirectConnection);
    QObject::connect(
        hub, &QImDataGlobalSingle::Signal_SetGroupManagerNotify, &scope,
        [&](qlonglong group, qlonglong user) {
            notified.append({group, user});
        },
        Qt::DirectConnection);
    struct Case
    {
        quint16 control;
        int role;
    };
    // The value 7 is there to show that everything but 1 is treated like 0. Testing for 0 and
    // taking the rest as 1 would fail on it.
    for (const Case c : {Case{1, 1}, Case{0, 2}, Case{7, 2}}) {
        SCOPED_TRACE(c.control);
        // Role 0 is neither of the two possible outcomes, so any change is visible and none is
        // mistaken for a leftover of the previous case.
        setMembers(kGroupA, {{kMember, 0}});
        // The scripted result 90 becomes the number of the request sent next, which the answers
        // below are compared with.
        journal->scriptResults({90});
        // The status answer has no room for the change itself. Group, member and control value are
        // remembered from this request and applied when the answer accepts it, so sending must
        // come first.
        groups->Send_SetGroupManagerRequest(SetGroupManagerInfo_t{
            static_cast<quint64>(kGroupA), static_cast<quint64>(kMember), 1, c.control});
        const std::string refused = statusBytes(1);
        const std::string ok = statusBytes(0);
        // Each of these fails one condition: a refusal with the right number, an acceptance with
        // the wrong one, and no record at all.
        onNetworkThread([&] {
            groups->RecvMsg_SetGroupManagerResponse(refused.data(), 90);
            groups->RecvMsg_SetGroupManagerResponse(ok.data(), 89);
            groups->RecvMsg_SetGroupManagerResponse(nullptr, 90);
        });
        EXPECT_EQ(member(kGroupA, kMember).m_nRole, 0)
            << "refused, stale or empty answers change nothing";
        onNetworkThread([&] { groups->RecvMsg_SetGroupManagerResponse(ok.data(), 90); });
        EXPECT_EQ(member(kGroupA, kMember).m_nRole, c.role);

        // The role is set back to 0 so that the check after the notice proves the notice's own
        // effect and not that of the answer before it.
        setMembers(kGroupA, {{kMember, 0}});
        SetGroupManagerNotify_t notice{};
        notice.group_id = kGroupA;
        notice.user_id = kMember;
        notice.super_admin_user_id = 3;
        notice.control_value = c.control;
        // A notice is not the answer to a request. It carries no number, and everything needed for
        // the change is in the record itself.
        onNetworkThread(
            [&] { groups->RecvMsg_SetGroupManagerNotify(reinterpret_cast<const char*>(&notice)); });
        EXPECT_EQ(member(kGroupA, kMember).m_nRole, c.role);
    }
    // One entry for each case. The refused, stale and empty answers raised no signal either.
    EXPECT_EQ(answered, (QList<qlonglong>{kGroupA, kGroupA, kGroupA}));
    EXPECT_EQ(notified.size(), 3);
    EXPECT_EQ(notified[0], qMakePair(qlonglong{kGroupA}, qlonglong{kMember}));
}

// The list has a variable length and goes to the receivers by pointer. The manager therefore hands
// out its own counted block, which must live through the emit and be released right after it.
TEST_F(ImGroupsAnswersTest, TheManagerListTravelsAsACopyThatIsFreedAfterItsReceivers)
{
    std::vector<quint64> seen;
    const void* copy = nullptr;
    int referencesDuringCall = 0;
    QObject::connect(
        hub, &QImDataGlobalSingle::Signal_GetGroupManagerListReqsponse, &scope,
        [&](GetGroupManagerListResponse_t* list) {
            copy = list;
            // Asked during the emit, the block has a single reference, the emitter's own. A
            // receiver that wants to keep the list would have to add one or copy the data.
            referencesDuringCall = detail::sharedBlockReferences(list);
            // Each id is read from a string that ends just after it. For i = 2 the string covers
            // the head and 8 * 3 = 24 bytes, which is exactly the three ids, so nothing past the
            // list is read.
            for (quint32 i = 0; i < list->manager_count; ++i) {
                seen.push_back(entryOf<quint64>(
                    std::string(reinterpret_cast<const char*>(list),
                                offsetof(GetGroupManagerListResponse_t, group_user_id) +
                                    8 * (i + 1)),
                    offsetof(GetGroupManagerListResponse_t, group_user_id), i));
            }
        },
        Qt::DirectConnection);
    GetGroupManagerListResponse_t head{};
    head.manager_count = 3;
    const BlockBytes answer =
        listBytes(head, offsetof(GetGroupManagerListResponse_t, group_user_id),
                  std::vector<quint64>{1, static_cast<quint64>(kMember), 3});
    onNetworkThread([&] {
        groups->RecvMsg_GetGroupManagerListReqsponse(answer.data(), 1);
        groups->RecvMsg_GetGroupManagerListReqsponse(nullptr, 1);
    });
    EXPECT_EQ(seen, (std::vector<quint64>{1, static_cast<quint64>(kMember), 3}));
    // The receivers must not see the network buffer itself, because it belongs to the caller and
    // may be gone after the handler returns.
    EXPECT_NE(copy, static_cast<const void*>(answer.data()));
    EXPECT_EQ(referencesDuringCall, 1);
    // The address is only looked up here, as the block is gone by now. A count above 0 would mean
    // that the block was leaked.
    EXPECT_EQ(detail::sharedBlockReferences(copy), 0);
}

// ---- Creating, dropping, quitting -------------------------------------------------------------

TEST_F(ImGroupsAnswersTest, ACreatedGroupIsHeldOnlyWhenTheServerAccepts)
{
    // Announced ids are collected apart from the held groups, because the two differ for a
    // refusal.
    QList<qlonglong> announced;
    QObject::connect(
        hub, &QImDataGlobalSingle::Signal_CreateGroupReqsponse, &scope,
        [&](qlonglong group) { announced.append(group); }, Qt::DirectConnection);
    ImSeCodeLink::instance()->SetSeCode(30, 30);
    const auto created = [](qint64 group, quint16 code) {
        CreateGroupResponse_t record{};
        record.user_id = kOwnId;
        record.group_id = static_cast<quint64>(group);
        record.code = code;
        return bytesOf(record);
    };
    const std::string accepted = created(kGroupA, 0);
    const std::string refused = created(kGroupB, 2);
    // The three answers are an acceptance with the old number 29, a refusal with the current 30
    // and an acceptance with 30. The refusal comes before the valid acceptance, so it must not use
    // up the number.
    onNetworkThread([&] {
        groups->RecvMsg_CreateGroupReqsponse(accepted.data(), 29);
        groups->RecvMsg_CreateGroupReqsponse(refused.data(), 30);
        groups->RecvMsg_CreateGroupReqsponse(accepted.data(), 30);
    });
    // The refused group B is announced first, then A, but only A is held afterwards. Receivers of
    // this signal cannot take it as proof that the group exists.
    EXPECT_EQ(announced, (QList<qlonglong>{kGroupB, kGroupA}));
    EXPECT_EQ(groups->groups().keys(), (QList<qint64>{kGroupA}));
}

// Dropping takes two steps. The answer only confirms the request; the group is removed when the
// notice arrives. Code that reacts to the answer still finds the group in the map.
TEST_F(ImGroupsAnswersTest, ADroppedGroupLeavesWithTheNotificationNotTheAnswer)
{
    holdTwoGroups();
    QList<qlonglong> answered;
    QList<QPair<qlonglong, qlonglong>> notified;
    QObject::connect(
        hub, &QImDataGlobalSingle::Signal_DropGroupReqsponse, &scope,
        [&](qlonglong group) { answered.append(group); }, Qt::DirectConnection);
    QObject::connect(
        hub, &QImDataGlobalSingle::Signal_DropGroupNotify, &scope,
        [&](qlonglong group, qlonglong user) {
            notified.append({group, user});
        },
        Qt::DirectConnection);
    // The request gets number 31, and the manager also keeps its group id for the answer.
    journal->scriptResults({31});
    groups->Send_DropGroupRequest(DropGroupRequest_t{kOwnId, static_cast<quint64>(kGroupA)});
    DropGroupResponse_t refused{};
    // The low byte of 0x100 is 0, so a reader that looked at one byte only would take this refusal
    // for an acceptance.
    refused.code = 0x100; // only the 16-bit code counts
    // The accepting record is all zeros. The group id announced for it therefore has to come from
    // the request sent above.
    DropGroupResponse_t accepted{};
    onNetworkThread([&] {
        groups->RecvMsg_DropGroupReqsponse(reinterpret_cast<const char*>(&refused), 31);
        groups->RecvMsg_DropGroupReqsponse(reinterpret_cast<const char*>(&accepted), 30);
        groups->RecvMsg_DropGroupReqsponse(reinterpret_cast<const char*>(&accepted), 31);
    });
    // Only the accepting answer with number 31 is announced. The group is still held at this
    // point, as the next line checks.
    EXPECT_EQ(answered, (QList<qlonglong>{kGroupA}));
    EXPECT_TRUE(groups->groups().contains(kGroupA));

    DropGroupNotify_t notice{};
    notice.super_admin_user_id = kMember;
    notice.group_id = kGroupA;
    onNetworkThread([&] {
        groups->RecvMsg_DropGroupNotify(reinterpret_cast<const char*>(&notice));
        groups->RecvMsg_DropGroupNotify(nullptr);
    });
    EXPECT_FALSE(groups->groups().contains(kGroupA));
    // The pair holds the group and then the administrator who dropped it. The null notice raised
    // nothing.
    EXPECT_EQ(notified, (QList<QPair<qlonglong, qlonglong>>{{kGroupA, kMember}}));
}

// Quitting works on two levels: an accepted answer to the own request removes the whole group,
// while a notice about another user removes only that member and leaves the group held.
TEST_F(ImGroupsAnswersTest, QuittingRemovesTheGroupAndAQuitNoticeRemovesTheMember)
{
    holdTwoGroups();
    setMembers(kGroupB, {{kMember, 2}, {5, 2}});
    QList<qlonglong> answered;
    QList<QPair<qlonglong, qlonglong>> notified;
    QObject::connect(
        hub, &QImDataGlobalSingle::Signal_QuitGroupResponse, &scope,
        [&](qlonglong group) { answered.append(group); }, Qt::DirectConnection);
    QObject::connect(
        hub, &QImDataGlobalSingle::Signal_QuitGroupNotify, &scope,
        [&](qlonglong group, qlonglong user) {
            notified.append({group, user});
        },
        Qt::DirectConnection);
    // The quit request is given number 25, so 24 below counts as belonging to an earlier one.
    journal->scriptResults({25});
    // Here the group comes first and the user second, the reverse of the drop request. Both are
    // filled by position.
    groups->Send_QuitGroupRequest(QuitGroupRequest_t{static_cast<quint64>(kGroupA), kOwnId});
    const auto answer = [](quint16 code) {
        QuitGroupResponse_t record{};
        record.group_id = kGroupA;
        record.user_id = kOwnId;
        record.code = code;
        return bytesOf(record);
    };
    const std::string refused = answer(1);
    const std::string accepted = answer(0);
    // A refusal with the right number and an acceptance with the wrong one; neither may remove the
    // group.
    onNetworkThread([&] {
        groups->RecvMsg_QuitGroupResponse(refused.data(), 25);
        groups->RecvMsg_QuitGroupResponse(accepted.data(), 24);
    });
    EXPECT_TRUE(groups->groups().contains(kGroupA));
    onNetworkThread([&] { groups->RecvMsg_QuitGroupResponse(accepted.data(), 25); });
    EXPECT_FALSE(groups->groups().contains(kGroupA));
    EXPECT_EQ(answered, (QList<qlonglong>{kGroupA}));

    // The notice is about group B, which was not quit, and names one of its two members.
    QuitGroupNotify_t notice{static_cast<quint64>(kGroupB), static_cast<quint64>(kMember)};
    onNetworkThread(
        [&] { groups->RecvMsg_QuitGroupNotify(reinterpret_cast<const char*>(&notice)); });
    // Member 5 remains, so the notice takes out just the user it names.
    EXPECT_EQ(groups->groups()[kGroupB].m_mapMember.keys(), (QList<qint64>{5}));
    EXPECT_EQ(notified, (QList<QPair<qlonglong, qlonglong>>{{kGroupB, kMember}}));
}

// ---- Answers and notices that only announce
// ------------------------------------------------------

TEST_F(ImGroupsAnswersTest, AnnouncingAnswersCheckTheirKeyAndResultCode)
{
    // One row of the table: which signal a handler raises, which key its number is compared under,
    // and whether the result code matters. A new announcing handler can be covered by adding a
    // row.
    struct Case
    {
        const char* name;
        // The signals are named as SIGNAL strings because one of them has a parameter and the
        // others have none, so their member pointers would not share a type.
        const char* signal;
        int key;        // -1: not compared
        bool needsCode; // dropped unless the result code is 0
        std::function<void(const char*, int)> call;
    };
    // A local copy of the pointer lets the lambdas capture the manager alone and not the whole
    // fixture.
    QGroupManger* m = groups;
    const Case cases[] = {
        {"kick out", SIGNAL(Signal_KickoutGroupMemberResponse()), 28, true,
         [m](const char* p, int s) { m->RecvMsg_KickoutGroupMemberResponse(p, s); }},
        {"message mode", SIGNAL(Signal_SetGroupMsgModeResponse()), 40, true,
         [m](const char* p, int s) { m->RecvMsg_SetGroupMsgModeResponse(p, s); }},
        {"talk mode", SIGNAL(Signal_SetGroupTalkModeResponse()), 41, true,
         [m](const char* p, int s) { m->RecvMsg_SetGroupTalkModeResponse(p, s); }},
        {"update card", SIGNAL(Signal_UpdateGroupCardReqsponse()), 38, true,
         [m](const char* p, int s) { m->RecvMsg_UpdateGroupCardReqsponse(p, s); }},
        {"update info", SIGNAL(Signal_UpdateGroupInfoReqsponse()), 33, true,
         [m](const char* p, int s) { m->RecvMsg_UpdateGroupInfoReqsponse(p, s); }},
        {"update info, other form", SIGNAL(Signal_UpdateGroupInfoResponse()), -1, true,
         [m](const char* p, int s) { m->RecvMsg_UpdateGroupInfoResponse(p, s); }},
        {"notice", SIGNAL(Signal_UpdateGroupNoticeReqsponse()), 36, false,
         [m](const char* p, int s) { m->RecvMsg_UpdateGroupNoticeReqsponse(p, s); }},
        {"setting", SIGNAL(Signal_UpdateGroupSettingReqsponse()), 34, true,
         [m](const char* p, int s) { m->RecvMsg_UpdateGroupSettingReqsponse(p, s); }},
        {"group remark", SIGNAL(Signal_UpdateGroupRemarkReqsponse(qlonglong)), 32, true,
         [m](const char* p, int s) { m->RecvMsg_UpdateGroupRemarkReqsponse(p, s); }},
        {"profile", SIGNAL(Signal_UpdateUserInfoReqsponse()), 20, false,
         [m](const char* p, int s) { m->RecvMsg_UpdateUserInfoReqsponse(p, s); }},
        {"mood", SIGNAL(Signal_UpdateUserMoodReqsponse()), 21, false,
         [m](const char* p, int s) { m->RecvMsg_UpdateUserMoodReqsponse(p, s); }},
        {"nickname", SIGNAL(Signal_UpdateUserNicknameReqsponse()), 22, false,
         [m](const char* p, int s) { m->RecvMsg_UpdateUserNicknameReqsponse(p, s); }},
        {"avatar", SIGNAL(Signal_UpdateUserAvatarReqsponse()), 23, false,
         [m](const char* p, int s) { m->RecvMsg_UpdateUserAvatarReqsponse(p, s); }},
        {"verification", SIGNAL(Signal_GroupVerificationResponse()), -1, false,
         [m](const char* p, int s) { m->RecvMsg_GroupVerificationResponse(p, s); }},
    };
    const std::string accepted = statusBytes(0);
    const std::string refused = statusBytes(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy spy(hub, c.signal);
        // A signal name is matched at run time. A misspelt one would give a spy that counts
        // nothing, and the checks for 0 would pass for the wrong reason.
        ASSERT_TRUE(spy.isValid());
        // Handlers with key -1 take any number, so there is no stale answer to try. For the others
        // 70 is stored as the latest number and 69 plays the earlier request.
        if (c.key >= 0) {
            ImSeCodeLink::instance()->SetSeCode(c.key, 70);
            onNetworkThread([&] { c.call(accepted.data(), 69); });
            EXPECT_EQ(spy.count(), 0) << "an earlier request's answer";
        }
        // The number is now right, so only the code 5 can hold the answer back. Handlers that do
        // not need the code still announce it.
        onNetworkThread([&] { c.call(refused.data(), 70); });
        EXPECT_EQ(spy.count(), c.needsCode ? 0 : 1) << "a refusal";
        // Handlers that ignore the code have already counted one signal. Clearing the spy makes
        // the last check expect 1 for both kinds.
        spy.clear();
        onNetworkThread([&] { c.call(accepted.data(), 70); });
        EXPECT_EQ(spy.count(), 1) << "the last request's answer";
    }
}

// The answer is a bare status without a group id, so the manager has to remember the group of the
// latest remark request and announce that one.
TEST_F(ImGroupsAnswersTest, TheGroupRemarkAnswerNamesTheGroupOfTheRemarkRequest)
{
    QList<qlonglong> announced;
    QObject::connect(
        hub, &QImDataGlobalSingle::Signal_UpdateGroupRemarkReqsponse, &scope,
        [&](qlonglong group) { announced.append(group); }, Qt::DirectConnection);
    UpdateGroupRemarkRequest_t request{};
    request.group_id = kGroupA;
    groups->Send_UpdateGroupRemarkRequest(request);
    // The number is set after sending, so that 32 is the latest one under this key whatever the
    // request itself stored there.
    ImSeCodeLink::instance()->SetSeCode(32, 32);
    const std::string ok = statusBytes(0);
    onNetworkThread([&] { groups->RecvMsg_UpdateGroupRemarkReqsponse(ok.data(), 32); });
    EXPECT_EQ(announced, (QList<qlonglong>{kGroupA}));
}

TEST_F(ImGroupsAnswersTest, NoticesAreAnnouncedAndAcknowledgementsRaiseNothing)
{
    // One log watches all the signals, which lets a single list show both the order of the notices
    // and the absence of the others.
    ImEventLog log(journal);
    log.watch(hub, &QImDataGlobalSingle::Signal_UpdateGroupCardNotify, "card");
    log.watch(hub, &QImDataGlobalSingle::Signal_UpdateGroupInfoNotify, "info");
    log.watch(hub, &QImDataGlobalSingle::Signal_UpdateGroupNoticeNotify, "notice");
    log.watch(hub, &QImDataGlobalSingle::Signal_UpdateGroupRemarkNotify, "remark");
    log.watch(hub, &QImDataGlobalSingle::Signal_UpdateGroupSettingNotify, "setting");
    log.watch(hub, &QImDataGlobalSingle::Signal_UpdateGroupStateNotify, "state");
    log.watch(hub, &QImDataGlobalSingle::Signal_GroupVerificationRequest, "verify");
    log.watch(hub, &QImDataGlobalSingle::Signal_KickoutGroupMemberNotify, "kicked");
    // This signal and the next two are watched although none is expected. Without watching them,
    // the test could not notice if an acknowledgement raised one.
    log.watch(hub, &QImDataGlobalSingle::Signal_RegisterInterestGroupIdResponse, "registered");
    log.watch(hub, &QImDataGlobalSingle::Signal_UnRegisterInterestGroupIdResponse, "unregistered");
    log.watch(hub, &QImDataGlobalSingle::Signal_GetGroupUserInfoReqsponse, "memberInfo");
    const std::string ok = statusBytes(0);
    KickoutGroupMemberNotify_t kicked{static_cast<quint64>(kGroupA), static_cast<quint64>(kMember),
                                      1};
    onNetworkThread([&] {
        groups->RecvMsg_UpdateGroupCardNotify(ok.data());
        groups->RecvMsg_UpdateGroupInfoNotify(ok.data());
        groups->RecvMsg_UpdateGroupNoticeNotify(ok.data());
        groups->RecvMsg_UpdateGroupRemarkNotify(ok.data());
        groups->RecvMsg_UpdateGroupSettingNotify(ok.data());
        groups->RecvMsg_UpdateGroupStateNotify(ok.data());
        groups->RecvMsg_GroupVerificationRequest(ok.data());
        groups->RecvMsg_KickoutGroupMemberNotify(reinterpret_cast<const char*>(&kicked));
        groups->RecvMsg_KickoutGroupMemberNotify(nullptr);
        // From here on come the acknowledgements: member information, join confirmation, join
        // verification, registration and unregistration. The handlers must accept them without
        // raising a watched signal or sending a request.
        groups->RecvMsg_GetGroupUserInfoReqsponse(ok.data(), 1);
        groups->RecvMsg_JoinGroupConfirmReqsponse(ok.data(), 1);
        groups->RecvMsg_JoinGroupVerifyReqsponse(ok.data(), 1);
        groups->RecvMsg_RegisterInterestGroupIdResponse(ok.data(), 1);
        groups->RecvMsg_UnRegisterInterestGroupIdResponse(ok.data(), 1);
    });
    // The eight names follow the order of the calls. "kicked" appears once, so the null notice was
    // dropped, and the last three watched signals are missing as intended.
    EXPECT_EQ(log.names(), (QStringList{"card", "info", "notice", "remark", "setting", "state",
                                        "verify", "kicked"}));
    EXPECT_TRUE(journal->calls().empty());
}

// These three records travel by value, so a receiver can keep them after the handler has returned.
// The slots store them whole and the fields are compared afterwards.
TEST_F(ImGroupsAnswersTest, JoinRequestsAndAuditsReachTheHubAsCopies)
{
    std::vector<JoinGroupAuditNotify_t> audits;
    std::vector<JoinGroupNotify_t> joins;
    std::vector<JoinGroupVerifyRequest_t> asks;
    QObject::connect(
        hub, &QImDataGlobalSingle::Signal_JoinGroupAuditNotify, &scope,
        [&](JoinGroupAuditNotify_t r) { audits.push_back(r); }, Qt::DirectConnection);
    QObject::connect(
        hub, &QImDataGlobalSingle::Signal_JoinGroupNotify, &scope,
        [&](JoinGroupNotify_t r) { joins.push_back(r); }, Qt::DirectConnection);
    QObject::connect(
        hub, &QImDataGlobalSingle::Signal_JoinGroupVerifyRequest, &scope,
        [&](JoinGroupVerifyRequest_t r) { asks.push_back(r); }, Qt::DirectConnection);
    JoinGroupAuditNotify_t audit{};
    audit.code = 3;
    // A full text field without an end mark is the hard case: reading it as a C string would run
    // on into the fields that follow. The copy must end inside the field.
    std::memset(audit.msg, 'm', sizeof(audit.msg)); // no NUL: cut to 127 bytes
    audit.user_id = kMember;
    audit.group_id = kGroupA;
    audit.group_manager_id = 8;
    JoinGroupNotify_t join{static_cast<quint64>(kGroupA), static_cast<quint64>(kMember)};
    JoinGroupVerifyRequest_t ask{};
    ask.group_id = kGroupB;
    ask.user_id = kMember;
    ask.verify_type = 2;
    setText(ask.verify_msg, "让我进");
    ask.group_manager_id = 9;
    onNetworkThread([&] {
        groups->RecvMsg_JoinGroupAuditNotify(reinterpret_cast<const char*>(&audit));
        groups->RecvMsg_JoinGroupNotify(reinterpret_cast<const char*>(&join));
        groups->RecvMsg_JoinGroupVerifyRequest(reinterpret_cast<const char*>(&ask));
        groups->RecvMsg_JoinGroupAuditNotify(nullptr);
        groups->RecvMsg_JoinGroupNotify(nullptr);
        groups->RecvMsg_JoinGroupVerifyRequest(nullptr);
    });
    ASSERT_EQ(audits.size(), 1u);
    EXPECT_EQ(valueOf(audits[0].code), 3u);
    // Building the string depends on the copy being terminated, so this checks the end mark as
    // well as the 127 characters before it.
    EXPECT_EQ(std::string(audits[0].msg), std::string(127, 'm'));
    EXPECT_EQ(valueOf(audits[0].group_manager_id), 8u);
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(valueOf(joins[0].group_id), static_cast<quint64>(kGroupA));
    EXPECT_EQ(valueOf(joins[0].user_id), static_cast<quint64>(kMember));
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(valueOf(asks[0].group_id), static_cast<quint64>(kGroupB));
    EXPECT_EQ(valueOf(asks[0].verify_type), 2u);
    // The comparison covers every byte of the UTF-8 text, so a message cut or converted on the way
    // would fail.
    EXPECT_STREQ(asks[0].verify_msg, "让我进");
    EXPECT_EQ(valueOf(asks[0].group_manager_id), 9u);
}

// ---- Queries ---------------------------------------------------------------------------------

TEST_F(ImGroupsAnswersTest, QueriesNameTheGroupAndItsLastOwner)
{
    // The groups come from a list answer, which supplies the name asked for below. The members and
    // their roles are then set directly.
    holdTwoGroups();
    // Role 0 marks the owner. Two members have it on purpose: in key order 3, 7, kMember the last
    // match is kMember, so the query must not stop at the first one.
    setMembers(kGroupA, {{3, 0}, {kMember, 0}, {7, 1}});
    setMembers(kGroupB, {{3, 1}, {4, 2}});
    EXPECT_EQ(groups->GetGroupAdminId(kGroupA), kMember);
    // Group B has only roles 1 and 2, so no owner is found and the result is 0. An unknown group
    // gives the same 0, which means a caller cannot tell the two cases apart.
    EXPECT_EQ(groups->GetGroupAdminId(kGroupB), 0);
    EXPECT_EQ(groups->GetGroupAdminId(12345), 0);
    EXPECT_EQ(groups->GetChatGroupName(kGroupA), QStringLiteral("甲群"));
    // An unknown group yields an empty name and no error.
    EXPECT_EQ(groups->GetChatGroupName(12345), QString());
}

} // namespace
