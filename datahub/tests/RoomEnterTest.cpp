// Entering a room: the channel's black list in parts, the enter request and
// the room server's verdict, the own room information that completes the
// entering, and the exit answer. Answers are injected into the callback
// receiver on a thread of the fake network object, as the network library
// delivers them.

#include "RoomTestSupport.h"
#include "show/ShowSeCodeLink.h"

#include <gtest/gtest.h>

#include <vector>

using roomtest::recordOf;
using roomtest::RoomFixture;
using roomtest::setText;

namespace {

using roomtest::kOk;

// Names one banned user, in hacker_u, and the channel the ban belongs to. Both count: the own user
// listed for another channel does not stop the entering.
ChannelBlackUser_s blackEntry(quint64 userId, quint64 channelId)
{
    ChannelBlackUser_s entry{};
    entry.hacker_u = userId;
    entry.channel_id = channelId;
    return entry;
}

// The answer helpers play the room server: each fills a zeroed response and hands it to the
// callback receiver through deliver(). The tests check the effects directly after a helper
// returns, without waiting, so they depend on deliver() coming back only when the answer has been
// handled.
class RoomEnterTest : public RoomFixture
{
protected:
    // The entries are taken by value because the response holds just a pointer to them; the copy
    // lives until deliver() has returned.
    void answerBlackList(std::vector<ChannelBlackUser_s> entries, quint64 channelId = kChannelId,
                         int error = 0)
    {
        GetChannelBlackListResponse_s res{};
        res.channel_id = channelId;
        res.user_count = static_cast<int>(entries.size());
        // An empty part is sent as a count of 0 with a null pointer, so the receiver has to go by
        // the count.
        res.users = entries.empty() ? nullptr : entries.data();
        deliver([&](IKoraCallBackNotify& n) { n.OnGetChannelBlackList(res, 1, error, kOk); });
    }

    // The verdict travels in err_no, while the callback's own error flag stays 0. Text, state and
    // ids can therefore be varied one by one.
    void answerEnter(quint16 state, quint64 channelId = kChannelId, quint64 userId = kOwnUserId,
                     const char* text = kOk)
    {
        EnterChannelResponse_s res{};
        res.channel_id = channelId;
        res.uid = userId;
        res.err_no = state;
        deliver([&](IKoraCallBackNotify& n) { n.OnEnterChannel(res, 1, 0, text); });
    }

    void answerOwnInfo(const UserInfo_s& info)
    {
        deliver([&](IKoraCallBackNotify& n) { n.OnGetUserInfo(info, 1, 0, kOk); });
    }

    // The rights table with one manage level holding the right to go on
    // entering from the queue: level 0 holds 1, level 1 holds 1 and 10002.
    void loadRightsTable()
    {
        // The answer below carries the number 1, so that number is entered beforehand; an answer
        // without a number to match can be dropped, as the test of the failed enter request shows.
        ShowSeCodeLink::instance()->insert(26, 1);
        const char* json =
            R"({"AllVest":{"Vest":[{"functionlist":"[\"1\"]"},{"functionlist":"[\"10002\"]"}]}})";
        LevelControl_s res{};
        res.json = json;
        deliver([&](IKoraCallBackNotify& n) { n.OnGetControlGlobal(res, 1, 0, kOk); });
    }

    // Sends the request for part 0 and waits until the network object has recorded it, which
    // leaves the part index at 1. A failed ASSERT here ends only this helper, not the test that
    // called it.
    void startEntering()
    {
        DataIntActGlobalSignal::instance()->GetChannelBlackListRequest();
        ASSERT_TRUE(waitForCalls("GetChannelBlackList", 1));
    }
};

