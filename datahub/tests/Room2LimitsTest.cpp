// Talk and typing limits (the two id lists, the pending per-user change, the
// typing-limit mode) and the rights table that the server pushes.

#include "Room2TestSupport.h"
#include "show/ShowDataManagerLocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using room2test::userRecord;
using roomtest::RoomFixture;

namespace {

using IdList = QList<qint64>;
using Names = std::vector<QByteArray>;

// Checks who may talk or type in a room and which rights each grade holds. Notices and answers
// change two id lists in the manager, which the tests read back under the room record lock, and
// the hub shows what was announced. Per-user changes and the typing mode are stored before the
// request goes out, as the answers do not bring them back. The rights table comes as a JSON
// document and is asked through HasAuthority.
constexpr qint64 kBig = 5000000001LL; // above 2^31 on purpose

class Room2LimitsTest : public RoomFixture
{
protected:
    // Returns a copy taken under the lock, so the comparison runs after the lock is free again.
    IdList talk()
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        return manager().m_limitTalkUserList;
    }
    IdList text()
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        return manager().m_limitTextUserList;
    }

    // Type 1 is talking and type 2 typing; op 1 bars and op 0 frees. The acting user is 50
    // throughout.
    void limitNotice(qint64 user, quint64 type, quint64 op, quint64 channel = kChannelId)
    {
        SetChannelLimitUserNotify_s notice{};
        notice.channelid = channel;
        notice.uid = static_cast<quint64>(user);
        notice.operator_uid = 50;
        notice.operator_type = type;
        notice.operator_opt = op;
        manager().RecvMsg_NotifySetChannelLimitUser(notice, 0, "");
    }

    void pushRights(const char* json, int error = 0)
    {
        std::string document = json;
        SetControlGlobalNotify_s notice{};
        notice.json = document.c_str();
        notice.json_length = static_cast<std::uint32_t>(document.size());
        // Goes through the callback and its queue instead of calling the handler, so the copying
        // of the document is tested too.
        fire([&](IKoraCallBackNotify& n) { n.OnNotifySetControlGlobal(notice, error, ""); });
        // The queued element has its own copy of the document.
        std::fill(document.begin(), document.end(), 'x');
        // The document is handled on the worker, so callers can ask for rights only after this
        // wait.
        ASSERT_TRUE(waitForWorkerIdle());
    }
};

