/*
 * Prepares a context menu for one user of the room and turns the chosen entry into a call on
 * ShowGlobalSignal. ShowRightMenu copies the target's id, level, name and platform out of the
 * shared room data, resets the entries and hides those that the own rights or the levels of the
 * two users rule out. ActionTriggered later works on that copy, so ShowRightMenu has to run before
 * the menu pops up. A level change also leaves a record in ShowDataManager before its signal goes
 * out. For the own user the menu is suppressed and hides itself again when shown.
 */
#include "UserRightClickMenu.h"

#include "ShowDataManager.h"
#include "ShowGlobalSignal.h"
#include "ui_UserRightClickMenu.h"

#include <QEvent>
#include <QIcon>
#include <QMutexLocker>
#include <QShowEvent>

#include <algorithm>

namespace {

const char kCheckedIcon[] = ":/Icon/checked";

// Room between an entry's text and the menu's right border.
constexpr int kItemRightPadding = 24;

// Rights of the manage-level grade class that the menu asks for.
constexpr int kRightSendPrivateChat = 10005;
constexpr int kRightRejectText = 10006;
constexpr int kRightSetLevel = 30000;
constexpr int kRightKeyTalk = 30001;
constexpr int kRightForbidTalk = 30002;
constexpr int kRightForbidText = 30003;
constexpr int kRightKick = 30004;
constexpr int kRightBlackList = 30005;
constexpr int kRightAddToMicOrder = 30011;
constexpr int kRightFreeze = 50000;

// Block types and operations of the talk and typing bans.
constexpr qint64 kBlockTalk = 1;
constexpr qint64 kBlockText = 2;
// ActionTriggered picks the operation from the state before the click: a user under a ban gets
// kOpAllow, anyone else kOpForbid.
constexpr qint64 kOpForbid = 1;
constexpr qint64 kOpAllow = 0;

// Phone and tablet clients cannot be put on the microphone queue.
bool isMobilePlatform(int platform)
{
    // Any other number counts as not mobile, including the 0 that ShowRightMenu stores for a user
    // it did not find.
    return platform == 2 || platform == 3 || platform == 5 || platform == 6;
}

} // namespace

UserRightClickMenu::UserRightClickMenu(QWidget* parent)
    : CCustomMenu(parent), ui(std::make_unique<Ui::UserRightClickMenu>())
{
    ui->setupUi(this);
    // No system shadow under the menu's popups.
    setWindowFlags(windowFlags() | Qt::NoDropShadowWindowHint);
    // The window's menu rule gives items room on the left only: the longest
    // entry ("拒收此人文字消息") would end at the menu's right border.
    setStyleSheet(QStringLiteral("QMenu::item{padding-right:%1px;}").arg(kItemRightPadding));
    AddActionData();
    AddConnect();
    m_bForbidTalk = false;
    m_bForbidText = false;
    m_bRejectText = false;
    m_bRejectVoice = false;
}

UserRightClickMenu::~UserRightClickMenu() = default;

// Gives each entry the key that ActionTriggered compares. The captions cannot serve as keys
// because the ban and rejection entries change theirs; a key altered here has to be altered there
// too, or the entry does nothing.
void UserRightClickMenu::AddActionData()
{
    ui->m_pPersonInfoAction->setData(QStringLiteral("action_PersonInfo"));
    ui->m_pSendPriChatBroAction->setData(QStringLiteral("action_SendPriChat"));
    ui->m_pAttentTAAction->setData(QStringLiteral("action_AttentTA"));
    ui->m_pAddFriendAction->setData(QStringLiteral("action_AddFriend"));
    ui->m_pAddToMicOrderAction->setData(QStringLiteral("action_AddToMicOrder"));
    ui->m_pKeyWordAction->setData(QStringLiteral("action_KeyWord"));
    ui->m_pDisTalkAction->setData(QStringLiteral("action_DisTalk"));
    ui->m_pDisWordAction->setData(QStringLiteral("action_DisWord"));
    ui->m_pDisRecWordMess->setData(QStringLiteral("action_DisRecWord"));
    ui->m_pDisRecVolAction->setData(QStringLiteral("action_DisRecVol"));
    ui->m_pTickOutChnAction->setData(QStringLiteral("action_TickOutChn"));
    ui->m_pEncloBlkListListAction->setData(QStringLiteral("action_EncloBlkListList"));
    ui->m_pFreezeUserAction->setData(QStringLiteral("action_FreezeUser"));
    ui->m_pChnTotManagerAction->setData(QStringLiteral("action_ChnTotManager"));
    ui->m_pAllChnManagerAction->setData(QStringLiteral("action_AllChnManager"));
    ui->m_pSubchnManagerAction->setData(QStringLiteral("action_SubchnManager"));
    ui->m_pMemberAction->setData(QStringLiteral("action_Member"));
    ui->m_pGuestAction->setData(QStringLiteral("action_Guest"));
    ui->m_pVisitorAction->setData(QStringLiteral("action_Visitor"));
}

