// The room's audience, loaded in parts of 50 users, with the status icons
// that the channel's write limits give them; and the own amusement task.

#include "DataIntActGlobalSignal.h"
#include "OnlineUserArrivals.h"
#include "ShowDataManager.h"
#include "managers/TopicLog.h"
#include "show/MicMediaState.h"
#include "show/ShowCallbackRoutes.h"
#include "show/ShowDataManager_UsersShared.h"
#include "show/room1/RoomText.h"

#include <QMutexLocker>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace datahub {

QVector<qint64>& onlineUserArrivals()
{
    static QVector<qint64> arrivals;
    return arrivals;
}

} // namespace datahub

namespace {

const showcallback::RouteRegistration kUserRoutes{
    showcallback::route<20, &ShowDataManager::RecvMsg_GetAmusementTask>(),
    showcallback::route<56, &ShowDataManager::RecvMsg_GetOnlineUserInfo>(),
};

const QString kUserLog = QStringLiteral("UserInfo.txt");
const QString kVipLog = QStringLiteral("VipTopUser.txt");

constexpr int kOnlineUserAttempts = 3;
constexpr int kStarAnchor = 2;
// The most users of an answer's online count that the index makes room for
// ahead of their parts.
constexpr quint64 kMostUsersAhead = 1 << 16;

// The growth value text read the way the C library's atoi reads it: leading
// blanks, a sign, the leading digits; 0 when there are none.
int atoiLike(const char* text, std::size_t size)
{
    char copy[72] = {};
    std::memcpy(copy, text, std::min(size, sizeof(copy) - 1));
    return std::atoi(copy);
}

// A fixed array's UTF-8 text; an empty one costs no allocation (most users
// have no car, many no signature).
template <std::size_t N> QString textOf(const char (&text)[N])
{
    return text[0] == '\0' ? QStringLiteral("") : room1::detail::utf8Text(text);
}

// Asks the processor for the parts of the next user's record that the loop
// reads. A record is over a kilobyte, mostly unused text room; a whole
// audience's answers do not stay in the cache, and without this each of the
// few fields read waits for memory in turn.
void prefetchFields(const UserInfo_s& entry)
{
    __builtin_prefetch(&entry.uid);
    __builtin_prefetch(&entry.car_id);
    __builtin_prefetch(&entry.grow_value);
    __builtin_prefetch(&entry.calias);
    __builtin_prefetch(&entry.calias[sizeof(entry.calias) - 1]);
    __builtin_prefetch(&entry.cidiograph);
    __builtin_prefetch(&entry.lumoid);
    __builtin_prefetch(&entry.car_type_id);
}

// The record a new entry starts from, made once: an entry is a copy of it,
// not a record made for it, copied and destroyed.
const SHOW_USER_INFO& emptyRecord()
{
    static const SHOW_USER_INFO empty;
    return empty;
}

// Keeps a list in its order while users are added one by one: a new user
// goes after every user that does not come after him, so the list stays
// sorted without sorting it again for each part.
template <typename Less>
void insertSorted(QList<SHOW_USER_INFO>& list, const SHOW_USER_INFO& user, Less less)
{
    const auto at = std::upper_bound(list.cbegin(), list.cend(), user, less);
    list.insert(static_cast<int>(at - list.cbegin()), user);
}

// A list as this handler last left it, in order: its size and the address
// of its first entry. Every other writer sorts a list after changing it, so
// a list still in that state needs no second look; looking at every entry
// for each part would cost the whole audience again per part.
struct SortedState
{
    int size = -1;
    const SHOW_USER_INFO* first = nullptr;

