// The add-friend exchange in the instant-messaging windows, on the hub's
// signals with the network object faked: the asker's answer leads to the
// verification request, the asked user's prompt sends the choice, and the
// notice puts the new friend into the friends window and tells the asker.

#include "ImFriendRequests.h"
#include "ImSeCodeLink.h"
#include "ImWindowManager.h"

#include "ImTestSupport.h"
#include "PromptWidget.h"
#include "QImDataGlobalSingle.h"
#include "im/ImRequestSupport.h"
#include "testsupport/qt/QtWait.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <cstring>
#include <memory>

namespace {

using imtest::kOwnId;
using imtest::recordOf;
using imtest::valueOf;
using testsupport::qtWaitUntil;

// The fixture puts Bob in the friend list and leaves Frank out, so texts about Frank are expected
// to show the number 10006 where a listed friend would have a name.
constexpr qint64 kListedBob = 10002;
constexpr qint64 kAskedFrank = 10006;
// Words from another user that look like markup: the prompt has to show the tags as typed, not set
// the name in bold.
const char* const kHostileWords = "<b>Dave</b>";

// Views the record in place, with no copy, so the record has to stay alive until the call that
// reads these bytes has returned.
template <typename T> const char* recordBytes(const T& record)
{
    return reinterpret_cast<const char*>(&record);
}

// Finds the label by its object name and reads it unchecked: the prompt must exist and hold a
// label called m_textLabel.
QString promptTextOf(PromptWidget* prompt)
{
    return prompt->findChild<QLabel*>(QStringLiteral("m_textLabel"))->text();
}

// The click is delivered before this returns, which lets a test check at once what the button's
// handler did.
void pressPromptButton(PromptWidget* prompt, const char* button)
{
    QTest::mouseClick(prompt->findChild<QPushButton*>(QString::fromLatin1(button)),
                      Qt::LeftButton);
}

class ImFriendRequestsTest : public imtest::ImManagersTest
{
protected:
    // The profile and the friend branch are in place before the window manager is made, so it
    // starts with a signed-in Alice who has one friend. The journal is cleared last: the tests
    // count requests exactly, and whatever the set-up sent must not be among them.
    ImFriendRequestsTest()
    {
        USER_INFO profile = users->signedInProfile();
        profile.m_strNickName = QStringLiteral("Alice");
        users->setSignedInProfile(profile);
        CROWD_INFO branch;
        branch.m_nCrowdId = 1;
        branch.m_strCrowdName = QStringLiteral("我的好友");
        FriendBaseInfo info;
        info.m_nUserID = kListedBob;
        imtest::setText(info.m_szNickName, "Bob");
        branch.m_mapFriend.insert(kListedBob, info);
        {
            // The inner scope lets go of the mutex before the window manager is built, so code
            // that runs then can take it to read the friends.
            QMutexLocker locker(&users->m_dataMutex);
            users->m_crowInfoMap.insert(branch.m_nCrowdId, branch);
        }
        manager = std::make_unique<ImWindowManager>();
        // A fixed place gives the prompts a known centre to be compared with: without a window
        // frame it is (499, 379), as QRect takes the right edge as 899 and the bottom as 679.
        main.setGeometry(100, 80, 800, 600);
        manager->setMainWindow(&main);
        journal->clearCalls();
    }

    // The manager goes first, while the main window it was given and the base class's objects
    // still exist.
    ~ImFriendRequestsTest() override { manager.reset(); }

