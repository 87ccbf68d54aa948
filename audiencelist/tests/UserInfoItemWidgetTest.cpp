// One row of the audience lists: the pictures each field chooses, what a
// row shows for each list kind, its margins and width, the card relay and
// the user menu on a right click.

#include "AncLevTipWidget.h"
#include "AudienceTestSupport.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using audiencetest::AudienceFixture;
using audiencetest::rowContents;
using audiencetest::UserSpec;

namespace {

// Checks the row widget from two sides. The static picture getters are called without a row and
// compared with resource paths, while the row tests take one full record, change a field or two,
// hand it to SetUserInfo with a list kind and read the labels back. Labels are addressed by
// position, so the tests depend on the order for each kind: in kind 0 the talk state is at 0, the
// VIP or platform picture at 1, the vest at 2, the name at 3, the class at 4, the noble badge at 5
// and the anchor level at 6. The last tests drive signals and mouse clicks and watch what the row
// emits or opens.
QString pic(const char* name)
{
    // An empty name gives an empty string instead of the bare folder prefix, so a table can write
    // "" for a value that must have no picture.
    return name[0] ? QStringLiteral(":/SceneAudienceWidget/") + QLatin1String(name) : QString();
}

// One number given to a getter and the picture it must choose; an empty picture means the getter
// returns an empty path.
struct IconCase
{
    int value;
    const char* picture;
};

TEST(UserInfoItemWidgetIcons, TalkStates)
{
    // Several states share a picture: 1 and 2 count as speaking, 3 and 7 as stopped. The values 10
    // and -1 lie just outside the known range and give no picture.
    const IconCase cases[] = {{0, "pic_mic_novoice"},
                              {1, "pic_mic_voice"},
                              {2, "pic_mic_voice"},
                              {3, "pic_mic_stopvoice"},
                              {7, "pic_mic_stopvoice"},
                              {8, "pic_linkmic_voice"},
                              {9, "pic_linkmic_novoice"},
                              {10, ""},
                              {-1, ""}};
    for (const IconCase& c : cases) {
        // The value is streamed into the message because all cases fail on the same line; without
        // it the failing case could not be told.
        EXPECT_EQ(UserInfoItemWidget::GetTalkStateIcon(c.value), pic(c.picture)) << c.value;
    }
}

TEST(UserInfoItemWidgetIcons, PlatformsAndVipLevels)
{
    const IconCase platforms[] = {{0, "pic_ico_06"}, {1, "pic_ico_06"}, {2, "pic_ico_04"},
                                  {3, "pic_ico_03"}, {4, "pic_ico_05"}, {5, "pic_ico_07"},
                                  {6, "pic_ico_08"}, {7, ""},           {-1, ""}};
    for (const IconCase& c : platforms) {
        EXPECT_EQ(UserInfoItemWidget::GetPlatformIcon(c.value), pic(c.picture)) << c.value;
    }
    // A level outside 1 to 6 does not give an empty path here, unlike an unknown platform: it
    // falls back to the picture that platforms 0 and 1 use.
    const IconCase vips[] = {{1, "pic_ico_vip1"},
                             {6, "pic_ico_vip6"},
                             {0, "pic_ico_06"},
                             {7, "pic_ico_06"},
                             {-1, "pic_ico_06"}};
    for (const IconCase& c : vips) {
        EXPECT_EQ(UserInfoItemWidget::GetVipIcon(c.value), pic(c.picture)) << c.value;
    }
}

TEST(UserInfoItemWidgetIcons, VestsByLevelAndGender)
{
    struct VestCase
    {
        int level;
        int gender;
        const char* picture;
    };
    // The picture numbers do not follow the levels, so they cannot be computed from them. Either
    // key can rule a picture out: levels 9 and -1 have none, and neither has the known level 3
    // with the unknown gender 2.
    const VestCase cases[] = {
        {0, 1, "pic_ico_vest_13"},
        {0, 0, "pic_ico_vest_14"},
        {1, 1, "pic_ico_vest_17"},
        {2, 0, "pic_ico_vest_12"},
        {3, 1, "pic_ico_vest_05"},
        {4, 1, "pic_ico_vest_07"},
        {5, 0, "pic_ico_vest_10"},
        {6, 1, "pic_ico_vest_03"},
        {7, 1, "pic_ico_vest_01"},
        {8, 0, "pic_ico_vest_02"},
        {9, 1, ""},
        {-1, 0, ""},
        {3, 2, ""},
    };
    for (const VestCase& c : cases) {
        EXPECT_EQ(UserInfoItemWidget::GetVestIcon(c.level, c.gender), pic(c.picture))
            << c.level << "/" << c.gender;
    }
}

TEST(UserInfoItemWidgetIcons, ClassNobleAndAnchorBands)
{
    // Neighbouring values sit on both sides of a band's edge: 14 gives picture 5 and 15 gives 7,
    // 248 gives 9 and 249 gives 11. An edge moved by one in the getter fails here. Level 0 shares
    // the picture of level 1, but a negative level has none.
    const IconCase classes[] = {{0, "pic_class_1"},
                                {1, "pic_class_1"},
                                {2, "pic_class_3"},
                                {3, "pic_class_4"},
                                {14, "pic_class_5"},
                                {15, "pic_class_7"},
                                {248, "pic_class_9"},
                                {249, "pic_class_11"},
                                {147264, "pic_class_19"},
                                {147265, "pic_class_20"},
                                {-5, ""}};
    for (const IconCase& c : classes) {
        EXPECT_EQ(UserInfoItemWidget::GetClassIcon(c.value), pic(c.picture)) << c.value;
    }
    const IconCase nobles[] = {{0, ""}, {1, "xu_16"}, {4, "bo_16"}, {7, "wa_16"}, {8, ""}};
    for (const IconCase& c : nobles) {
        EXPECT_EQ(UserInfoItemWidget::GetNobleIcon(c.value), pic(c.picture)) << c.value;
    }
    // The bands are ten levels wide and start at 1: 10 is still in the first, 11 opens the second,
    // 40 ends the fourth and 41 opens the fifth. Level 0 has no picture.
    const IconCase anchors[] = {{0, ""},
                                {1, "icon_ancLev_01"},
                                {10, "icon_ancLev_01"},
                                {11, "icon_ancLev_02"},
                                {40, "icon_ancLev_04"},
                                {41, "icon_ancLev_05"},
                                {-1, "icon_ancLev_05"}};
    for (const IconCase& c : anchors) {
        EXPECT_EQ(UserInfoItemWidget::GetAncLevIcon(c.value), pic(c.picture)) << c.value;
    }
}

// The row's label of the user's name (the labels of kind 0).
QLabel* nameLabel(UserInfoItemWidget* row)
{
    QLabel* name = nullptr;
    // The loop ends at the first index for which GetLabel returns null. Searching by label kind
    // lets one test serve all three list kinds, where the name stands at position 3, 2 or 1.
    for (int i = 0; QWidget* widget = row->GetLabel(i); ++i) {
        // The cast gives null for a widget of another class, which is then skipped.
        auto* label = qobject_cast<LumoLabelTip*>(widget);
        if (label && label->LabelType() == 0) {
            name = label;
        }
    }
    // Null when the row has no name label, so callers assert on it before use. With several
    // matches the last would win.
    return name;
}

class UserInfoItemWidgetTest : public AudienceFixture
{
protected:
    // The values are picked so that each label of a kind 0 row has content of its own: talk state
    // 3, platform 2, a man's vest 4, class level 15, noble level 1 and anchor level 12, which lies
    // in the second band. The VIP level is 0 so that the platform picture shows. Each call returns
    // a new record, so a test may change its copy freely.
    static SHOW_USER_INFO fullRecord()
    {
        SHOW_USER_INFO user;
        user.m_nUserID = 77;
        user.m_nLumonum = 123456;
        user.m_strNickName = QStringLiteral("张三");
        user.m_nSex = 1;
        user.m_nPlatformType = 2;
        user.m_nLevel = 15;
        user.m_nVipLevel = 0;
        user.m_nVestLevel = 4;
        user.m_nNobleLevel = 1;
        user.m_nAnchorLevel = 12;
        user.m_nTalkType = 3;
        return user;
    }
};

TEST_F(UserInfoItemWidgetTest, EachListKindShowsItsLabelsInOrder)
{
    struct KindCase
    {
        int kind;
        std::vector<QString> contents;
    };
    // Kind 0 shows seven labels, kind 1 drops the platform, class, noble and anchor pictures, and
    // kind 2 drops the talk state as well. The unknown kind 5 leaves the row without labels.
    const KindCase cases[] = {
        {0,
         {pic("pic_mic_stopvoice"), pic("pic_ico_04"), pic("pic_ico_vest_07"),
          QStringLiteral("text:张三"), pic("pic_class_7"), pic("xu_16"), pic("icon_ancLev_02")}},
        {1, {pic("pic_mic_stopvoice"), pic("pic_ico_vest_07"), QStringLiteral("text:张三")}},
        {2, {pic("pic_ico_vest_07"), QStringLiteral("text:张三")}},
        {5, {}},
    };
    for (const KindCase& c : cases) {
        UserInfoItemWidget row;
        row.SetUserInfo(fullRecord(), c.kind);
        EXPECT_EQ(rowContents(&row), c.contents) << "kind " << c.kind;
    }
}

// The gender chooses the vest picture only; a noble badge names its title,
// since the baron's badge (男) reads as a gender otherwise.
TEST_F(UserInfoItemWidgetTest, GenderChoosesTheVestAndTheNobleBadgeNamesItsTitle)
{
    struct GenderCase
    {
        int sex;
        int noble;
        const char* vest;
        const char* badge;
        const char* title;
    };
    // The first two cases differ in gender alone, so the vest must change from 08 to 07 while
    // badge and title stay the same. Noble level 0 has neither badge nor title.
    const GenderCase cases[] = {{0, 2, "pic_ico_vest_08", "na_16", "男爵"},
                                {1, 2, "pic_ico_vest_07", "na_16", "男爵"},
                                {0, 1, "pic_ico_vest_08", "xu_16", "勋爵"},
                                {1, 7, "pic_ico_vest_07", "wa_16", "国王"},
                                {1, 0, "pic_ico_vest_07", "", ""}};
    for (const GenderCase& c : cases) {
        SHOW_USER_INFO user = fullRecord();
        user.m_nSex = c.sex;
        user.m_nNobleLevel = c.noble;
        UserInfoItemWidget row;
        row.SetUserInfo(user, 0);
        const std::vector<QString> contents = rowContents(&row);
        // Stops the test here if a label is missing, since the indexing below does no range check.
        ASSERT_EQ(contents.size(), 7u);
        EXPECT_EQ(contents[2], pic(c.vest)) << c.sex << "/" << c.noble;
        EXPECT_EQ(contents[5], pic(c.badge)) << c.sex << "/" << c.noble;
        // The label exists even for noble level 0; it then has an empty picture and an empty tool
        // tip.
        const QWidget* badge = row.GetLabel(5);
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->toolTip(), QString::fromUtf8(c.title)) << c.sex << "/" << c.noble;
    }
}