    bool holds(const QList<SHOW_USER_INFO>& list) const
    {
        return list.size() == size && (list.isEmpty() || &list.constFirst() == first);
    }
    void remember(const QList<SHOW_USER_INFO>& list)
    {
        size = list.size();
        first = list.isEmpty() ? nullptr : &list.constFirst();
    }
};

// One per list of the one room data manager, each guarded by its list's
// mutex.
SortedState g_channelUsersState;
SortedState g_carUsersState;
SortedState g_vipUsersState;

template <typename Less>
void ensureSorted(QList<SHOW_USER_INFO>& list, const SortedState& state, Less less)
{
    if (!state.holds(list) && !std::is_sorted(list.cbegin(), list.cend(), less)) {
        std::stable_sort(list.begin(), list.end(), less);
    }
}

// The orders of SupportOnlineUserSort, SupportCarUserSort and
// SupporthonUserSort, comparing in place.
const auto byVipLevelDown = [](const SHOW_USER_INFO& a, const SHOW_USER_INFO& b) {
    return a.m_nVipLevel > b.m_nVipLevel;
};
const auto byNobleLevelUp = [](const SHOW_USER_INFO& a, const SHOW_USER_INFO& b) {
    return a.m_nNobleLevel < b.m_nNobleLevel;
};
const auto byNobleLevelDown = [](const SHOW_USER_INFO& a, const SHOW_USER_INFO& b) {
    return a.m_nNobleLevel > b.m_nNobleLevel;
};

} // namespace

QList<qint64> ShowDataManager::textBarredUsers()
{
    QMutexLocker locker(&m_roomRecordMutex);
    QList<qint64> barred = m_limitTextUserList;
    barred.detach();
    return barred;
}

void ShowDataManager::SetOnLineUserRearLightIcon(SHOW_USER_INFO& userInfo)
{
    userInfo.m_nTalkType =
        roomusers::writeLimitIconOf(userInfo, textBarredUsers(), m_nChannelLimitType);
}

