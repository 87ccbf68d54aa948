// The sanction dialogs: what the black-list and kick confirmations send
// through the room hub to the room data manager and on to the network
// object, the checks on their input, and the freeze dialog's sections.

#include "CloseUserWidget.h"
#include "FreezeUserWidget.h"
#include "FreezeUserWidgetTestAccess.h"
#include "LumoPushButtonEx.h"
#include "LumoTextEdit.h"
#include "RoomTestSupport.h"
#include "TickOutChannelWidget.h"
#include "WidgetKitTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using roomtest::recordOf;
using roomtest::RoomFixture;
using roomtest::valueOf;

namespace {

// 34359738377, too large for 32 bits: an id cut down to 32 bits on its way to the request would
// arrive as 9 and fail the comparisons.
constexpr quint64 kBadUser = (Q_UINT64_C(1) << 35) + 9;

using widgetkittest::child;

// A click on the indicator: the centre of a wide check or radio button may
// lie beyond its text, where it does not react.
void clickIndicator(QAbstractButton* button)
{
    // Five pixels from the left edge, at half height, lies on the indicator in a left-to-right
    // layout, whatever the length of the text.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, button->height() / 2));
}

class SanctionDialogsTest : public RoomFixture
{
protected:
    // Drops what the base fixture's construction may have logged. Some tests compare the whole
    // journal with an empty list, so a leftover entry would fail them.
    SanctionDialogsTest() { journal().clearCalls(); }

