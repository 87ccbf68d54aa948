// The room's online users as the data library changes them: the ordinary
// users' map and the VIP list, with the index that tells, by user id, which
// of the two holds a user. Every caller holds m_onlineUserMutex.

#include "ShowDataManager.h"
#include "show/ShowDataManager_UsersShared.h"

#include <algorithm>

namespace {

// The position of the user in the VIP list; -1 when it does not hold him.
// The list is kept by VIP level, highest first: the user is looked for among
// the entries of his level, and in the whole list only when a writer left it
// out of order.
int vipIndexOf(const QList<SHOW_USER_INFO>& list, qint64 userId, int vipLevel)
{
    const auto byLevel = [](int level, const SHOW_USER_INFO& user) {
        return level > user.m_nVipLevel;
    };
    const auto first = std::lower_bound(list.cbegin(), list.cend(), vipLevel,
                                        [](const SHOW_USER_INFO& user, int level) {
                                            return user.m_nVipLevel > level;
                                        });
    const auto last = std::upper_bound(first, list.cend(), vipLevel, byLevel);
    for (auto it = first; it != last; ++it) {
        if (it->m_nUserID == userId) {
            return static_cast<int>(it - list.cbegin());
        }
    }
    return roomusers::indexOfUser(list, userId);
}

} // namespace

namespace {

// Whether the index can be trusted about a user it does not hold: the sizes
// agree, and the map (the cheap one to ask) does not hold him either.
bool missIsTrue(const OnlineUserIndex& index, const QMap<qint64, SHOW_USER_INFO>& map,
                const QList<SHOW_USER_INFO>& list, qint64 userId)
{
    return index.size() == map.size() + list.size() && !map.contains(userId);
}

} // namespace

void ShowDataManager::syncOnlineUserIndex()
{
    if (m_onlineUserIndex.size() == m_userInfoMap.size() + m_ChannelUserList.size()) {
        return;
    }
    rebuildOnlineUserIndex();
}

void ShowDataManager::rebuildOnlineUserIndex()
{
    // A user that a writer left in both is found in the map, as before the
    // index.
    m_onlineUserIndex.clear();
    m_onlineUserIndex.reserve(m_userInfoMap.size() + m_ChannelUserList.size());
    for (const SHOW_USER_INFO& user : qAsConst(m_ChannelUserList)) {
        m_onlineUserIndex.fileVip(user.m_nUserID, user.m_nVipLevel);
    }
    for (auto it = m_userInfoMap.cbegin(); it != m_userInfoMap.cend(); ++it) {
        m_onlineUserIndex.fileOrdinary(it.key());
    }
}

OnlineUserIndex::Place ShowDataManager::onlineUserPlace(qint64 userId)
{
    syncOnlineUserIndex();
    OnlineUserIndex::Place place = m_onlineUserIndex.placeOf(userId);
    if (!place.listed && !missIsTrue(m_onlineUserIndex, m_userInfoMap, m_ChannelUserList, userId)) {
        // Another writer changed the containers behind the index's back.
        rebuildOnlineUserIndex();
        place = m_onlineUserIndex.placeOf(userId);
    }
    return place;
}

SHOW_USER_INFO* ShowDataManager::findOnlineUser(qint64 userId)
{
    const OnlineUserIndex::Place place = onlineUserPlace(userId);
    if (!place.listed) {
        return nullptr;
    }
    if (!place.vip) {
        const auto it = m_userInfoMap.find(userId);
        return it != m_userInfoMap.end() ? &it.value() : nullptr;
    }
    const int index = vipIndexOf(m_ChannelUserList, userId, place.vipLevel);
    return index >= 0 ? &m_ChannelUserList[index] : nullptr;
}

bool ShowDataManager::takeOnlineUser(qint64 userId, SHOW_USER_INFO* taken)
{
    const OnlineUserIndex::Place place = onlineUserPlace(userId);
    if (!place.listed) {
        return false;
    }
    m_onlineUserIndex.remove(userId);
    if (!place.vip) {
        const auto it = m_userInfoMap.find(userId);
        if (it == m_userInfoMap.end()) {
            return false;
        }
        if (taken) {
            *taken = it.value();
        }
        m_userInfoMap.erase(it);
        return true;
    }
    const int index = vipIndexOf(m_ChannelUserList, userId, place.vipLevel);
    if (index < 0) {
        return false;
    }
    if (taken) {
        *taken = m_ChannelUserList.at(index);
    }
    m_ChannelUserList.removeAt(index);
    return true;
}

SHOW_USER_INFO& ShowDataManager::fileOnlineUser(const SHOW_USER_INFO& user)
{
    syncOnlineUserIndex();
    if (user.m_nVipLevel != 0) {
        m_onlineUserIndex.fileVip(user.m_nUserID, user.m_nVipLevel);
        m_ChannelUserList.append(user);
        return m_ChannelUserList.last();
    }
    m_onlineUserIndex.fileOrdinary(user.m_nUserID);
    return *m_userInfoMap.insert(user.m_nUserID, user);
}

void ShowDataManager::clearOnlineUsers()
{
    m_userInfoMap.clear();
    m_ChannelUserList.clear();
    m_onlineUserIndex.clear();
}
