#include "im/ImRoomShare.h"

#include "show/ShowDataManagerLocks.h"

#include <QMutex>
#include <QMutexLocker>

namespace detail {

namespace {

// The room data manager's lock of its private-chat members and id lists (a
// leaf lock: nothing else is taken while it is held).
QMutex& roomShareLock(ShowDataManager& room)
{
    return ShowDataManagerLocks::roomRecord(room);
}

} // namespace

bool roomTakePrivateMessage(qint64 senderId, const QString& text)
{
    ShowDataManager* const room = ShowDataManager::instance();
    if (!room) {
        return false; // released: nothing is kept
    }
    QMutexLocker locker(&roomShareLock(*room));
    room->m_nPriChatUserId = senderId;
    if (room->m_priChatUserMap.contains(senderId)) {
        return true;
    }
    room->m_strPriChatMsg = text;
    room->m_pendingPriChatMsgs[senderId].append(text);
    return false;
}

QStringList roomStorePartner(const PRICHATUSER_INFO& partner)
{
    ShowDataManager* const room = ShowDataManager::instance();
    if (!room) {
        return {}; // released: nothing is kept
    }
    QMutexLocker locker(&roomShareLock(*room));
    room->m_nPriChatUserId = partner.m_nUserID;
    room->m_priChatUserMap.insert(partner.m_nUserID, partner);
    const QStringList pending = room->m_pendingPriChatMsgs.take(partner.m_nUserID);
    if (!pending.isEmpty()) {
        room->m_strPriChatMsg.clear();
    }
    return pending;
}

QStringList roomTakePendingMessages(qint64 senderId)
{
    ShowDataManager* const room = ShowDataManager::instance();
    if (!room) {
        return {}; // released: nothing is kept
    }
    QMutexLocker locker(&roomShareLock(*room));
    const QStringList pending = room->m_pendingPriChatMsgs.take(senderId);
    if (!pending.isEmpty()) {
        room->m_strPriChatMsg.clear();
    }
    return pending;
}

qint64 roomOwnUserId()
{
    ShowDataManager* const room = ShowDataManager::instance();
    return room ? room->currentUserId() : 0;
}

bool roomHidesPublicChatOf(qint64 senderId)
{
    ShowDataManager* const room = ShowDataManager::instance();
    if (!room) {
        return false; // released: nothing is kept
    }
    QMutexLocker locker(&roomShareLock(*room));
    return room->m_groupIdList.contains(senderId);
}

} // namespace detail