    ImFriendRequests* requests() const { return manager->friendRequests(); }
    // Reaches the tree through the application's top-level widgets, which include hidden windows.
    // The result is null when no friends window exists, and listed() walks it unchecked, so that
    // window must be there first.
    QTreeWidget* friendTree() const
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("ImFriendsWindow")) {
                return widget->findChild<QTreeWidget*>(QStringLiteral("friendTree"));
            }
        }
        return nullptr;
    }
    // Only rows with a parent count as friends. A branch is a top row, and its data must not be
    // mistaken for a user's id.
    bool listed(qint64 userId) const
    {
        for (QTreeWidgetItemIterator it(friendTree()); *it; ++it) {
            if ((*it)->parent() && (*it)->data(0, Qt::UserRole).toLongLong() == userId) {
                return true;
            }
        }
        return false;
    }
    void expectOverTheMainWindow(QWidget* prompt) const
    {
        EXPECT_TRUE(prompt->isVisible());
        EXPECT_EQ(prompt->frameGeometry().center(), main.frameGeometry().center());
    }

    QWidget main;
    std::unique_ptr<ImWindowManager> manager;
};

TEST_F(ImFriendRequestsTest, TheAnswerDecidesWhatTheAskerDoesNext)
{
    const struct
    {
        const char* what;
        quint16 verifyType;
        bool verificationSent;
        const char* told; // empty: nothing yet
    } cases[] = {
        {"added at once: the notice follows", 0, false, ""},
        {"asked: the verification request goes out", 1, true, ""},
        {"nobody adds this user", 2, false, "10006不接受好友请求。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        journal->clearCalls();
        // A notice left from the case before would spoil the check that nothing is told, so it is
        // hidden before the next request.
        if (requests()->notice()) {
            requests()->notice()->hide();
        }
        // The answer built below is given no user id. That 10006 still appears in the verification
        // request and in the notice comes from this call, which therefore has to precede each
        // answer.
        ASSERT_NE(users->SendFriendVerify(kAskedFrank), 0);
        AddFriendResponse_t answer{c.verifyType, 7};
        // The answer comes queued; a mark queued after it shows that it has
        // been handled, whatever it did.
        bool handled = false;
        onNetworkThread([&] {
            QImDataGlobalSingle::instance()->RecvMsg_AddFriendResponse(recordBytes(answer));
            // Qt delivers events of equal priority to one thread in the order they were posted, so
            // the mark cannot overtake the answer's own queued call.
            QMetaObject::invokeMethod(&scope, [&handled] { handled = true; }, Qt::QueuedConnection);
        });
        ASSERT_TRUE(qtWaitUntil([&] { return handled; }));
        const auto sent = callsOf("FriendVerification");
        ASSERT_EQ(sent.size(), c.verificationSent ? 1u : 0u);
        if (c.verificationSent) {
            const auto request = recordOf<FriendVerificationRequest_t>(sent.front().record);
            EXPECT_EQ(valueOf(request.user_id), static_cast<quint64>(kOwnId));
            EXPECT_EQ(valueOf(request.friend_id), static_cast<quint64>(kAskedFrank));
            EXPECT_EQ(valueOf(request.type), 1u);
            // The 7 is the answer's second value, handed back unchanged in the request.
            EXPECT_EQ(valueOf(request.question_type), 7u);
            // The greeting ends with the nickname the fixture gave the signed-in profile.
            EXPECT_STREQ(request.verify_msg, "你好，我是Alice");
        }
        if (*c.told) {
            ASSERT_NE(requests()->notice(), nullptr);
            EXPECT_EQ(promptTextOf(requests()->notice()), QString::fromUtf8(c.told));
            expectOverTheMainWindow(requests()->notice());
        } else {
            EXPECT_TRUE(!requests()->notice() || !requests()->notice()->isVisible());
        }
    }
}

TEST_F(ImFriendRequestsTest, TheAskerIsToldThatTheRequestWaitsOrCouldNotGo)
{
    for (const auto& [allowed, told] :
         {std::pair<quint16, const char*>{1, "已向10006发出好友请求，请等待对方确认。"},
          {0, "无法向10006发出好友请求。"}}) {
        FriendVerificationResponse_t answer{};
        answer.user_id = kOwnId;
        answer.friend_id = kAskedFrank;
        answer.is_allow = allowed;
        onNetworkThread([&] {
            QImDataGlobalSingle::instance()->RecvMsg_FriendVerificationResponse(recordBytes(answer));
        });
        // Waits for the text, not just for a notice: in the second pass the first one's notice may
        // still be there with the old words.
        ASSERT_TRUE(qtWaitUntil([&] {
            return requests()->notice() && promptTextOf(requests()->notice()) == QString::fromUtf8(told);
        }));
        expectOverTheMainWindow(requests()->notice());
    }
}

TEST_F(ImFriendRequestsTest, TheAskedUserAcceptsOrRefusesAtThePrompt)
{
    const struct
    {
        const char* button;
        quint16 code;
    } choices[] = {{"m_okBtn", 0}, {"m_cancelBtn", 1}};
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.button);
        journal->clearCalls();
        FriendVerificationRequest_t request{};
        request.user_id = 10004;
        request.friend_id = kOwnId;
        request.type = 1;
        std::strcpy(request.verify_msg, kHostileWords);
        onNetworkThread([&] {
            QImDataGlobalSingle::instance()->RecvMsg_FriendVerificationRequest(recordBytes(request));
        });
        // Visibility is part of the condition because the first pass leaves its prompt hidden, and
        // the same asker must be shown again in the second.
        ASSERT_TRUE(qtWaitUntil([&] {
            return requests()->requestPrompt(10004) &&
                   requests()->requestPrompt(10004)->isVisible();
        }));
        PromptWidget* prompt = requests()->requestPrompt(10004);
        expectOverTheMainWindow(prompt);
        EXPECT_EQ(promptTextOf(prompt), QStringLiteral("10004请求加您为好友。\n附言：<b>Dave</b>"));
        // The label's text reads the same whether or not its tags are interpreted, so only the
        // format proves that they are shown literally.
        EXPECT_EQ(prompt->findChild<QLabel*>(QStringLiteral("m_textLabel"))->textFormat(),
                  Qt::PlainText);
        EXPECT_EQ(prompt->findChild<QPushButton*>(QStringLiteral("m_okBtn"))->text(), "同意");
        EXPECT_EQ(prompt->findChild<QPushButton*>(QStringLiteral("m_cancelBtn"))->text(), "拒绝");
        EXPECT_TRUE(callsOf("AddFriendConfirm").empty()) << "nothing before the choice";

        pressPromptButton(prompt, choice.button);
        EXPECT_FALSE(prompt->isVisible());
        const auto sent = callsOf("AddFriendConfirm");
        ASSERT_EQ(sent.size(), 1u);
        const auto confirm = recordOf<AddFriendConfirmRequest_t>(sent.front().record);
        // The ids change sides against the request: there user_id was the asker, here it is the
        // user who answers. Accepting sends code 0, refusing 1.
        EXPECT_EQ(valueOf(confirm.user_id), static_cast<quint64>(kOwnId));
        EXPECT_EQ(valueOf(confirm.friend_id), 10004u);
        EXPECT_EQ(valueOf(confirm.code), choice.code);
    }
}

