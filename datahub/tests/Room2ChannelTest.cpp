// The channel's settings document (written back with the changed values, read
// when the server pushes it), the channel notice and the pushed anchor
// information.

#include "Room2TestSupport.h"
#include "show/ShowDataManagerLocks.h"
#include "show/ShowDataManager_ChannelSettings.h"
#include "show/ShowSeCodeLink.h"
#include "show/room1/WireText.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using roomtest::recordOf;
using roomtest::RoomFixture;
using roomtest::setText;

using room2test::fieldValue;

namespace {

using Names = std::vector<QByteArray>;

// Builds settings whose m_strSetJson is the document to be rewritten and whose other fields are
// the new values. The eight numbers for the channelsetup group run from 1 to 8 without a repeat,
// so two swapped fields show up in the written text.
ChannelInfoAndSet changedSettings(const QString& document)
{
    ChannelInfoAndSet settings;
    settings.m_strSetJson = document;
    settings.ChannelName = QStringLiteral("新名字");
    settings.ChannelType = 2;
    settings.HeaderPicId = QStringLiteral("pic-2");
    settings.ChannelMicTime = 45;
    settings.ChannelWelCome = QStringLiteral("welcome");
    settings.channellimitchatspeedisclock = 1;
    settings.channellimitchatspeedeffect = 2;
    settings.channellimitchatspeedtime = 3;
    settings.channelforbidvisitorfreemic = 4;
    settings.channelforbidvisitorprivatechat = 5;
    settings.channellimitmambertype = 6;
    settings.channelvisitorsendtextlength = 7;
    settings.channelforbidpower = 8;
    return settings;
}

class Room2ChannelTest : public RoomFixture
{
protected:
    // Drops calls recorded while the base fixture was set up. The tests count calls and check for
    // an empty journal, so earlier ones would spoil the result.
    Room2ChannelTest() { journal().clearCalls(); }
};

// Needs no room, since writeSettings works on the settings alone. The texts are compared in full,
// so the expected documents list their keys in the sorted order in which QJsonObject keeps them,
// capitals before small letters.
TEST(Room2ChannelSettingsTest, ChangedValuesAreWrittenIntoTheDocumentAsReceived)
{
    struct Case
    {
        const char* name;
        const char* document;
        const char* written;
    };
    // The document decides what is written. One that has just ChannelMicTime gets the number 45 in
    // place of the text "10" and no ChannelInfo or channelsetup. The exception is memberlimit,
    // which is created when channelsetup is there without it. The new picture id goes into
    // ChannelInfo, so a HeaderPicId at the top level keeps its old value.
    const Case cases[] = {
        {"an empty text gives an empty object", "", "{}"},
        {"a malformed text too", "{oops", "{}"},
        {"only the groups the document has", R"({"ChannelMicTime":"10","unknown":[1,2]})",
         R"({"ChannelMicTime":45,"unknown":[1,2]})"},
        {"ChannelInfo keeps its id and other keys; the top HeaderPicId stays",
         R"({"ChannelInfo":{"ChannelId":500,"ChannelName":"old","Extra":"x"},"HeaderPicId":"top","ChannelWelCome":"old"})",
         R"({"ChannelInfo":{"ChannelId":500,"ChannelName":"新名字","ChannelType":2,"Extra":"x","HeaderPicId":"pic-2"},"ChannelWelCome":"welcome","HeaderPicId":"top"})"},
        {"a setup without member limits gets exactly the five keys",
         R"({"channelsetup":{"channellimitchatspeedtime":0,"keep":true}})",
         R"({"channelsetup":{"channellimitchatspeedeffect":2,"channellimitchatspeedisclock":1,"channellimitchatspeedtime":3,"keep":true,"memberlimit":{"channelforbidpower":8,"channelforbidvisitorfreemic":4,"channelforbidvisitorprivatechat":5,"channellimitmambertype":6,"channelvisitorsendtextlength":7}}})"},
        {"member limits keep their other keys",
         R"({"channelsetup":{"memberlimit":{"channelforbidpower":"0","other":"o"}}})",
         R"({"channelsetup":{"channellimitchatspeedeffect":2,"channellimitchatspeedisclock":1,"channellimitchatspeedtime":3,"memberlimit":{"channelforbidpower":8,"channelforbidvisitorfreemic":4,"channelforbidvisitorprivatechat":5,"channellimitmambertype":6,"channelvisitorsendtextlength":7,"other":"o"}}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray written =
            roomchannel::detail::writeSettings(changedSettings(QString::fromUtf8(c.document)));
        EXPECT_EQ(QString::fromUtf8(written), QString::fromUtf8(c.written));
    }
}

// Room ids are 64-bit: the settings of a room whose id does not fit into 32
// bits are found under that id, not under its low half.
TEST_F(Room2ChannelTest, TheSettingsOfARoomWithA64BitIdAreFound)
{
    // The value is 4294967296 + 321. Nothing is stored under 321 here, so a lookup that cut the id
    // to 32 bits would find no settings and send no call.
    constexpr quint64 kWideRoom = 0x100000141ull; // low 32 bits: 321
    const ChannelInfoAndSet settings = changedSettings(QStringLiteral(R"({"ChannelMicTime":1})"));
    {
        // The block frees the room record lock before the request is raised, so that the manager
        // can take it while it looks up the entry.
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_channelSetMap.insert(static_cast<qint64>(kWideRoom), settings);
    }
    DataIntActGlobalSignal::instance()->SetChannelInfoRequest(kWideRoom);
    EXPECT_EQ(callsOf("SetChannelInfo").size(), 1u);
}

TEST_F(Room2ChannelTest, TheSettingsGoOutForTheEnteredRoom)
{
    const ChannelInfoAndSet settings = changedSettings(QStringLiteral(R"({"ChannelMicTime":1})"));
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        // The entry is stored under 321, while the request is expected to carry the id of the room
        // the fixture entered. The argument picks the settings, not the target room.
        manager().m_channelSetMap.insert(321, settings);
    }
    // Scripts 17 as the result of the next call. The test then finds it under key 3 of
    // ShowSeCodeLink, which shows that the result of the send is kept there.
    journal().scriptResults({17});
    DataIntActGlobalSignal::instance()->SetChannelInfoRequest(321);
    const auto calls = callsOf("SetChannelInfo");
    ASSERT_EQ(calls.size(), 1u);
    const auto request = recordOf<SetChannelInfoRequest_s>(calls.front());
    EXPECT_EQ(fieldValue(request.channel_id), kChannelId) << "whichever entry was written";
    // The length counts the UTF-8 bytes of the document without a terminating NUL, so it differs
    // from the number of characters when the name is Chinese.
    EXPECT_EQ(fieldValue(request.set_msg_length),
              static_cast<std::uint32_t>(roomchannel::detail::writeSettings(settings).size()));
    int stored = 0;
    ShowSeCodeLink::instance()->lookup(3, &stored);
    EXPECT_EQ(stored, 17);
    QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
    EXPECT_EQ(manager().m_channelSetMap.value(321).m_strSetJson, settings.m_strSetJson)
        << "the entry itself is not changed";
}

// Follows a pushed document through the callback into the current channel, the settings map and
// the signal. Numbers come both plain and as text, and either form has to be read.
TEST_F(Room2ChannelTest, PushedSettingsAreReadIntoTheRoom)
{
    // Of the four managers, 41 fits with channel 500 and level 6, 42 belongs to channel 501, and
    // 43 has level 5. The last, 44, fits again with its numbers given as text and replaces 41 as
    // owner.
    const std::string document =
        R"({"ChannelInfo":{"ChannelId":"500","ChannelName":"房间","ChannelType":3},)"
        R"("ChannelMicTime":"120","ChannelWelCome":"hi","HeaderPicId":"h1",)"
        R"("channelsetup":{"channellimitchatspeedisclock":1,"channellimitchatspeedeffect":"2",)"
        R"("channellimitchatspeedtime":5,"memberlimit":{"channelforbidvisitorfreemic":1,)"
        R"("channelforbidvisitorprivatechat":1,"channellimitmambertype":2,)"
        R"("channelvisitorsendtextlength":40,"channelforbidpower":0}},)"
        R"("managelist":{"channelmanageuserinfo":[{"channelid":500,"vestlevel":6,"userid":41},)"
        R"({"channelid":501,"vestlevel":6,"userid":42},{"channelid":500,"vestlevel":5,"userid":43},)"
        R"({"channelid":"500","vestlevel":"6","userid":"44"}]}})";
    SetChannelInfoNotify_s notice{};
    notice.channel_id = kChannelId;
    // The notice borrows the bytes of document, which therefore has to outlive the delivery.
    notice.set_msg = document.c_str();
    notice.set_msg_length = static_cast<std::uint32_t>(document.size());
    deliver([&](IKoraCallBackNotify& n) { n.OnNotifySetChannelInfo(notice, 0, ""); });

    const CHANNEL_INFO channel = manager().currentChannelInfo();
    // Refers into the local copy above, so the channel and its settings are checked as one
    // snapshot.
    const ChannelInfoAndSet& s = channel.m_channelSet;
    EXPECT_EQ(s.ChannelId, 500);
    EXPECT_EQ(s.ChannelName, QStringLiteral("房间"));
    EXPECT_EQ(s.ChannelType, 3);
    EXPECT_EQ(s.ChannelMicTime, 120) << "a number in a string";
    EXPECT_EQ(s.ChannelWelCome, QStringLiteral("hi"));
    EXPECT_EQ(s.HeaderPicId, QStringLiteral("h1"));
    EXPECT_EQ(s.channellimitchatspeedeffect, 2);
    EXPECT_EQ(s.channellimitchatspeedtime, 5);
    EXPECT_EQ(s.channelvisitorsendtextlength, 40);
    EXPECT_EQ(s.channellimitmambertype, 2);
    EXPECT_EQ(s.m_nSetOwnerID, 44) << "the last owner entry of this channel wins";
    // The owner is held twice, in the settings and in the channel itself, and a push has to update
    // both.
    EXPECT_EQ(channel.m_nOwnerID, 44u);
    EXPECT_EQ(s.m_strSetJson, QString::fromStdString(document));
    EXPECT_EQ(channel.m_strChannelName, QStringLiteral("房间"));
    EXPECT_EQ(hub().args("UpDataUI_GetChannelInfo_signle"), (QVariantList{500}));
    // Taken last because it is held to the end of the test: a manager call after this point could
    // wait for the same lock.
    QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
    // The pushed settings are also filed in the map under their channel id, the place where a
    // later SetChannelInfoRequest looks for them.
    EXPECT_EQ(manager().m_channelSetMap.value(500).ChannelMicTime, 120);
}

TEST_F(Room2ChannelTest, APushWithoutOwnerKeepsTheOwnerAndOtherRoomsAreIgnored)
{
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        // Both owner fields start at 41, so a push that reset either of them would be noticed.
        manager().m_curChannelInfo.m_channelSet.m_nSetOwnerID = 41;
        manager().m_curChannelInfo.m_nOwnerID = 41;
    }
    const std::string document = R"({"ChannelInfo":{"ChannelId":500}})";
    SetChannelInfoNotify_s notice{};
    // The document still names channel 500. It is the notice's own channel_id that makes the push
    // foreign, so nothing may be read from the document.
    notice.channel_id = kChannelId + 1;
    notice.set_msg = document.c_str();
    notice.set_msg_length = static_cast<std::uint32_t>(document.size());
    manager().RecvMsg_NotifySetChannelInfo(notice, 0, "");
    EXPECT_TRUE(hub().names().empty());

