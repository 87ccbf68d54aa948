// Hearts and flowers: the own amusement task, the flower and heart requests,
// their answers and the room's flower and heart notices.

#include "ShowDataManager.h"

#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "managers/BoundedCopy.h"
#include "managers/TopicLog.h"
#include "show/room1/RoomRequests.h"
#include "show/room1/WireText.h"

#include <QMutexLocker>

namespace {

constexpr int kKeyAmusementTask = 13;
constexpr int kKeyFlower = 14;
constexpr int kKeyHeart = 31;

const QString kHeartLog = QStringLiteral("heart.txt");

template <std::size_t N>
void copyText(char (&target)[N], const QByteArray& bytes)
{
    detail::copyBounded(target, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

// ---- Requests --------------------------------------------------------------

void ShowDataManager::_SendMsg_GetAmusementTaskRequest()
{
    GetAmusementTaskRequest_s request{};
    request.uid = static_cast<quint64>(currentUserId());
    room1::detail::sendRoomRequest(kKeyAmusementTask, QStringLiteral("获取个人娱乐任务请求失败"),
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
    room1::detail::sendRoomRequest(kKeyFlower, QStringLiteral("设置个人娱乐任务请求失败"),
                          [&](DataManager& dm) {
                              return dm.Send_SetAmusementTaskFlowerRequest(request);
                          });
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
        copyText(request.operator_calias, room1::detail::toWireGbk(m_curAnchorInfo.m_strAnchorText));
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
