// 加为好友 in a room: the user menu (the chat's nickname menu and the audience
// list's) and the microphone queue's row menu reach the data library's
// add-friend request with their target's id; a request to oneself or to a
// friend is not sent, and the user reads why over the room window.

#include "Show.h"

#include "ImTestSupport.h"
#include "MicOrderWidget.h"
#include "PromptWidget.h"
#include "ShowDataManager.h"
#include "ShowGlobalSignal.h"
#include "ShowTestAccess.h"
#include "UserRightClickMenu.h"

#include <QAction>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

using imtest::kOwnId;
using imtest::kRoomOwnId;
using imtest::recordOf;

constexpr qint64 kMenuTarget = 10006;
constexpr qint64 kHeldFriend = 10002;

QString roomPromptText(PromptWidget* prompt)
{
    const auto* text = prompt->findChild<QLabel*>(QStringLiteral("m_textLabel"));
    return text ? text->text() : QString();
}

class ShowAddFriendTest : public imtest::ImManagersTest
{
protected:
    ShowAddFriendTest()
    {
        CROWD_INFO branch;
        branch.m_nCrowdId = 1;
        FriendBaseInfo info;
        info.m_nUserID = kHeldFriend;
        imtest::setText(info.m_szNickName, "Bob");
        branch.m_mapFriend.insert(kHeldFriend, info);
        QMutexLocker locker(&users->m_dataMutex);
        users->m_crowInfoMap.insert(branch.m_nCrowdId, branch);
    }

    // The ids the add-friend requests named, in order; each names the
    // signed-in user as the asker.
    std::vector<qint64> requested() const
    {
        std::vector<qint64> ids;
        for (const CoreFakeCall& call : callsOf("AddFriend")) {
            const auto request = recordOf<AddFriendRequest_t>(call.record);
            EXPECT_EQ(request.user_id, static_cast<quint64>(kOwnId));
            ids.push_back(static_cast<qint64>(request.friend_id));
        }
        return ids;
    }

    Show show;
};

TEST_F(ShowAddFriendTest, EveryMenuOfTheRoomSendsTheRequestForItsTarget)
{
    // The user menu's own entry, as a person chooses it.
    UserRightClickMenu* menu = show.userMenu();
    menu->ShowRightMenu(kMenuTarget);
    QAction* entry = nullptr;
    for (QAction* action : menu->findChildren<QAction*>()) {
        if (action->text() == QStringLiteral("加为好友") && action->isVisible()) {
            entry = action;
        }
    }
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    EXPECT_EQ(requested(), (std::vector<qint64>{kMenuTarget}));

    // The microphone queue's row menu names its row's user.
    emit show.micOrder()->AddFriendClicked(10007);
    EXPECT_EQ(requested(), (std::vector<qint64>{kMenuTarget, 10007}));
    EXPECT_FALSE(ShowTestAccess::prompt(show)->isVisible()) << "nothing to say yet";
}

TEST_F(ShowAddFriendTest, NoRequestGoesToOneselfOrToAFriend)
{
    show.setGeometry(60, 50, 900, 600);
    const struct
    {
        const char* what;
        qint64 target;
        const char* says;
    } cases[] = {
        {"the signed-in user", kOwnId, "不能加自己为好友。"},
        {"the own user of the room", kRoomOwnId, "不能加自己为好友。"},
        {"a friend", kHeldFriend, "Bob已经是您的好友。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PromptWidget* prompt = ShowTestAccess::prompt(show);
        prompt->hide();
        ShowGlobalSignal::instance()->menu_AddFriendClick(c.target);
        EXPECT_TRUE(requested().empty());
        EXPECT_TRUE(prompt->isVisible());
        EXPECT_EQ(roomPromptText(prompt), QString::fromUtf8(c.says));
        EXPECT_EQ(prompt->frameGeometry().center(), show.frameGeometry().center())
            << "over the room window";
    }
}

} // namespace
