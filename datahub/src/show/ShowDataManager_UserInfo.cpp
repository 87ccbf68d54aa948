// A room user's information changed: the request for the own information and
// the server's notice, which rebuilds the user in every list that holds him.

#include "ShowDataManager.h"

#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "managers/TopicLog.h"
#include "show/room1/RoomRequests.h"

namespace {

constexpr int kKeySetUserInfo = 5;

} // namespace

void ShowDataManager::_SendMsg_SetUserInfoRequest()
{
    // The request carries no own information: no caller has any to send.
    UserInfo_s request{};
    room1::detail::sendRoomRequest(kKeySetUserInfo, QStringLiteral("设置用户信息请求失败"),
                          [&](DataManager& dm) { return dm.Send_SetUserInfoRequest(request); });
}