TEST_F(UserInfoItemWidgetTest, VipLevelChoosesPictureAndNameColour)
{
    struct VipCase
    {
        int vip;
        const char* picture;
        QColor colour;
    };
    // Picture and colour follow different rules. Level 7 has no picture of its own and gets the
    // fallback, yet its name is red; -1 gets the same fallback with a black name. Only level 0
    // lets the platform picture through.
    const VipCase cases[] = {{3, "pic_ico_vip3", QColor(Qt::red)},
                             {-1, "pic_ico_06", QColor(0, 0, 0)},
                             {7, "pic_ico_06", QColor(Qt::red)},
                             {0, "pic_ico_04", QColor(0, 0, 0)}}; // platform picture
    for (const VipCase& c : cases) {
        SHOW_USER_INFO user = fullRecord();
        user.m_nVipLevel = c.vip;
        UserInfoItemWidget row;
        row.SetUserInfo(user, 0);
        EXPECT_EQ(rowContents(&row).at(1), pic(c.picture)) << c.vip;
        auto* name = qobject_cast<QLabel*>(row.GetLabel(3));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->palette().color(QPalette::WindowText), c.colour) << c.vip;
    }
}

TEST_F(UserInfoItemWidgetTest, EmptyNicknameShowsThePublicNumberOnlyInTheAudienceList)
{
    SHOW_USER_INFO user = fullRecord();
    user.m_strNickName.clear();
    UserInfoItemWidget audience;
    audience.SetUserInfo(user, 0);
    // The number is the record's m_nLumonum, not its user id 77. The name's index falls from 3 to
    // 2 to 1 below because the smaller kinds have fewer labels before it.
    EXPECT_EQ(rowContents(&audience).at(3), QStringLiteral("text:123456"));
    UserInfoItemWidget manager;
    manager.SetUserInfo(user, 1);
    EXPECT_EQ(rowContents(&manager).at(2), QStringLiteral("text:"));
    UserInfoItemWidget search;
    search.SetUserInfo(user, 2);
    EXPECT_EQ(rowContents(&search).at(1), QStringLiteral("text:"));
}