TEST_F(Room2LimitsTest, PerUserNoticesBarAndFreeOnce)
{
    struct Step
    {
        const char* name;
        qint64 user;
        quint64 type;
        quint64 op;
        IdList talk;
        IdList text;
    };
    // The steps build on each other: the lists carry over from row to row. A repeated bar must not
    // add a second 7, or the single freeing in the last row would have to remove two entries.
    const Step steps[] = {
        {"bar typing", 7, 2, 1, {}, {7}},
        {"bar typing again", 7, 2, 1, {}, {7}},
        {"bar talking, a big id", kBig, 1, 1, {kBig}, {7}},
        {"free a user who is not barred", 8, 2, 0, {kBig}, {7}},
        {"an unknown type", 9, 3, 1, {kBig}, {7}},
        {"free talking", kBig, 1, 0, {}, {7}},
        {"free typing", 7, 2, 0, {}, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        hub().clear();
        limitNotice(s.user, s.type, s.op);
        EXPECT_EQ(talk(), s.talk);
        EXPECT_EQ(text(), s.text);
        // Every step is announced with its raw values, including those that change nothing, such
        // as type 3.
        EXPECT_EQ(hub().args("UpdataUI_NotifySetChannelLimitUser_signle"),
                  (QVariantList{50LL, qlonglong(s.user), qlonglong(s.type), qlonglong(s.op)}));
    }
    hub().clear();
    limitNotice(10, 2, 1, kChannelId + 1);
    EXPECT_EQ(text(), IdList{}) << "a notice about another room changes nothing here";
    EXPECT_TRUE(hub().names().empty());
}

// A user barred from typing wears the "forbidden to type" state in the
// room's lists at once (not only from the next online page), and loses it
// when freed; a user on the microphone keeps the microphone's state.
TEST_F(Room2LimitsTest, ATypingBanMarksTheUserInTheRoomsLists)
{
    manager().RecvMsg_NotifyUserOnline(userRecord({7, 0, 0, 0}), 0, "");
    manager().RecvMsg_NotifyUserOnline(userRecord({8, 0, 0, 0}), 0, "");
    // The joins are worked off in the background; the lists can be edited only once both users are
    // in them.
    ASSERT_TRUE(waitForWorkerIdle());
    {
        QMutexLocker locker(&manager().m_onlineUserMutex);
        // The user's state is kept twice, in the channel list and in the map by id, so both copies
        // are set to the microphone state.
        for (SHOW_USER_INFO& user : manager().m_ChannelUserList) {
            if (user.m_nUserID == 8) {
                user.m_nTalkType = state_up_mic;
            }
        }
        // Asked first because operator[] would insert an empty entry for a user who is not there.
        if (manager().m_userInfoMap.contains(8)) {
            manager().m_userInfoMap[8].m_nTalkType = state_up_mic;
        }
    }
    const auto talkTypeOf = [this](qint64 id) {
        SHOW_USER_INFO user;
        manager().GetUserInfo(id, user);
        return user.m_nTalkType;
    };
    struct Step
    {
        const char* name;
        qint64 user;
        quint64 op;
        int state;
        int redraws;
    };
    // The redraw count shows whether the state changed. User 8 is barred from typing as well, but
    // keeps the microphone state and causes no redraw.
    const Step steps[] = {
        {"barred", 7, 1, state_forbid_input, 1},
        {"freed", 7, 0, state_null, 1},
        {"barred on the microphone", 8, 1, state_up_mic, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        hub().clear();
        limitNotice(step.user, 2, step.op);
        EXPECT_EQ(talkTypeOf(step.user), step.state);
        EXPECT_EQ(hub().count("signal_ChangeUserInfo"), step.redraws);
    }

    // The answer to the own request marks him the same way.
    hub().clear();
    // User 7 was freed in the second step, so this bar is a real change and one redraw is due. It
    // is stored first because the answer names only user and room.
    manager().SetDisTalkUserInfo(7, 2, 1);
    SetChannelLimitUserResponse_s answer{};
    answer.uid = 7;
    answer.channel_id = kChannelId;
    manager().RecvMsg_SetChannelLimitUser(answer, 1, 0, "");
    EXPECT_EQ(talkTypeOf(7), state_forbid_input);
    EXPECT_EQ(hub().count("signal_ChangeUserInfo"), 1);
}

TEST_F(Room2LimitsTest, TheAnswerAppliesTheChangeThatWasAskedFor)
{
    // Type and op of the signal below, 1 and 1, come from this stored change; the answer has no
    // fields set for them.
    manager().SetDisTalkUserInfo(88, 1, 1);
    SetChannelLimitUserResponse_s answer{};
    answer.uid = 88;
    answer.channel_id = kChannelId;
    answer.process_flag = 5; // not looked at
    manager().RecvMsg_SetChannelLimitUser(answer, 1, 0, "");
    EXPECT_EQ(talk(), IdList{88});
    EXPECT_EQ(hub().args("UpdataUI_SetChannelLimitUser_signle"), (QVariantList{88LL, 1LL, 1LL}));

    hub().clear();
    // The stored change now asks to free user 88, but an answer from another room and a failed one
    // both have to leave him barred.
    manager().SetDisTalkUserInfo(88, 1, 0);
    answer.channel_id = kChannelId + 1;
    manager().RecvMsg_SetChannelLimitUser(answer, 1, 0, "");
    answer.channel_id = kChannelId;
    manager().RecvMsg_SetChannelLimitUser(answer, 1, -1, "error code 500");
    EXPECT_EQ(talk(), IdList{88});
    EXPECT_TRUE(hub().names().empty());
}

TEST_F(Room2LimitsTest, ATypingModeBarsWholeLevels)
{
    // The last field of the record is the level: user 1 has level 0, user 2 level 3, user 3 level
    // 4 and user 4 level 1.
    for (const auto& [id, level] : {std::pair<quint64, int>{1, 0}, {2, 3}, {3, 4}, {4, 1}}) {
        manager().RecvMsg_NotifyUserOnline(userRecord({id, 0, 0, level}), 0, "");
    }
    limitNotice(kBig, 2, 1);
    ShowDataManagerTestAccess::limitByMode(manager(), 2);
    EXPECT_EQ(text(), (IdList{kBig, 1})) << "mode 2: guests";
    // User 1 is already barred by mode 2, so only users 2 and 4 are appended; user 3 with level 4
    // stays free.
    ShowDataManagerTestAccess::limitByMode(manager(), 1);
    EXPECT_EQ(text(), (IdList{kBig, 1, 2, 4})) << "mode 1: levels 3 and below, once each";
    ShowDataManagerTestAccess::limitByMode(manager(), 3);
    EXPECT_EQ(text(), (IdList{kBig, 1, 2, 4})) << "another mode does nothing";
    ShowDataManagerTestAccess::limitByMode(manager(), 0);
    EXPECT_EQ(text(), IdList{}) << "mode 0 frees everybody, one-by-one bars included";

    // The same rule for a single user: level 4 is above the limit of mode 1, while level 0 is a
    // guest and falls under mode 2.
    SHOW_USER_INFO user;
    user.m_nUserID = 9;
    user.m_nVestLevel = 4;
    ShowDataManagerTestAccess::limitUserByMode(manager(), user, 1);
    EXPECT_EQ(text(), IdList{});
    user.m_nVestLevel = 0;
    ShowDataManagerTestAccess::limitUserByMode(manager(), user, 2);
    EXPECT_EQ(text(), IdList{9});
}

TEST_F(Room2LimitsTest, TypingModeAnswersAndNotices)
{
    // The answer below has no mode set, so the 1 in its signal can only come from this stored
    // value.
    manager().SetChannelLimitType(1);
    SetChannelWriteLimitResponse_s answer{};
    answer.channel_id = kChannelId;
    manager().RecvMsg_SetChannelWriteLimit(answer, 1, 0, "");
    EXPECT_EQ(hub().args("UpdataUI_SetChannelWriteLimit_signle"), (QVariantList{1LL}))
        << "the mode stored with the request";

    ChannelWriteLimitNotify_s notice{};
    notice.channelid = kChannelId;
    notice.uid = 50;
    notice.operator_opt = 2;
    // The notice announces its own mode 2 together with the acting user, yet the stored request
    // mode stays 1.
    manager().RecvMsg_NotifySetChannelWriteLimit(notice, 0, "");
    EXPECT_EQ(hub().args("UpdataUI_NotifySetChannelWriteLimit_signle"), (QVariantList{50LL, 2LL}));
    EXPECT_EQ(manager().GetChannelLimitType(), 1) << "a notice does not change the mode";

    hub().clear();
    notice.channelid = kChannelId + 1;
    manager().RecvMsg_NotifySetChannelWriteLimit(notice, 0, "");
    answer.channel_id = kChannelId + 1;
    manager().RecvMsg_SetChannelWriteLimit(answer, 1, 0, "");
    EXPECT_TRUE(hub().names().empty());

    // The hub keeps the requested mode before it asks.
    DataIntActGlobalSignal::instance()->SetChannelWriteLimit(2);
    EXPECT_EQ(manager().GetChannelLimitType(), 2);
}

TEST_F(Room2LimitsTest, APushedRightsDocumentReplacesTheTable)
{
    struct Right
    {
        AuthorityGradeClass grade;
        int level;
        int code;
        bool granted;
    };
    // Three shapes of the same field: for vests a string that itself holds a JSON array of quoted
    // numbers, for the VIP and noble grades a comma list, and for anchors one object instead of an
    // array.
    pushRights(R"({"AllVest":{"Vest":[{"functionlist":"[\"1\"]"},{"functionlist":"[\"2\"]"},)"
               R"({"functionlist":"[\"3\"]"}]},)"
               R"("AllVip":{"Vip":[{"functionlist":"5,6"},{"functionlist":"7"}]},)"
               R"("AllNoble":{"Noble":[{"functionlist":"5,,6"}]},)"
               R"("AllAnchor":{"Anchor":{"functionlist":"9"}}})");
    // Rights add up with the level. Vest levels count from 0, so level 1 holds the codes of
    // entries 0 and 1. VIP levels count from 1: level 0 holds nothing, level 1 the first entry,
    // level 2 both. The empty part in "5,,6" reads as code 0.
    const Right rights[] = {
        {authority_grade_vest, 0, 1, true},    {authority_grade_vest, 0, 2, false},
        {authority_grade_vest, 1, 1, true},    {authority_grade_vest, 1, 2, true},
        {authority_grade_vest, 2, 3, true},    {authority_grade_vip, 0, 5, false},
        {authority_grade_vip, 1, 6, true},     {authority_grade_vip, 1, 7, false},
        {authority_grade_vip, 2, 5, true},     {authority_grade_vip, 2, 7, true},
        {authority_grade_noble, 1, 0, true},   {authority_grade_noble, 1, 6, true},
        {authority_grade_anchor, 0, 9, false},
    };
    for (const Right& r : rights) {
        EXPECT_EQ(manager().HasAuthority(r.grade, r.level, r.code), r.granted)
            << r.grade << "/" << r.level << "/" << r.code;
    }

    // The numbers are not quoted here, so code 0 is granted in their place. As the document has no
    // VIP part, the VIP rights of the first one must be gone.
    pushRights(R"({"AllVest":{"Vest":[{"functionlist":"[1,2]"}]}})");
    EXPECT_TRUE(manager().HasAuthority(authority_grade_vest, 0, 0)) << "numbers read as 0";
    EXPECT_FALSE(manager().HasAuthority(authority_grade_vip, 1, 5)) << "replaced whole";

    pushRights(R"({"AllVest":{"Vest":[{"functionlist":"[\"8\"]"}]}})", -1);
    EXPECT_TRUE(manager().HasAuthority(authority_grade_vest, 0, 0)) << "an error keeps the table";

    // A document that cannot be parsed clears the table, unlike the error before it, which leaves
    // the table alone.
    pushRights("{not json");
    EXPECT_FALSE(manager().HasAuthority(authority_grade_vest, 0, 0)) << "emptied";
    EXPECT_TRUE(hub().names().empty()) << "no signal: readers see it at their next check";
}

} // namespace