// The unique connection keeps a second call from connecting the slot twice, which would carry out
// each choice twice.
void UserRightClickMenu::AddConnect()
{
    // A triggered action of the level submenu reaches this menu's
    // triggered() too (QMenu forwards it to the parent menu).
    connect(this, SIGNAL(triggered(QAction*)), this, SLOT(ActionTriggered(QAction*)),
            Qt::UniqueConnection);
}

// ---- Room state -----------------------------------------------------------

bool UserRightClickMenu::hasRight(int code) const
{
    // The own level is read anew on each call, so a change of the own level counts from the next
    // time the menu is prepared.
    return ShowDataManager::instance()->HasAuthority(authority_grade_vest, ownLevel(), code);
}

int UserRightClickMenu::ownLevel() const
{
    return ShowDataManager::instance()->currentUserInfo().m_nVestLevel;
}

// The comparison is strict: a target on the same level as the own user is not below him, so the
// sanctions that depend on this test are hidden for him.
bool UserRightClickMenu::targetBelowOwnAndNotOwner() const
{
    // A user who has left has no level to compare and no name to show in the
    // sanction dialogs: bans, kick and black list are not offered for him.
    return m_bTargetInRoom && m_nTargetManageLevel < ownLevel() &&
           m_nTargetManageLevel != manage_level_ow;
}

// ---- Preparing the menu ---------------------------------------------------

void UserRightClickMenu::ShowRightMenu(qlonglong nUserId)
{
    m_nTargetUserId = nUserId;
    ShowDataManager* data = ShowDataManager::instance();
    // Nobody gets this menu for himself. The caller may still pop the menu up after this call, so
    // the flag makes showEvent hide it again; it stays set until a call for another user.
    if (nUserId == data->currentUserId()) {
        m_bSuppressed = true;
        hide();
        return;
    }
    m_bSuppressed = false;
    // Both resets have to come before the setters below. Setters such as SetSendPrivateChat and
    // SetDisWord can only hide an entry, so without the reset an entry hidden for one target would
    // stay hidden for the next.
    ResetWeskitState();
    ResetActionState();

    // A user who is not in the room (any more) is not taken for the previous
    // target: the menu treats him as a guest without name or platform and
    // offers no level change (the room data manager would not send one).
    m_bTargetInRoom = false;
    m_nTargetManageLevel = manage_level_null;
    m_strTargetName.clear();
    m_nTargetPlatformType = 0;
    {
        // The pointer found leads into the shared map or list, so the lock is held until the
        // needed fields are copied. The setters afterwards use the copies and no longer need it.
        QMutexLocker locker(&data->m_onlineUserMutex);
        const SHOW_USER_INFO* found = nullptr;
        // The map is the quick way by id; the list is searched only when the map has no entry for
        // the user, and its first match wins.
        const auto it = data->m_userInfoMap.constFind(nUserId);
        if (it != data->m_userInfoMap.constEnd()) {
            found = &it.value();
        } else {
            for (const SHOW_USER_INFO& user : data->m_ChannelUserList) {
                if (user.m_nUserID == nUserId) {
                    found = &user;
                    break;
                }
            }
        }
        if (found != nullptr) {
            m_bTargetInRoom = true;
            m_nTargetUserId = found->m_nUserID;
            m_nTargetManageLevel = found->m_nVestLevel;
            m_strTargetName = found->m_strNickName;
            m_nTargetPlatformType = found->m_nPlatformType;
        }
    }

    // The setters read the target's level, platform and presence, so they run only after those
    // fields are settled. Called earlier, they would judge the new target by defaults or by the
    // previous user.
    SetAuthority();
    SetSendPrivateChat();
    SetAddToMicOrder();
    SetKeyWord();
    SetDisTalk();
    SetDisWord();
    SetTickOutChn();
    SetEncloBlkList();
    SetFreezeUser();
    // Captions and ban flags come from the room's current limits, which also replaces whatever an
    // earlier click or SetForbidTalk left behind.
    setRightMenuForbidTextAndTalk(m_nTargetUserId);
}