TEST_F(UserInfoItemWidgetTest, NamesAreShownAsTextNeverAsMarkup)
{
    SHOW_USER_INFO user = fullRecord();
    // Holds a tag without an end, a pair of tags and an entity. Read as rich text, the tags would
    // vanish and the entity would become a single character.
    user.m_strNickName = QStringLiteral("<img src=x><b>bold</b>&amp;");
    for (int kind : {0, 1, 2}) {
        UserInfoItemWidget row;
        row.SetUserInfo(user, kind);
        QLabel* name = nameLabel(&row);
        ASSERT_NE(name, nullptr) << kind;
        EXPECT_EQ(name->textFormat(), Qt::PlainText) << kind;
        // As written, as far as the row has room for it (then an ellipsis).
        QString shown = name->text();
        // The ellipsis is one character, U+2026, so removing one leaves the part of the name that
        // was kept. Only a shortened name must have a tool tip.
        if (shown.endsWith(QChar(0x2026))) {
            shown.chop(1);
            EXPECT_FALSE(name->toolTip().isEmpty()) << kind;
        }
        // Ten characters reach through "<img src=x", so the check below cannot pass on an empty or
        // nearly empty text.
        EXPECT_GE(shown.size(), 10) << kind;
        EXPECT_TRUE(user.m_strNickName.startsWith(shown)) << kind << shown.toStdString();
    }
}

