// The audio/video status light of the room's users, the own audio/video
// button of the anchor on the first microphone, and the microphone time.

#include "DataIntActGlobalSignal.h"
#include "ShowDataManager.h"
#include "managers/TopicLog.h"

#include <QMutexLocker>

namespace {

const QString kMicOrderLog = QStringLiteral("MicOrderListLog.txt");

} // namespace

bool ShowDataManager::setTalkTypeOfOnlineUser(qint64 userId, enum_user_talk_type talkType,
                                              const QString& logPrefix)
{
    QString line;
    {
        QMutexLocker locker(&m_onlineUserMutex);
        const auto it = m_userInfoMap.find(userId);
        if (it != m_userInfoMap.end()) {
            it->m_nTalkType = talkType;
            line = logPrefix + QStringLiteral("m_userInfoMap数据更新完毕.");
        } else {
            for (SHOW_USER_INFO& user : m_ChannelUserList) {
                if (user.m_nUserID == userId) {
                    user.m_nTalkType = talkType;
                    line = logPrefix + QStringLiteral("m_ChannelUserList数据更新完毕.");
                    break;
                }
            }
        }
    }
    if (!line.isEmpty()) {
        KORA_TOPIC_LOG(kMicOrderLog, line);
    }
    return !line.isEmpty();
}

void ShowDataManager::ChangeHostOpenAVLight(quint64 userId, enum_user_talk_type talkType)
{
    const QString prefix = QStringLiteral("ShowDataManager::ChangeHostOpenAVLight:");
    const quint64 anchorId = static_cast<quint64>(currentAnchorInfo().m_Anchor_id);
    if (userId == 0 || userId != anchorId) {
        KORA_TOPIC_LOG(
            kMicOrderLog,
            prefix +
                QStringLiteral("Userid数据不符合条件.Userid=%1,m_curAnchorInfo.m_Anchor_id =%2")
                    .arg(userId)
                    .arg(anchorId));
        return;
    }
    KORA_TOPIC_LOG(kMicOrderLog, prefix + QStringLiteral("更新本地麦序列表主播状态灯start."));
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    hub->UpDataUI_UpdateHostMicStateLight(talkType);
    KORA_TOPIC_LOG(kMicOrderLog, prefix + QStringLiteral("更新本地麦序列表主播状态灯完毕"));

    SHOW_USER_INFO user;
    if (!GetUserInfo(static_cast<qint64>(userId), user)) {
        KORA_TOPIC_LOG(kMicOrderLog,
                       prefix + QStringLiteral("Cannot Get UserInfo By UserID:%1").arg(userId));
        m_bHostLightUserFound = false;
        return;
    }
    m_bHostLightUserFound = true;
    KORA_TOPIC_LOG(kMicOrderLog,
                   prefix + QStringLiteral("Succeed To Get UserInfo By UserID:%1").arg(userId));
    setTalkTypeOfOnlineUser(user.m_nUserID, talkType, prefix);
    hub->ChangeUserInfo(static_cast<qlonglong>(userId));
    KORA_TOPIC_LOG(kMicOrderLog, prefix + QStringLiteral("end."));
}

void ShowDataManager::ChangeOnlineHostAVLight(quint64 userId, enum_user_talk_type talkType)
{
    const QString prefix = QStringLiteral("ShowDataManager::ChangeOnlineHostAVLight:");
    KORA_TOPIC_LOG(kMicOrderLog, prefix + QStringLiteral("---->Start."));
    if (userId == 0) {
        KORA_TOPIC_LOG(kMicOrderLog,
                       prefix + QStringLiteral("Userid数据不符合条件.Userid=%1").arg(userId));
        return;
    }
    SHOW_USER_INFO user;
    if (!GetUserInfo(static_cast<qint64>(userId), user)) {
        KORA_TOPIC_LOG(kMicOrderLog,
                       prefix +
                           QStringLiteral("Cannot Get UserInfo By UserID:%1，return.").arg(userId));
        m_bHostLightUserFound = false;
        return;
    }
    m_bHostLightUserFound = true;
    KORA_TOPIC_LOG(kMicOrderLog,
                   prefix + QStringLiteral("Succeed To Get UserInfo By UserID:%1").arg(userId));
    setTalkTypeOfOnlineUser(user.m_nUserID, talkType, prefix);
    DataIntActGlobalSignal::instance()->ChangeUserInfo(static_cast<qlonglong>(userId));
    KORA_TOPIC_LOG(kMicOrderLog, prefix + QStringLiteral("---->End."));
}

void ShowDataManager::NotifyMicHostInfo()
{
    qint64 ownId = 0;
    qint64 anchorUserId = 0;
    int ownAnchorType = 0;
    quint64 channelId = 0;
    quint64 ownerId = 0;
    quint64 unionId = 0;
    {
        QMutexLocker locker(&m_roomRecordMutex);
        ownId = m_curUserInfo.m_nUserID;
        anchorUserId = m_curAnchorInfo.m_nUserID;
        ownAnchorType = m_curUserInfo.m_nAnchorType;
        channelId = m_curChannelInfo.m_nChannelID;
        ownerId = m_curChannelInfo.m_nOwnerID;
        // The union id is kept in 32 bits; widened without sign.
        unionId = static_cast<quint64>(m_curAnchorInfo.m_nAnchorValue1);
    }
    const QString logFile = QStringLiteral("RecvMsg_NotifyAnchorMicStarted.txt");
    if (ownId != anchorUserId) {
        KORA_TOPIC_LOG(logFile,
                       QStringLiteral("ShowDataManager::NotifyMicHostInfo：通知麦序主播信息->"
                                      "隐藏开关音视频按钮:主播[%1]非当前用户[%2]。")
                           .arg(anchorUserId)
                           .arg(ownId));
        return;
    }
    constexpr int kStarAnchorType = 2;
    if (ownAnchorType < kStarAnchorType) {
        KORA_TOPIC_LOG(
            logFile, QStringLiteral(
                         "ShowDataManager::NotifyMicHostInfo：通知麦序主播信息->隐藏开关音视频按钮:"
                         "主播[%1]是当前用户[%2],但非星级主播[%3]，无权限开视频。")
                         .arg(anchorUserId)
                         .arg(ownId)
                         .arg(ownAnchorType));
        return;
    }
    const QString values = QStringLiteral("主播[%1],频道[%2],频道OW[%3],主播所属公会[%4]")
                               .arg(anchorUserId)
                               .arg(channelId)
                               .arg(ownerId)
                               .arg(unionId);
    if (ownerId == static_cast<quint64>(ownId) || unionId == channelId) {
        DataIntActGlobalSignal::instance()->SetDispHostAVButton(true,
                                                                static_cast<qulonglong>(ownId));
        KORA_TOPIC_LOG(
            logFile,
            QStringLiteral(
                "ShowDataManager::NotifyMicHostInfo:通知麦序主播信息->显示开关音视频按钮:") +
                values);
        return;
    }
    KORA_TOPIC_LOG(
        logFile,
        QStringLiteral("ShowDataManager::NotifyMicHostInfo:通知麦序主播信息->隐藏开关音视频按钮:") +
            values);
}

void ShowDataManager::DispMicTimeLen()
{
    int micTime = 0;
    {
        QMutexLocker locker(&m_roomRecordMutex);
        micTime = m_curChannelInfo.m_channelSet.ChannelMicTime;
    }
    DataIntActGlobalSignal::instance()->UpdateRestTimeLen(static_cast<qlonglong>(micTime));
}