// Takes the icon off every entry of the submenu and not just off the remembered one, so that a
// following markLevel leaves a single tick.
void UserRightClickMenu::ResetWeskitState()
{
    for (QAction* action : ui->m_pSetAuthAction->actions()) {
        action->setIcon(QIcon());
    }
    m_pCheckedLevelAction = nullptr;
}

// Makes the menu independent of the previous target by showing every entry of the menu and of the
// level submenu first, and then hiding the five that need a caller's consent. It has to precede
// the rights checks, whose results it would otherwise wipe out.
void UserRightClickMenu::ResetActionState()
{
    for (QAction* action : actions()) {
        action->setVisible(true);
    }
    for (QAction* action : ui->m_pSetAuthAction->actions()) {
        action->setVisible(true);
    }
    // Offered only when a caller shows them with SetActionEnable.
    ui->m_pAttentTAAction->setVisible(false);
    ui->m_pKeyWordAction->setVisible(false);
    ui->m_pDisTalkAction->setVisible(false);
    ui->m_pFreezeUserAction->setVisible(false);
    ui->m_pSubchnManagerAction->setVisible(false);
}

// Decides whether the level submenu is offered, which of its entries remain and which one is
// ticked. It relies on the resets having shown the entries and removed the old tick.
void UserRightClickMenu::SetAuthority()
{
    QAction* submenu = ui->m_pSetAuthAction->menuAction();
    if (!hasRight(kRightSetLevel) || !m_bTargetInRoom) {
        submenu->setVisible(false);
        return;
    }
    const int own = ownLevel();
    const int target = m_nTargetManageLevel;
    // Above government_supervisor the submenu stays as ResetActionState left it and no current
    // level is ticked.
    if (own > government_supervisor) {
        return;
    }
    // Below manage_level_ca no level can be given at all, so the whole submenu goes.
    if (own < manage_level_ca) {
        submenu->setVisible(false);
        return;
    }
    // Only levels below the own level (and below the owner) are offered,
    // for a target below the own level and below the owner.
    const int highestOffered = std::min(own, int(manage_level_ow)) - 1;
    // Hides the entries from the first level not offered up to manage_level_vp. The result of
    // levelAction is used without a null test, so each level value in this range needs a case
    // there; a new level added in between needs one as well.
    for (int level = highestOffered + 1; level <= manage_level_vp; ++level) {
        levelAction(level)->setVisible(false);
    }
    // A target within the offered range gets his present level ticked. One at or above the own
    // level, or at or above the owner, lies outside it and loses the whole submenu, even though
    // lower entries were left visible.
    if (target >= manage_level_null && target <= highestOffered) {
        markLevel(target);
    } else {
        submenu->setVisible(false);
    }
}

// Private chat needs the right, and the channel setting with value 1 also closes it for targets
// below manage_level_ca. A user who was not found is judged as manage_level_null here.
void UserRightClickMenu::SetSendPrivateChat()
{
    const int forbidVisitors = ShowDataManager::instance()
                                   ->currentChannelInfo()
                                   .m_channelSet.channelforbidvisitorprivatechat;
    if (!hasRight(kRightSendPrivateChat) ||
        (forbidVisitors == 1 && m_nTargetManageLevel < manage_level_ca)) {
        ui->m_pSendPriChatBroAction->setVisible(false);
    }
}