// A complete answer about the own user. Several fields are chosen to differ from what gets stored:
// noble level 3 and anchor type 2 give way to the decoration, and platform 7 is stored as 1.
UserInfo_s ownInfo()
{
    UserInfo_s info{};
    info.uid = RoomFixture::kOwnUserId;
    setText(info.header_pic_id, "head-7.png");
    setText(info.car_id, "car-3");
    setText(info.grow_value, "4200");
    info.gender = 1;
    info.platform_type = 7;
    info.vip_level = 4;
    info.anchor_level = 9;
    info.noble_level = 3;
    info.channel_manage_level = 5;
    info.anchor_type = 2;
    setText(info.calias, "小明");
    // An empty decoration object: it lacks both the noble level and the anchor type, so both are
    // stored as 0 whatever the fields above say.
    setText(info.rear_light_icon, "{}");
    setText(info.cidiograph, "hello");
    info.channel_id = RoomFixture::kChannelId;
    info.government_level = 2;
    info.lumoid = 880001;
    info.car_type_id = 12;
    return info;
}

// Follows the entering step by step. Each injected answer must trigger exactly one next request,
// and the own information at the end triggers the signals to the user interface.
TEST_F(RoomEnterTest, WholeChainFromBlackListToAnnouncedRoom)
{
    // Set beforehand so that the check after the enter answer proves that a successful verdict
    // clears it.
    manager().m_bLeftRoom = true;
    startEntering();
    const auto blackListRequest =
        recordOf<GetChannelBlackListRequest_s>(callsOf("GetChannelBlackList").at(0));
    EXPECT_EQ(roomtest::valueOf(blackListRequest.uid), static_cast<quint64>(kOwnUserId));
    EXPECT_EQ(roomtest::valueOf(blackListRequest.channel_id), kChannelId);
    // Parts are counted from 0 and hold up to 200 entries; the size of the answer later decides
    // whether another part is requested.
    EXPECT_EQ(roomtest::valueOf(blackListRequest.index), 0u);
    EXPECT_EQ(roomtest::valueOf(blackListRequest.singlepack_count), 200u);

    // One entry is fewer than 200, so the list is complete, and it names another user, so the
    // enter request follows.
    answerBlackList({blackEntry(77, kChannelId)});
    ASSERT_EQ(callsOf("EnterChannel").size(), 1u);
    const auto enterRequest = recordOf<EnterChannelRequest_s>(callsOf("EnterChannel").at(0));
    EXPECT_EQ(roomtest::valueOf(enterRequest.channel_id), kChannelId);
    EXPECT_EQ(roomtest::valueOf(enterRequest.uid), static_cast<quint64>(kOwnUserId));
    EXPECT_EQ(roomtest::valueOf(enterRequest.platform_type), 6);
    EXPECT_EQ(roomtest::valueOf(enterRequest.lumoid), 0u);

    // State 0 means entered, yet the room is not announced at this point: the own information is
    // requested first.
    answerEnter(0);
    ASSERT_EQ(callsOf("GetShowUserInfo").size(), 1u);
    const auto infoRequest = recordOf<GetUserInfoRequest_s>(callsOf("GetShowUserInfo").at(0));
    EXPECT_EQ(roomtest::valueOf(infoRequest.uid), static_cast<quint64>(kOwnUserId));
    EXPECT_EQ(roomtest::valueOf(infoRequest.channel_id), kChannelId);
    EXPECT_FALSE(manager().m_bLeftRoom);

    answerOwnInfo(ownInfo());
    // Besides the order of the three signals this proves that none of the three failure signals
    // came, since those are in the filter but not in the expected list.
    EXPECT_EQ(
        hub().namesAmong({"UpDataUI_EnterChannel_signle", "UpDataUI_GetUserInfo_signle",
                          "SendMsg_CurUserheaderpic_signle", "ForbidEnterChannel_signal",
                          "EnterRoomfailed_signle", "BeTickoutChannel_signal"}),
        (std::vector<QByteArray>{"UpDataUI_EnterChannel_signle", "UpDataUI_GetUserInfo_signle",
                                 "SendMsg_CurUserheaderpic_signle"}));

    const SHOW_USER_INFO self = manager().currentUserInfo();
    EXPECT_EQ(self.m_strNickName, QStringLiteral("小明"));
    EXPECT_EQ(self.m_nVestLevel, 5);
    EXPECT_EQ(self.m_nAnchorLevel, 9);
    EXPECT_EQ(self.m_nAnchorType, 0) << "the empty decoration object has no anchor type";
    EXPECT_EQ(self.m_nNobleLevel, 0) << "the empty decoration object has no noble level";
    EXPECT_EQ(self.m_strCarId, QStringLiteral("car-3"));
    EXPECT_EQ(self.m_strHeadPicId, QStringLiteral("head-7.png"));
    EXPECT_EQ(self.m_strSign, QStringLiteral("hello"));
    EXPECT_EQ(self.m_nSex, 1);
    // The growth value arrives as text and is stored as a number.
    EXPECT_EQ(self.m_nLevel, 4200);
    // The platform is translated, not copied: 7 in the answer becomes 1 here. The own information
    // cases below show other pairs.
    EXPECT_EQ(self.m_nPlatformType, 1);
    EXPECT_EQ(self.m_nVipLevel, 4);
    EXPECT_EQ(self.m_nGovernmentLevel, 2);
    EXPECT_EQ(self.m_nLumonum, 880001);
    EXPECT_EQ(self.m_nCarTypeId, 12u);

    // The whole log is compared, so a line added, dropped or moved anywhere in the chain fails
    // here. The own information answer writes two response lines, the second with the manage
    // level, before the success line.
    EXPECT_EQ(logMessages(QStringLiteral("Enterroom.txt")),
              (QStringList{
                  QStringLiteral("获取频道黑名单列表请求，用户id:1001,房间id：500----------"),
                  QStringLiteral("获取频道黑名单列表响应，用户id:1001,房间id：500"),
                  QStringLiteral("进入频道请求，用户id:1001,房间id：500"),
                  QStringLiteral("进入频道响应，用户id:1001,房间id：500"),
                  QStringLiteral("获取用户信息请求，用户id:1001,房间id：500"),
                  QStringLiteral("获取用户信息响应，用户id:1001,房间id：500"),
                  QStringLiteral("获取用户信息响应，用户id:1001,房间id：500,马甲等级[5]"),
                  QStringLiteral("进入频道成功通知ui，用户id:1001,房间id：500========="),
              }));
    EXPECT_EQ(logMessages(QStringLiteral("Modifysex.txt")),
              QStringList{QStringLiteral("用户ID为：1001，进入房间获取当前用户性别为男——————")});
}