// The push names the asker by id only; an asker this client has not listed
// is asked for, and the prompt names him once his profile comes.
TEST_F(ImFriendRequestsTest, AnUnlistedAskerIsNamedOnceHisProfileComes)
{
    constexpr qint64 kAsker = 10005;
    FriendVerificationRequest_t request{};
    request.user_id = kAsker;
    request.friend_id = kOwnId;
    request.type = 1;
    std::strcpy(request.verify_msg, "你好，我是Erin");
    onNetworkThread([&] {
        QImDataGlobalSingle::instance()->RecvMsg_FriendVerificationRequest(recordBytes(request));
    });
    ASSERT_TRUE(qtWaitUntil([&] {
        return requests()->requestPrompt(kAsker) && requests()->requestPrompt(kAsker)->isVisible();
    }));
    PromptWidget* prompt = requests()->requestPrompt(kAsker);
    EXPECT_EQ(promptTextOf(prompt), QStringLiteral("10005请求加您为好友。\n附言：你好，我是Erin"));
    const auto asked = callsOf("GetUserInfo");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(valueOf(recordOf<GetUserInfoRequest_t>(asked.front().record).friend_id),
              static_cast<quint64>(kAsker));

    constexpr int kSequence = 9;
    // The number is recorded for the user information request first, and the answer then arrives
    // with the same one, so that it stands as the reply to that request.
    ImSeCodeLink::instance()->SetSeCode(static_cast<int>(detail::ImKey::GetUserInfo), kSequence);
    GetUserInfoResponse_t answer{};
    answer.user_id = static_cast<quint64>(kOwnId);
    answer.friend_id = static_cast<quint64>(kAsker);
    imtest::setText(answer.nick_name, "Erin");
    onNetworkThread([&] {
        users->RecvMsg_GetUserInfoResponse(reinterpret_cast<const char*>(&answer), kSequence);
    });
    // The prompt pointer taken earlier is used again: the open prompt is expected to change its
    // text in place, not to be replaced.
    ASSERT_TRUE(qtWaitUntil([&] { return promptTextOf(prompt).startsWith("Erin"); }))
        << promptTextOf(prompt).toStdString();
    EXPECT_EQ(promptTextOf(prompt), QStringLiteral("Erin请求加您为好友。\n附言：你好，我是Erin"));
}