// Sets the visibility in both directions. For a user who was not found the platform is 0, which is
// not mobile, so the right alone decides.
void UserRightClickMenu::SetAddToMicOrder()
{
    const bool hidden = !hasRight(kRightAddToMicOrder) || isMobilePlatform(m_nTargetPlatformType);
    ui->m_pAddToMicOrderAction->setVisible(!hidden);
}

// Can only take the entry away. ResetActionState has already hidden it, so holding the right does
// not bring it up; that takes a SetActionEnable call. The same goes for SetDisTalk and
// SetFreezeUser.
void UserRightClickMenu::SetKeyWord()
{
    if (!hasRight(kRightKeyTalk)) {
        ui->m_pKeyWordAction->setVisible(false);
    }
}

void UserRightClickMenu::SetDisTalk()
{
    if (!hasRight(kRightForbidTalk) || !targetBelowOwnAndNotOwner()) {
        ui->m_pDisTalkAction->setVisible(false);
    }
}

// Unlike the talk ban, this entry starts out visible, so it is offered whenever both conditions
// hold. SetTickOutChn and SetEncloBlkList work the same way with their own rights.
void UserRightClickMenu::SetDisWord()
{
    if (!hasRight(kRightForbidText) || !targetBelowOwnAndNotOwner()) {
        ui->m_pDisWordAction->setVisible(false);
    }
}

void UserRightClickMenu::SetTickOutChn()
{
    if (!hasRight(kRightKick) || !targetBelowOwnAndNotOwner()) {
        ui->m_pTickOutChnAction->setVisible(false);
    }
}

void UserRightClickMenu::SetEncloBlkList()
{
    if (!hasRight(kRightBlackList) || !targetBelowOwnAndNotOwner()) {
        ui->m_pEncloBlkListListAction->setVisible(false);
    }
}

void UserRightClickMenu::SetFreezeUser()
{
    if (!hasRight(kRightFreeze)) {
        ui->m_pFreezeUserAction->setVisible(false);
    }
}

void UserRightClickMenu::SetDisRecWordMess()
{
    if (!hasRight(kRightRejectText)) {
        ui->m_pDisRecWordMess->setVisible(false);
    }
}

// The caption names what a click will do, not the present state: a user whose typing is limited
// gets "允许打字", and the flag set with it makes the click send kOpAllow. Flag and caption have to
// change together, or the click would do the opposite of what the entry says.
void UserRightClickMenu::setRightMenuForbidTextAndTalk(qint64 nUserId)
{
    ShowDataManager* data = ShowDataManager::instance();
    const bool text = data->isTextLimited(nUserId);
    const bool talk = data->isTalkLimited(nUserId);
    m_bForbidText = text;
    ui->m_pDisWordAction->setText(text ? QStringLiteral("允许打字") : QStringLiteral("禁止打字"));
    m_bForbidTalk = talk;
    ui->m_pDisTalkAction->setText(talk ? QStringLiteral("允许说话") : QStringLiteral("禁止说话"));
}

// ---- Small setters --------------------------------------------------------

QAction* UserRightClickMenu::levelAction(int level) const
{
    // This is the one mapping from a level to its entry; markLevel, LevelName and SetAuthority all
    // rely on it. Levels without an entry, such as the owner's, give null.
    switch (level) {
    case manage_level_vp:
        return ui->m_pChnTotManagerAction;
    case manage_level_ma:
        return ui->m_pAllChnManagerAction;
    case manage_level_ca:
        return ui->m_pSubchnManagerAction;
    case manage_level_r:
        return ui->m_pMemberAction;
    case manage_level_vip:
        return ui->m_pGuestAction;
    case manage_level_null:
        return ui->m_pVisitorAction;
    default:
        return nullptr;
    }
}

// A level without an entry gives an empty string, so callers need no check of their own.
QString UserRightClickMenu::LevelName(int level) const
{
    const QAction* action = levelAction(level);
    return action ? action->text() : QString();
}

