// The room's current anchor and the subscriptions to anchors' live starts.

#include "ShowDataManager.h"

#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "managers/TopicLog.h"
#include "show/room1/RoomRequests.h"

#include <QMutexLocker>

namespace {

constexpr int kKeyLiveNotify = 15;

const QString kSetLiveLog = QStringLiteral("SetLive.txt");

constexpr int kSubscribe = 0;
constexpr int kUnsubscribe = 1;

} // namespace

void ShowDataManager::_SendMsg_SetLiveNotifyMeRequest(int nRes, uint64 nAncherId)
{
    SetLiveNotifyMeRequest_s request{};
    SHOW_USER_INFO self;
    ANCHOR_INFO anchor;
    {
        QMutexLocker locker(&m_roomRecordMutex);
        self = m_curUserInfo;
        anchor = m_curAnchorInfo;
        request.channel_id = m_curChannelInfo.m_nChannelID;
    }
    request.uid = static_cast<quint64>(self.m_nUserID);
    request.ancher_uid = nAncherId;
    request.check_opt = static_cast<quint32>(nRes);

    // The answer is applied with the operation of the last request.
    m_nLiveNotifyState = nRes == 0 ? kUnsubscribe : kSubscribe;
    const QString pattern =
        nRes == 0
            ? QStringLiteral("设置不选中直播通知请求，用户ID为：%1，用户昵称为：%2，主播id为：%3，主播昵称为：%4")
            : QStringLiteral("设置选中直播通知请求，用户ID为：%1，用户昵称为：%2，主播id为：%3，主播昵称为：%4");
    KORA_TOPIC_LOG(kSetLiveLog, pattern.arg(self.m_nUserID)
                                    .arg(self.m_strNickName)
                                    .arg(anchor.m_Anchor_id)
                                    .arg(anchor.m_strAnchorText));

    const QString failure = QStringLiteral("设置直播通知请求失败");
    const std::optional<int> sequence = room1::detail::sendRoomRequest(
        kKeyLiveNotify, failure,
        [&](DataManager& dm) { return dm.Send_SetLiveNotifyMeRequest(request); });
    if (sequence && *sequence == 0) {
        KORA_TOPIC_LOG(kSetLiveLog, failure);
    }
}

void ShowDataManager::_Send_RequestNotifyLiveStart()
{
    NotifyLiveStartRequest_s request{};
    {
        QMutexLocker locker(&m_roomRecordMutex);
        request.anchor_id = static_cast<quint64>(m_curAnchorInfo.m_Anchor_id);
        request.channel_id = m_curChannelInfo.m_nChannelID;
    }
    // Its answer is not used, so no sequence number is kept.
    DataManager* owner = DataManager::isInstance() ? DataManager::CreateInstance() : nullptr;
    if (owner && owner->Send_RequestNotifyLiveStart(request) == 0) {
        KORA_TOPIC_LOG(QStringLiteral("Requestfailed.txt"),
                       QStringLiteral("直播室直播通知命令请求失败"));
    }
}
