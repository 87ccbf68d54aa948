#pragma once

// Small helpers of the handlers that change the room's user lists: the lists'
// orders compared in place (the same orders as SupportOnlineUserSort,
// SupporthonUserSort, SupportCarUserSort, AdminManagerSort, SupportTeamSort
// and SupportNobleUserSort, without copying the records), finding and
// removing a user by id, and building a room user from the server's record.

#include "DataHubRecords.h"
#include "RoomNotifyRecords.h"

#include <QList>

#include <algorithm>

namespace roomusers {

// The lowest manage level that counts as one of the room's managers.
constexpr int kFirstManagerLevel = manage_level_ca;

inline bool vipLevelFirst(const SHOW_USER_INFO& a, const SHOW_USER_INFO& b)
{
    return a.m_nVipLevel > b.m_nVipLevel;
}

inline bool nobleLevelFirst(const SHOW_USER_INFO& a, const SHOW_USER_INFO& b)
{
    return a.m_nNobleLevel > b.m_nNobleLevel;
}

inline bool nobleLevelLast(const SHOW_USER_INFO& a, const SHOW_USER_INFO& b)
{
    return a.m_nNobleLevel < b.m_nNobleLevel;
}

inline bool manageLevelFirst(const SHOW_USER_INFO& a, const SHOW_USER_INFO& b)
{
    return a.m_nVestLevel > b.m_nVestLevel;
}

inline bool intimateValueFirst(const SUPPORTGRP_INFO& a, const SUPPORTGRP_INFO& b)
{
    return a.m_nIntimateValue > b.m_nIntimateValue;
}

inline bool spendingFirst(const CONTRIUSER_INFO& a, const CONTRIUSER_INFO& b)
{
    return static_cast<quint64>(a.m_nRankValue1) > static_cast<quint64>(b.m_nRankValue1);
}

template <typename Record, typename Less> void sortList(QList<Record>& list, Less less)
{
    std::stable_sort(list.begin(), list.end(), less);
}

// The position of the first entry with the id, or -1.
template <typename Record> int indexOfUser(const QList<Record>& list, qint64 userId)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).m_nUserID == userId) {
            return i;
        }
    }
    return -1;
}

// Removes the first entry with the id; whether there was one.
template <typename Record> bool removeFirstUser(QList<Record>& list, qint64 userId)
{
    const int index = indexOfUser(list, userId);
    if (index < 0) {
        return false;
    }
    list.removeAt(index);
    return true;
}

// A room user as the server describes him in a user record (arrivals and
// information changes): identity, texts and levels. The caller decides the
// nick name of an empty calias, the anchor type, the platform and what a
// changed user keeps of his old entry.
SHOW_USER_INFO userFromRecord(const UserOnlineNotify_s& record);

// The grow value text read as a decimal integer; 0 when it is not one.
int growValueOf(const UserOnlineNotify_s& record);

// The status icon that the channel's write limits give a user: "forbidden to
// type" when he is barred from writing by name, or by his manage level under
// the channel's limit type; none otherwise.
inline int writeLimitIconOf(const SHOW_USER_INFO& user, const QList<qint64>& textBarred,
                            int limitType)
{
    if (textBarred.contains(user.m_nUserID) || (limitType == 1 && user.m_nVestLevel <= 3) ||
        (limitType == 2 && user.m_nVestLevel == 0)) {
        return state_forbid_input;
    }
    return state_null;
}

} // namespace roomusers