    notice.channel_id = kChannelId;
    manager().RecvMsg_NotifySetChannelInfo(notice, 0, "");
    EXPECT_EQ(manager().currentChannelInfo().m_channelSet.m_nSetOwnerID, 41);
    EXPECT_EQ(manager().currentChannelInfo().m_nOwnerID, 41u);
    // Contrast with the owner: a document that lacks the microphone time sets it to 0, while one
    // that lacks the managers leaves the owner alone.
    EXPECT_EQ(manager().currentChannelInfo().m_channelSet.ChannelMicTime, 0) << "missing reads 0";
}

TEST_F(Room2ChannelTest, SettingsOfAnUnknownChannelAreNotSent)
{
    // Plants a known value under key 3. A request that went out would replace it with its own
    // result, so finding 8 afterwards shows that the refusal came before that step.
    ShowSeCodeLink::instance()->insert(3, 8);
    DataIntActGlobalSignal::instance()->SetChannelInfoRequest(123);
    EXPECT_TRUE(journal().calls().empty());
    int stored = 0;
    ShowSeCodeLink::instance()->lookup(3, &stored);
    EXPECT_EQ(stored, 8);
    EXPECT_TRUE(logMessages(QStringLiteral("Requestfailed.txt")).isEmpty());
}

// Covers both halves of a notice change: the bytes that go out, and the text shown once the answer
// arrives. The second half relies on the notice kept from the first.
TEST_F(Room2ChannelTest, TheNoticeTravelsInGbkCutTo255Bytes)
{
    const QString notice = QString(150, QChar(0x516c)); // 300 bytes in GBK
    DataIntActGlobalSignal::instance()->SetChannelNoticeRequest(notice);
    const auto request = recordOf<SetChannelNoticeRequest_s>(callsOf("SetChannelNotice").front());
    const QByteArray sent(request.notice);
    // The limit counts bytes, not characters. At two bytes each, 255 bytes hold 127 whole
    // characters (254 bytes) and the first half of the 128th.
    EXPECT_EQ(sent.size(), 255);
    EXPECT_EQ(sent, room1::detail::toWireGbk(notice).left(255));

    hub().clear();
    cmd_resp answer{};
    // In these two answers process_flag decides, not the error argument: flag 1 with error 0 shows
    // nothing, flag 0 with error -1 shows the notice.
    answer.process_flag = 1;
    manager().RecvMsg_SetChannelNotice(answer, 0, "");
    EXPECT_TRUE(hub().names().empty());
    answer.process_flag = 0;
    manager().RecvMsg_SetChannelNotice(answer, -1, "");
    // The expected text is decoded from the cut bytes. Comparing with the original notice would
    // fail, since the end is missing and the last character is split.
    EXPECT_EQ(hub().args("UpDataUI_GetChannelNotice_signle").value(0).toString(),
              room1::detail::fromWireGbk(sent.constData(), static_cast<std::size_t>(sent.size())))
        << "the bytes sent, decoded";
}

