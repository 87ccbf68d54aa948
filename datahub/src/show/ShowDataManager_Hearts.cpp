// Hearts and flowers: the own amusement task, the flower and heart requests,
// their answers and the room's flower and heart notices.

#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "ShowDataManager.h"
#include "managers/BoundedCopy.h"
#include "managers/TopicLog.h"
#include "show/ShowCallbackRoutes.h"
#include "show/room1/RoomRequests.h"
#include "show/room1/RoomText.h"
#include "show/room1/WireText.h"

#include <QMutexLocker>

#include <algorithm>

namespace {

const showcallback::RouteRegistration kHeartsRoutes{
    showcallback::route<21, &ShowDataManager::RecvMsg_SetAmusementTaskFlower>(),
    showcallback::route<22, &ShowDataManager::RecvMsg_NotifySendFlower>(),
    showcallback::route<44, &ShowDataManager::RecvMsg_SetAmusementTaskHeart>(),
    showcallback::route<45, &ShowDataManager::RecvMsg_NotifyClickHeart>(),
};

constexpr int kKeyAmusementTask = 13;
constexpr int kKeyFlower = 14;
constexpr int kKeyHeart = 31;

const QString kHeartLog = QStringLiteral("heart.txt");

template <std::size_t N> void copyText(char (&target)[N], const QByteArray& bytes)
{
    detail::copyBounded(target, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

// ---- Requests --------------------------------------------------------------

void ShowDataManager::_SendMsg_GetAmusementTaskRequest()
{
    GetAmusementTaskRequest_s request{};
    request.uid = static_cast<quint64>(currentUserId());
    room1::detail::sendRoomRequest(
        kKeyAmusementTask, QStringLiteral("获取个人娱乐任务请求失败"),
        [&](DataManager& dm) { return dm.Send_GetAmusementTaskRequest(request); });
}

void ShowDataManager::_SendMsg_SetAmusementTaskFlowerRequest()
{
    SetAmusementTaskFlowerRequest_s request{};
    {
        QMutexLocker locker(&m_roomRecordMutex);
        request.uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
        copyText(request.calias, m_curUserInfo.m_strNickName.toUtf8());
        request.channel_id = m_curChannelInfo.m_nChannelID;
        request.operator_uid = static_cast<quint64>(m_curAnchorInfo.m_Anchor_id);
    }
    request.flower_count = static_cast<quint32>(m_nOwnFlowerCount.load());
    room1::detail::sendRoomRequest(
        kKeyFlower, QStringLiteral("设置个人娱乐任务请求失败"),
        [&](DataManager& dm) { return dm.Send_SetAmusementTaskFlowerRequest(request); });
}

void ShowDataManager::_SendMsg_SetAmusementTaskHeartRequest(qlonglong, QString)
{
    // Everything comes from the room state; the arguments are the caller's
    // own id and nick name.
    SetAmusementTaskHeartRequest_s request{};
    {
        QMutexLocker locker(&m_roomRecordMutex);
        request.uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request.operator_uid = static_cast<quint64>(m_curAnchorInfo.m_Anchor_id);
        request.channel_id = m_curChannelInfo.m_nChannelID;
        // Nick names go out in the Windows peers' code page.
        copyText(request.calias, room1::detail::toWireGbk(m_curUserInfo.m_strNickName));
        request.lumoid = static_cast<quint64>(m_curUserInfo.m_nLumonum);
        copyText(request.operator_calias,
                 room1::detail::toWireGbk(m_curAnchorInfo.m_strAnchorText));
        request.operator_lumoid = static_cast<quint64>(m_curAnchorInfo.m_nLumonum);
    }
    const std::optional<int> sequence = room1::detail::sendRoomRequest(
        kKeyHeart, QStringLiteral("完成个人任务.心 请求失败!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"),
        [&](DataManager& dm) { return dm.Send_SetAmusementTaskHeartRequest(request); });
    if (sequence && *sequence != 0) {
        KORA_TOPIC_LOG(kHeartLog, QStringLiteral("完成个人任务.心请求,用户ID为：%1,主播ID为：%2")
                                      .arg(request.uid)
                                      .arg(request.operator_uid));
    }
}

// ---- The own flowers -------------------------------------------------------

qint64 ShowDataManager::OwnFlowerCount() const
{
    return m_nOwnFlowerCount.load();
}

bool ShowDataManager::AddOwnFlower(qint64 limit)
{
    qint64 count = m_nOwnFlowerCount.load();
    while (count < limit) {
        if (m_nOwnFlowerCount.compare_exchange_weak(count, count + 1)) {
            return true;
        }
    }
    return false;
}

// ---- Answers and notices -----------------------------------------------------

namespace {

// A failing heart is sent again this many times in a row.
constexpr int kHeartRetries = 3;

} // namespace

void ShowDataManager::RecvMsg_SetAmusementTaskFlower(SetAmusementTaskFlowerResponse_s res,
                                                     int err_no, const char*)
{
    const qint64 ownId = currentUserId();
    if (err_no != 0 || res.user_id != static_cast<quint64>(ownId)) {
        return; // the flowers stay with the user and go with the next request
    }
    // Taken and cleared in one step, so that a flower the chat input adds
    // meanwhile is neither lost nor counted twice.
    const qint64 given = m_nOwnFlowerCount.exchange(0);
    qint64 total = 0;
    {
        QMutexLocker locker(&m_roomRecordMutex);
        m_curAnchorInfo.m_nAnchorValue5 += given;
        total = m_curAnchorInfo.m_nAnchorValue5;
    }
    // The giving is not announced here: the room's notice of it reaches the
    // giver too, and its announcement is the one line every user's chat
    // shows, the giver's included, whichever of the two comes first.
    DataIntActGlobalSignal::instance()->UpDataUI_AnchorFlowerTotalNum(total);
}

void ShowDataManager::RecvMsg_NotifySendFlower(SendFlowerNotify_s res, int, const char*)
{
    qint64 total = 0;
    {
        QMutexLocker locker(&m_roomRecordMutex);
        if (res.channel_id != m_curChannelInfo.m_nChannelID) {
            return;
        }
        // The server's total replaces the one counted here.
        m_curAnchorInfo.m_nAnchorValue5 = static_cast<qint64>(res.flower_count);
        total = m_curAnchorInfo.m_nAnchorValue5;
    }
    if (res.uid == static_cast<quint64>(currentUserId())) {
        // The own flowers, counted in the server's total: the answer to the
        // request comes on the other connection and may come later. What it
        // finds in hand must not be counted again.
        const qint64 handed = static_cast<qint64>(res.task_flower_count);
        qint64 held = m_nOwnFlowerCount.load();
        while (!m_nOwnFlowerCount.compare_exchange_weak(held, held - std::min(held, handed))) {
        }
    }
    // The one announcement of this giving, for the giver as for the others.
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    hub->UpDataUI_SetAmusementTaskFlower(static_cast<qlonglong>(res.uid),
                                         static_cast<qlonglong>(res.operator_uid),
                                         static_cast<int>(res.task_flower_count));
    hub->UpDataUI_AnchorFlowerTotalNum(total);
}

void ShowDataManager::RecvMsg_SetAmusementTaskHeart(SetAmusementTaskHeartResponse_s res, int err_no,
                                                    const char*)
{
    KORA_TOPIC_LOG(kHeartLog, QStringLiteral("获取点心响应"));
    const SHOW_USER_INFO self = currentUserInfo();
    if (err_no != 0) {
        KORA_TOPIC_LOG(kHeartLog, QStringLiteral("获取点心响应err_no等于%1").arg(err_no));
        // Callback worker only: the count needs no lock.
        if (++m_nHeartCount <= kHeartRetries) {
            _SendMsg_SetAmusementTaskHeartRequest(self.m_nUserID, self.m_strNickName);
        }
        return;
    }
    m_nHeartCount = 0;
    if (res.user_id != static_cast<quint64>(self.m_nUserID) || res.amusement_level < res.heart) {
        return; // the heart button stays disabled
    }
    int hearts = 0;
    qint64 anchorId = 0;
    {
        QMutexLocker locker(&m_roomRecordMutex);
        m_curUserInfo.m_nRoomValue4 = static_cast<int>(res.amusement_level - res.heart);
        hearts = m_curUserInfo.m_nRoomValue4;
        anchorId = m_curAnchorInfo.m_Anchor_id;
    }
    KORA_TOPIC_LOG(kHeartLog, QStringLiteral("点心响应用户ID为：%1,主播ID为：%2，剩余心的个数为：%"
                                             "3,个人娱乐等级为：%4,当天点心数:%5")
                                  .arg(self.m_nUserID)
                                  .arg(anchorId)
                                  .arg(hearts)
                                  .arg(res.amusement_level)
                                  .arg(res.heart));
    m_bHeartEnabled = true;
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    hub->UpDataUI_GetAmusementTask(hearts);
    KORA_TOPIC_LOG(kHeartLog, QStringLiteral("响应自己点心ID为：%1,昵称为：%2")
                                  .arg(self.m_nUserID)
                                  .arg(self.m_strNickName));
    hub->UpDataUI_SetAmusementTaskHeart(self.m_nUserID, self.m_strNickName);
}

void ShowDataManager::RecvMsg_NotifyClickHeart(ClickHeartNotify_s res, int err_no, const char*)
{
    KORA_TOPIC_LOG(kHeartLog, QStringLiteral("通知房间用户点心成功"));
    if (err_no != 0) {
        KORA_TOPIC_LOG(kHeartLog, QStringLiteral("通知房间用户点心,err_no 等于%1").arg(err_no));
        return;
    }
    {
        QMutexLocker locker(&m_roomRecordMutex);
        // Hearts for another room or another anchor are not shown here.
        if (res.channel_id != m_curChannelInfo.m_nChannelID ||
            res.operator_uid != static_cast<quint64>(m_curAnchorInfo.m_Anchor_id)) {
            return;
        }
    }
    const QString giverName = room1::detail::utf8Text(res.calias);
    KORA_TOPIC_LOG(kHeartLog, QStringLiteral("通知房间用户点心,点心用户ID为：%1,点心用户昵称为：%2")
                                  .arg(res.uid)
                                  .arg(giverName));
    DataIntActGlobalSignal::instance()->UpDataUI_SetAmusementTaskHeart(
        static_cast<qlonglong>(res.uid), giverName);
}
