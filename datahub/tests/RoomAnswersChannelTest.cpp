// The channel's settings answer and the anchor-information answer.

#include "RoomTestSupport.h"
#include "show/ShowDataManagerLocks.h"

#include <QMutexLocker>

#include <gtest/gtest.h>

#include <string>

using roomtest::RoomFixture;
using roomtest::setText;

namespace {

using roomtest::kOk;

// Feeds hand-built server answers into the room's callback interface and checks what they leave
// behind: the current channel and anchor records, the stored settings map, the recorded signals
// and the log texts. A fixture helper fills a response struct and passes it to deliver; the test
// then reads the manager's state. Direct access to the manager's shared records goes through the
// room record mutex, mostly in a short scope that ends before the next answer is delivered. Two
// parameterised fixtures reuse these helpers to run one check over a table of owner lists or
// decoration texts.
class RoomAnswersChannelTest : public RoomFixture
{
protected:
    // The response only borrows the text: set_msg points into json's buffer, so the string has to
    // live until deliver is done with it. The length comes from json.size(), which makes an empty
    // string an answer of length 0. channelId is the id in the response struct and is independent
    // of the ChannelId inside the JSON.
    void answerChannel(const std::string& json, quint64 channelId = kChannelId, int error = 0)
    {
        GetChannelInfoResponse_s res{};
        res.channel_id = channelId;
        res.set_msg = json.c_str();
        res.set_msg_length = static_cast<std::uint32_t>(json.size());
        deliver([&](IKoraCallBackNotify& n) { n.OnGetChannelInfo(res, 1, error, kOk); });
    }

    // Returns a copy made under the room record lock. An id that is not in the map gives default
    // settings rather than a failure, so a test that must tell the two apart has to use
    // contains().
    ChannelInfoAndSet storedSettings(qint64 channelId)
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        return manager().m_channelSetMap.value(channelId);
    }
};

// Both arguments are pasted in as raw JSON, without quotes or escaping: "500" becomes the number
// 500, and managers may be any JSON value, even one that is not an array. The fixed fields mix
// numbers, digit strings, a fraction and the non-number "x" to exercise the conversions.
// ChannelMicTime appears twice, as 99 inside ChannelInfo and as 30 at the top level, so the result
// shows which one was read.
std::string settingsJson(const char* channelId, const char* managers)
{
    return std::string(R"({"ChannelInfo":{"ChannelId":)") + channelId +
           R"(,"ChannelName":"夜猫子","ChannelType":"3","ChannelMicTime":99},)"
           R"("ChannelMicTime":"30","ChannelWelCome":"welcome","HeaderPicId":7,)"
           R"("channelsetup":{"channellimitchatspeedisclock":1,"channellimitchatspeedeffect":"2",)"
           R"("channellimitchatspeedtime":3.5,"memberlimit":{"channelforbidvisitorfreemic":4,)"
           R"("channelforbidvisitorprivatechat":"5","channellimitmambertype":6,)"
           R"("channelvisitorsendtextlength":"x","channelforbidpower":8}},)"
           R"("managelist":{"channelmanageuserinfo":)" +
           managers + "}}";
}