TEST_F(ImFriendRequestsTest, TheNoticeAddsTheFriendToTheListAndTellsTheAsker)
{
    // Frank must be absent at first, or the wait below would prove nothing.
    ASSERT_FALSE(listed(kAskedFrank));
    AddFriendNotify_t notice{};
    notice.user_id = kOwnId; // the asker
    notice.friend_id = kAskedFrank;
    notice.code = 0;
    onNetworkThread(
        [&] { QImDataGlobalSingle::instance()->RecvMsg_AddFriendNotify(recordBytes(notice)); });
    ASSERT_TRUE(qtWaitUntil([&] { return listed(kAskedFrank); }));
    EXPECT_TRUE(listed(kListedBob));
    EXPECT_TRUE(users->isFriend(kAskedFrank));
    // The new friend's profile (with the others') is asked for.
    const auto asked = callsOf("GetFriendBaseInfoList");
    ASSERT_EQ(asked.size(), 1u);
    const std::string ids = asked.front().record;
    // The request is kept as raw bytes, so the ids are read from where the friend_id array begins:
    // entry 0 is 10002, entry 1 is 10006.
    const std::size_t idsAt = offsetof(GetFriendBaseInfoListRequest_t, friend_id);
    EXPECT_EQ(imtest::entryOf<quint64>(ids, idsAt, 0), static_cast<quint64>(kListedBob));
    EXPECT_EQ(imtest::entryOf<quint64>(ids, idsAt, 1), static_cast<quint64>(kAskedFrank));
    // There is no second wait, so the notice must already be up when the friend appears in the
    // list.
    ASSERT_NE(requests()->notice(), nullptr);
    EXPECT_EQ(promptTextOf(requests()->notice()), QStringLiteral("10006已成为您的好友。"));
    expectOverTheMainWindow(requests()->notice());
}

TEST_F(ImFriendRequestsTest, ARefusalTellsTheAskerAndAddsNobody)
{
    AddFriendNotify_t notice{};
    notice.user_id = kOwnId;
    notice.friend_id = kAskedFrank;
    notice.code = 1;
    onNetworkThread(
        [&] { QImDataGlobalSingle::instance()->RecvMsg_AddFriendNotify(recordBytes(notice)); });
    // Each test has its own window manager, so a notice can only stem from this refusal. Waiting
    // for it also gives the checks below their worth: before the refusal is handled they would
    // pass anyway.
    ASSERT_TRUE(qtWaitUntil([&] { return requests()->notice() != nullptr; }));
    EXPECT_EQ(promptTextOf(requests()->notice()), QStringLiteral("10006拒绝了您的好友请求。"));
    EXPECT_FALSE(users->isFriend(kAskedFrank));
    EXPECT_FALSE(listed(kAskedFrank));
    EXPECT_TRUE(callsOf("GetFriendBaseInfoList").empty());
}

} // namespace
