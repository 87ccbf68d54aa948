#pragma once

// The common path of the room request slots: send through DataManager, log a
// failed send to "Requestfailed.txt", and store the sequence number (0 for a
// failed send) under the request's key while the sequence store is locked,
// so that the answer is never looked up before its number is stored.

#include <QString>

#include <functional>
#include <optional>

class DataManager;

namespace room1::detail {

// The request's sequence number (0: not sent); no value when no network
// owner exists, in which case nothing is sent, logged or stored.
std::optional<int> sendRoomRequest(int key, const QString& failureText,
                                   const std::function<int(DataManager&)>& send);

} // namespace room1::detail
