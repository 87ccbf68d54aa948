#include "MicRoomState.h"

#include <QMutexLocker>

namespace micline::detail {

quint64 ownUserId(ShowDataManager& data)
{
    return static_cast<quint64>(data.currentUserId());
}

int ownManageLevel(ShowDataManager& data)
{
    QMutexLocker locker(&data.m_roomRecordMutex);
    return data.m_curUserInfo.m_nVestLevel;
}

quint64 channelId(ShowDataManager& data)
{
    return data.currentChannelId();
}

quint64 channelOwnerId(ShowDataManager& data)
{
    QMutexLocker locker(&data.m_roomRecordMutex);
    return data.m_curChannelInfo.m_nOwnerID;
}

int channelMicTime(ShowDataManager& data)
{
    QMutexLocker locker(&data.m_roomRecordMutex);
    return data.m_curChannelInfo.m_channelSet.ChannelMicTime;
}

int robMicRight(ShowDataManager& data)
{
    QMutexLocker locker(&data.m_roomRecordMutex);
    return data.m_curChannelInfo.m_channelSet.channelforbidpower;
}

quint64 anchorUserId(ShowDataManager& data)
{
    QMutexLocker locker(&data.m_roomRecordMutex);
    return static_cast<quint64>(data.m_curAnchorInfo.m_nUserID);
}

quint64 anchorMicId(ShowDataManager& data)
{
    QMutexLocker locker(&data.m_roomRecordMutex);
    return static_cast<quint64>(data.m_curAnchorInfo.m_Anchor_id);
}

void clearAnchor(ShowDataManager& data)
{
    QMutexLocker locker(&data.m_roomRecordMutex);
    data.m_curAnchorInfo.m_nUserID = 0;
    data.m_curAnchorInfo.InitData();
}

MacStateInfo macState(ShowDataManager& data)
{
    QMutexLocker locker(&data.m_micUserMutex);
    return data.m_macStateInfo;
}

QList<MicUserCell> micUsers(ShowDataManager& data)
{
    QMutexLocker locker(&data.m_micUserMutex);
    return data.m_MicUserList.m_listMicUser;
}

int micUserCount(ShowDataManager& data)
{
    QMutexLocker locker(&data.m_micUserMutex);
    return data.m_MicUserList.m_listMicUser.size();
}

} // namespace micline::detail
