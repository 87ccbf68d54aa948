// The user menu's actions: the menu reports what was chosen through
// ShowGlobalSignal; the room window carries it out here, through the room
// hub's requests and the sanction dialogs.

#include "Show.h"

#include "ChatInfoEditWidget.h"
#include "ChatWidget.h"
#include "CloseUserWidget.h"
#include "DataIntActGlobalSignal.h"
#include "DialogPlacement.h"
#include "FreezeUserWidget.h"
#include "GlobalSignal.h"
#include "MicOrderWidget.h"
#include "ShowDataManager.h"
#include "QUserManger.h"
#include "ShowGlobalSignal.h"
#include "TickOutChannelWidget.h"

namespace {

// The server's codes of a personal block: the user's voice or text.
constexpr qlonglong kBlockVoice = 1;
constexpr qlonglong kBlockText = 2;
// The online-state answer describes a private-chat partner in a live room.
constexpr int kRoomPartnerMode = 2;

// Opens a sanction dialog over the room window it was asked from.
void bringUp(QWidget* dialog, const QWidget* room)
{
    DialogPlacement::openOver(dialog, room);
}

} // namespace

void Show::connectMenu()
{
    ShowGlobalSignal* menu = ShowGlobalSignal::instance();
    connect(menu, &ShowGlobalSignal::single_menu_PersonInfoClick, this, &Show::menuPersonInfo);
    connect(menu, &ShowGlobalSignal::single_menu_SendPriChatBroClick, this,
            &Show::menuSendPrivateChat);
    connect(menu, &ShowGlobalSignal::single_menu_AddToMicOrderClick, this,
            &Show::menuAddToMicOrder);
    connect(menu, &ShowGlobalSignal::single_menu_AddFriendClick, this, &Show::menuAddFriend);
    connect(m_micOrder, &MicOrderWidget::AddFriendClicked, this,
            [this](quint64 userId) { menuAddFriend(static_cast<qlonglong>(userId)); });
    connect(menu, &ShowGlobalSignal::single_menu_DisTalkClick, this, &Show::menuDisTalk);
    connect(menu, &ShowGlobalSignal::single_menu_DisWordClick, this, &Show::menuDisWord);
    connect(menu, &ShowGlobalSignal::single_menu_DisRecWordClick, this, &Show::menuRejectWords);
    connect(menu, &ShowGlobalSignal::single_menu_DisRecVolClick, this, &Show::menuRejectVoice);
    connect(menu, &ShowGlobalSignal::single_menu_TickOutChnClick, this, &Show::menuTickOut);
    connect(menu, &ShowGlobalSignal::single_menu_EncloBlkListListClick, this, &Show::menuBlackList);
    connect(menu, &ShowGlobalSignal::single_menu_FreezeUserClick, this, &Show::menuFreezeUser);
    // The level actions: the menu has written the pending change into the
    // room state before it emits.
    const auto level = [this](int value) {
        return [this, value](qlonglong userId) { menuSetLevel(userId, value); };
    };
    connect(menu, &ShowGlobalSignal::single_menu_ChnTotManagerClick, this, level(manage_level_vp));
    connect(menu, &ShowGlobalSignal::single_menu_AllChnManagerClick, this, level(manage_level_ma));
    connect(menu, &ShowGlobalSignal::single_menu_SubchnManagerClick, this, level(manage_level_ca));
    connect(menu, &ShowGlobalSignal::single_menu_MemberClick, this, level(manage_level_r));
    connect(menu, &ShowGlobalSignal::single_menu_GuestClick, this, level(manage_level_vip));
    connect(menu, &ShowGlobalSignal::single_menu_VisitorClick, this, level(manage_level_null));
}

void Show::menuPersonInfo(qlonglong userId)
{
    // The user's card is the host's window.
    GlobalSignal::instance()->showUserInfo(userId);
}

