#pragma once

// Consistent reads of the room data manager's values that the microphone
// queue needs. The callback worker writes the own user, channel and anchor
// records under the data manager's own lock, read here through its copying
// operations, and the microphone state and queue under m_micUserMutex; these
// helpers copy what they return and never hold a lock while they return to
// the caller.

#include "MicRecords.h"
#include "ShowDataManager.h"

namespace micline::detail {

// Room data manager or null.
inline ShowDataManager* manager()
{
    return ShowDataManager::isInstance() ? ShowDataManager::instance() : nullptr;
}

quint64 ownUserId(ShowDataManager& data);
int ownManageLevel(ShowDataManager& data);
quint64 channelId(ShowDataManager& data);
quint64 channelOwnerId(ShowDataManager& data);
// Seconds of one microphone turn, from the channel's settings.
int channelMicTime(ShowDataManager& data);
// Who may take the microphone (the channel's "channelforbidpower"): 0 and 1
// everybody, 2 manage level 1 and up, 3 manage level 4 and up.
int robMicRight(ShowDataManager& data);
// The anchor record's user id, and the user on microphone 1 (m_Anchor_id).
quint64 anchorUserId(ShowDataManager& data);
quint64 anchorMicId(ShowDataManager& data);
// Whether the room user is a star anchor, the only kind of user who may be
// linked with microphone 1; the user's nick name (empty when the room does
// not know the user).
bool isStarAnchor(ShowDataManager& data, quint64 userId, QString& nickName);
// Forgets the anchor: user id 0, anchor data reset.
void clearAnchor(ShowDataManager& data);

MacStateInfo macState(ShowDataManager& data);
// The queue as the server last sent it.
QList<MicUserCell> micUsers(ShowDataManager& data);
int micUserCount(ShowDataManager& data);

// The microphone flags the queue shares with the audio/video side.
// m_bMicCtrlFlag: the first microphone is under control (set by the panel).
// m_bMicCtrlFlag2: the own user is in the first row of the queue.
// m_bPlayerUpFlag: the player of the microphone-1 user runs.
// m_bHostLightUserFound: the last light operation found its user.
// m_bConnectMic: the own user is the link partner of microphone 1.
inline bool& firstMicControlled(ShowDataManager& data)
{
    return data.m_bMicCtrlFlag;
}
inline bool& selfOnFirstMic(ShowDataManager& data)
{
    return data.m_bMicCtrlFlag2;
}
inline bool firstMicPlayerUp(ShowDataManager& data)
{
    return data.m_bPlayerUpFlag;
}
// The first microphone's user is on it as far as his light goes: the other
// clients have started his player, or he is the own user, who plays no
// player of himself.
inline bool firstMicUserUp(ShowDataManager& data, quint64 firstMicUserId)
{
    return firstMicPlayerUp(data) || (firstMicUserId != 0 && firstMicUserId == ownUserId(data));
}
inline bool firstMicLightSet(ShowDataManager& data)
{
    return data.m_bHostLightUserFound;
}
inline void setSelfLinked(ShowDataManager& data, bool linked)
{
    data.m_bConnectMic = linked;
}
inline bool selfLinked(ShowDataManager& data)
{
    return data.m_bConnectMic;
}

// The audio/video side takes the low 32 bits of a user id.
inline int low32(quint64 userId)
{
    return static_cast<int>(static_cast<quint32>(userId));
}

} // namespace micline::detail