// A level without an entry is passed over: no icon is set and m_pCheckedLevelAction keeps its
// value, which is null right after ResetWeskitState.
void UserRightClickMenu::markLevel(int level)
{
    if (QAction* action = levelAction(level)) {
        action->setIcon(QIcon(QString::fromLatin1(kCheckedIcon)));
        m_pCheckedLevelAction = action;
    }
}

// Moves the tick only. The target level that emitLevelChange compares with stays the one
// ShowRightMenu found, until ShowRightMenu runs again.
void UserRightClickMenu::SetVestUI(int level)
{
    ResetWeskitState();
    markLevel(level);
}

// Has to be called after ShowRightMenu, because ResetActionState there sets the visibility of
// every entry again. A null action is ignored.
void UserRightClickMenu::SetActionEnable(QAction* action, bool enable)
{
    if (action != nullptr) {
        action->setVisible(enable);
    }
}

// Sets which operation the next click on the talk entry sends. The caption is left alone, and the
// next ShowRightMenu for another user overwrites the flag from the room's list. SetForbidText does
// the same for typing.
void UserRightClickMenu::SetForbidTalk(bool forbid)
{
    m_bForbidTalk = forbid;
}

void UserRightClickMenu::SetForbidText(bool forbid)
{
    m_bForbidText = forbid;
}

// ---- Carrying out a choice ------------------------------------------------

void UserRightClickMenu::ActionTriggered(QAction* a)
{
    if (a == nullptr) {
        return;
    }
    // The key set by AddActionData identifies the entry; an action without one gives an empty
    // string, matches no branch and does nothing.
    const QString id = a->data().toString();
    ShowGlobalSignal* hub = ShowGlobalSignal::instance();
    const qint64 target = m_nTargetUserId;
    const bool sanction =
        id == QLatin1String("action_DisTalk") || id == QLatin1String("action_DisWord") ||
        id == QLatin1String("action_TickOutChn") || id == QLatin1String("action_EncloBlkListList");
    // Visibility alone does not rule this out, since SetActionEnable can show an entry whether or
    // not the target was found. Without the check a sanction could go out for an absent user, in
    // the case of a kick with an empty name.
    if (sanction && !m_bTargetInRoom) {
        return;
    }

    if (id == QLatin1String("action_PersonInfo")) {
        hub->menu_PersonInfoClick(target);
    } else if (id == QLatin1String("action_SendPriChat")) {
        hub->menu_SendPriChatBroClick(target);
    } else if (id == QLatin1String("action_AttentTA")) {
        hub->menu_AttentTAClick();
    } else if (id == QLatin1String("action_AddFriend")) {
        hub->menu_AddFriendClick(target);
    } else if (id == QLatin1String("action_AddToMicOrder")) {
        hub->menu_AddToMicOrderClick(static_cast<quint64>(target));
    } else if (id == QLatin1String("action_KeyWord")) {
        hub->menu_KeyWordClick();
    } else if (id == QLatin1String("action_DisTalk")) {
        // The flag follows the room's list at the next ShowRightMenu.
        a->setText(m_bForbidTalk ? QStringLiteral("禁止说话") : QStringLiteral("允许说话"));
        // Caption and operation both come from the unchanged flag. With the flag true the call
        // carries block type 1 and operation 0 and the entry offers the ban again; with it false
        // the call carries 1 and 1.
        hub->menu_DisTalkClick(target, kBlockTalk, m_bForbidTalk ? kOpAllow : kOpForbid);
    } else if (id == QLatin1String("action_DisWord")) {
        a->setText(m_bForbidText ? QStringLiteral("禁止打字") : QStringLiteral("允许打字"));
        hub->menu_DisWordClick(target, kBlockText, m_bForbidText ? kOpAllow : kOpForbid);
    } else if (id == QLatin1String("action_DisRecWord")) {
        // Unlike the bans, rejection is a state kept in this menu, so the flag flips first and
        // both caption and call use the new value. The first click turns false into true, sends
        // true and changes the caption to "接收此人文字消息".
        m_bRejectText = !m_bRejectText;
        a->setText(m_bRejectText ? QStringLiteral("接收此人文字消息")
                                 : QStringLiteral("拒收此人文字消息"));
        hub->menu_DisRecWordClick(target, m_bRejectText);
    } else if (id == QLatin1String("action_DisRecVol")) {
        // Same order as for text messages: flip, then caption, then call, so the value sent is the
        // new state.
        m_bRejectVoice = !m_bRejectVoice;
        a->setText(m_bRejectVoice ? QStringLiteral("接收此人声音")
                                  : QStringLiteral("拒收此人声音"));
        hub->menu_DisRecVolClick(target, m_bRejectVoice);
    } else if (id == QLatin1String("action_TickOutChn")) {
        hub->menu_TickOutChnClick(target, m_strTargetName);
    } else if (id == QLatin1String("action_EncloBlkListList")) {
        hub->menu_EncloBlkListListClick(static_cast<quint64>(target));
    } else if (id == QLatin1String("action_FreezeUser")) {
        hub->menu_FreezeUserClick();
    } else if (id == QLatin1String("action_ChnTotManager")) {
        emitLevelChange(manage_level_vp);
    } else if (id == QLatin1String("action_AllChnManager")) {
        emitLevelChange(manage_level_ma);
    } else if (id == QLatin1String("action_SubchnManager")) {
        emitLevelChange(manage_level_ca);
    } else if (id == QLatin1String("action_Member")) {
        emitLevelChange(manage_level_r);
    } else if (id == QLatin1String("action_Guest")) {
        emitLevelChange(manage_level_vip);
    } else if (id == QLatin1String("action_Visitor")) {
        emitLevelChange(manage_level_null);
    }
}