void Show::menuSendPrivateChat(qlonglong userId)
{
    // A private line travels to the partner's message-transfer address:
    // it is asked for now, so that it is known when the first line goes.
    GetUserOnlineStateRequest_t request{};
    request.user_count = 1;
    request.user_id[0] = static_cast<quint64>(userId);
    QUserManger::instance()->Send_GetUserOnlineStateRequest(&request, kRoomPartnerMode);
    m_privateChat->SendUserID(userId);
    m_chatInput->ShowPriChatWidget();
}

void Show::menuAddToMicOrder(qulonglong userId)
{
    DataIntActGlobalSignal::instance()->AddUserToMicList(userId);
}

void Show::menuAddFriend(qlonglong userId)
{
    // The request names the user; the answer and what follows (asking the
    // user, the outcome, the friend lists) are the instant-messaging
    // windows' business, which live as long as the sign-in.
    QUserManger* users = QUserManger::instance();
    const qint64 ownId = users->ownUserId();
    if (userId == ownId || userId == ShowDataManager::instance()->currentUserId()) {
        showPrompt(tr("不能加自己为好友。"));
        return;
    }
    if (users->isFriend(userId)) {
        SHOW_USER_INFO user;
        ShowDataManager::instance()->GetUserInfo(userId, user);
        const QString name = user.m_strNickName.isEmpty() ? users->GetChatUserName(userId)
                                                           : user.m_strNickName;
        showPrompt(tr("%1已经是您的好友。").arg(name.isEmpty() ? QString::number(userId) : name));
        return;
    }
    if (ownId == 0 || userId <= 0 || users->SendFriendVerify(userId) == 0) {
        showPrompt(tr("好友请求未能发出，请稍后再试。"));
    }
}

void Show::menuDisTalk(qlonglong userId, qlonglong blockType, qlonglong operation)
{
    ShowDataManager::instance()->SetDisTalkUserInfo(userId, static_cast<int>(blockType),
                                                    static_cast<int>(operation));
    DataIntActGlobalSignal::instance()->SetChannelLimitUser(userId, blockType, operation);
}

void Show::menuDisWord(qlonglong userId, qlonglong blockType, qlonglong operation)
{
    menuDisTalk(userId, blockType, operation);
}

void Show::menuRejectWords(qlonglong userId, bool reject)
{
    DataIntActGlobalSignal::instance()->SetUserHackerListRequest(userId, kBlockText, reject ? 1 : 0);
}

void Show::menuRejectVoice(qlonglong userId, bool reject)
{
    DataIntActGlobalSignal::instance()->SetUserHackerListRequest(userId, kBlockVoice,
                                                                 reject ? 1 : 0);
}

void Show::menuTickOut(qlonglong userId, QString nickName)
{
    if (!m_tickOutDialog) {
        m_tickOutDialog = std::make_unique<TickOutChannelWidget>(nullptr);
        m_tickOutDialog->setObjectName(QStringLiteral("m_tickOutChannelWidget"));
    }
    m_tickOutDialog->SetBeTickOutUserId(userId);
    m_tickOutDialog->SetUserName(nickName);
    bringUp(m_tickOutDialog.get(), this);
}

void Show::menuBlackList(qulonglong userId)
{
    if (!m_blackListDialog) {
        m_blackListDialog = std::make_unique<CloseUserWidget>(nullptr);
        m_blackListDialog->setObjectName(QStringLiteral("m_closeUserWidget"));
    }
    SHOW_USER_INFO user;
    ShowDataManager::instance()->GetUserInfo(static_cast<qint64>(userId), user);
    m_blackListDialog->SetBeCloseUserInfo(userId, user.m_strNickName);
    bringUp(m_blackListDialog.get(), this);
}

void Show::menuFreezeUser()
{
    if (!m_freezeDialog) {
        m_freezeDialog = std::make_unique<FreezeUserWidget>(nullptr);
        m_freezeDialog->setObjectName(QStringLiteral("m_freezeUserWidget"));
    }
    bringUp(m_freezeDialog.get(), this);
}

void Show::menuSetLevel(qlonglong userId, int level)
{
    DataIntActGlobalSignal::instance()->SetChannelManageUserInfoRequest(
        static_cast<uint64>(userId), static_cast<ManagerLevel_e>(level), 1);
}
