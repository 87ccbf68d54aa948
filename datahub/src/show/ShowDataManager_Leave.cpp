// Leaving a room: the room's interest groups go, the exit request goes out,
// and the room counts as left at once, whether or not the request could be
// sent (the exit answer only confirms it, RecvMsg_ExitChannel).

#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "QGroupManger.h"
#include "ShowDataManager.h"
#include "managers/TopicLog.h"
#include "show/MicMediaState.h"
#include "show/ShowSeCodeLink.h"
#include "show/room1/RoomRequests.h"

#include <QMutexLocker>

namespace {

constexpr int kKeyExitChannel = 1;
constexpr int kOwnInfoKeyOnLeave = 6;
// The microphone-queue request that gives the first microphone's control back.
constexpr int kLeaveReleaseControlType = 4;
constexpr int kLeaveReleaseControlAction = 1;
// The room's group type at the message transfer server (its compere group).
constexpr quint32 kRoomGroupType = 1;
// The group of every room (all 64 bits set).
constexpr quint64 kAllRoomsGroup = ~quint64{0};

void unregisterInterest(quint64 userId, quint64 groupNumber)
{
    UnRegisterInterestGroupIdRequest_t request{};
    request.user_id = userId;
    request.count = 1;
    request.entries[0].number = groupNumber;
    request.entries[0].type = kRoomGroupType;
    QGroupManger::instance()->Send_UnRegisterInterestGroupIdRequest(&request);
}

} // namespace

void ShowDataManager::_SendMsg_ExitChannelRequest(uint64 operator_uid, uint64 channel_id,
                                                  uint64 by_operator_uid, uint32 close_type)
{
    if (!DataManager::isInstance()) {
        return;
    }
    ExitChannelRequest_s request{};
    request.operator_uid = operator_uid;
    request.channel_id = channel_id;
    request.by_operator_uid = by_operator_uid;
    request.close_type = static_cast<std::int32_t>(close_type);

    // The first microphone's control is given back while the room is still
    // the current one, so that the request names it (the microphone panel,
    // told later, finds nothing left to give back).
    if (m_bMicCtrlFlag && m_bMicCtrlFlag2) {
        m_bMicCtrlFlag = false;
        m_bMicCtrlFlag2 = false;
        _SendMsg_ControlMicQueueRequest(kLeaveReleaseControlType, kLeaveReleaseControlAction);
    }

    const quint64 ownId = static_cast<quint64>(currentUserId());
    unregisterInterest(ownId, currentChannelId());
    unregisterInterest(ownId, kAllRoomsGroup);

    const std::optional<int> sequence = room1::detail::sendRoomRequest(
        kKeyExitChannel, QStringLiteral("退出频道请求失败"),
        [&](DataManager& dm) { return dm.Send_ExitChannelRequest(request); });
    KORA_TOPIC_LOG(
        QStringLiteral("Leaveroom.txt"),
        QStringLiteral(
            "ShowDataManager::_SendMsg_ExitChannelRequest:用户[%1]已发送退出频道请求，频道ID:[%2]")
            .arg(ownId)
            .arg(channel_id));
    finishLeaving(sequence && *sequence == 0);
}

void ShowDataManager::LeaveChannelWithoutRequest()
{
    if (currentChannelId() == 0) {
        return;
    }
    KORA_TOPIC_LOG(QStringLiteral("Leaveroom.txt"),
                   QStringLiteral("ShowDataManager::LeaveChannelWithoutRequest:会话已结束，"
                                  "不发请求离开频道ID:[%1]")
                       .arg(currentChannelId()));
    m_bMicCtrlFlag = false;
    m_bMicCtrlFlag2 = false;
    finishLeaving(true);
}

void ShowDataManager::finishLeaving(bool resetNow)
{
    // What this room still waits for goes before the exit is announced: the
    // announcement may start the next room at once, and its answers must
    // not be cleared with this room's, nor a late own-information answer of
    // this room be taken for the next one's.
    StopCallbackThread();
    ShowSeCodeLink::instance()->insert(kOwnInfoKeyOnLeave, 0);
    {
        QMutexLocker locker(&m_micUserMutex);
        m_MicUserList = MicUserList();
        m_macStateInfo = MacStateInfo();
        m_micMedia->clear();
    }
    if (resetNow) {
        ResetShowDate();
    }
    DataIntActGlobalSignal::instance()->UpDataUI_ExitChannel();
}
