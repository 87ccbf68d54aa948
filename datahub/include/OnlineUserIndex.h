#pragma once

// Where the room data manager keeps each of the room's online users: in the
// ordinary users' map, or in the VIP list under his VIP level. It stands
// beside the two containers, under the same mutex, and changes with them on
// every add, remove, replace and clear, so that finding a user costs a hash
// look-up and not a walk through the lists.

#include <QtGlobal>

#include <cstddef>
#include <vector>

class OnlineUserIndex
{
public:
    struct Place
    {
        bool listed = false; // the room holds him
        bool vip = false;    // in the VIP list (else in the map)
        int vipLevel = 0;    // his VIP level there
    };

    Place placeOf(qint64 userId) const;
    void fileOrdinary(qint64 userId) { file(userId, false, 0); }
    void fileVip(qint64 userId, int vipLevel) { file(userId, true, vipLevel); }
    void remove(qint64 userId);
    // Empties the index; its table is kept for the next audience unless it
    // is a very large one.
    void clear();
    int size() const { return m_size; }
    // Room for this many users without growing.
    void reserve(int size);

private:
    // The users are kept in one open-addressed table, not a node per user:
    // an audience of thousands arrives in one burst, and a node each cost an
    // allocation per arriving user and a walk over every node at each growth.
    struct Slot
    {
        qint64 userId = 0;
        int vipLevel = 0;
        bool used = false;
        bool vip = false;
    };

    void file(qint64 userId, bool vip, int vipLevel);
    // The slot holding the user, or the free slot where he would go.
    std::size_t slotOf(qint64 userId) const;
    void growTo(std::size_t slotCount);

    std::vector<Slot> m_slots; // a power of two long, or empty
    int m_size = 0;
};
