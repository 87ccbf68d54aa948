// People and channels around the room: the contribution ranking and its
// changes, the owner's support team, the collected channels, and two answers
// that are accepted and dropped.

#include "DataIntActGlobalSignal.h"
#include "HttpReqAndRes.h"
#include "QChanelDateManger.h"
#include "QImDataGlobalSingle.h"
#include "ShowDataManager.h"
#include "managers/TopicLog.h"
#include "show/ShowCallbackRoutes.h"
#include "show/room1/RoomText.h"

#include <QMutexLocker>

#include <algorithm>

namespace {

// Turns answers about the people and channels around the room into shared lists and then tells
// listeners to read them. One handler replaces the contribution ranking whole and another amends
// it by one user; both leave m_expendTopUserList sorted with the largest contribution first. The
// support team is taken only for the current channel's owner, and the collected channels replace
// the map held by QChanelDateManger. Each list is written under its mutex, and listeners are told
// after that mutex is released.
const showcallback::RouteRegistration kRankingRoutes{
    showcallback::route<40, &ShowDataManager::RecvMsg_GetSupportTeams>(),
    showcallback::route<43, &ShowDataManager::RecvMsg_GetIntimate>(),
    showcallback::route<50, &ShowDataManager::RecvMsg_GetExpendTopUser>(),
    showcallback::route<51, &ShowDataManager::RecvMsg_ExpendTopUserChange>(),
    showcallback::route<52, &ShowDataManager::RecvMsg_GetVisitRecord>(),
    showcallback::route<53, &ShowDataManager::RecvMsg_GetCollectionUserChannel>(),
};

const QString kRankingLog = QStringLiteral("ExpendTopInfo.txt");

// The name shown for a ranked user: the nickname, or the public number when
// the user has none.
template <std::size_t N> QString rankedName(const char (&nickName)[N], quint64 publicNumber)
{
    // The array comes in by reference, so its length is not lost to a pointer. An empty nickname
    // with public number 10025 gives "10025".
    const QString name = room1::detail::utf8Text(nickName);
    return name.isEmpty() ? QString::number(publicNumber) : name;
}

// Compares as unsigned because the sums are stored in a signed field: one too large for qint64
// would look negative and sink to the bottom. The strict comparison treats equal sums as ties,
// which a stable sort leaves in their order.
const auto byContributionDown = [](const CONTRIUSER_INFO& a, const CONTRIUSER_INFO& b) {
    return static_cast<quint64>(a.m_nRankValue1) > static_cast<quint64>(b.m_nRankValue1);
};

} // namespace

// The room is known only from the first entry, so an empty answer cannot be assigned to one and
// leaves the old ranking standing.
void ShowDataManager::RecvMsg_GetExpendTopUser(GetExpendTopUserResponse_s res, int err_no,
                                               const char*)
{
    // A null users pointer counts as no entries, whatever user_count says; the access to users[0]
    // below relies on this check.
    const int count = res.users ? res.user_count : 0;
    if (count <= 0) {
        return;
    }
    const quint64 channelId = res.users[0].channel_id;
    if (channelId != currentChannelId()) {
        return;
    }
    if (err_no != 0) {
        KORA_TOPIC_LOG(kRankingLog, QStringLiteral("err_no等于%1").arg(err_no));
        return;
    }
    QList<CONTRIUSER_INFO> ranking;
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        const ExpendTopUser_s entry = res.users[i];
        CONTRIUSER_INFO user;
        user.m_nUserID = static_cast<qint64>(entry.uid);
        user.m_strNickName = rankedName(entry.calias, entry.lumoid);
        user.m_nRankValue1 = static_cast<qint64>(entry.expend_kb_sum);
        user.m_nRankLevel = entry.noble_level;
        ranking.append(user);
        // The logged number is the place in the answer as received, since the sort comes later.
        lines.append(
            QStringLiteral(
                "获取贡献榜信息响应,频道ID为:%1,用户的昵称:%2,爵位为：%3,贡献值为：%4,人数为：%5")
                .arg(channelId)
                .arg(user.m_strNickName)
                .arg(user.m_nRankLevel)
                .arg(entry.expend_kb_sum)
                .arg(i + 1));
    }
    std::stable_sort(ranking.begin(), ranking.end(), byContributionDown);
    {
        // The ranking is built aside, so the lock covers just the assignment and readers see the
        // old list or the new one.
        QMutexLocker locker(&m_expendTopUserMutex);
        m_expendTopUserList = ranking;
    }
    for (const QString& line : qAsConst(lines)) {
        KORA_TOPIC_LOG(kRankingLog, line);
    }
    // Passes the user who came last in the answer, not last in the sorted ranking: for users
    // received as 7, 9, 8 it is 8.
    DataIntActGlobalSignal::instance()->UpDataUI_GetExpendTopUser(
        static_cast<qlonglong>(res.users[count - 1].uid));
}