void ShowDataManager::RecvMsg_GetOnlineUserInfo(GetOnlineUserInfoResponse_s res, int err_no,
                                                const char*)
{
    const qint64 ownId = currentUserId();
    const quint64 channelId = currentChannelId();
    KORA_TOPIC_LOG_BATCH(userLog);
    KORA_TOPIC_LOG_ADD(userLog, kUserLog, QStringLiteral("获取在线用户列表响应,频道ID为:%1,用户ID为:%2"),
                       res.channel_id, ownId);
    if (res.channel_id != channelId) {
        return;
    }
    if (err_no == -1) {
        userLog.add(kUserLog, __LINE__, QStringLiteral("获取在线用户列表失败"));
        int requests = 0;
        {
            QMutexLocker locker(&m_onlineUserMutex);
            requests = m_nOnlineUserRequests;
        }
        if (requests < kOnlineUserAttempts) {
            _SendMsg_GetOnlineUserInfoRequest();
        }
        return;
    }
    if (err_no != 0) {
        return;
    }

    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    const int count = res.users ? res.user_count : 0;
    int carCount = 0;
    // Per-user notices, emitted in their order once the lists are released.
    std::vector<std::function<void()>> userNotices;
    const QList<qint64> textBarred = textBarredUsers();
    const int limitType = m_nChannelLimitType;
    // A user whose video or audio the room told open wears the light in his
    // new record too (a client that comes in after he opened them).
    QList<quint64> live;
    {
        QMutexLocker locker(&m_micUserMutex);
        live = m_micMedia->liveUsers();
    }
    {
        QMutexLocker locker(&m_onlineUserMutex);
        QVector<qint64>& arrivals = datahub::onlineUserArrivals();
        m_nOnlineUserRequests = 0;
        syncOnlineUserIndex();
        // The answer tells how many users the room has: the index is made
        // big enough for them all at the first part instead of growing part
        // by part, each growth a larger table to fill (up to a bound: the
        // count is the server's word).
        m_onlineUserIndex.reserve(
            std::max(m_onlineUserIndex.size() + count,
                     static_cast<int>(std::min<quint64>(res.online_count, kMostUsersAhead))));
        // Lists left unsorted by another writer are put in order once, so
        // that each new user can go straight to his place.
        ensureSorted(m_ChannelUserList, g_channelUsersState, byVipLevelDown);
        ensureSorted(m_carUserList, g_carUsersState, byNobleLevelUp);
        {
            QMutexLocker vipLocker(&m_vipUserMutex);
            ensureSorted(m_vipUserList, g_vipUsersState, byNobleLevelDown);
        }
        for (int i = 0; i < count; ++i) {
            const UserInfo_s& entry = res.users[i];
            if (i + 1 < count) {
                prefetchFields(res.users[i + 1]);
            }
            const qint64 userId = static_cast<qint64>(entry.uid);
            const int vipLevel = static_cast<int>(entry.vip_level);
            // A user the room lists already (an arrival announced while the
            // parts were coming, or a user listed by two parts) is held
            // once: his later record replaces the earlier one, and keeps the
            // row he has where it stays in the same list. The index tells
            // at once whether and where he is; most users are new.
            const OnlineUserIndex::Place place = m_onlineUserIndex.placeOf(userId);
            const bool known = place.listed;
            bool rowMade = false;
            // The record is made where it is kept, not built aside and
            // copied in.
            SHOW_USER_INFO* kept = nullptr;
            if (known && !place.vip && vipLevel == 0) {
                const auto inMap = m_userInfoMap.find(userId);
                if (inMap != m_userInfoMap.end()) {
                    rowMade = inMap->m_bRowMade;
                    *inMap = emptyRecord();
                    kept = &*inMap;
                }
            } else if (known) {
                // Moving between the map and the VIP list: the row stays
                // only where the list stays the same.
                const SHOW_USER_INFO* earlier = findOnlineUser(userId);
                if (earlier && place.vip == (vipLevel != 0)) {
                    rowMade = earlier->m_bRowMade;
                }
                takeOnlineUser(userId);
            }
            if (kept) {
                arrivals.append(userId);
            } else if (vipLevel != 0) {
                const auto at = std::upper_bound(
                    m_ChannelUserList.cbegin(), m_ChannelUserList.cend(), vipLevel,
                    [](int level, const SHOW_USER_INFO& other) { return level > other.m_nVipLevel; });
                const int index = static_cast<int>(at - m_ChannelUserList.cbegin());
                m_ChannelUserList.insert(index, emptyRecord());
                kept = &m_ChannelUserList[index];
                m_onlineUserIndex.fileVip(userId, vipLevel);
            } else {
                kept = &*m_userInfoMap.insert(userId, emptyRecord());
                m_onlineUserIndex.fileOrdinary(userId);
                arrivals.append(userId);
            }
            SHOW_USER_INFO& user = *kept;
            user.m_nUserID = userId;
            user.m_nPlatformType = TransferPlatformType(entry.platform_type);
            user.m_nVipLevel = vipLevel;
            user.m_nVestLevel = entry.channel_manage_level;
            user.m_nGovernmentLevel = static_cast<int>(entry.government_level);
            user.m_nNobleLevel = entry.noble_level;
            user.m_nAnchorLevel = static_cast<int>(entry.anchor_level);
            user.m_nSex = entry.gender;
            const QString sentNickName = textOf(entry.calias);
            if (!sentNickName.isEmpty()) {
                user.m_strNickName = sentNickName;
            } else if (user.m_nUserID == ownId) {
                user.m_strNickName = currentUserInfo().m_strNickName;
            } else {
                user.m_strNickName = QString::number(static_cast<quint64>(entry.lumoid));
            }
            // Copied only when it holds a line break.
            user.m_strNickName.remove(QLatin1Char('\n'));
            user.m_nLevel = atoiLike(entry.grow_value, sizeof(entry.grow_value));
            user.m_nAnchorType = TransferAnchorType(entry.anchor_type);
            user.m_nLumonum = static_cast<qint64>(entry.lumoid);
            user.m_nCarTypeId = entry.car_type_id;
            user.m_strSign = textOf(entry.cidiograph);
            user.m_strCarId = textOf(entry.car_id);
            user.m_strHeadPicId = textOf(entry.header_pic_id);
            user.m_bRowMade = rowMade;
            // One pass over the placeholders: a nickname holding "%3" stays
            // as it is.
            KORA_TOPIC_LOG_ADD(userLog, kUserLog,
                               QStringLiteral("获取响应成功。频道ID为:%1,获取在线用户的昵称:%2,人数为：%"
                                              "3,vip等级为：%4,在线用户的ID为：%5,马甲等级为：%6"),
                               res.channel_id, user.m_strNickName, i + 1, user.m_nVipLevel,
                               user.m_nUserID, user.m_nVestLevel);
            if (!live.isEmpty() && live.contains(static_cast<quint64>(userId))) {
                user.m_nTalkType = state_up_mic;
                m_drawnLights.insert(userId);
            } else {
                user.m_nTalkType = roomusers::writeLimitIconOf(user, textBarred, limitType);
            }

            if (known) {
                QMutexLocker vipLocker(&m_vipUserMutex);
                roomusers::removeFirstUser(m_vipUserList, userId);
            }
            if (user.m_nNobleLevel != 0) {
                {
                    QMutexLocker vipLocker(&m_vipUserMutex);
                    const auto at = std::upper_bound(
                        m_vipUserList.cbegin(), m_vipUserList.cend(), user.m_nNobleLevel,
                        [](int level, const SHOW_USER_INFO& other) {
                            return level > other.m_nNobleLevel;
                        });
                    const int index = static_cast<int>(at - m_vipUserList.cbegin());
                    m_vipUserList.insert(index, emptyRecord());
                    SHOW_USER_INFO& seat = m_vipUserList[index];
                    seat.m_nUserID = user.m_nUserID;
                    seat.m_strNickName = sentNickName;
                    seat.m_nNobleLevel = user.m_nNobleLevel;
                }
                KORA_TOPIC_LOG_ADD(userLog, kVipLog,
                                   QStringLiteral("进入房间获取贵宾用户的昵称为：%1，贵族等级为：%2,"
                                                  "房间ID为：%3,当前用户ID为：%4"),
                                   sentNickName, user.m_nNobleLevel, res.channel_id,
                                   ownId);
            }
            if (known) {
                roomusers::removeFirstUser(m_carUserList, userId);
            }
            if (user.m_nCarTypeId != 0) {
                insertSorted(m_carUserList, user, byNobleLevelUp);
                if (user.m_nUserID == ownId) {
                    userNotices.emplace_back([hub, ownId] { hub->UpDataUI_NobleIncome(ownId); });
                }
            }
            if (user.m_nAnchorType >= kStarAnchor) {
                userNotices.emplace_back([hub, id = user.m_nUserID, level = user.m_nAnchorLevel] {
                    hub->ResetMicListHostLevelPic(id, level);
                });
            }
        }
        g_channelUsersState.remember(m_ChannelUserList);
        g_carUsersState.remember(m_carUserList);
        {
            QMutexLocker vipLocker(&m_vipUserMutex);
            g_vipUsersState.remember(m_vipUserList);
        }
        m_nOnlineUserChanged = res.user_count;
        ++m_nOnlineUserPage;
        carCount = m_carUserList.size();
    }
    for (const auto& notice : userNotices) {
        notice();
    }

    hub->UpDataUI_GetCarNum(carCount);
    hub->UpDataUI_GetVipTopUser();
    hub->UpDataUI_GetOnlineUserInfo(static_cast<int>(res.index));
    {
        QMutexLocker locker(&m_onlineUserMutex);
        m_nOnlineUserCount = static_cast<qint64>(res.online_count);
    }
    hub->UpDataUI_OnlineUserCount();
    hub->UpDataUI_GetCarConfig();
    hub->UpDataUI_SetOnlineHostRearLight();
}

