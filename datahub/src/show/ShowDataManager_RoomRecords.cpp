// Copies of the room records for readers on other threads.

#include "ShowDataManager.h"

#include <QMutexLocker>

// Gives other threads access to the room records without handing out references to them. Each
// method locks m_roomRecordMutex for its whole body and returns copies or single values, so a
// result stays valid but may be out of date once the lock is gone. Two calls in a row can see two
// different rooms; code that needs matching ids locks the mutex itself and reads the fields
// directly, as the request methods do.
CHANNEL_INFO ShowDataManager::currentChannelInfo() const
{
    QMutexLocker locker(&m_roomRecordMutex);
    return m_curChannelInfo;
}

quint64 ShowDataManager::currentChannelId() const
{
    QMutexLocker locker(&m_roomRecordMutex);
    return m_curChannelInfo.m_nChannelID;
}

void ShowDataManager::setCurrentChannelId(quint64 channelId)
{
    QMutexLocker locker(&m_roomRecordMutex);
    // Changes the id alone; the other fields of the channel record keep their values.
    m_curChannelInfo.m_nChannelID = channelId;
}

SHOW_USER_INFO ShowDataManager::currentUserInfo() const
{
    QMutexLocker locker(&m_roomRecordMutex);
    return m_curUserInfo;
}

qint64 ShowDataManager::currentUserId() const
{
    QMutexLocker locker(&m_roomRecordMutex);
    return m_curUserInfo.m_nUserID;
}

ANCHOR_INFO ShowDataManager::currentAnchorInfo() const
{
    QMutexLocker locker(&m_roomRecordMutex);
    return m_curAnchorInfo;
}

int ShowDataManager::ownManageLevel() const
{
    QMutexLocker locker(&m_roomRecordMutex);
    return m_curUserInfo.m_nVestLevel;
}

void ShowDataManager::setOwnHeadPixmap(const QPixmap& picture)
{
    QMutexLocker locker(&m_roomRecordMutex);
    m_curUserInfo.m_headPixmap = picture;
}

void ShowDataManager::clearCurrentAnchor()
{
    QMutexLocker locker(&m_roomRecordMutex);
    m_curAnchorInfo.m_nUserID = 0;
    m_curAnchorInfo.InitData();
}

qint64 ShowDataManager::clearAnchorLiveNotice()
{
    QMutexLocker locker(&m_roomRecordMutex);
    // Without an anchor, or when the user is the anchor himself, nothing is changed and 0 is
    // returned. The test and the write share one lock, so the anchor cannot change between them.
    if (m_curAnchorInfo.m_Anchor_id == 0 ||
        m_curAnchorInfo.m_Anchor_id == m_curUserInfo.m_nUserID) {
        return 0;
    }
    m_curAnchorInfo.m_nRoomValue5 = 0;
    return m_curAnchorInfo.m_nUserID;
}

bool ShowDataManager::isTextLimited(qint64 userId) const
{
    QMutexLocker locker(&m_roomRecordMutex);
    return m_limitTextUserList.contains(userId);
}

bool ShowDataManager::isTalkLimited(qint64 userId) const
{
    QMutexLocker locker(&m_roomRecordMutex);
    return m_limitTalkUserList.contains(userId);
}

qint64 ShowDataManager::privateChatUserId() const
{
    QMutexLocker locker(&m_roomRecordMutex);
    return m_nPriChatUserId;
}

void ShowDataManager::setPrivateChatUserId(qint64 userId)
{
    QMutexLocker locker(&m_roomRecordMutex);
    m_nPriChatUserId = userId;
}

// Returns false when the current partner has no entry in the map. The user id is written in either
// case, but the partner record is then left untouched.
bool ShowDataManager::privateChatPartner(qint64* userId, PRICHATUSER_INFO* partner) const
{
    QMutexLocker locker(&m_roomRecordMutex);
    *userId = m_nPriChatUserId;
    const auto it = m_priChatUserMap.constFind(m_nPriChatUserId);
    if (it == m_priChatUserMap.constEnd()) {
        return false;
    }
    *partner = it.value();
    // The id comes from the map key, whatever the stored record holds in that field.
    partner->m_nUserID = m_nPriChatUserId;
    return true;
}

QMap<qint64, PRICHATUSER_INFO> ShowDataManager::privateChatPartners() const
{
    QMutexLocker locker(&m_roomRecordMutex);
    // A map of its own (see carOwners): the network threads insert partners
    // into the shared one in place once they hold its only reference.
    QMap<qint64, PRICHATUSER_INFO> partners = m_priChatUserMap;
    // Must happen before the lock is released: it copies the entries now, while no writer holding
    // the mutex can change them.
    partners.detach();
    return partners;
}