TEST_F(Room2ChannelTest, APushedNoticeIsShownForTheRoomOnly)
{
    const QByteArray gbk = room1::detail::toWireGbk(QStringLiteral("欢迎光临"));
    SetChannelBaseInfoNotify_s notice{};
    notice.channel_id = kChannelId + 1;
    notice.notice = gbk.constData();
    // The length is in GBK bytes: the four characters of the notice make 8.
    notice.notice_length = static_cast<std::uint32_t>(gbk.size());
    manager().RecvMsg_NotifySetChannelBaseInfo(notice, 0, "");
    EXPECT_TRUE(hub().names().empty());
    notice.channel_id = kChannelId;
    deliver([&](IKoraCallBackNotify& n) { n.OnNotifySetChannelBaseInfo(notice, 0, ""); });
    EXPECT_EQ(hub().args("UpDataUI_GetChannelNotice_signle"),
              (QVariantList{QStringLiteral("欢迎光临")}));
    QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
    // The pushed text goes to the signal alone. m_strChannelNotice is still empty afterwards, so a
    // push does not replace the notice this user set.
    EXPECT_TRUE(manager().m_strChannelNotice.isEmpty()) << "the own notice is kept";
}

// Three answers, of which the first has the right room but an error and the second has no error
// but a foreign room. Just the third meets both conditions and gives the one signal.
TEST_F(Room2ChannelTest, TheSettingsAnswerIsShownForTheRoom)
{
    cmd_resp answer{};
    answer.channel_id = kChannelId;
    manager().RecvMsg_SetChannelInfo(answer, -1, "");
    answer.channel_id = kChannelId + 1;
    manager().RecvMsg_SetChannelInfo(answer, 0, "");
    EXPECT_TRUE(hub().names().empty());
    answer.channel_id = kChannelId;
    manager().RecvMsg_SetChannelInfo(answer, 0, "");
    EXPECT_EQ(hub().names(), (Names{"UpDataUI_SetChannelInfo_signle"}));
}