TEST_F(RoomAnswersChannelTest, CurrentChannelTakesSettingsNameAndOwner)
{
    // Both entries name channel 500 at level 6, the first with numbers and the second with digit
    // strings. Both therefore count as owner entries, and user 12 replaces user 11.
    const std::string json = settingsJson(
        "500",
        R"([{"channelid":500,"vestlevel":6,"userid":11},{"channelid":"500","vestlevel":"6","userid":"12"}])");
    answerChannel(json);

    const CHANNEL_INFO channel = manager().currentChannelInfo();
    const ChannelInfoAndSet& set = channel.m_channelSet;
    EXPECT_EQ(set.ChannelId, 500);
    EXPECT_EQ(set.ChannelName, QStringLiteral("夜猫子"));
    EXPECT_EQ(set.ChannelType, 3) << "a number given as a string";
    EXPECT_EQ(set.ChannelMicTime, 30) << "read from the top level, not from ChannelInfo";
    EXPECT_EQ(set.ChannelWelCome, QStringLiteral("welcome"));
    EXPECT_EQ(set.HeaderPicId, QStringLiteral("7")) << "a number read as text";
    EXPECT_EQ(set.channellimitchatspeedisclock, 1);
    EXPECT_EQ(set.channellimitchatspeedeffect, 2);
    EXPECT_EQ(set.channellimitchatspeedtime, 0) << "a fraction is no 32-bit number";
    EXPECT_EQ(set.channelforbidvisitorfreemic, 4);
    EXPECT_EQ(set.channelforbidvisitorprivatechat, 5);
    EXPECT_EQ(set.channellimitmambertype, 6);
    // The text "x" has no numeric reading and ends up as 0, like the fraction above.
    EXPECT_EQ(set.channelvisitorsendtextlength, 0);
    EXPECT_EQ(set.channelforbidpower, 8);
    EXPECT_EQ(set.m_nSetOwnerID, 12) << "the last owner-level manager of this channel";
    // The raw text is kept unchanged beside the parsed fields.
    EXPECT_EQ(set.m_strSetJson, QString::fromStdString(json));
    EXPECT_EQ(channel.m_strChannelName, QStringLiteral("夜猫子"));
    EXPECT_EQ(channel.m_nOwnerID, 12u);
    EXPECT_EQ(storedSettings(500).ChannelMicTime, 30);

    // Comparing vectors checks the order as well as the presence of the three signals.
    EXPECT_EQ(
        hub().namesAmong({"UpDataUI_GetChannelInfo_signle", "Signal_NotifyIMForChanlInfo",
                          "SendMsg_GetSupportTeamsRequest"}),
        (std::vector<QByteArray>{"UpDataUI_GetChannelInfo_signle", "Signal_NotifyIMForChanlInfo",
                                 "SendMsg_GetSupportTeamsRequest"}));
    EXPECT_EQ(hub().args("UpDataUI_GetChannelInfo_signle").value(0).toInt(), 500);
    EXPECT_EQ(hub().args("Signal_NotifyIMForChanlInfo").value(0).toString(),
              QStringLiteral("夜猫子"));
}

// One row of the owner table: a manager list and what it should lead to. An owner of 0 stands for
// no owner found.
struct OwnerCase
{
    // Used as the test name suffix, so it must be unique within the table and made of letters and
    // digits only, as GoogleTest requires.
    const char* name;
    const char* managers;
    quint64 owner;
    bool asksSupportTeams;
};

class RoomChannelOwnerTest : public RoomAnswersChannelTest,
                             public ::testing::WithParamInterface<OwnerCase>
{
};

// Every row answers for channel 500, so only the manager list varies. The request is expected
// exactly once when an owner was found and not at all otherwise.
TEST_P(RoomChannelOwnerTest, OwnerDecidesTheSupportTeamRequest)
{
    answerChannel(settingsJson("500", GetParam().managers));
    EXPECT_EQ(manager().currentChannelInfo().m_nOwnerID, GetParam().owner);
    EXPECT_EQ(hub().count("SendMsg_GetSupportTeamsRequest"), GetParam().asksSupportTeams ? 1 : 0);
}

// The first three rows each break one condition for an owner: the entry belongs to channel 501,
// the level is 5 instead of 6, or the list is a bare object instead of an array. The last row
// guards the width of the id: 6000000001 cut to 32 bits would come out as 1705032705.
INSTANTIATE_TEST_SUITE_P(
    Owners, RoomChannelOwnerTest,
    ::testing::Values(
        OwnerCase{"OwnerOfAnotherChannel", R"([{"channelid":501,"vestlevel":6,"userid":11}])", 0,
                  false},
        OwnerCase{"ManagerBelowOwner", R"([{"channelid":500,"vestlevel":5,"userid":11}])", 0,
                  false},
        OwnerCase{"NoArray", R"({"channelid":500,"vestlevel":6,"userid":11})", 0, false},
        OwnerCase{"OwnerIdBeyond32Bits",
                  R"([{"channelid":500,"vestlevel":6,"userid":"6000000001"}])", 6000000001u, true}),
    [](const ::testing::TestParamInfo<OwnerCase>& info) { return std::string(info.param.name); });

// Here the struct and the JSON both say 777, which is not the room's channel. The settings are
// filed under 777 with owner 11, while the current channel keeps its empty name and owner 0.
// Although an owner was found, no support team request goes out, because that step belongs to the
// current channel.
TEST_F(RoomAnswersChannelTest, AnotherChannelOnlyUpdatesItsOwnSettings)
{
    answerChannel(settingsJson("777", R"([{"channelid":777,"vestlevel":6,"userid":11}])"), 777);
    EXPECT_EQ(storedSettings(777).m_nSetOwnerID, 11);
    EXPECT_EQ(manager().currentChannelInfo().m_nOwnerID, 0u);
    EXPECT_TRUE(manager().currentChannelInfo().m_strChannelName.isEmpty());
    EXPECT_EQ(hub().namesAmong({"UpDataUI_GetChannelInfo_signle", "Signal_NotifyIMForChanlInfo",
                                "SendMsg_GetSupportTeamsRequest"}),
              std::vector<QByteArray>{"UpDataUI_GetChannelInfo_signle"});
}