// One answer to the request for part 0. The entries are built from the count and the two flags, so
// the part's size is entries plus one for each flag set.
struct BlackListCase
{
    const char* name;
    int entries;           // entries naming other users of this channel
    bool listOwnUser;      // one more entry: the own user in this channel
    bool ownUserElsewhere; // one more entry: the own user in another channel
    const char* next;      // the request that follows, or "" for none
    int partAfter;         // m_nChannelBlackListPart afterwards
};

class RoomEnterBlackListTest : public RoomEnterTest,
                               public ::testing::WithParamInterface<BlackListCase>
{
};

// Delivers a single part and checks all that can follow from it: a request to enter, a request for
// the next part, a refusal, or nothing.
TEST_P(RoomEnterBlackListTest, PartDecidesTheNextStep)
{
    const BlackListCase& c = GetParam();
    startEntering(); // part 0 sent, the part index is now 1
    std::vector<ChannelBlackUser_s> entries;
    // Ids from 5000 upwards stay clear of the own id 1001, so these entries add to the size
    // without banning the own user.
    for (int i = 0; i < c.entries; ++i) {
        entries.push_back(blackEntry(5000 + static_cast<quint64>(i), kChannelId));
    }
    if (c.ownUserElsewhere) {
        entries.push_back(blackEntry(kOwnUserId, kChannelId + 1));
    }
    // Added last on purpose: with 199 others it is entry 200, which is found only if the whole
    // part is searched before its size leads to another request.
    if (c.listOwnUser) {
        entries.push_back(blackEntry(kOwnUserId, kChannelId));
    }
    answerBlackList(entries);

    const std::string next = c.next;
    EXPECT_EQ(callsOf("EnterChannel").size(), next == "EnterChannel" ? 1u : 0u);
    // startEntering() has already made one such request, so a follow-up brings the count to 2.
    EXPECT_EQ(callsOf("GetChannelBlackList").size(), next == "GetChannelBlackList" ? 2u : 1u);
    if (next == "GetChannelBlackList") {
        EXPECT_EQ(
            recordOf<GetChannelBlackListRequest_s>(callsOf("GetChannelBlackList").at(1)).index, 1u);
    }
    EXPECT_EQ(manager().m_nChannelBlackListPart, c.partAfter);
    EXPECT_EQ(hub().count("ForbidEnterChannel_signal"), c.listOwnUser ? 1 : 0);
    // Being listed ends the entering, which sets the current channel back to 0; in the other cases
    // it stays as it was.
    EXPECT_EQ(manager().currentChannelId(), c.listOwnUser ? 0u : kChannelId);
}