// A name far longer than a row ends with "…" (whole in its tool tip), so
// that the pictures after it stay in the list; a short one is shown whole.
TEST_F(UserInfoItemWidgetTest, ALongNameEndsWithAnEllipsisAndStaysWholeInItsTip)
{
    SHOW_USER_INFO user = fullRecord();
    // Twelve characters repeated twenty times make 240, far more than fits into the 140 pixels
    // allowed below.
    user.m_strNickName = QStringLiteral("<i>很长的名字</i>").repeated(20);
    for (int kind : {0, 1, 2}) {
        UserInfoItemWidget row;
        row.SetUserInfo(user, kind);
        QLabel* name = nameLabel(&row);
        ASSERT_NE(name, nullptr) << kind;
        EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << kind << name->text().toStdString();
        EXPECT_LE(name->width(), 140) << kind;
        // Looks for the words between the tags only, so the test does not fix how the tip writes
        // the tags themselves.
        EXPECT_TRUE(name->toolTip().contains(QStringLiteral("很长的名字"))) << kind;
    }
}

TEST_F(UserInfoItemWidgetTest, LoadedPicturesWidenTheRowAndMissingOnesTakeNoRoom)
{
    // Test pictures: talk state 0 (16 wide), VIP 3 (20), vest 0/man (12),
    // class 1 (18), noble 1 (16), anchor band 1 (8); a state without a
    // picture adds nothing.
    SHOW_USER_INFO user = fullRecord();
    user.m_nTalkType = 0;
    user.m_nVipLevel = 3;
    user.m_nVestLevel = 0;
    user.m_nLevel = 1;
    user.m_nAnchorLevel = 1;
    UserInfoItemWidget row;
    // Taken before SetUserInfo, so that the difference is what the labels add.
    const int before = row.width();
    row.SetUserInfo(user, 0);
    // The six pictures add 90 in all. The noble picture's 16 comes from the record's unchanged
    // level 1, and the name's width is not part of the sum.
    EXPECT_EQ(row.width(), before + 16 + 20 + 12 + 18 + 16 + 8);
    EXPECT_EQ(row.GetLabel(0)->size(), QSize(16, 16));

    // The library ships a picture for every talk state it knows; a state it
    // does not know has none.
    user.m_nTalkType = 10;
    UserInfoItemWidget other;
    other.SetUserInfo(user, 1);
    EXPECT_EQ(other.GetLabel(0)->size(), QSize(0, 0));
}

TEST_F(UserInfoItemWidgetTest, TheAnchorLabelCarriesTheHoverCardForTheUser)
{
    SHOW_USER_INFO user = fullRecord();
    user.m_nAnchorLevel = 0; // no picture, the card is still there
    UserInfoItemWidget row;
    row.SetUserInfo(user, 0);
    auto* anchor = qobject_cast<LumoLabelTip*>(row.GetLabel(6));
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->property(UserInfoItemWidget::kPictureProperty).toString(), QString());
    // The label must hold the very card that the row hands out, not a second one; the checks below
    // then cover what the label would show.
    EXPECT_EQ(anchor->TipWidget(), row.GetTipWidget());
    EXPECT_EQ(row.GetTipWidget()->UserId(), 77);
    EXPECT_FALSE(row.GetTipWidget()->isVisible());
    auto* name = qobject_cast<LumoLabelTip*>(row.GetLabel(3));
    // The name has no card of its own. Hovering it goes out as a signal instead, which the relay
    // test below covers.
    EXPECT_EQ(name->TipWidget(), nullptr);
}