TEST_F(RoomAnswersChannelTest, FailedOrEmptyAnswerOnlyLogs)
{
    // The text is valid here, so only the error flag can stop this answer. The next call has a
    // good flag and no text, and the expected log lists the two refusals in this order.
    answerChannel(settingsJson("500", "[]"), kChannelId, -1);
    answerChannel("", kChannelId, 0);
    EXPECT_TRUE(hub().names().empty());
    EXPECT_TRUE(manager().m_channelSetMap.isEmpty());
    EXPECT_EQ(logMessages(QStringLiteral("Enterroom.txt")),
              (QStringList{QStringLiteral("获取频道信息响应，err_no != 0,return!"),
                           QStringLiteral("获取频道信息响应，频道json信息长度=0,return!")}));
}

// The broken text arrives under the current channel's id, so it replaces the good settings instead
// of being ignored. Its parsed channel id is 0, and that value is used both as the map key and as
// the signal's argument.
TEST_F(RoomAnswersChannelTest, TextThatIsNoJsonEmptiesTheCurrentSettings)
{
    answerChannel(settingsJson("500", R"([{"channelid":500,"vestlevel":6,"userid":11}])"));
    // Drops the signals of the good answer. Its owner 11 already caused one support team request,
    // which would spoil the zero count below.
    hub().clear();
    answerChannel("{broken");
    const CHANNEL_INFO channel = manager().currentChannelInfo();
    EXPECT_EQ(channel.m_channelSet.ChannelMicTime, 0);
    EXPECT_EQ(channel.m_channelSet.m_strSetJson, QStringLiteral("{broken"));
    EXPECT_TRUE(channel.m_strChannelName.isEmpty());
    EXPECT_EQ(channel.m_nOwnerID, 0u);
    EXPECT_TRUE(manager().m_channelSetMap.contains(0));
    EXPECT_EQ(hub().args("UpDataUI_GetChannelInfo_signle").value(0).toInt(), 0);
    EXPECT_EQ(hub().count("SendMsg_GetSupportTeamsRequest"), 0);
}

// ---- Anchor information ------------------------------------------------------

class RoomAnswersAnchorTest : public RoomFixture
{
protected:
    // The anchor is asked for by the id the room holds (the user on the
    // first microphone); a good answer names that user.
    void answerAnchor(const GetAnchorInfoResponse_s& res, int error = 0)
    {
        if (error == 0) {
            // The lock ends with this block, before deliver runs, so that the callback's own work
            // on the room record is not blocked by the test. On an error the held id is left as it
            // was.
            QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
            manager().m_curAnchorInfo.m_Anchor_id = static_cast<qint64>(res.user_id);
        }
        deliver([&](IKoraCallBackNotify& n) { n.OnGetAnchorInfo(res, 1, error, kOk); });
    }
};

// Builds a complete good answer that tests alter field by field; fields not set here stay zero.
// Two values exceed 32 bits on purpose of the checks: 0x1'0000'0007 is 4294967303, and
// 0x2'0000'0009 has 9 in its low half, so a cut value differs visibly from a whole one.
GetAnchorInfoResponse_s anchorAnswer()
{
    GetAnchorInfoResponse_s res{};
    res.user_id = 3003;
    setText(res.anchor_calias, "主播甲");
    setText(res.anchor_rear_light_icon, R"({"viplevel":"5","noblelevel":"4"})");
    res.anchor_type = 2;
    res.anchor_union_id = 0x1'0000'0007ull;
    res.anchor_grow_level = 0x2'0000'0009ull;
    res.anchor_grow_value = 123456;
    setText(res.anchor_header_pic_id, "anchor-head.png");
    res.anchor_rose_total = 88;
    res.anchor_live_notify_total = 42;
    res.lumoid = 990011;
    res.live_notify_me = 0;
    return res;
}

