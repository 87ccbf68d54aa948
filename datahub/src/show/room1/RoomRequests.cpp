#include "show/room1/RoomRequests.h"

#include "DataManager.h"
#include "managers/TopicLog.h"
#include "show/ShowSeCodeLink.h"

namespace room1::detail {

std::optional<int> sendRoomRequest(int key, const QString& failureText,
                                   const std::function<int(DataManager&)>& send)
{
    // Never created from here, and never used while release() deletes it:
    // the send runs inside the guarded use, which release() waits for.
    std::optional<int> sequence;
    DataManager::withInstance([&](DataManager& manager) {
        sequence = ShowSeCodeLink::instance()->sendAndInsert(key, [&] { return send(manager); });
    });
    if (sequence && *sequence == 0) {
        KORA_TOPIC_LOG(QStringLiteral("Requestfailed.txt"), failureText);
    }
    return sequence;
}

} // namespace room1::detail
