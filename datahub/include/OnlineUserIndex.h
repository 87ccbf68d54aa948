#pragma once

// Where the room data manager keeps each of the room's online users: in the
// ordinary users' map, or in the VIP list under his VIP level. It stands
// beside the two containers, under the same mutex, and changes with them on
// every add, remove, replace and clear, so that finding a user costs a hash
// look-up and not a walk through the lists.

#include <QHash>
#include <QtGlobal>

class OnlineUserIndex
{
public:
    struct Place
    {
        bool listed = false; // the room holds him
        bool vip = false;    // in the VIP list (else in the map)
        int vipLevel = 0;    // his VIP level there
    };

    Place placeOf(qint64 userId) const { return m_places.value(userId); }
    void fileOrdinary(qint64 userId) { m_places.insert(userId, Place{true, false, 0}); }
    void fileVip(qint64 userId, int vipLevel) { m_places.insert(userId, Place{true, true, vipLevel}); }
    void remove(qint64 userId) { m_places.remove(userId); }
    void clear() { m_places.clear(); }
    int size() const { return m_places.size(); }
    void reserve(int size) { m_places.reserve(size); }

private:
    QHash<qint64, Place> m_places;
};
