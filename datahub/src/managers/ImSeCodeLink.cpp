/*
 * Keeps one sequence number per request kind, the one stored last, so that an answer can be
 * checked against it. One lock guards the single instance and another the map. GetSeCode treats a
 * stored 0 and a missing kind alike.
 */
#include "ImSeCodeLink.h"

#include <QMutexLocker>

ImSeCodeLink* g_pGlobal_Imsecode = nullptr;

namespace {

QMutex& seCodeLinkInstanceLock()
{
    static QMutex lock;
    return lock;
}

ImSeCodeLink* g_instance = nullptr;

} // namespace

ImSeCodeLink* ImSeCodeLink::instance()
{
    QMutexLocker locker(&seCodeLinkInstanceLock());
    if (!g_instance) {
        g_instance = new ImSeCodeLink; // owned through g_instance; release() deletes it
    }
    g_pGlobal_Imsecode = g_instance;
    return g_instance;
}

bool ImSeCodeLink::isInstance()
{
    QMutexLocker locker(&seCodeLinkInstanceLock());
    return g_instance != nullptr;
}

void ImSeCodeLink::release()
{
    ImSeCodeLink* store = nullptr;
    {
        QMutexLocker locker(&seCodeLinkInstanceLock());
        store = g_instance;
        g_instance = nullptr;
        g_pGlobal_Imsecode = nullptr;
    }
    // Deleted after the lock is let go; pointers handed out by instance() earlier dangle from
    // here.
    delete store;
}

bool ImSeCodeLink::GetSeCode(int kind, int* sequence)
{
    QMutexLocker locker(&m_mutex);
    const int value = m_seCodeMap.value(kind, 0);
    if (sequence) {
        *sequence = value;
    }
    return value != 0;
}

void ImSeCodeLink::SetSeCode(int kind, int sequence)
{
    QMutexLocker locker(&m_mutex);
    m_seCodeMap.insert(kind, sequence);
}

void ImSeCodeLink::clear()
{
    QMutexLocker locker(&m_mutex);
    m_seCodeMap.clear();
}

int ImSeCodeLink::sendAndStore(int kind, const std::function<int()>& send)
{
    // Held across send(), so an answer arriving on another thread waits in GetSeCode until its
    // number is stored.
    QMutexLocker locker(&m_mutex);
    const int sequence = send ? send() : 0;
    m_seCodeMap.insert(kind, sequence);
    return sequence;
}
