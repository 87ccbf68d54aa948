// What the room's sanctions say in the room window: the public chat's notice
// lines for the manager who acted, the user concerned and everybody else,
// each change told once; and the kicked user's prompt with the manager's
// reason.

#include "ChatWidget.h"
#include "DataIntActGlobalSignal.h"
#include "PromptWidget.h"
#include "Show.h"
#include "ShowDataManager.h"
#include "ShowTestAccess.h"
#include "testsupport/qt/QtWait.h"

#include <QLabel>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QWebFrame>
#include <QWebView>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace shownotices {
namespace {

// Drives a real room window through reports made on the process-wide DataIntActGlobalSignal and
// reads back what the window displays. The fixture first fills the shared ShowDataManager with a
// room, the own user and three nicknames, and empties it again afterwards, since that object
// outlives each test. One test plays a script of sanctions against a single window and compares
// the notice lines gathered so far after every step. The other two pass a sanction against the own
// user to a common helper, which checks the prompt, the return to the lobby and the silence of the
// chat.
constexpr quint64 kRoom = 1001;
constexpr qint64 kErin = 10005; // the own user, a manager
constexpr qint64 kCarol = 10003;
constexpr qint64 kBob = 10002;

class ShowNoticesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShowDataManager& data = *ShowDataManager::instance();
        data.setCurrentChannelId(kRoom);
        // The kick and black-list lines quote this name, as in 请出[星光大厅]频道.
        data.m_curChannelInfo.m_strChannelName = QStringLiteral("星光大厅");
        // This id makes Erin the own user: a limit set on her reads 你 instead of a nickname, and a
        // notice naming her as the one who acted adds no line.
        data.m_curUserInfo.m_nUserID = kErin;
        data.m_curUserInfo.m_strNickName = QStringLiteral("Erin");
        QMutexLocker locker(&data.m_onlineUserMutex);
        // The typing and voice reports carry only ids, so the nicknames in their lines, such as
        // [Bob], depend on these entries. make_pair turns each literal into a plain pointer, which
        // gives the three pairs the one type the list needs.
        for (const auto& [id, name] :
             {std::make_pair(kCarol, "主播Carol"), std::make_pair(kBob, "Bob"),
              std::make_pair(kErin, "Erin")}) {
            SHOW_USER_INFO user;
            user.m_nUserID = id;
            user.m_strNickName = QString::fromUtf8(name);
            data.m_userInfoMap.insert(id, user);
        }
    }
    void TearDown() override
    {
        ShowDataManager& data = *ShowDataManager::instance();
        {
            // The inner block releases the mutex before the remaining resets, so
            // setCurrentChannelId does not run with it held, just as in SetUp.
            QMutexLocker locker(&data.m_onlineUserMutex);
            data.m_userInfoMap.clear();
        }
        data.m_curUserInfo = SHOW_USER_INFO();
        data.m_curChannelInfo.m_strChannelName.clear();
        data.setCurrentChannelId(0);
    }

    // The notice lines of the public chat, top to bottom.
    QStringList notices()
    {
        const auto* view =
            ShowTestAccess::publicChat(show)->findChild<QWebView*>(QStringLiteral("m_webView"));
        QStringList lines;
        for (const QString& line :
             view->page()->mainFrame()->toPlainText().split(QLatin1Char('\n'))) {
            // Other chat text is skipped by its missing prefix. A notice that contained a line
            // break would be returned only up to the break.
            if (line.trimmed().startsWith(QStringLiteral("通知："))) {
                lines << line.trimmed();
            }
        }
        return lines;
    }

    // Joins the texts of all labels with a bar, for searching and for the failure message. Callers
    // split at the bar again, so an expected text must not contain one.
    static QString promptText(const PromptWidget* prompt)
    {
        QStringList all;
        for (const QLabel* label : prompt->findChildren<QLabel*>()) {
            all << label->text();
        }
        return all.join(QLatin1Char('|'));
    }

    struct Told
    {
        QString reason;
        QString text;
    };
    // A sanction that puts the own user out, given with each reason: the
    // prompt over the room says the case's text, the room goes back to the
    // lobby each time, and the user's own chat says nothing of it.
    void expectToldAndSentBack(const std::function<void(const QString&)>& sanction,
                               const std::vector<Told>& cases)
    {
        // A place away from the screen's origin makes the centre check meaningful: without a
        // window frame, this rectangle's centre is (399, 299).
        show.setGeometry(50, 40, 700, 520);
        QSignalSpy back(&show, &Show::ReturnHallAddExitChannel);
        for (const Told& c : cases) {
            sanction(c.reason);
            const PromptWidget* prompt = ShowTestAccess::prompt(show);
            EXPECT_TRUE(prompt->isVisible()) << c.text.toStdString();
            EXPECT_EQ(prompt->frameGeometry().center(), show.frameGeometry().center())
                << "over the room, not at the screen's corner";
            // Splitting first compares whole labels. The text without a reason is the beginning of
            // the one with a reason, so a plain substring search would accept a prompt that still
            // showed 理由.
            EXPECT_TRUE(promptText(prompt).split(QLatin1Char('|')).contains(c.text))
                << promptText(prompt).toStdString();
            // Hidden again so that the next case's visibility check proves a new showing and not
            // one left over from this case.
            ShowTestAccess::prompt(show)->hide();
        }
        // The spy counts over all cases, so two reasons must give exactly two returns; a missing
        // or a doubled signal fails here.
        EXPECT_EQ(back.count(), static_cast<int>(cases.size()));
        EXPECT_TRUE(notices().isEmpty()) << "the sanctioned user's chat says nothing";
    }

    // Built before SetUp runs and destroyed after TearDown, so the window sees the shared data
    // both before it is filled and after it is cleared. Each test gets a new window with an empty
    // chat.
    Show show;
};

