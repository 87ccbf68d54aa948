/*
 * Guards a map from request kind to sequence number with one mutex; a new number replaces the old
 * one, and 0 reads the same as no entry.
 */
#include "show/ShowSeCodeLink.h"

#include <QMutexLocker>

namespace {
constexpr int kFirstPresetKey = 0;
constexpr int kLastPresetKey = 33;
} // namespace

ShowSeCodeLink::ShowSeCodeLink()
{
    for (int key = kFirstPresetKey; key <= kLastPresetKey; ++key) {
        m_seCodeMap.insert(key, 0);
    }
}

ShowSeCodeLink* ShowSeCodeLink::instance()
{
    // Initialised once even when two threads ask first; destroyed at exit,
    // after the network library's threads (started later) have been joined.
    static ShowSeCodeLink store;
    return &store;
}

void ShowSeCodeLink::insert(int key, int sequence)
{
    QMutexLocker locker(&m_mutex);
    m_seCodeMap.insert(key, sequence);
}

bool ShowSeCodeLink::lookup(int key, int* sequence) const
{
    QMutexLocker locker(&m_mutex);
    const int value = m_seCodeMap.value(key, 0);
    if (sequence) {
        *sequence = value;
    }
    return value != 0;
}

int ShowSeCodeLink::sendAndInsert(int key, const std::function<int()>& send)
{
    QMutexLocker locker(&m_mutex);
    // An empty function stores 0 like a failed send, which wipes the kind's earlier number. The
    // mutex is not recursive, so a send that called back into the store would deadlock here.
    const int sequence = send ? send() : 0;
    m_seCodeMap.insert(key, sequence);
    return sequence;
}

bool ShowSeCodeLink::contains(int key) const
{
    QMutexLocker locker(&m_mutex);
    return m_seCodeMap.contains(key);
}
