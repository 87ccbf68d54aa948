// The audio/video status light of the room's users, the own audio/video
// button of the anchor on the first microphone, and the microphone time.
//
// The light tells whether a user's audio and video are open. It is drawn
// from what the room told of its microphones' media (MicMediaState) on every
// client alike: the light operations that the user-interface libraries call
// when they think a user's media opened or closed redraw that user's light
// from the room's state, and the room's answers and notices redraw the
// lights they change. Only while the room has told nothing of its media yet
// does the light operations' talk type stand.

#include "DataIntActGlobalSignal.h"
#include "ShowDataManager.h"
#include "managers/TopicLog.h"
#include "show/MicMediaState.h"
#include "show/MicRequestBounds.h"
#include "show/ShowDataManager_UsersShared.h"

#include <QMutexLocker>

namespace {

const QString kMicOrderLog = QStringLiteral("MicOrderListLog.txt");

// Gives a user's records in the online lists the light (on), or takes it
// off them, giving back the icon of the write limits; whether a record
// changed. The caller holds the online users' mutex.
bool drawLightLocked(ShowDataManager& data, qint64 userId, bool on, const QList<qint64>& textBarred,
                     int limitType)
{
    // Stays false when the user is in neither list, and also when his icon is already the wanted
    // one, so callers announce only real changes.
    bool redrawn = false;
    // Taking the light off touches only a record that shows state_up_mic: that one gets its write
    // limit icon back. A record with another icon keeps it, so switching off a user who was never
    // lit changes nothing.
    const auto draw = [&](SHOW_USER_INFO& user) {
        const int off = user.m_nTalkType == state_up_mic
                            ? roomusers::writeLimitIconOf(user, textBarred, limitType)
                            : user.m_nTalkType;
        const int wanted = on ? int(state_up_mic) : off;
        if (user.m_nTalkType != wanted) {
            user.m_nTalkType = wanted;
            redrawn = true;
        }
    };
    const auto inMap = data.m_userInfoMap.find(userId);
    if (inMap != data.m_userInfoMap.end()) {
        draw(*inMap);
    }
    // Ordinary users are kept in the map and VIP users in this list, so both are searched. The
    // loop does not stop at the first match: each record with this id is drawn.
    for (SHOW_USER_INFO& user : data.m_ChannelUserList) {
        if (user.m_nUserID == userId) {
            draw(user);
        }
    }
    return redrawn;
}

} // namespace

// Writes the talk type as given, without asking the room's media state; drawMicLightOf uses it
// while the room has told nothing yet. It takes the online users' mutex itself. The result tells
// whether a record was found, not whether its icon changed.
bool ShowDataManager::setTalkTypeOfOnlineUser(qint64 userId, enum_user_talk_type talkType,
                                              const QString& logPrefix)
{
    // Doubles as the found mark: it is filled only when a record was written, and the fixed ending
    // keeps it from being empty even with an empty prefix.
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
    // Logged after the block above has released the mutex, so writing the log does not hold up
    // other users of the lists.
    if (!line.isEmpty()) {
        KORA_TOPIC_LOG(kMicOrderLog, line);
    }
    return !line.isEmpty();
}

// Only works out the light and changes no record. The requested type is the answer until the room
// has told of its media; from then on it is ignored and the answer is state_up_mic or state_null.
enum_user_talk_type ShowDataManager::roomLightOf(quint64 userId, enum_user_talk_type requested)
{
    QMutexLocker locker(&m_micUserMutex);
    if (!m_micMedia->told()) {
        return requested;
    }
    return m_micMedia->isLive(userId) ? state_up_mic : state_null;
}

// Takes no lock itself: the caller must hold m_micUserMutex, under which the other methods here
// read m_micMedia.
void ShowDataManager::micQueueIsLocked(const MicUserList& queue)
{
    m_micMedia->queueIs(datahub::detail::userIdsOf(queue));
}

// Redraws in three steps: copy the live users under the microphone mutex, update the records under
// the online users' mutex, then tell the interface with neither held. The two mutexes are never
// held together here.
void ShowDataManager::drawMicLights()
{
    QList<quint64> live;
    // Stays 0 when the microphone queue is empty.
    quint64 first = 0;
    {
        QMutexLocker locker(&m_micUserMutex);
        // Leaves before m_drawnLights is touched, so lights set from requested talk types stand
        // until the room has told its state.
        if (!m_micMedia->told()) {
            return;
        }
        live = m_micMedia->liveUsers();
        if (!m_MicUserList.m_listMicUser.isEmpty()) {
            first = m_MicUserList.m_listMicUser.first().m_nUserID;
        }
    }
    // Fetched before the online users' mutex is taken, because textBarredUsers locks the room
    // record mutex.
    const QList<qint64> textBarred = textBarredUsers();
    const int limitType = m_nChannelLimitType;
    QList<qint64> changed;
    {
        QMutexLocker locker(&m_onlineUserMutex);
        // The users lit before must be visited along with the live ones, or a closed light would
        // stay on. With 5 and 7 drawn and 7 and 9 live, the pass visits 5, 7 and 9: 5 goes off, 9
        // goes on, 7 normally stays as it is, and the set ends as 7 and 9.
        QSet<qint64> concerned = m_drawnLights;
        m_drawnLights.clear();
        for (const quint64 id : live) {
            concerned.insert(static_cast<qint64>(id));
            m_drawnLights.insert(static_cast<qint64>(id));
        }
        for (const qint64 userId : concerned) {
            const bool on = m_drawnLights.contains(userId);
            if (drawLightLocked(*this, userId, on, textBarred, limitType)) {
                changed.append(userId);
            }
        }
    }
    if (changed.isEmpty()) {
        return;
    }
    KORA_TOPIC_LOG(kMicOrderLog,
                   QStringLiteral("ShowDataManager::drawMicLights:按房间的音视频状态更新状态灯,"
                                  "变化的用户数:%1")
                       .arg(changed.size()));
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    // The host light follows the first user of the queue and is sent only when his record changed
    // in this pass. When off it gets state_null, while his record gets the write limit icon.
    if (changed.contains(static_cast<qint64>(first))) {
        hub->UpDataUI_UpdateHostMicStateLight(live.contains(first) ? state_up_mic : state_null);
    }
    for (const qint64 userId : changed) {
        hub->ChangeUserInfo(static_cast<qlonglong>(userId));
    }
}