    void click(QWidget& dialog, const char* button)
    {
        QTest::mouseClick(child<QPushButton>(dialog, button), Qt::LeftButton);
    }
};

// ---- Black list --------------------------------------------------------------

TEST_F(SanctionDialogsTest, BlackListSendsTheChosenReasonForTheTarget)
{
    struct Case
    {
        int index; // -1: untouched
        const char* reason;
    };
    // An untouched box must send its first reason, which makes the first entry as much a part of
    // the behaviour as the two that are picked.
    const Case cases[] = {{-1, "恶意刷屏"}, {1, "内容涉黄"}, {2, "攻击主播"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Without this the wait below would be satisfied by the previous case's call, and the
        // first entry would be the old request.
        journal().clearCalls();
        CloseUserWidget dialog;
        dialog.SetBeCloseUserInfo(kBadUser, QStringLiteral("bad"));
        dialog.show();
        if (c.index >= 0) {
            child<QComboBox>(dialog, "comboBox")->setCurrentIndex(c.index);
        }
        click(dialog, "m_okBtn");
        // The request passes through several objects after the click, so the test waits for it to
        // reach the network object before reading it.
        ASSERT_TRUE(waitForCalls("SetChannelBlackList", 1));
        const auto request =
            recordOf<SetChannelBlackListRequest_s>(callsOf("SetChannelBlackList")[0]);
        // In this request hacker_u is the user to be blocked and uid is the one who acts. The kick
        // request further down uses uid for its target instead, so the two are easily mixed up.
        EXPECT_EQ(valueOf(request.hacker_u), kBadUser);
        EXPECT_EQ(valueOf(request.uid), quint64(kOwnUserId));
        EXPECT_EQ(valueOf(request.channel_id), kChannelId);
        // Compared as bytes, which also pins the encoding of the reason on the wire to UTF-8.
        EXPECT_EQ(QByteArray(request.why), QByteArray(c.reason));
        EXPECT_EQ(dialog.Reason(), QString::fromUtf8(c.reason));
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST_F(SanctionDialogsTest, BlackListShowsTheNicknameAsTextAndOffersNoBanKinds)
{
    CloseUserWidget dialog;
    const QStringList reasons = {QStringLiteral("恶意刷屏"), QStringLiteral("内容涉黄"),
                                 QStringLiteral("攻击主播")};
    QComboBox* box = child<QComboBox>(dialog, "comboBox");
    QStringList items;
    for (int i = 0; i < box->count(); ++i) {
        items << box->itemText(i);
    }
    // The order counts as well as the content, since the previous test picks reasons by their
    // index.
    EXPECT_EQ(items, reasons);
    EXPECT_EQ(dialog.size(), QSize(446, 228));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(dialog.testAttribute(Qt::WA_TranslucentBackground));
    // The style sheet of the library's resources is in place.
    EXPECT_TRUE(dialog.styleSheet().contains(QStringLiteral("rgb(183, 95, 142)")));

    dialog.SetBeCloseUserInfo(kBadUser, QStringLiteral("<b>x</b>"));
    dialog.show();
    // Paints at once, so the name can be read afterwards whether it is filled in by the setter or
    // only while painting.
    dialog.repaint();
    QLabel* name = child<QLabel>(dialog, "m_userNameLabel");
    EXPECT_EQ(name->text(), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_FALSE(child<QRadioButton>(dialog, "radioButton")->isVisible());
    EXPECT_FALSE(child<QRadioButton>(dialog, "radioButton_2")->isVisible());
    // A second call on the open dialog must replace the first name, so one dialog can be used
    // again for another user.
    dialog.SetBeCloseUserInfo(kBadUser + 1, QStringLiteral("second"));
    dialog.repaint();
    EXPECT_EQ(name->text(), QStringLiteral("second"));
}

TEST_F(SanctionDialogsTest, CloseAndCancelSendNothing)
{
    // Both dialogs use the same object names for these buttons, so one loop covers the two.
    const char* buttons[] = {"m_closeBtn", "m_cancelBtn"};
    for (const char* button : buttons) {
        SCOPED_TRACE(button);
        CloseUserWidget blackList;
        blackList.SetBeCloseUserInfo(kBadUser, QStringLiteral("bad"));
        blackList.show();
        click(blackList, button);
        EXPECT_FALSE(blackList.isVisible());

        TickOutChannelWidget kick;
        // The value lies far below the limit of a signed 64-bit number, so the cast doesn't change
        // it.
        kick.SetBeTickOutUserId(static_cast<qint64>(kBadUser));
        kick.show();
        click(kick, button);
        EXPECT_FALSE(kick.isVisible());
    }
    // Gives queued calls a chance to run first. An empty journal right after the click would not
    // rule out a request still on its way.
    QCoreApplication::processEvents();
    EXPECT_EQ(journal().operations(), std::vector<std::string>{});
}

TEST_F(SanctionDialogsTest, AMissingStyleSheetFileLeavesTheStyle)
{
    TickOutChannelWidget kick;
    kick.setStyleSheet(QStringLiteral("QWidget { color: red; }"));
    // Not QWidget's setStyleSheet, which differs by one letter and takes the style text: this one
    // takes a file path. If the file can't be opened, the present style must stay and not be
    // replaced by an empty one.
    kick.SetStyleSheet(QStringLiteral("/nonexistent/kick.qss"));
    EXPECT_EQ(kick.styleSheet(), QStringLiteral("QWidget { color: red; }"));
}

// ---- Kick ------------------------------------------------------------------

TEST_F(SanctionDialogsTest, KickSendsMinutesAsSecondsWithTheReason)
{
    struct Case
    {
        const char* name;
        const char* minutes; // null: untouched
        QString reason;      // null: untouched
        quint32 seconds;
        QString sentReason;
    };
    // The dialog takes minutes and the request carries seconds: 12 * 60 = 720 and 30 * 60 = 1800.
    // Input that gives no positive number must send 0. For -5 the plain product is -300, which
    // would turn into 4294966996 in the unsigned field.
    const Case cases[] = {
        {"unchanged: 12 minutes and the prompt as the reason", nullptr, QString(), 720,
         QStringLiteral("在此输入踢出房间的理由最多40个汉字")},
        {"typed values", "30", QStringLiteral("刷屏"), 1800, QStringLiteral("刷屏")},
        {"not a number sends 0", "abc", QStringLiteral("r"), 0, QStringLiteral("r")},
        {"an empty count sends 0", "", QStringLiteral(""), 0, QString()},
        {"a negative count sends 0", "-5", QStringLiteral("r"), 0, QStringLiteral("r")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal().clearCalls();
        TickOutChannelWidget dialog;
        dialog.SetBeTickOutUserId(static_cast<qint64>(kBadUser));
        dialog.SetUserName(QStringLiteral("bad"));
        dialog.show();
        if (c.minutes != nullptr) {
            // setText places the value directly, so letters and a minus sign can get into the
            // field here, though the next test shows that typing them has no effect.
            child<QLineEdit>(dialog, "lineEdit")->setText(QString::fromLatin1(c.minutes));
        }
        // Null and empty differ here: a null reason leaves the prompt in the box, while an empty
        // one clears it and so sends an empty reason.
        if (!c.reason.isNull()) {
            child<LumoTextEdit>(dialog, "m_tickoutReasonTextEdit")->setPlainText(c.reason);
        }
        click(dialog, "m_okBtn");
        ASSERT_TRUE(waitForCalls("KickChannelUser", 1));
        const auto request = recordOf<KickChannelUserRequest_s>(callsOf("KickChannelUser")[0]);
        // Here uid is the user being kicked and operator_uid the one who acts.
        EXPECT_EQ(valueOf(request.uid), kBadUser);
        EXPECT_EQ(valueOf(request.operator_uid), quint64(kOwnUserId));
        EXPECT_EQ(valueOf(request.channel_id), kChannelId);
        EXPECT_EQ(valueOf(request.duration), c.seconds);
        EXPECT_EQ(QString::fromUtf8(request.reason), c.sentReason);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST_F(SanctionDialogsTest, KickMinutesTakeOnlyDigitsAndTheReasonsHaveTheirLimits)
{
    TickOutChannelWidget kick;
    kick.show();
    QLineEdit* minutes = child<QLineEdit>(kick, "lineEdit");
    EXPECT_EQ(minutes->text(), QStringLiteral("12"));
    // The field already holds 12, the same text that the keys below should produce. Without
    // clearing it, the check couldn't tell typed digits from the preset.
    minutes->clear();
    // Of the four keys only 1 and 2 get through; the letter and the minus sign are dropped.
    QTest::keyClicks(minutes, QStringLiteral("1a-2"));
    EXPECT_EQ(minutes->text(), QStringLiteral("12"));
    const LumoTextEdit* kickReason = child<LumoTextEdit>(kick, "m_tickoutReasonTextEdit");
    EXPECT_EQ(kickReason->maxLength(), 40);
    // The box starts with the prompt as its text.
    EXPECT_EQ(kickReason->toPlainText(), QStringLiteral("在此输入踢出房间的理由最多40个汉字"));
    EXPECT_EQ(child<QLabel>(kick, "m_userNameLabel")->text(), QStringLiteral("用户"));
    kick.SetUserName(QStringLiteral("<i>n</i>"));
    EXPECT_EQ(child<QLabel>(kick, "m_userNameLabel")->textFormat(), Qt::PlainText);

    // Never shown: the limit and the prompt have to be in place as soon as the dialog is
    // constructed.
    FreezeUserWidget freeze;
    LumoTextEdit* reason = child<LumoTextEdit>(freeze, "m_reasonTextEdit");
    EXPECT_EQ(reason->maxLength(), 500);
    EXPECT_EQ(reason->toPlainText(), QStringLiteral("在此输入冻结用户的理由最多500个字符"));
}

// ---- Freeze ----------------------------------------------------------------

TEST_F(SanctionDialogsTest, FreezeRadiosSwitchBetweenDurationAndMachineRows)
{
    FreezeUserWidget dialog;
    dialog.show();
    EXPECT_EQ(dialog.size(), QSize(448, 229));
    QWidget* time = child<QWidget>(dialog, "m_freTimeWidget");
    QWidget* machine = child<QWidget>(dialog, "m_frePcWidget");
    QRadioButton* byAccount = child<QRadioButton>(dialog, "m_freezeIdRadioButton");
    QRadioButton* byMachine = child<QRadioButton>(dialog, "m_freezePcRadioButton");
    EXPECT_TRUE(time->isVisible());
    EXPECT_FALSE(machine->isVisible());
    EXPECT_EQ(FreezeUserWidgetTestAccess::CheckedRadio(dialog), byAccount);

    clickIndicator(byMachine);
    EXPECT_FALSE(time->isVisible());
    EXPECT_TRUE(machine->isVisible());
    EXPECT_EQ(machine->height(), 30);
    EXPECT_EQ(FreezeUserWidgetTestAccess::CheckedRadio(dialog), byMachine);

    clickIndicator(byAccount);
    EXPECT_TRUE(time->isVisible());
    EXPECT_FALSE(machine->isVisible());
    EXPECT_EQ(time->height(), 30);

    // Called by anything but the two radios, both rows go.
    dialog.RadioChange();
    EXPECT_FALSE(time->isVisible());
    EXPECT_FALSE(machine->isVisible());
}

TEST_F(SanctionDialogsTest, FreezeCheckBoxesAreRememberedAndConfirmingSendsNothing)
{
    FreezeUserWidget dialog;
    dialog.show();
    // Opens the machine row first, so that it is visible before the check boxes get their clicks.
    clickIndicator(child<QRadioButton>(dialog, "m_freezePcRadioButton"));
    EXPECT_FALSE(FreezeUserWidgetTestAccess::IsDiskChecked(dialog));
    clickIndicator(child<QCheckBox>(dialog, "m_diskCheckBox"));
    EXPECT_TRUE(FreezeUserWidgetTestAccess::IsDiskChecked(dialog));
    EXPECT_FALSE(FreezeUserWidgetTestAccess::IsMacChecked(dialog));
    // The disk box is clicked a second time and ends cleared, while the other is clicked once and
    // ends set. Each remembered value must follow its own box.
    clickIndicator(child<QCheckBox>(dialog, "m_macCheckBox"));
    clickIndicator(child<QCheckBox>(dialog, "m_diskCheckBox"));
    EXPECT_FALSE(FreezeUserWidgetTestAccess::IsDiskChecked(dialog));
    EXPECT_TRUE(FreezeUserWidgetTestAccess::IsMacChecked(dialog));

    // Confirming only hides the dialog. The whole journal is compared, so a request of any kind
    // would fail the test.
    click(dialog, "m_okBtn");
    EXPECT_FALSE(dialog.isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(journal().operations(), std::vector<std::string>{});
}

} // namespace