// One notice fills the anchor record from two sources, its plain fields and a JSON text carried in
// the rear light icon field, and then raises a fixed sequence of signals. An error code drops the
// notice as a whole.
TEST_F(Room2ChannelTest, PushedAnchorInformation)
{
    SetAnchorInfoNotify_s notice{};
    notice.user_id = 77;
    setText(notice.anchor_calias, "star");
    // Here the numbers have to be quoted: "2" and "3" are read, while the bare 3 of viplevel gives
    // 0. The channel settings document differs, as it accepts both forms.
    setText(notice.anchor_rear_light_icon, R"({"viplevel":3,"noblelevel":"2","anchortype":"3"})");
    notice.anchor_type = 1; // not used here
    // Both ids lie above 32 bits. 0x100000006 is 4294967296 + 6 and has to arrive whole. The grow
    // level 0x100000004 is kept twice, whole in m_nAnchorValue2 and as its low 32 bits, 4, in
    // m_nAnchorLevel.
    notice.anchor_union_id = 0x100000006ull;
    notice.anchor_grow_level = 0x100000004ull;
    notice.anchor_rose_total = 5;
    notice.anchor_live_notify_total = 8;
    notice.lumoid = 7700;
    setText(notice.anchor_header_pic_id, "face");
    manager().RecvMsg_NotifySetAnchorInfo(notice, -1, "");
    EXPECT_TRUE(hub().names().empty());
    manager().RecvMsg_NotifySetAnchorInfo(notice, 0, "");
    const ANCHOR_INFO anchor = manager().currentAnchorInfo();
    EXPECT_EQ(anchor.m_Anchor_id, 77);
    EXPECT_EQ(anchor.m_nVipLevel, 0) << "a number where a text belongs reads 0";
    EXPECT_EQ(anchor.m_nNobleLevel, 2);
    EXPECT_EQ(anchor.m_nAnchorType, 3) << "from the decoration alone";
    EXPECT_EQ(anchor.m_nAnchorValue1, 4294967302LL) << "the whole 64-bit union id";
    EXPECT_EQ(anchor.m_nAnchorLevel, 4);
    EXPECT_EQ(anchor.m_nAnchorValue2, 0x100000004LL);
    EXPECT_EQ(anchor.m_nAnchorValue6, 8);
    EXPECT_STREQ(anchor.m_szAnchorData, "face");
    // Compares names and order together, so moving one of the five signals in the handler breaks
    // this check even if all are still emitted.
    EXPECT_EQ(hub().names(),
              (Names{"UpDataUI_BeSetLiveNotifyMe_signle", "UpDataUI_SetLiveNotifyMeCount_sigle",
                     "UpDataUI_AnchorFlowerTotalNum_signle", "UpDataUI_GetAnchorInfo_signle",
                     "UpDataUI_GetSupportTeams_signle"}));
}

} // namespace
