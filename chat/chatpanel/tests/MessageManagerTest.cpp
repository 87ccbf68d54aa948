// The chat view's fragments: users looked up in the room, links, colours,
// vest pictures, escaping of names, rejected pictures, flower gifts and the
// notice texts.

#include "ChatHtml.h"
#include "MessageManager.h"

#include "RoomTestSupport.h"
#include "show/ShowDataManagerLocks.h"
#include "testsupport/qt/Utf8.h"

#include <QMutexLocker>
#include <QRegularExpression>

#include <gtest/gtest.h>

using roomtest::RoomFixture;

namespace {

// Equals 8589934599, the number expected in the "userid:" links below. Cut to 32 bits it would
// become 7, so an id narrowed anywhere on the way shows up as a wrong link.
constexpr qint64 kOtherSender = (Q_INT64_C(1) << 33) + 7; // needs all 64 bits
// Differs from both users that the fixture adds, so an anchor with this id is neither the giver
// nor the own user.
constexpr qint64 kAnchor = 3003;

using testsupport::u;

// The current time in a fragment, made comparable.
QString withoutTime(QString html)
{
    // Replaces every match, not just the header's time: "12:34:56" becomes "TT" wherever it
    // stands. Test names and messages must therefore not contain such a digit pattern, or it would
    // be masked as well.
    static const QRegularExpression time(QStringLiteral("\\d\\d:\\d\\d:\\d\\d"));
    return html.replace(time, QStringLiteral("TT"));
}

// Ends inside an <i> that it opens for the message body, which is why the expected fragments close
// with "</i></p></div>" after the message. It fits only fragments that have passed through
// withoutTime, since it holds TT in place of the digits.
const QString kTimePart =
    u("&nbsp;<font class = \"col7c7c7c\">TT</font></i></p><p><i style=\"word-break:break-all;\" "
      "class=\" pl20\">");

// The helpers write users, anchor and own record straight into the room's manager, and the
// MessageManager under test finds them there when it builds a fragment. GoogleTest makes a new
// fixture object for each test, so a switch such as SetRejectPicture does not carry over through
// `messages`.
class MessageManagerTest : public RoomFixture
{
protected:
    // Both users have VIP level 0 and vest level 0, so their names come out grey and without a
    // vest picture. Tests that need a rank add another user or set the own record.
    MessageManagerTest()
    {
        addUser(kOwnUserId, u("self"), 10, 0, 0, 1);
        addUser(kOtherSender, u("other"), 20, 0, 0, 1);
    }

    // `inList` puts the user in the channel list instead of the id map, never in both, so a test
    // can prove that a lookup reaches the list too. The record is filled before the lock is taken,
    // and the lock then covers whichever container is changed.
    void addUser(qint64 id, const QString& nick, qint64 number, int vip, int level, int gender,
                 bool inList = false)
    {
        SHOW_USER_INFO user;
        user.m_nUserID = id;
        user.m_strNickName = nick;
        user.m_nLumonum = number;
        user.m_nVipLevel = vip;
        user.m_nVestLevel = level;
        user.m_nSex = gender;
        QMutexLocker locker(&manager().m_onlineUserMutex);
        if (inList) {
            manager().m_ChannelUserList.append(user);
        } else {
            manager().m_userInfoMap.insert(id, user);
        }
    }

    // The two ids are set separately because different checks use them: a gift is dropped when its
    // giver equals m_nUserID, while the notice about giving flowers to oneself depends on
    // m_Anchor_id. This record has its own mutex, not the one that guards the user containers.
    void setAnchor(qint64 userId, qint64 anchorId, const QString& name, int level, int gender)
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curAnchorInfo.m_nUserID = userId;
        manager().m_curAnchorInfo.m_Anchor_id = anchorId;
        manager().m_curAnchorInfo.m_strAnchorText = name;
        manager().m_curAnchorInfo.m_nVestLevel = level;
        manager().m_curAnchorInfo.m_nSex = gender;
    }

    // Changes only the current user's record. The map entry that the constructor added for the
    // same id keeps VIP level 0, so a test can tell which of the two was read.
    void setOwnRecord(int vip, int level)
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curUserInfo.m_nVipLevel = vip;
        manager().m_curUserInfo.m_nVestLevel = level;
    }

    MessageManager messages;
};

// In "b" the first digit gives <strong> and the third gives <u>, as "100" here and "001" in the
// private message test show. The object is put directly before the text and must not appear in the
// fragment.
const char kHeader[] =
    R"({"b":"100","c":"#ff0000","f":"Arial","nickname":"x","nmanagelel":0,"noblelel":0,"s":15})";

