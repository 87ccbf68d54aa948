/*
 * Small readers between the room data manager and the microphone queue: ids, channel settings and
 * the anchor come through the manager's own calls, the microphone state and queue from its members
 * under m_micUserMutex. Each function stands alone, so two calls in a row may see different
 * moments; a caller that needs the rows and their number together takes the size of one micUsers
 * copy.
 */
#include "MicRoomState.h"

#include <QMutexLocker>

namespace micline::detail {

quint64 ownUserId(ShowDataManager& data)
{
    return static_cast<quint64>(data.currentUserId());
}

int ownManageLevel(ShowDataManager& data)
{
    return data.ownManageLevel();
}

quint64 channelId(ShowDataManager& data)
{
    return data.currentChannelId();
}

quint64 channelOwnerId(ShowDataManager& data)
{
    return data.currentChannelInfo().m_nOwnerID;
}

int channelMicTime(ShowDataManager& data)
{
    return data.currentChannelInfo().m_channelSet.ChannelMicTime;
}

int robMicRight(ShowDataManager& data)
{
    return data.currentChannelInfo().m_channelSet.channelforbidpower;
}

quint64 anchorUserId(ShowDataManager& data)
{
    return static_cast<quint64>(data.currentAnchorInfo().m_nUserID);
}

quint64 anchorMicId(ShowDataManager& data)
{
    return static_cast<quint64>(data.currentAnchorInfo().m_Anchor_id);
}

bool isStarAnchor(ShowDataManager& data, quint64 userId, QString& nickName)
{
    // Star (2) and gold star (3) anchors.
    constexpr int kStarAnchorType = 2;
    SHOW_USER_INFO user;
    if (!data.GetUserInfo(static_cast<qint64>(userId), user)) {
        // Emptied so that a string the caller uses again does not keep the former user's name.
        nickName.clear();
        return false;
    }
    nickName = user.m_strNickName;
    return user.m_nAnchorType >= kStarAnchorType;
}

void clearAnchor(ShowDataManager& data)
{
    data.clearCurrentAnchor();
}

MacStateInfo macState(ShowDataManager& data)
{
    // The result is copied before the locker's destructor releases the mutex.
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
