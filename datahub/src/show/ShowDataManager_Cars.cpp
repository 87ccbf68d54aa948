// The car catalogue: asking for it, reading it and its changes, and keeping
// the car and brand pictures on disk.

#include "ShowDataManager.h"

#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "managers/TopicLog.h"
#include "show/room1/RoomRequests.h"

namespace {

constexpr int kKeyCarConfig = 37;

} // namespace

void ShowDataManager::_SendMsg_GetCarConfigRequest()
{
    GetCarConfigRequest_s request{};
    request.uid = static_cast<quint64>(currentUserId());
    room1::detail::sendRoomRequest(kKeyCarConfig, QStringLiteral("获取豪车配置请求失败"),
                          [&](DataManager& dm) { return dm.Send_GetCarConfig(request); });
}
