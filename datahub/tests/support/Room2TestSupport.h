#pragma once

// Helpers of the tests of the room's requests, notices and web forms: room
// user records as the server sends them, the ids of the room's lists, and
// access to the room data manager's private rules.

#include "Room2TsanQtMutex.h"
#include "RoomTestSupport.h"
#include "ShowDataManager.h"
#include "ShowDataManagerTestAccess.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <vector>

namespace room2test {

// The anchor on the first microphone of the room tests.
constexpr quint64 kAnchor = 77;

// User ids in a list's order.
using Ids = std::vector<qint64>;

// A field of a byte-packed network record, read by value: a reference to it
// may be misaligned.
template <typename T> T fieldValue(T value)
{
    return value;
}

struct UserSpec
{
    quint64 id = 0;
    quint32 vip = 0;
    int noble = 0;
    int manage = 0;
    quint64 carType = 0;
    const char* nick = "";
    const char* decoration = "";
    int anchorType = 1;
    quint64 channel = roomtest::RoomFixture::kChannelId;
};

// A user record of the arrival and information-change notices.
UserOnlineNotify_s userRecord(const UserSpec& spec);

// The ids of a list in its order.
template <typename Record> std::vector<qint64> idsOf(const QList<Record>& list, QMutex& mutex)
{
    QMutexLocker locker(&mutex);
    std::vector<qint64> ids;
    for (const Record& record : list) {
        ids.push_back(record.m_nUserID);
    }
    return ids;
}

// The room's users: the map's ids (ascending) and the list's ids (in order).
std::vector<qint64> mapIds(ShowDataManager& manager);
std::vector<qint64> listIds(ShowDataManager& manager);

// The room user with the id (map first, then list); a default record with
// id 0 when there is none.
SHOW_USER_INFO roomUser(ShowDataManager& manager, qint64 id);

} // namespace room2test