void ShowDataManager::RecvMsg_ExpendTopUserChange(ExpendTopUserChangeNotify_s res, int err_no,
                                                  const char*)
{
    if (err_no != 0) {
        return;
    }
    // The change belongs to the room the notification names; a late one
    // from a room left before must not reach this room's ranking.
    if (res.channel_id != currentChannelId()) {
        return;
    }
    CONTRIUSER_INFO changed;
    changed.m_nUserID = static_cast<qint64>(res.uid);
    changed.m_strNickName = rankedName(res.calias, res.lumoid);
    changed.m_nRankValue1 = static_cast<qint64>(res.expend_kb_sum);
    changed.m_nRankLevel = res.noble_level;
    KORA_TOPIC_LOG(
        kRankingLog,
        QStringLiteral("贡献榜用户变更,频道ID为:%1,用户的昵称:%2,爵位为：%3,贡献值为：%4")
            .arg(res.channel_id)
            .arg(changed.m_strNickName)
            .arg(changed.m_nRankLevel)
            .arg(res.expend_kb_sum));
    {
        // Removal, insertion and sort share one lock, so no reader finds the user missing or the
        // list unsorted.
        QMutexLocker locker(&m_expendTopUserMutex);
        for (int i = 0; i < m_expendTopUserList.size(); ++i) {
            if (m_expendTopUserList.at(i).m_nUserID == changed.m_nUserID) {
                m_expendTopUserList.removeAt(i);
                break;
            }
        }
        // A user not yet ranked is simply added. With sums 50, 40, 30 and the last rising to 45,
        // the list goes to 50, 40, then 50, 40, 45, then 50, 45, 40. On a tie the changed user
        // lands behind, being appended last.
        m_expendTopUserList.append(changed);
        std::stable_sort(m_expendTopUserList.begin(), m_expendTopUserList.end(),
                         byContributionDown);
    }
    DataIntActGlobalSignal::instance()->UpDataUI_GetExpendTopUser(static_cast<qlonglong>(res.uid));
}

void ShowDataManager::RecvMsg_GetSupportTeams(GetSupportTeamsResponse_s res, int, const char*)
{
    const quint64 ownerId = currentChannelInfo().m_nOwnerID;
    if (res.ancher_uid != ownerId) {
        return;
    }
    // An answer for the right owner without users is not dropped: it empties the stored team.
    const int count = res.users ? res.user_count : 0;
    QList<SUPPORTGRP_INFO> team;
    for (int i = 0; i < count; ++i) {
        const SupportingTeamUser_s entry = res.users[i];
        // Entries with no level or no value are left out, and so is the owner, who does not count
        // as a supporter.
        if (entry.intimate_level == 0 || entry.intimate_value == 0 || entry.user_id == ownerId) {
            continue;
        }
        SUPPORTGRP_INFO supporter;
        supporter.m_nUserID = static_cast<qint64>(entry.user_id);
        supporter.m_strNickName = room1::detail::utf8Text(entry.calias);
        supporter.m_nLumonum = static_cast<qint64>(entry.lumoid);
        supporter.m_nIntimateValue = static_cast<int>(entry.intimate_value);
        supporter.m_nIntimateLevel = static_cast<int>(entry.intimate_level);
        team.append(supporter);
    }
    std::stable_sort(team.begin(), team.end(),
                     [](const SUPPORTGRP_INFO& a, const SUPPORTGRP_INFO& b) {
                         return a.m_nIntimateValue > b.m_nIntimateValue;
                     });
    {
        QMutexLocker locker(&m_supportTeamMutex);
        m_supportTeamList = team;
    }
    DataIntActGlobalSignal::instance()->UpDataUI_GetSupportTeams();
}

void ShowDataManager::RecvMsg_GetCollectionUserChannel(GetCollectionUserChannelResponse_s res, int,
                                                       const char*)
{
    const int count = res.channel_ids ? res.channel_count : 0;
    QChanelDateManger* const channels = QChanelDateManger::instance();
    // Checked before the lock and the clearing, so without a manager nothing is changed and nobody
    // is told.
    if (!channels) {
        return;
    }
    {
        // The map belongs to QChanelDateManger but is guarded here by the mutex of HttpReqAndRes;
        // other code touching m_collectMap needs the same one. Clearing and refilling in one hold
        // keeps a half-filled map out of sight.
        QMutexLocker locker(HttpReqAndRes::replyDataMutex());
        channels->m_collectMap.clear();
        for (int i = 0; i < count; ++i) {
            // Just the id is filled in; the other fields keep their initial values.
            CHANNEL_INFO channel;
            channel.m_nChannelID = res.channel_ids[i];
            channels->m_collectMap.insert(static_cast<qint64>(res.channel_ids[i]), channel);
        }
    }
    QImDataGlobalSingle::instance()->RecvMsg_Collection();
}

// Registered on route 52 with an empty body, so the answer changes no state and tells no listener.
void ShowDataManager::RecvMsg_GetVisitRecord(GetVisitRecordResponse_s, int, const char*)
{
    // The lobby takes the visit records from the web API.
}

void ShowDataManager::RecvMsg_GetIntimate(GetIntimateResponse_s, int, const char*)
{
    // Not used by the room.
}