TEST_F(MessageManagerTest, OwnPublicMessageHasNoLinkAndOthersLinkToTheirId)
{
    // The comparison is exact, down to the blank in "</span >". The size from the header is
    // written in pt for public messages, while private ones use px.
    const QString span =
        u("<span style=\"font-family:'Arial'; font-size:15pt; color:#ff0000;\"><strong>hi "
          "<img src=\"qrc:/exp/exp/10.gif\"/></strong></span >");
    const QString text = u(kHeader) + u("hi [微笑]");

    EXPECT_EQ(withoutTime(messages.GetPublicChatHtml(kOwnUserId, text)),
              u("<div class=\"mt10\"><p class=\"pl6\"><i class=\"pr2\">"
                "<cite class=\"col808080\">self(10)</cite>") +
                  kTimePart + span + u("</i></p></div>"));
    EXPECT_EQ(withoutTime(messages.GetPublicChatHtml(kOtherSender, text)),
              u("<div class=\"mt10\"><p class=\"pl6\"><i class=\"pr2\">"
                "<a href=\"userid:8589934599\"><cite class=\"col808080\">other(20)</cite></a>") +
                  kTimePart + span + u("</i></p></div>"));
}

// The header "{}" sets no style, leaving the name and the vest as the subject. VIP level 3 turns
// the name red; vest level 4 with gender 1 gives picture 07, and level 3 with gender 2 gives 06.
TEST_F(MessageManagerTest, VipNamesAreRedAndManagersCarryTheirVest)
{
    addUser(4004, u("vip"), 40, 3, 4, 1);
    addUser(5005, u("ca"), 50, 0, 3, 2);
    const QString a = messages.GetPublicChatHtml(4004, u("{}x"));
    EXPECT_TRUE(a.contains(u("<cite class=\"cold90000\">vip(40)")));
    EXPECT_TRUE(a.contains(u("<img src=\"qrc:/ChatWidget/pic_ico_vest_07\"/></i>")));
    const QString b = messages.GetPublicChatHtml(5005, u("{}x"));
    EXPECT_TRUE(b.contains(u("pic_ico_vest_06")));

    // Private messages show the vest only above level 3.
    EXPECT_TRUE(
        messages.GetPrivateChatHtml(4004, kOwnUserId, u("x")).contains(u("pic_ico_vest_07")));
    // This user has vest level 3, which is enough for a picture in public but not in private.
    EXPECT_FALSE(messages.GetPrivateChatHtml(5005, kOwnUserId, u("x")).contains(u("pic_ico_vest")));
}

// Gender 1 selects the first picture of a row and other values the second, here tried with 0. The
// numbers do not rise with the level: level 6 uses 03 and 04, below the 05 of level 3.
TEST_F(MessageManagerTest, VestPicturesByLevelAndGender)
{
    const struct
    {
        int level;
        const char* male;
        const char* other;
    } cases[] = {{3, "05", "06"}, {4, "07", "08"}, {5, "09", "10"}, {6, "03", "04"}};
    for (const auto& c : cases) {
        EXPECT_EQ(messages.GetVestIconHtml(1, c.level),
                  u("<img src=\"qrc:/ChatWidget/pic_ico_vest_%1\"/></i>").arg(u(c.male)));
        EXPECT_EQ(messages.GetVestIconHtml(0, c.level),
                  u("<img src=\"qrc:/ChatWidget/pic_ico_vest_%1\"/></i>").arg(u(c.other)));
    }
    // Levels on both sides of the range 3 to 6, including a negative one, must give an empty
    // string rather than a link to a picture.
    for (int level : {0, 1, 2, 7, 8, -1}) {
        EXPECT_TRUE(messages.GetVestIconHtml(1, level).isEmpty()) << level;
    }
}