TEST_F(RoomAnswersAnchorTest, SuccessFillsTheAnchorAndAnnouncesItInOrder)
{
    // Starts from a nonzero count so that the reset to 0 by a good answer can be seen.
    manager().m_nAnchorInfoRetry = 2;
    answerAnchor(anchorAnswer());
    const ANCHOR_INFO anchor = manager().currentAnchorInfo();
    EXPECT_EQ(anchor.m_nUserID, 3003);
    EXPECT_EQ(anchor.m_Anchor_id, 3003);
    EXPECT_EQ(anchor.m_strAnchorText, QStringLiteral("主播甲"));
    EXPECT_EQ(anchor.m_nVipLevel, 5);
    EXPECT_EQ(anchor.m_nNobleLevel, 4);
    EXPECT_EQ(anchor.m_nAnchorType, 2);
    EXPECT_EQ(anchor.m_nAnchorValue1, 4294967303LL) << "the whole 64-bit union id";
    EXPECT_EQ(anchor.m_nAnchorLevel, 9) << "the grow level's low 32 bits";
    EXPECT_EQ(anchor.m_nAnchorValue2, static_cast<qint64>(0x2'0000'0009ull));
    EXPECT_EQ(anchor.m_nAnchorValue3, 123456);
    EXPECT_STREQ(anchor.m_szAnchorData, "anchor-head.png");
    EXPECT_EQ(anchor.m_nAnchorValue5, 88);
    EXPECT_EQ(anchor.m_nAnchorValue6, 42);
    EXPECT_EQ(anchor.m_nLumonum, 990011);
    EXPECT_EQ(anchor.m_nRoomValue5, 1) << "choice 0 means chosen";
    EXPECT_EQ(manager().m_nAnchorInfoRetry, 0);

    // Compares the full list of recorded signals, so an extra signal fails the test just as a
    // missing or reordered one does.
    EXPECT_EQ(hub().names(),
              (std::vector<QByteArray>{
                  "UpDataUI_BeSetLiveNotifyMe_signle", "UpDataUI_SetLiveNotifyMeCount_sigle",
                  "UpDataUI_GetAnchorInfo_signle", "UpDataUI_GetSupportTeams_signle",
                  "UpDataUI_AnchorFlowerTotalNum_signle", "UpdateUI_NotifyOpenNobility_signle"}));
    EXPECT_EQ(hub().args("UpDataUI_BeSetLiveNotifyMe_signle"), (QVariantList{1LL, 3003LL}));
    EXPECT_EQ(hub().args("UpDataUI_SetLiveNotifyMeCount_sigle"), (QVariantList{3003LL, 42}));
    EXPECT_EQ(hub().args("UpDataUI_AnchorFlowerTotalNum_signle"), QVariantList{88LL});

    EXPECT_EQ(logMessages(QStringLiteral("SetLive.txt")),
              QStringList{QStringLiteral("进入房间获取选中直播通知，用户ID为：1001，用户昵称为：sel"
                                         "f，主播id为：3003，主播昵称为：主播甲")});
    EXPECT_EQ(
        logMessages(QStringLiteral("GetAnchorInfo.txt")),
        (QStringList{
            QStringLiteral("获取主播信息响应。主播ID:3003"),
            QStringLiteral(
                "ShowDataManager::RecvMsg_GetAnchorInfo:获取主播信息响应成功。主播ID:3003")}));
}

// One decoration text with the two levels expected after it, where both levels were 9 beforehand.
struct DecorationCase
{
    const char* name;
    const char* decoration;
    int vip;
    int noble;
};

class RoomAnchorDecorationTest : public RoomAnswersAnchorTest,
                                 public ::testing::WithParamInterface<DecorationCase>
{
};

// Presetting both levels to 9 separates a level that was left alone from one that was set to 0.
// The inner block frees the lock before answerAnchor takes the same mutex; a plain QMutex would
// otherwise deadlock on this thread.
TEST_P(RoomAnchorDecorationTest, LevelsFromTheDecorationText)
{
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curAnchorInfo.m_nVipLevel = 9;
        manager().m_curAnchorInfo.m_nNobleLevel = 9;
    }
    GetAnchorInfoResponse_s res = anchorAnswer();
    setText(res.anchor_rear_light_icon, GetParam().decoration);
    answerAnchor(res);
    EXPECT_EQ(manager().currentAnchorInfo().m_nVipLevel, GetParam().vip);
    EXPECT_EQ(manager().currentAnchorInfo().m_nNobleLevel, GetParam().noble);
}