// With the part index at 1 after the first request, 199 entries lead to entering and leave it at
// 1, while exactly 200 ask for part 1 and raise it to 2. An empty part also leads to entering but
// sets the index to 0, as does finding the own user.
INSTANTIATE_TEST_SUITE_P(
    Parts, RoomEnterBlackListTest,
    ::testing::Values(BlackListCase{"empty part", 0, false, false, "EnterChannel", 0},
                      BlackListCase{"short part", 199, false, false, "EnterChannel", 1},
                      BlackListCase{"full part", 200, false, false, "GetChannelBlackList", 2},
                      BlackListCase{"over full part", 201, false, false, "", 1},
                      BlackListCase{"own user listed", 3, true, false, "", 0},
                      BlackListCase{"own user listed last of a full part", 199, true, false, "", 0},
                      BlackListCase{"own user listed for another channel", 3, false, true,
                                    "EnterChannel", 1}),
    [](const ::testing::TestParamInfo<BlackListCase>& info) {
        // googletest does not accept spaces in these names, so "empty part" becomes "empty_part".
        // Two rows must still differ after the replacement, because duplicate names are refused.
        std::string name = info.param.name;
        for (char& ch : name) {
            // The cast is needed because isalnum is undefined for negative values, which a plain
            // char may hold.
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

// Both answers are empty parts, which would lead straight to the enter request if the error flag
// and the channel id were not checked first.
TEST_F(RoomEnterTest, BlackListAnswerWithErrorOrForAnotherChannelStopsSilently)
{
    startEntering();
    // Taken after the request has written its own line, so the comparison covers only what the two
    // answers add.
    const QStringList before = logLines(QStringLiteral("Enterroom.txt"));
    answerBlackList({}, kChannelId, -1);
    answerBlackList({}, kChannelId + 1, 0);
    EXPECT_TRUE(callsOf("EnterChannel").empty());
    EXPECT_EQ(logLines(QStringLiteral("Enterroom.txt")), before);
    EXPECT_EQ(hub().count("ForbidEnterChannel_signal"), 0);
}

// One enter answer together with the own user's manage level at that moment. The level matters
// only for state 2, where the rights table decides.
struct EnterCase
{
    const char* name;
    const char* text;
    quint64 channelId;
    quint64 userId;
    quint16 state;
    int vestLevel;
    bool kicked;
    bool asksOwnInfo;
};

class RoomEnterAnswerTest : public RoomEnterTest, public ::testing::WithParamInterface<EnterCase>
{
};

TEST_P(RoomEnterAnswerTest, VerdictOfTheRoomServer)
{
    const EnterCase& c = GetParam();
    // The table has to be in place before the answer arrives, as a queued user's right is looked
    // up while the answer is handled.
    loadRightsTable();
    manager().m_curUserInfo.m_nVestLevel = c.vestLevel;
    answerEnter(c.state, c.channelId, c.userId, c.text);
    EXPECT_EQ(hub().count("BeTickoutChannel_signal"), c.kicked ? 1 : 0);
    EXPECT_EQ(callsOf("GetShowUserInfo").size(), c.asksOwnInfo ? 1u : 0u);
}

constexpr quint64 kHere = RoomFixture::kChannelId;
constexpr quint64 kEnteringUser = RoomFixture::kOwnUserId;

// State 2 goes on only with the right 10002: level 1 holds it, level 0 holds just 1, and level 7
// is not in the table. States 1 and 3 stop even at level 1. The kick depends on the exact text, so
// "4510" or a capital E does not count, and it works with ids 9 and 9, which match neither the
// channel nor the user.
INSTANTIATE_TEST_SUITE_P(
    States, RoomEnterAnswerTest,
    ::testing::Values(
        EnterCase{"entered", kOk, kHere, kEnteringUser, 0, 0, false, true},
        EnterCase{"state one", kOk, kHere, kEnteringUser, 1, 1, false, false},
        EnterCase{"state three", kOk, kHere, kEnteringUser, 3, 1, false, false},
        EnterCase{"queued with the right", kOk, kHere, kEnteringUser, 2, 1, false, true},
        EnterCase{"queued without the right", kOk, kHere, kEnteringUser, 2, 0, false, false},
        EnterCase{"queued at a level not in the table", kOk, kHere, kEnteringUser, 2, 7, false,
                  false},
        EnterCase{"another user", kOk, kHere, 2002, 0, 0, false, false},
        EnterCase{"another channel", kOk, kHere + 1, kEnteringUser, 0, 0, false, false},
        EnterCase{"kicked whatever the ids", "error code 451", 9, 9, 0, 0, true, false},
        EnterCase{"a further digit", "error code 4510", kHere, kEnteringUser, 0, 0, false, true},
        EnterCase{"capital first letter", "Error code 451", kHere, kEnteringUser, 0, 0, false,
                  true}),
    [](const ::testing::TestParamInfo<EnterCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

// No rights table is loaded here, so the user stays in the queue. The queue line is the only one:
// neither the usual response line nor a request for the own information is logged.
TEST_F(RoomEnterTest, QueuedAnswerIsLogged)
{
    answerEnter(2);
    EXPECT_EQ(logMessages(QStringLiteral("Enterroom.txt")),
              QStringList{QStringLiteral("进入频道响应排队，用户id:1001,房间id：500")});
}

// A second answer for the same room must neither announce the room again nor overwrite the stored
// user; only a reset makes the next answer count.
TEST_F(RoomEnterTest, OnlyTheFirstOwnInformationOfARoomIsTaken)
{
    UserInfo_s first = ownInfo();
    answerOwnInfo(first);
    UserInfo_s second = ownInfo();
    setText(second.calias, "second");
    answerOwnInfo(second);
    EXPECT_EQ(hub().count("UpDataUI_EnterChannel_signle"), 1);
    EXPECT_EQ(manager().currentUserInfo().m_strNickName, QStringLiteral("小明"));

    // The reset ends the old room, and setting the channel again stands for entering anew. The
    // signal count is not cleared in between, hence the 2 below.
    manager().ResetShowDate();
    manager().setCurrentChannelId(kChannelId);
    answerOwnInfo(second);
    EXPECT_EQ(hub().count("UpDataUI_EnterChannel_signle"), 2);
    EXPECT_EQ(manager().currentUserInfo().m_strNickName, QStringLiteral("second"));
}

TEST_F(RoomEnterTest, OwnInformationForAnotherUserIsDroppedWithoutATrace)
{
    UserInfo_s info = ownInfo();
    // 0 differs from the own id 1001, so the answer must leave no signal, no log line and no
    // change to the name that was stored before.
    info.uid = 0;
    answerOwnInfo(info);
    EXPECT_EQ(hub().count("UpDataUI_EnterChannel_signle"), 0);
    EXPECT_TRUE(logLines(QStringLiteral("Enterroom.txt")).isEmpty());
    EXPECT_EQ(manager().currentUserInfo().m_strNickName, QStringLiteral("self"));
}

// The fields from decoration to gender go into the answer; those from noble to growthStored are
// what must be stored from them.
struct OwnInfoCase
{
    const char* name;
    const char* decoration;
    int nobleField;
    int anchorTypeField;
    int platform;
    const char* growth;
    int gender;
    int noble;
    int anchorType;
    int platformStored;
    int growthStored;
    const char* sexLine; // the whole message
};

class RoomEnterOwnInfoTest : public RoomEnterTest, public ::testing::WithParamInterface<OwnInfoCase>
{
};

TEST_P(RoomEnterOwnInfoTest, StoredFields)
{
    const OwnInfoCase& c = GetParam();
    UserInfo_s info = ownInfo();
    // The decoration is JSON text inside the answer and is read for the noble level and anchor
    // type, so it competes with the two plain fields set next.
    setText(info.rear_light_icon, c.decoration);
    info.noble_level = c.nobleField;
    info.anchor_type = c.anchorTypeField;
    info.platform_type = c.platform;
    setText(info.grow_value, c.growth);
    info.gender = c.gender;
    answerOwnInfo(info);
    const SHOW_USER_INFO self = manager().currentUserInfo();
    EXPECT_EQ(self.m_nNobleLevel, c.noble);
    EXPECT_EQ(self.m_nAnchorType, c.anchorType);
    EXPECT_EQ(self.m_nPlatformType, c.platformStored);
    EXPECT_EQ(self.m_nLevel, c.growthStored);
    EXPECT_EQ(logMessages(QStringLiteral("Modifysex.txt")),
              QStringList{QString::fromUtf8(c.sexLine)});
}

// A string in the decoration wins over the answer's field: noble 1 with "5" gives 5. A JSON null
// keeps the field, so 4 stays 4, but a number or a missing key gives 0, as do an anchor type of
// "4" and text that is no object. Platforms are translated, for example 1 to 4 and 4 to 6, with 6
// and 8 giving 0. Growth must be a number throughout: "12ab" gives 0, not 12.
INSTANTIATE_TEST_SUITE_P(
    Decoration, RoomEnterOwnInfoTest,
    ::testing::Values(
        OwnInfoCase{"strings override", R"({"noblelevel":"5","anchortype":"2"})", 1, 1, 1, "10", 0,
                    5, 2, 4, 10, "用户ID为：1001，进入房间获取当前用户性别为女——————"},
        OwnInfoCase{"number is no string", R"({"noblelevel":5,"anchortype":"3"})", 4, 1, 2, "10", 1,
                    0, 3, 2, 10, "用户ID为：1001，进入房间获取当前用户性别为男——————"},
        OwnInfoCase{"null keeps the answer's fields", R"({"noblelevel":null,"anchortype":null})", 4,
                    3, 3, "7", 1, 4, 3, 3, 7, "用户ID为：1001，进入房间获取当前用户性别为男——————"},
        OwnInfoCase{"missing anchor type", R"({"noblelevel":"6"})", 4, 3, 4, "7", 1, 6, 0, 6, 7,
                    "用户ID为：1001，进入房间获取当前用户性别为男——————"},
        OwnInfoCase{"anchor type out of range", R"({"noblelevel":"6","anchortype":"4"})", 4, 3, 5,
                    "7", 1, 6, 0, 5, 7, "用户ID为：1001，进入房间获取当前用户性别为男——————"},
        OwnInfoCase{"not an object", "[1,2]", 4, 3, 6, "12ab", 1, 0, 0, 0, 0,
                    "用户ID为：1001，进入房间获取当前用户性别为男——————"},
        OwnInfoCase{"empty text", "", 4, 3, 8, "", 2, 0, 0, 0, 0, ""}),
    [](const ::testing::TestParamInfo<OwnInfoCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

TEST_F(RoomEnterTest, RequestThatCannotBeSentEndsTheEntering)
{
    // Scripts the result of the next send; 0 stands for a request that could not be sent.
    journal().scriptResults({0});
    DataIntActGlobalSignal::instance()->GetChannelBlackListRequest();
    EXPECT_EQ(hub().count("EnterRoomfailed_signle"), 1);
    EXPECT_EQ(manager().currentChannelId(), 0u);
    EXPECT_EQ(logMessages(QStringLiteral("Requestfailed.txt")),
              QStringList{QStringLiteral("获取频道黑名单列表 请求失败")});
    // The failure is written to two logs: to the one for failed requests and, as the last line, to
    // the one that follows the entering.
    EXPECT_EQ(logMessages(QStringLiteral("Enterroom.txt")).last(),
              QStringLiteral("获取频道黑名单列表 请求失败"));

    // A late answer of the chain names a channel that is no longer current.
    answerBlackList({}, kChannelId);
    EXPECT_TRUE(callsOf("EnterChannel").empty());
}

TEST_F(RoomEnterTest, EnterAndOwnInformationRequestsReportFailureToo)
{
    // The results are used up in order: the black list request succeeds and the enter request
    // after it fails.
    journal().scriptResults({1, 0});
    startEntering();
    answerBlackList({});
    // The journal records a call even when its scripted result is a failure, so this shows that
    // the enter request was attempted.
    ASSERT_EQ(callsOf("EnterChannel").size(), 1u);
    EXPECT_EQ(hub().count("EnterRoomfailed_signle"), 1);
    EXPECT_EQ(manager().currentChannelId(), 0u);

    // The failed send left no number to match: a late answer is dropped.
    answerEnter(0);
    EXPECT_TRUE(callsOf("GetShowUserInfo").empty());

    // Restores what the failure took away, the current channel and the number 1 that answerEnter()
    // carries. Without them this answer would be dropped like the one above, and the own
    // information request would not be reached.
    manager().setCurrentChannelId(kChannelId);
    ShowSeCodeLink::instance()->insert(0, 1);
    journal().scriptResults({0});
    answerEnter(0);
    // Counts both failures of this test: the enter request's and the own information request's.
    EXPECT_EQ(hub().count("EnterRoomfailed_signle"), 2);
    EXPECT_EQ(
        logMessages(QStringLiteral("Requestfailed.txt")),
        (QStringList{QStringLiteral("请求进入频道失败"), QStringLiteral("获取用户信息请求失败")}));
}

// The answer names the own user and the current channel and has a matching number, so nothing
// about it gives cause to drop it; still the room and the stored user must stay as they are.
TEST_F(RoomEnterTest, ExitAnswerChangesNothing)
{
    answerOwnInfo(ownInfo());
    // Removes the signals of the entering, so that the empty list below speaks for the exit answer
    // alone.
    hub().clear();
    const SHOW_USER_INFO before = manager().currentUserInfo();
    ShowSeCodeLink::instance()->insert(1, 1);
    ExitChannelResponse_s res{};
    res.channel_id = kChannelId;
    res.operator_uid = kOwnUserId;
    deliver([&](IKoraCallBackNotify& n) { n.OnExitChannel(res, 1, 0, kOk); });
    EXPECT_TRUE(hub().names().empty());
    EXPECT_EQ(manager().currentChannelId(), kChannelId);
    EXPECT_EQ(manager().currentUserInfo().m_strNickName, before.m_strNickName);
}

} // namespace