// The raw string passes \" on to the JSON parser, which turns it into a real quote inside the
// colour value. Name and text are escaped and stay readable, whereas a font or colour containing
// quotes is dropped whole, leaving an empty property beside the valid size 12.
TEST_F(MessageManagerTest, HostileNameAndMessageShowAsText)
{
    addUser(6006, u("<img src=x onerror=alert(1)>\"'&"), 60, 0, 0, 1);
    const QString html = messages.GetPublicChatHtml(
        6006, u(R"({"b":"000","c":"#000000\" onmouseover=\"x","f":"A','B","s":12}<b>bold</b>)"));
    EXPECT_TRUE(html.contains(u("&lt;img src=x onerror=alert(1)&gt;&quot;&#39;&amp;(60)")));
    EXPECT_TRUE(html.contains(u("&lt;b&gt;bold&lt;/b&gt;")));
    EXPECT_TRUE(html.contains(u("font-family:''; font-size:12pt; color:;")));
    EXPECT_FALSE(html.contains(u("<b>")));
    EXPECT_FALSE(html.contains(u("onmouseover=\"")));

    // The arguments are administrator, user and room, but the sentence names the user first, so
    // three different special characters show that each lands in its own place.
    const QString notice = messages.TickOutOfChannel(u("<a>"), u("x\"y"), u("r&d"));
    EXPECT_TRUE(notice.contains(u("通知：用户[x&quot;y]被管理员[&lt;a&gt;]请出[r&amp;d]频道。")));
}

// Id 999 is in neither container. A private message needs both sides to be known, so it is tried
// once as sender and once as receiver.
TEST_F(MessageManagerTest, UnknownSenderGivesNothing)
{
    EXPECT_TRUE(messages.GetPublicChatHtml(999, u("{}x")).isEmpty());
    EXPECT_TRUE(messages.GetPrivateChatHtml(999, kOwnUserId, u("x")).isEmpty());
    EXPECT_TRUE(messages.GetPrivateChatHtml(kOwnUserId, 999, u("x")).isEmpty());
}

// With pictures rejected, two emoticons alone leave no text and the whole message disappears,
// while "a[微笑]b" becomes "ab" with nothing in the gap. The private message keeps its picture under
// the same setting.
TEST_F(MessageManagerTest, RejectedPicturesDropEmoticonOnlyPublicMessagesButNotPrivateOnes)
{
    messages.SetRejectPicture(true);
    EXPECT_TRUE(messages.GetPublicChatHtml(kOtherSender, u("{}[微笑][大笑]")).isEmpty());
    const QString mixed = messages.GetPublicChatHtml(kOtherSender, u("{}a[微笑]b"));
    EXPECT_TRUE(mixed.contains(u(";\">ab</span >")));
    EXPECT_TRUE(messages.GetPrivateChatHtml(kOtherSender, kOwnUserId, u("[微笑]"))
                    .contains(u("<img src=\"qrc:/exp/exp/10.gif\"/>")));
}

// The own user is never named: as sender the line reads "你对…说", as receiver "…对你说", and the link
// is the partner's in both. The first text has no header and gets no span; the second has a header
// without "f", which leaves the font family empty.
TEST_F(MessageManagerTest, PrivateMessagesNameThePartnerOnTheRightSide)
{
    const QString user =
        u("<a href=\"userid:8589934599\"><cite class=\"col808080\">other(20)</cite></a>");
    const QString start = u("<div class=\"mt10\"><p class=\"pl6\"><i class=\"pr2\">");
    EXPECT_EQ(withoutTime(messages.GetPrivateChatHtml(kOwnUserId, kOtherSender, u("a < b [微笑]"))),
              start + u("你对") + user + u("说") + kTimePart +
                  u("a &lt; b <img src=\"qrc:/exp/exp/10.gif\"/></i></p></div>"));
    EXPECT_EQ(withoutTime(messages.GetPrivateChatHtml(kOtherSender, kOwnUserId,
                                                      u(R"({"b":"001","c":"#0000ff","s":14}x)"))),
              start + user + u("对你说") + kTimePart +
                  u("<span style=\"font-family:''; font-size:14px; color:#0000ff;\"><u>x</u></span "
                    "></i></p></div>"));
}

// A header is one line that ends with the time: a 150-character name (with
// its number) is drawn at most 160 pixels wide and ends with "…", its whole
// text in the cite's title, so the time and "说" stay on the line.
TEST_F(MessageManagerTest, LongNamesAreCutInTheHeaderBeforeTheTime)
{
    // One piece has 14 characters, so the name has 210. It already contains "&amp;", which must be
    // escaped again to "&amp;amp;" so that the name shows exactly as typed.
    const QString longName = u("<b>M&amp;</b>长").repeated(15);
    addUser(5005, longName, 50, 0, 0, 1);
    const QString cite = u("<cite class=\"col808080\" title=\"") + ChatHtml::escape(longName) +
                         u("\" style=\"display:inline-block; max-width:160px; overflow:hidden; "
                           "text-overflow:ellipsis; white-space:nowrap; vertical-align:bottom;\">") +
                         ChatHtml::escape(longName) + u("(50)</cite></a>");
    // Private and public headers must produce the same shortened cite. The number "(50)" belongs
    // to the visible text but not to the title.
    for (const QString& html : {messages.GetPrivateChatHtml(5005, kOwnUserId, u("x")),
                                messages.GetPublicChatHtml(5005, u("{}x"))}) {
        EXPECT_TRUE(withoutTime(html).contains(cite)) << html.toStdString();
    }
    EXPECT_TRUE(withoutTime(messages.GetPrivateChatHtml(5005, kOwnUserId, u("x")))
                    .contains(cite + u("对你说") + kTimePart));
    // Names that fit keep the plain cite.
    addUser(5006, u("十二个字的名字正好十二个"), 51, 0, 0, 1);
    // Twelve characters stay below the limit, so neither title nor style is added.
    EXPECT_TRUE(messages.GetPrivateChatHtml(5006, kOwnUserId, u("x"))
                    .contains(u("<cite class=\"col808080\">十二个字的名字正好十二个(51)</cite>")));
}

// VIP level 0 gives an "rf_" picture and a higher level a "bf_" one, followed by the number of
// flowers: three from "other" is rf_3, five from the VIP is bf_5. One giver is only in the id map
// and the other only in the channel list, so both must be searched. The anchor's level 6 and
// gender 1 add vest 03.
TEST_F(MessageManagerTest, FlowerGiftShowsThePictureOfTheGiversRank)
{
    setAnchor(kAnchor, 77, u("<anchor>"), 6, 1);
    addUser(4004, u("vip"), 40, 2, 0, 1, true);
    const QString plain = messages.GetSendFlowerHtml(kOtherSender, 0, 3);
    EXPECT_EQ(plain, u("<div class=\"mt10\"><p class=\"pl6\"><i class=\"pr2\">"
                       "<cite class=\"col808080\">other&nbsp;送给&nbsp;"
                       "<img src=\"qrc:/ChatWidget/pic_ico_vest_03\"/></i>&lt;anchor&gt;</cite><br>"
                       "<i style=\"word-break:break-all;\"></i>"
                       "<img src=\"qrc:/ChatWidget/rf_3\"/></i></p></div>"));
    EXPECT_TRUE(messages.GetSendFlowerHtml(4004, 0, 5).contains(u("qrc:/ChatWidget/bf_5")));

    // The own record is used for the own gifts.
    setOwnRecord(1, 0);
    // The map entry of the own user has VIP level 0 and would give rf_1; bf_1 proves that the own
    // record was read.
    EXPECT_TRUE(messages.GetSendFlowerHtml(kOwnUserId, 0, 1).contains(u("qrc:/ChatWidget/bf_1")));
}

TEST_F(MessageManagerTest, FlowerGiftsThatAreNotShown)
{
    setAnchor(kOtherSender, 77, u("anchor"), 0, 1);
    EXPECT_TRUE(messages.GetSendFlowerHtml(kOtherSender, 0, 1).isEmpty()) << "from the anchor";
    // Moves the anchor back to an id that is not a giver, so the checks that follow cannot be
    // empty merely because the giver is the anchor.
    setAnchor(kAnchor, 77, u("anchor"), 0, 1);
    EXPECT_TRUE(messages.GetSendFlowerHtml(999, 0, 1).isEmpty()) << "unknown giver";
    // Counts 0 and 6 lie just outside the 1 to 5 for which the test above expects pictures.
    EXPECT_TRUE(messages.GetSendFlowerHtml(kOwnUserId, 0, 0).isEmpty());
    EXPECT_TRUE(messages.GetSendFlowerHtml(kOwnUserId, 0, 6).isEmpty());
    // Comes last because the switch stays on for this object and would hide the causes tested
    // before it.
    messages.SetRejectPicture(true);
    EXPECT_TRUE(messages.GetSendFlowerHtml(kOwnUserId, 0, 2).isEmpty()) << "pictures rejected";
}

// Inserts `text` as it is, so expected texts must be written in escaped form, such as "&lt;s&gt;"
// in the broadcast row. The mic order notice quotes its picture address and cannot be compared
// through this frame.
QString notice(const QString& text)
{
    return u("<div class=\"mt10\"><p class=\"pl6\" style=\"word-break:break-all;\">"
             "<img src=qrc:/ChatWidget/ico_title!/><i class=\"plr4\"><span class=\"col00425e\">") +
           text + u("</span></i></p></div>");
}

// Overloads tell who acted: without an administrator's name the text says "你开启了" or "你禁止", with
// one it says "管理员[adm]". A mode or state without a sentence still returns the complete frame,
// either empty or with only the start of the text.
TEST_F(MessageManagerTest, NoticeTexts)
{
    // All fragments are built here, before the first comparison. The state 2^32 + 23 must give an
    // empty notice: narrowed to 32 bits it would be 23, which has a text of its own. The broadcast
    // row keeps "[微笑]" as text instead of turning it into a picture.
    const struct
    {
        QString html;
        const char* text;
    } cases[] = {
        {messages.ChannelDisableWord(1),
         "通知：当前频道开启了禁止所有人打字，当前频道中黄马以下身份的人都不可以打字。"},
        {messages.ChannelDisableWord(0), "通知：当前频道"},
        {messages.DisableWord(0),
         "通知：你开启了允许所有人打字，当前频道中未被管理员禁言的人都可以打字了。"},
        {messages.DisableWord(2),
         "通知：你开启了禁止游客打字，当前频道中游客身份的人都不可以打字。"},
        {messages.DisableWord(9), ""},
        {messages.DisableWord(u("adm"), 1),
         "通知：管理员[adm]开启了禁止所有人打字，当前频道中黄马以下身份的人都不可以打字。"},
        {messages.DisableWord(u("adm"), 9), "通知：管理员[adm"},
        {messages.DisableTalkOrWord(u("adm"), u("bob"), true, true),
         "通知：管理员[adm]禁止[bob]使用语音聊天"},
        {messages.DisableTalkOrWord(u("adm"), false, false), "通知：管理员[adm]容许你使用文字聊天"},
        {messages.DisableTalkOrWord(true, false, u("bob")), "通知：你禁止[bob]使用文字聊天"},
        {messages.NoTalkOrWord(true), "通知：你被管理员禁止使用语音聊天"},
        {messages.IncreaseUserIdentity(u("adm"), u("bob"), u("游客"), u("会员")),
         "通知：[bob]的权限被[adm]从[游客]变成[会员]。"},
        {messages.MoveToBlackList(u("adm"), u("bob"), u("room"), u("spam")),
         "通知：用户[bob]被管理员[adm]请出[room]频道,并封了ID，理由：[spam]"},
        {messages.CheckAudioDevice(), "通知：请检测您的音频设备设置."},
        {messages.CheckVideoDevice(), "通知：请检测您的视频设备设置."},
        {messages.SetVedioAndAudioState(23), "上麦模式结束音频失败"},
        {messages.SetVedioAndAudioState(1), "媒体库初始化失败"},
        {messages.SetVedioAndAudioState(40), "超时."},
        // The refused steps of the user's own queue.
        {messages.SetVedioAndAudioState(36), "请求发言失败"},
        {messages.SetVedioAndAudioState(37), "停止发言失败"},
        {messages.SetVedioAndAudioState(20), "开始上麦模式失败"},
        {messages.SetVedioAndAudioState(0), ""},
        {messages.SetVedioAndAudioState(41), ""},
        {messages.SetVedioAndAudioState((Q_UINT64_C(1) << 32) + 23), ""},
        {messages.FlowerNumNotEnough(12), "对不起，鲜花数量不足！你还有12秒就可以获得一朵鲜花！"},
        {messages.ShowChannelBroadcast(u("<s>"),
                                       u(R"({"b":"000","c":"#112233","f":"Arial","s":10}[微笑])")),
         "频道广播：&lt;s&gt;说：<span style=\"font-family:'Arial'; font-size:10pt; "
         "color:#112233;\">[微笑]</span >"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.html, notice(u(c.text)));
    }
}

TEST_F(MessageManagerTest, MicOrderNoticeQuotesItsPicture)
{
    EXPECT_EQ(messages.EmbraceUserOnMicOrder(u("adm"), u("bob"), true),
              u("<div class=\"mt10\"><p class=\"pl6\" style=\"word-break:break-all;\">"
                "<img src=\"qrc:/ChatWidget/ico_title!\"/><i class=\"plr4\"><span "
                "class=\"col00425e\">通知：管理员[adm]已将[bob]抱上麦序</span></i></p></div>"));
    // With false the sentence changes to say that the user is already in the order, and the
    // administrator is no longer named.
    EXPECT_TRUE(messages.EmbraceUserOnMicOrder(u("adm"), u("bob"), false)
                    .contains(u("通知：[bob]已经在麦序中,不能重复抱麦.")));
}

// Only the anchor id equals the own user here, as the user id is kAnchor. The refusal then
// replaces the waiting time, so the 3 seconds passed in do not appear.
TEST_F(MessageManagerTest, TheAnchorCannotGiveFlowersToHimself)
{
    setAnchor(kAnchor, kOwnUserId, u("me"), 0, 1);
    EXPECT_EQ(messages.FlowerNumNotEnough(3), notice(u("对不起,不能给自己送花")));
}

} // namespace