void UserRightClickMenu::emitLevelChange(int level)
{
    // Choosing the level the target already has ends here, before the shared record is touched, so
    // a change still waiting for its answer keeps its data.
    if (m_nTargetManageLevel == level) {
        return;
    }
    ShowDataManager* data = ShowDataManager::instance();
    // Read before the lock is taken, so no call into the manager is made while the mutex is held.
    const QString ownName = data->currentUserInfo().m_strNickName;
    {
        // The manager-level answer handler reads the change holding this
        // mutex; the room window sends the request after the signal.
        QMutexLocker locker(&data->m_onlineUserMutex);
        ManageUserRequestInfo& change = data->m_manageUserRequest;
        change.m_nUserId = m_nTargetUserId;
        change.m_nOldLevel = m_nTargetManageLevel;
        change.m_nNewLevel = level;
        change.m_strOperatorName = ownName;
        change.m_strUserName = m_strTargetName;
    }
    // Signals go out only after the lock is released. A directly connected slot runs inside the
    // call, and one that takes the same mutex would otherwise block. The record has to be complete
    // by then, because receivers may use it at once.
    ShowGlobalSignal* hub = ShowGlobalSignal::instance();
    const qint64 target = m_nTargetUserId;
    switch (level) {
    case manage_level_vp:
        hub->menu_ChnTotManagerClick(target);
        break;
    case manage_level_ma:
        hub->menu_AllChnManagerClick(target);
        break;
    case manage_level_ca:
        hub->menu_SubchnManagerClick(target);
        break;
    case manage_level_r:
        hub->menu_MemberClick(target);
        break;
    case manage_level_vip:
        hub->menu_GuestClick(target);
        break;
    // Stands for manage_level_null: ActionTriggered passes just six levels, and the other five
    // have their own cases.
    default:
        hub->menu_VisitorClick(target);
        break;
    }
}

// ---- Events ---------------------------------------------------------------

bool UserRightClickMenu::event(QEvent* e)
{
    // The menu's own handling (keyboard navigation, sizing on show) stays in
    // place; the window simply carries no drop shadow (see the constructor).
    return CCustomMenu::event(e);
}

void UserRightClickMenu::showEvent(QShowEvent* e)
{
    // The hide in ShowRightMenu comes before the popup and cannot prevent it, so a suppressed menu
    // is hidden here, after the base class has done its own work for the show.
    CCustomMenu::showEvent(e);
    if (m_bSuppressed) {
        hide();
    }
}
