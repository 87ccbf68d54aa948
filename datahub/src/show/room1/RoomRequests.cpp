#include "show/room1/RoomRequests.h"

#include "DataManager.h"
#include "managers/TopicLog.h"
#include "show/ShowSeCodeLink.h"

namespace room1::detail {

std::optional<int> sendRoomRequest(int key, const QString& failureText,
                                   const std::function<int(DataManager&)>& send)
{
    // Never created from here: a handler on the callback worker must not be
    // the one that brings the network owner up.
    DataManager* manager = DataManager::isInstance() ? DataManager::CreateInstance() : nullptr;
    if (!manager) {
        return std::nullopt;
    }
    const int sequence =
        ShowSeCodeLink::instance()->sendAndInsert(key, [&] { return send(*manager); });
    if (sequence == 0) {
        KORA_TOPIC_LOG(QStringLiteral("Requestfailed.txt"), failureText);
    }
    return sequence;
}

} // namespace room1::detail