// A JSON null keeps the old 9, whereas a missing key gives 0, as noblelevel shows in the last row.
// A bare number 5 also gives 0, since only strings are read as levels.
INSTANTIATE_TEST_SUITE_P(
    Decoration, RoomAnchorDecorationTest,
    ::testing::Values(
        DecorationCase{"StringAndNull", R"({"viplevel":"5","noblelevel":null})", 5, 9},
        DecorationCase{"NumberIsNoString", R"({"viplevel":5,"noblelevel":"2"})", 0, 2},
        DecorationCase{"EmptyText", "", 0, 0},
        DecorationCase{"NotANumber", R"({"viplevel":"five"})", 0, 0}),
    [](const ::testing::TestParamInfo<DecorationCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(RoomAnswersAnchorTest, AnAnswerForAnAnchorWhoHasLeftShowsNothing)
{
    // The anchor left the first microphone while the answer was on its way.
    const GetAnchorInfoResponse_s res = anchorAnswer();
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curAnchorInfo.m_Anchor_id = 0;
    }
    // Calls deliver directly, because answerAnchor would first store 3003 as the held id and make
    // the answer match again. With 0 held, the answer for 3003 is dropped.
    deliver([&](IKoraCallBackNotify& n) { n.OnGetAnchorInfo(res, 1, 0, kOk); });
    EXPECT_EQ(manager().currentAnchorInfo().m_Anchor_id, 0);
    EXPECT_TRUE(manager().currentAnchorInfo().m_strAnchorText.isEmpty());
    EXPECT_EQ(hub().count("UpDataUI_GetAnchorInfo_signle"), 0);
}

// The stored flag is the reverse of the answer's: 0 stores 1 and 1 stores 0. The value 2 fits
// neither, so the preset 1 survives and is what the signal carries, and no line is written to the
// live log.
TEST_F(RoomAnswersAnchorTest, UnknownLiveChoiceKeepsTheStoredOne)
{
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curAnchorInfo.m_nRoomValue5 = 1;
    }
    GetAnchorInfoResponse_s res = anchorAnswer();
    res.live_notify_me = 2;
    res.anchor_type = 4;
    answerAnchor(res);
    EXPECT_EQ(manager().currentAnchorInfo().m_nRoomValue5, 1);
    EXPECT_EQ(manager().currentAnchorInfo().m_nAnchorType, 0) << "type 4 is no anchor type";
    EXPECT_EQ(hub().args("UpDataUI_BeSetLiveNotifyMe_signle").value(0).toLongLong(), 1);
    EXPECT_TRUE(logLines(QStringLiteral("SetLive.txt")).isEmpty());

    res.live_notify_me = 1;
    answerAnchor(res);
    EXPECT_EQ(manager().currentAnchorInfo().m_nRoomValue5, 0);
}

TEST_F(RoomAnswersAnchorTest, FailedAnswersAreAskedAgainUpToThreeRequests)
{
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        // Set by hand because answerAnchor stores the id only for good answers, and the request
        // below must carry it as uid2.
        manager().m_curAnchorInfo.m_Anchor_id = 3003;
    }
    DataIntActGlobalSignal::instance()->GetAnchorInfoRequest();
    ASSERT_TRUE(waitForCalls("GetAnchorInfo", 1));
    const auto request = roomtest::recordOf<GetAnchorInfoRequest_s>(callsOf("GetAnchorInfo").at(0));
    EXPECT_EQ(request.uid, static_cast<quint64>(kOwnUserId));
    EXPECT_EQ(request.channel_id, kChannelId);
    EXPECT_EQ(request.uid2, 3003u);

    GetAnchorInfoResponse_s failed = anchorAnswer();
    // The first two failures each send another request, making three with the original one. The
    // third failure sends nothing more.
    for (int i = 0; i < 3; ++i) {
        answerAnchor(failed, -1);
    }
    EXPECT_EQ(callsOf("GetAnchorInfo").size(), 3u) << "the first request and two retries";
    EXPECT_EQ(manager().m_nAnchorInfoRetry, 3);
    EXPECT_TRUE(hub().namesAmong({"UpDataUI_GetAnchorInfo_signle"}).empty());
    const QStringList log = logMessages(QStringLiteral("GetAnchorInfo.txt"));
    EXPECT_TRUE(log.contains(QStringLiteral("获取主播信息失败，发送请求次数为：3")));

    answerAnchor(anchorAnswer());
    EXPECT_EQ(manager().m_nAnchorInfoRetry, 0);
    // This failure leads to the fourth request, which shows that the good answer before it cleared
    // the limit.
    answerAnchor(failed, -1);
    EXPECT_EQ(callsOf("GetAnchorInfo").size(), 4u) << "a good answer opens three more attempts";
}

// Unlike the flag -1, which leads to a new request, -7 ends the matter: no signal, no request and
// no change to the held anchor id.
TEST_F(RoomAnswersAnchorTest, OtherErrorFlagsOnlyLog)
{
    answerAnchor(anchorAnswer(), -7);
    EXPECT_TRUE(hub().names().empty());
    EXPECT_TRUE(callsOf("GetAnchorInfo").empty());
    EXPECT_EQ(manager().currentAnchorInfo().m_Anchor_id, 0);
}

} // namespace
