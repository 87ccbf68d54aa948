// Copies of the room records for readers on other threads.

#include "ShowDataManager.h"

#include <QMutexLocker>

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
