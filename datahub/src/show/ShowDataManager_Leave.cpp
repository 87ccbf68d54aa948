// Leaving a room: the room's interest groups go, the exit request goes out,
// and the room counts as left at once, whether or not the request could be
// sent (the exit answer only confirms it, RecvMsg_ExitChannel).

#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "QGroupManger.h"
#include "ShowDataManager.h"
#include "managers/TopicLog.h"
#include "show/room1/RoomRequests.h"

namespace {

constexpr int kKeyExitChannel = 1;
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
    if (sequence && *sequence == 0) {
        ResetShowDate();
    }
    DataIntActGlobalSignal::instance()->UpDataUI_ExitChannel();
    StopCallbackThread();
}