TEST_F(ShowNoticesTest, EachSanctionIsOneLineForWhomItConcerns)
{
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    struct Step
    {
        const char* name;
        std::function<void()> report;
        const char* line; // nullptr: nothing is said
    };
    // The order matters, because all steps share one window and a repeated change is silent only
    // after its first report. In the limit reports the last two numbers are the kind (2 typing, 1
    // voice) and the state (1 barred, 0 free); the Notify forms put the acting manager's id first.
    const Step steps[] = {
        {"erin bars bob from typing: her answer",
         [hub] { hub->UpdataUI_SetChannelLimitUser(kBob, 2, 1); }, "通知：你禁止[Bob]使用文字聊天"},
        {"and the room's notice of it, which she hears too",
         [hub] { hub->UpdataUI_NotifySetChannelLimitUser(kErin, kBob, 2, 1); }, nullptr},
        {"erin frees bob's voice", [hub] { hub->UpdataUI_SetChannelLimitUser(kBob, 1, 0); },
         "通知：你容许[Bob]使用语音聊天"},
        {"carol bars erin from typing",
         [hub] { hub->UpdataUI_NotifySetChannelLimitUser(kCarol, kErin, 2, 1); },
         "通知：管理员[主播Carol]禁止你使用文字聊天"},
        {"carol frees bob", [hub] { hub->UpdataUI_NotifySetChannelLimitUser(kCarol, kBob, 2, 0); },
         "通知：管理员[主播Carol]容许[Bob]使用文字聊天"},
        {"a ban of an unknown kind", [hub] { hub->UpdataUI_SetChannelLimitUser(kBob, 3, 1); },
         nullptr},
        {"erin stops all typing: her answer", [hub] { hub->UpdataUI_SetChannelWriteLimit(1); },
         "通知：你开启了禁止所有人打字，当前频道中黄马以下身份的人都不可以打字。"},
        {"and its notice", [hub] { hub->UpdataUI_NotifySetChannelWriteLimit(kErin, 1); }, nullptr},
        {"carol lets everyone type", [hub] { hub->UpdataUI_NotifySetChannelWriteLimit(kCarol, 0); },
         "通知：管理员[主播Carol]开启了允许所有人打字，当前频道中未被管理员禁言的人都可以打字了。"},
        {"erin makes bob a member",
         [hub] {
             // The last two numbers are the old and the new level: 0 to 2 reads from 游客 to 会员（R).
             hub->UpdataUI_ChannelManageUserInfo(QStringLiteral("Bob"), QStringLiteral("Erin"), 0,
                                                 2);
         },
         "通知：[Bob]的权限被[Erin]从[游客]变成[会员（R)]。"},
        {"the same change again (the notice before the answer)",
         [hub] {
             hub->UpdataUI_ChannelManageUserInfo(QStringLiteral("Bob"), QStringLiteral("Erin"), 0,
                                                 2);
         },
         nullptr},
        {"the change as the notice after the answer reports it",
         [hub] {
             hub->UpdataUI_ChannelManageUserInfo(QStringLiteral("Bob"), QStringLiteral("Erin"), 2,
                                                 2);
         },
         nullptr},
        {"carol makes bob a visitor again",
         [hub] {
             hub->UpdataUI_ChannelManageUserInfo(QStringLiteral("Bob"), QStringLiteral("主播Carol"),
                                                 2, 0);
         },
         "通知：[Bob]的权限被[主播Carol]从[会员（R)]变成[游客]。"},
        {"a level no manager gives",
         [hub] {
             hub->UpdataUI_ChannelManageUserInfo(QStringLiteral("Bob"), QStringLiteral("x"), 0, 7);
         },
         nullptr},
        {"erin kicks bob",
         [hub] {
             // The reason is passed along but the expected line leaves it out; for a bystander
             // only the black-list line quotes one.
             hub->UpdataUI_KickChannelUserReason(false, QStringLiteral("Erin"),
                                                 QStringLiteral("Bob"), 12, QStringLiteral("刷屏"));
         },
         "通知：用户[Bob]被管理员[Erin]请出[星光大厅]频道。"},
        {"carol black-lists bob",
         [hub] {
             hub->UPDataUI_NotifyChannelBlackList(false, QStringLiteral("主播Carol"),
                                                  QStringLiteral("Bob"), QStringLiteral("恶意刷屏"),
                                                  0);
         },
         "通知：用户[Bob]被管理员[主播Carol]请出[星光大厅]频道,并封了ID，理由：[恶意刷屏]"},
        {"carol takes bob off the black list again (on the management page)",
         [hub] {
             // Same report as the step before; the last argument alone, 0 there, turns it into a
             // removal.
             hub->UPDataUI_NotifyChannelBlackList(false, QStringLiteral("主播Carol"),
                                                  QStringLiteral("Bob"), QString(),
                                                  ShowDataManager::kRemovedFromBlackList);
         },
         "通知：用户[Bob]被管理员[主播Carol]移出了频道黑名单。"},
    };
    QStringList expected;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.report();
        if (step.line) {
            expected << QString::fromUtf8(step.line);
        }
        // Lines are written in order: a line said where nothing should be
        // shows up at the latest with the next expected one.
        EXPECT_TRUE(testsupport::qtWaitUntil([&] { return notices().size() >= expected.size(); }));
        // The wait ends on at least the expected number of lines, so this exact comparison is what
        // catches an extra, wrong or misplaced one. For a silent step the wait's condition already
        // holds.
        EXPECT_EQ(notices(), expected);
    }
    // Barring Erin from typing is told in the chat alone; the prompt is kept for sanctions that
    // put her out.
    EXPECT_FALSE(ShowTestAccess::prompt(show)->isVisible());
}

