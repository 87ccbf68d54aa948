#include "OnlineUserIndex.h"

#include <algorithm>

namespace {

constexpr std::size_t kFewestSlots = 16;
// The most slots a cleared index keeps: two megabytes.
constexpr std::size_t kMostSlotsKept = std::size_t{1} << 17;

// At most three quarters of the slots are used, so that a look-up seldom
// reads past the cache line it starts in.
bool tooFull(std::size_t users, std::size_t slotCount)
{
    return users * 4 > slotCount * 3;
}

// User ids are mostly consecutive numbers: they are spread over the table by
// a multiplication, so that a run of ids does not fill a run of slots.
std::size_t hashOf(qint64 userId, std::size_t mask)
{
    const quint64 mixed = static_cast<quint64>(userId) * 0x9E3779B97F4A7C15ULL;
    return static_cast<std::size_t>(mixed ^ (mixed >> 29)) & mask;
}

} // namespace

OnlineUserIndex::Place OnlineUserIndex::placeOf(qint64 userId) const
{
    if (m_slots.empty()) {
        return {};
    }
    const Slot& slot = m_slots[slotOf(userId)];
    if (!slot.used) {
        return {};
    }
    return Place{true, slot.vip, slot.vipLevel};
}

std::size_t OnlineUserIndex::slotOf(qint64 userId) const
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t at = hashOf(userId, mask);
    while (m_slots[at].used && m_slots[at].userId != userId) {
        at = (at + 1) & mask;
    }
    return at;
}

void OnlineUserIndex::file(qint64 userId, bool vip, int vipLevel)
{
    if (m_slots.empty() || tooFull(static_cast<std::size_t>(m_size) + 1, m_slots.size())) {
        growTo(std::max(kFewestSlots, m_slots.size() * 2));
    }
    Slot& slot = m_slots[slotOf(userId)];
    if (!slot.used) {
        ++m_size;
    }
    slot = Slot{userId, vipLevel, true, vip};
}

void OnlineUserIndex::remove(qint64 userId)
{
    if (m_slots.empty()) {
        return;
    }
    const std::size_t mask = m_slots.size() - 1;
    std::size_t hole = slotOf(userId);
    if (!m_slots[hole].used) {
        return;
    }
    // The users after the hole that could sit in it move back, so that no
    // look-up stops at the hole short of the user it looks for.
    for (std::size_t next = (hole + 1) & mask; m_slots[next].used; next = (next + 1) & mask) {
        const std::size_t home = hashOf(m_slots[next].userId, mask);
        const bool homeBetween = hole <= next ? (hole < home && home <= next)
                                              : (hole < home || home <= next);
        if (!homeBetween) {
            m_slots[hole] = m_slots[next];
            hole = next;
        }
    }
    m_slots[hole] = Slot{};
    --m_size;
}

void OnlineUserIndex::clear()
{
    // The room's next audience (the next room's, or the same one listed
    // again) needs a table of about the same size: it is kept, unless it is
    // a very large room's.
    if (m_slots.size() > kMostSlotsKept) {
        std::vector<Slot>().swap(m_slots);
    } else {
        std::fill(m_slots.begin(), m_slots.end(), Slot{});
    }
    m_size = 0;
}

void OnlineUserIndex::reserve(int size)
{
    const std::size_t users = static_cast<std::size_t>(std::max(size, 0));
    std::size_t slotCount = std::max(kFewestSlots, m_slots.size());
    while (tooFull(users, slotCount)) {
        slotCount *= 2;
    }
    if (slotCount != m_slots.size()) {
        growTo(slotCount);
    }
}

void OnlineUserIndex::growTo(std::size_t slotCount)
{
    std::vector<Slot> old(slotCount);
    old.swap(m_slots);
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (!slot.used) {
            continue;
        }
        std::size_t at = hashOf(slot.userId, mask);
        while (m_slots[at].used) {
            at = (at + 1) & mask;
        }
        m_slots[at] = slot;
    }
}