// Once the room has told its state, the requested type is ignored and the result is true even if
// the user has no record in the lists. Before that, the result is whether setTalkTypeOfOnlineUser
// found him.
bool ShowDataManager::drawMicLightOf(qint64 userId, enum_user_talk_type requested,
                                     const QString& logPrefix)
{
    bool told = false;
    bool on = false;
    {
        QMutexLocker locker(&m_micUserMutex);
        told = m_micMedia->told();
        on = m_micMedia->isLive(static_cast<quint64>(userId));
    }
    if (!told) {
        return setTalkTypeOfOnlineUser(userId, requested, logPrefix);
    }
    const QList<qint64> textBarred = textBarredUsers();
    QMutexLocker locker(&m_onlineUserMutex);
    // Keeps the set in step with the record. A lit user missing from it would not be visited by
    // drawMicLights after his media closed, and his light would stay on.
    if (on) {
        m_drawnLights.insert(userId);
    } else {
        m_drawnLights.remove(userId);
    }
    drawLightLocked(*this, userId, on, textBarred, m_nChannelLimitType);
    return true;
}

// Serves only the current anchor. The host light is sent first, even when the anchor has no user
// record; the record and its notice follow only if GetUserInfo finds him.
void ShowDataManager::ChangeHostOpenAVLight(quint64 userId, enum_user_talk_type requested)
{
    const QString prefix = QStringLiteral("ShowDataManager::ChangeHostOpenAVLight:");
    const quint64 anchorId = static_cast<quint64>(currentAnchorInfo().m_Anchor_id);
    // Zero is tested by itself because it would equal an anchor id of 0.
    if (userId == 0 || userId != anchorId) {
        KORA_TOPIC_LOG(
            kMicOrderLog,
            prefix +
                QStringLiteral("Userid数据不符合条件.Userid=%1,m_curAnchorInfo.m_Anchor_id =%2")
                    .arg(userId)
                    .arg(anchorId));
        return;
    }
    const enum_user_talk_type talkType = roomLightOf(userId, requested);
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
    // Passes the requested type, not talkType, since drawMicLightOf asks the room's state itself.
    drawMicLightOf(user.m_nUserID, requested, prefix);
    hub->ChangeUserInfo(static_cast<qlonglong>(userId));
    KORA_TOPIC_LOG(kMicOrderLog, prefix + QStringLiteral("end."));
}

// Does the record part of ChangeHostOpenAVLight for any nonzero user id, without the anchor test
// and without sending the host light.
void ShowDataManager::ChangeOnlineHostAVLight(quint64 userId, enum_user_talk_type requested)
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
    drawMicLightOf(user.m_nUserID, requested, prefix);
    // Sent whether or not the icon changed, unlike in drawMicLights.
    DataIntActGlobalSignal::instance()->ChangeUserInfo(static_cast<qlonglong>(userId));
    KORA_TOPIC_LOG(kMicOrderLog, prefix + QStringLiteral("---->End."));
}

// Shows the audio/video button when three tests pass in turn: the own user is the current anchor,
// his anchor type is at least 2, and he owns the channel or his union id equals the channel id.
// The other outcomes only write a log line.
void ShowDataManager::NotifyMicHostInfo()
{
    qint64 ownId = 0;
    qint64 anchorUserId = 0;
    int ownAnchorType = 0;
    quint64 channelId = 0;
    quint64 ownerId = 0;
    quint64 unionId = 0;
    {
        // All six values are read under one lock, so the tests below compare ids of the same
        // moment.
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
    // Either match is enough: in channel 100 owned by user 7, anchor 8 passes with union id 100
    // and fails with union id 200.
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

// Copies the time under the lock and passes it on after release, unchanged, even when it is 0.
void ShowDataManager::DispMicTimeLen()
{
    int micTime = 0;
    {
        QMutexLocker locker(&m_roomRecordMutex);
        micTime = m_curChannelInfo.m_channelSet.ChannelMicTime;
    }
    DataIntActGlobalSignal::instance()->UpdateRestTimeLen(static_cast<qlonglong>(micTime));
}
