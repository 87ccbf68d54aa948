// What the room's sanctions say. The data library reports a kick, a talk or
// typing ban, a typing mode, a new manage level and a black-listing as the
// answer to the own request and as the room's notice; the room window turns
// them into the chat view's notice lines (the public chat), and tells a
// kicked user why in its prompt. Who reads which line: the manager who
// acted reads "you ..." from the answer, the user it concerns reads "... you
// ...", everybody else the line with both names.

#include "ChatWidget.h"
#include "DataIntActGlobalSignal.h"
#include "PromptWidget.h"
#include "Show.h"
#include "ShowDataManager.h"
#include "UserRightClickMenu.h"

namespace {

// The kinds and operations of a talk or typing ban.
constexpr qlonglong kLimitVoice = 1;
constexpr qlonglong kLimitTyping = 2;
constexpr qlonglong kLimitFree = 0;
constexpr qlonglong kLimitBar = 1;

bool isBan(qlonglong type, qlonglong operation)
{
    return (type == kLimitVoice || type == kLimitTyping) &&
           (operation == kLimitFree || operation == kLimitBar);
}

} // namespace

void Show::connectNotices()
{
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    connect(hub, &DataIntActGlobalSignal::UpdataUI_KickChannelUserReason_signal, this,
            &Show::onKickedFromChannel);
    connect(hub, &DataIntActGlobalSignal::UpdataUI_SetChannelLimitUser_signle, this,
            &Show::onLimitAnswer);
    connect(hub, &DataIntActGlobalSignal::UpdataUI_NotifySetChannelLimitUser_signle, this,
            &Show::onLimitNotice);
    connect(hub, &DataIntActGlobalSignal::UpdataUI_SetChannelWriteLimit_signle, this,
            &Show::onWriteLimitAnswer);
    connect(hub, &DataIntActGlobalSignal::UpdataUI_NotifySetChannelWriteLimit_signle, this,
            &Show::onWriteLimitNotice);
    connect(hub, &DataIntActGlobalSignal::UpdataUI_ChannelManageUserInfo_signal, this,
            &Show::onManageLevelChanged);
    connect(hub, &DataIntActGlobalSignal::UpDataUI_NotifyChannelBlackList_signle, this,
            &Show::onBlackListed);
}

QString Show::roomUserName(qint64 userId)
{
    ShowDataManager* data = ShowDataManager::instance();
    SHOW_USER_INFO user;
    if (userId == data->currentUserId()) {
        user = data->currentUserInfo();
    } else if (!data->GetUserInfo(userId, user)) {
        return QString::number(userId);
    }
    return user.m_strNickName.isEmpty() ? QString::number(user.m_nLumonum) : user.m_strNickName;
}

void Show::onKickedFromChannel(bool ownUser, QString admin, QString user, int minutes,
                               QString reason)
{
    Q_UNUSED(minutes);
    ShowDataManager* data = ShowDataManager::instance();
    if (data->currentChannelId() == 0) {
        return;
    }
    if (!ownUser) {
        m_publicChat->TickOutOfChannel(admin, user, data->currentChannelInfo().m_strChannelName);
        return;
    }
    QString text = tr("您被管理员[%1]踢出了频道").arg(admin);
    if (!reason.isEmpty()) {
        text += tr("，理由：[%1]").arg(reason);
    }
    showPrompt(text);
    emit ReturnHallAddExitChannel();
}

void Show::onLimitAnswer(qlonglong userId, qlonglong type, qlonglong operation)
{
    if (isBan(type, operation)) {
        m_publicChat->DisableTalkOrWord(operation == kLimitBar, type == kLimitVoice,
                                        roomUserName(userId));
    }
}

void Show::onLimitNotice(qlonglong operatorId, qlonglong userId, qlonglong type,
                         qlonglong operation)
{
    const qint64 own = ShowDataManager::instance()->currentUserId();
    // The manager who acted was told by the answer.
    if (!isBan(type, operation) || operatorId == own) {
        return;
    }
    const bool bar = operation == kLimitBar;
    const bool voice = type == kLimitVoice;
    if (userId == own) {
        m_publicChat->DisableTalkOrWord(roomUserName(operatorId), bar, voice);
    } else {
        m_publicChat->DisableTalkOrWord(roomUserName(operatorId), roomUserName(userId), bar, voice);
    }
}

void Show::onWriteLimitAnswer(qlonglong mode)
{
    m_publicChat->DisableWord(static_cast<int>(mode));
}

void Show::onWriteLimitNotice(qlonglong adminId, qlonglong mode)
{
    if (adminId != ShowDataManager::instance()->currentUserId()) {
        m_publicChat->DisableWord(roomUserName(adminId), static_cast<int>(mode));
    }
}

void Show::onManageLevelChanged(QString user, QString admin, int oldLevel, int newLevel)
{
    // A report that changes nothing, or the second report of the change
    // told last for this user, says nothing new.
    const auto told = m_announcedLevels.constFind(user);
    if (oldLevel == newLevel || (told != m_announcedLevels.constEnd() && *told == newLevel)) {
        return;
    }
    const QString oldRole = m_userMenu->LevelName(oldLevel);
    const QString newRole = m_userMenu->LevelName(newLevel);
    // Only the levels a manager can give have names.
    if (oldRole.isEmpty() || newRole.isEmpty()) {
        return;
    }
    m_announcedLevels.insert(user, newLevel);
    m_publicChat->IncreaseUserIdentity(admin, user, oldRole, newRole);
}

void Show::onBlackListed(bool ownUser, QString admin, QString user, QString reason, int type)
{
    ShowDataManager* data = ShowDataManager::instance();
    if (data->currentChannelId() == 0) {
        return;
    }
    if (type == ShowDataManager::kRemovedFromBlackList) {
        m_publicChat->RemoveFromBlackList(admin, user);
        return;
    }
    if (!ownUser) {
        m_publicChat->MoveToBlackList(admin, user, data->currentChannelInfo().m_strChannelName,
                                      reason);
        return;
    }
    // The service has put the user out of the room for good: he is told
    // by whom and why, as for a kick, and the room is left.
    QString text = tr("您被管理员[%1]请出了频道,并封了ID").arg(admin);
    if (!reason.isEmpty()) {
        text += tr("，理由：[%1]").arg(reason);
    }
    showPrompt(text);
    emit ReturnHallAddExitChannel();
}
