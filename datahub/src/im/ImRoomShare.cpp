#include "im/ImRoomShare.h"

#include "ShowDataManager.h"

#include <QMutex>
#include <QMutexLocker>

namespace detail {

namespace {

// The room data manager's lock of its private-chat members and id lists (a
// leaf lock: nothing else is taken while it is held).
QMutex& roomShareLock(ShowDataManager& room)
{
    return room.m_roomRecordMutex;
}

} // namespace

bool roomTakePrivateMessage(qint64 senderId, const QString& text)
{
    ShowDataManager* const room = ShowDataManager::instance();
    QMutexLocker locker(&roomShareLock(*room));
    room->m_nPriChatUserId = senderId;
    if (room->m_priChatUserMap.contains(senderId)) {
        return true;
    }
    room->m_strPriChatMsg = text;
    return false;
}

QString roomStorePartner(const PRICHATUSER_INFO& partner, qint64 pendingSender)
{
    ShowDataManager* const room = ShowDataManager::instance();
    QMutexLocker locker(&roomShareLock(*room));
    room->m_nPriChatUserId = partner.m_nUserID;
    room->m_priChatUserMap.insert(partner.m_nUserID, partner);
    if (pendingSender != partner.m_nUserID) {
        return QString();
    }
    QString pending;
    pending.swap(room->m_strPriChatMsg);
    return pending;
}

qint64 roomOwnUserId()
{
    return ShowDataManager::instance()->currentUserId();
}

bool roomHidesPublicChatOf(qint64 senderId)
{
    ShowDataManager* const room = ShowDataManager::instance();
    QMutexLocker locker(&roomShareLock(*room));
    return room->m_groupIdList.contains(senderId);
}

} // namespace detail