void ShowDataManager::RecvMsg_GetAmusementTask(GetAmusementTaskResponse_s res, int err_no,
                                               const char*)
{
    if (err_no != 0) {
        return;
    }
    int remaining = 0;
    bool changed = false;
    qint64 ownId = 0;
    qint64 anchorId = 0;
    {
        QMutexLocker locker(&m_roomRecordMutex);
        if (res.uid != static_cast<quint64>(m_curUserInfo.m_nUserID)) {
            return;
        }
        if (res.amusement_level >= res.heart) {
            m_curUserInfo.m_nRoomValue4 = static_cast<int>(res.amusement_level - res.heart);
            changed = true;
        }
        remaining = m_curUserInfo.m_nRoomValue4;
        ownId = m_curUserInfo.m_nUserID;
        anchorId = m_curAnchorInfo.m_Anchor_id;
    }
    if (changed) {
        KORA_TOPIC_LOG(QStringLiteral("heart.txt"),
                       QStringLiteral("进入房间获取个人娱乐任务响应用户ID为：%1,主播ID为：%"
                                      "2，剩余心的个数为：%3,个人娱乐等级为：%4,当天点心数:%5")
                           .arg(ownId)
                           .arg(anchorId)
                           .arg(remaining)
                           .arg(res.amusement_level)
                           .arg(res.heart));
    }
    DataIntActGlobalSignal::instance()->UpDataUI_GetAmusementTask(remaining);
}