TEST_F(UserInfoItemWidgetTest, ListTypesSetTheirMargins)
{
    struct MarginCase
    {
        int type;
        QMargins margins;
    };
    // QMargins takes left, top, right, bottom, so the types differ mainly in their left indent;
    // types 2 and 3 share one setting.
    const MarginCase cases[] = {{0, QMargins(18, 0, 0, 0)},
                                {1, QMargins(10, 0, 0, 0)},
                                {2, QMargins(6, 0, 1, 0)},
                                {3, QMargins(6, 0, 1, 0)}};
    for (const MarginCase& c : cases) {
        UserInfoItemWidget row;
        row.SetListType(c.type);
        EXPECT_EQ(row.contentsMargins(), c.margins) << c.type;
        EXPECT_EQ(row.GetListType(), c.type);
        // Set after a known type, so that margins kept can be told from margins reset to a
        // default.
        row.SetListType(9); // unknown: margins stay
        EXPECT_EQ(row.contentsMargins(), c.margins) << c.type;
    }
}

TEST_F(UserInfoItemWidgetTest, HoverRequestsBecomeCardRequestsWithTheListsUserId)
{
    LumoListWidget list;
    auto* row = new UserInfoItemWidget;
    row->SetUserInfo(fullRecord(), 0);
    QSignalSpy spy(row, &UserInfoItemWidget::ShowUserInfoCard);

    // The row has its user record by now but no list item, and the id for the signal comes from
    // the item.
    row->HandSubWidgetSignal(true);
    EXPECT_EQ(spy.count(), 0) << "not in a list: nothing to say";

    list.InsertItem(0, row);
    // 8589934601, which needs more than 32 bits: cut to 32 it would arrive as 9. It also differs
    // from the record's id 77, so the check proves which of the two ids is sent.
    const qint64 bigId = (Q_INT64_C(1) << 33) + 9;
    list.SetItemData(0, bigId, -1);
    // The name label sends; entering it asks for the card, leaving hides it.
    auto* name = qobject_cast<LumoLabelTip*>(row->GetLabel(3));
    emit name->ShowUserInfoCard(true);
    emit name->ShowUserInfoCard(false);
    // Exactly two, so the request made before the row was in a list was dropped and not sent
    // later.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toLongLong(), bigId);
    EXPECT_TRUE(spy.at(0).at(1).toBool());
    EXPECT_FALSE(spy.at(1).at(1).toBool());
}

// Stands in for the user menu and notes each id it is prepared for. The slot needs Q_OBJECT, and a
// class with that macro in a .cpp file needs the generated .moc included at the end of the file.
class RecordingMenu : public QMenu
{
    Q_OBJECT

public:
    QList<qlonglong> prepared;

public slots:
    void ShowRightMenu(qlonglong id) { prepared.append(id); }
};

TEST_F(UserInfoItemWidgetTest, RightClickPopsTheMenuForOthersOnly)
{
    RecordingMenu menu;
    menu.addAction(QStringLiteral("entry"));
    UserInfoItemWidget other;
    // This row is in no list, so its id is set directly; the menu and the card signal must both
    // carry it.
    other.SetItemDate(55);
    other.SetItemMenu(&menu);
    // Gives the row a size that contains the click at (5, 5).
    other.resize(100, 22);
    QSignalSpy cards(&other, &UserInfoItemWidget::ShowUserInfoCard);
    QTest::mouseClick(&other, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    // Compares the whole list, so preparing the menu twice for one click would fail too.
    EXPECT_EQ(menu.prepared, (QList<qlonglong>{55}));
    EXPECT_TRUE(menu.isVisible());
    // The row's hover card goes away, so that it does not cover the menu.
    ASSERT_EQ(cards.count(), 1);
    EXPECT_EQ(cards.at(0).at(0).toLongLong(), 55);
    EXPECT_FALSE(cards.at(0).at(1).toBool());
    // Closed again so that the visibility checks below start from a hidden menu.
    menu.hide();

    UserInfoItemWidget own;
    own.SetItemDate(kOwnUserId);
    own.SetItemMenu(&menu);
    own.resize(100, 22);
    QTest::mouseClick(&own, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    // The count is still the 1 left by the first row, so the menu was not even prepared.
    EXPECT_EQ(menu.prepared.size(), 1) << "no menu on the own row";
    EXPECT_FALSE(menu.isVisible());

    // Another user's row, which would open the menu on a right click, so only the button can make
    // the difference.
    UserInfoItemWidget left;
    left.SetItemDate(56);
    left.SetItemMenu(&menu);
    left.resize(100, 22);
    QTest::mouseClick(&left, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(menu.isVisible());
}

} // namespace

#include "UserInfoItemWidgetTest.moc"