TEST_F(ShowNoticesTest, AKickedUserIsToldWhoKickedHerAndWhy)
{
    expectToldAndSentBack(
        [](const QString& reason) {
            // True as the first argument marks the own user as the one kicked. The markup in the
            // nickname is expected back unchanged, neither stripped nor escaped.
            DataIntActGlobalSignal::instance()->UpdataUI_KickChannelUserReason(
                true, QStringLiteral("<i>carol</i>"), QStringLiteral("Erin"), 12, reason);
        },
        {{QStringLiteral("刷屏"),
          QStringLiteral("您被管理员[<i>carol</i>]踢出了频道，理由：[刷屏]")},
         {QString(), QStringLiteral("您被管理员[<i>carol</i>]踢出了频道")}});
}

// Put on the room's black list, the user is told so and why, and leaves the
// room as a kicked user does.
TEST_F(ShowNoticesTest, ABlackListedUserIsToldWhyAndLeavesTheRoom)
{
    expectToldAndSentBack(
        [](const QString& reason) {
            // Here the reason comes before the final number, while the kick report has the number
            // first. With an empty reason the whole 理由 part is dropped, brackets included.
            DataIntActGlobalSignal::instance()->UPDataUI_NotifyChannelBlackList(
                true, QStringLiteral("主播Carol"), QStringLiteral("Erin"), reason, 0);
        },
        {{QStringLiteral("恶意刷屏"),
          QStringLiteral("您被管理员[主播Carol]请出了频道,并封了ID，理由：[恶意刷屏]")},
         {QString(), QStringLiteral("您被管理员[主播Carol]请出了频道,并封了ID")}});
}

} // namespace
} // namespace shownotices
