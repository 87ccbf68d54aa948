// The room requests that the entering chain and the answer handlers of the
// room state send themselves: the channel's black list, entering, the own
// room information, the anchor information, the microphone state, the online
// users and the own black list. Each fills its request record from the room
// state, sends it and stores its sequence number (room1::detail::
// sendRoomRequest).

#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "OnlineUserArrivals.h"
#include "ShowDataManager.h"
#include "managers/TopicLog.h"
#include "show/room1/RoomRequests.h"

#include <QMutexLocker>

namespace {

// Builds and sends the requests that load a room: black lists, entering, user, anchor, microphone
// and online user data. Each method copies its ids under a mutex, releases it and hands the record
// to sendRoomRequest, whose result is empty or a sequence number. In the three requests of the
// entering chain a number of 0 ends the attempt through failEntering, while the others carry on
// without it. Lists that come in parts use counters shared with the rest of the class, which
// ResetShowDate sets back to 0.
const QString kEnterLog = QStringLiteral("Enterroom.txt");

constexpr int kKeyEnterChannel = 0;
constexpr int kKeyGetUserInfo = 4;
constexpr int kKeyGetAnchorInfo = 6;
constexpr int kKeyUserBlackList = 11;
constexpr int kKeyGetChannelBlackList = 16;
constexpr int kKeyGetMicState = 18;
constexpr int kKeyOnlineUsers = 33;

// Sent as singlepack_count with each request for a part, next to the index of that part.
constexpr int kBlackListPartSize = 200;
constexpr int kOnlinePartSize = 50;
constexpr int kPcPlatform = 6;

// Fills %1 with the user id and %2 with the channel id, so a pattern must number them in that
// order. Both are printed as signed numbers: an id of 2^64 - 1 appears as -1.
QString idPair(const QString& pattern, quint64 userId, quint64 channelId)
{
    return pattern.arg(static_cast<qint64>(userId)).arg(static_cast<qint64>(channelId));
}

} // namespace

// ---- The entering chain ------------------------------------------------------

void ShowDataManager::failEntering(const QString& failureLine)
{
    KORA_TOPIC_LOG(kEnterLog, failureLine);
    // Announced before the mutex is taken, so a slot that runs at once can still call the locking
    // getters; it then reads the channel id of the failed attempt.
    DataIntActGlobalSignal::instance()->EnterRoomfailed();
    // Every later answer of the chain names another channel and is ignored.
    QMutexLocker locker(&m_roomRecordMutex);
    m_curChannelInfo.m_nChannelID = 0;
}

// Each call asks for the next part of the list, so an answer handler can continue simply by
// calling it again.
void ShowDataManager::_SendMsg_GetChannelBlackListRequest()
{
    GetChannelBlackListRequest_s request{};
    {
        QMutexLocker locker(&m_roomRecordMutex);
        request.uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request.channel_id = m_curChannelInfo.m_nChannelID;
    }
    // The index is read before the counter moves: after a reset the first call sends 0 and the
    // second sends 1. The counter advances even when the send fails.
    request.index = static_cast<quint64>(m_nChannelBlackListPart);
    ++m_nChannelBlackListPart;
    request.singlepack_count = kBlackListPartSize;
    const QString failure = QStringLiteral("获取频道黑名单列表 请求失败");
    const auto sequence =
        room1::detail::sendRoomRequest(kKeyGetChannelBlackList, failure, [&](DataManager& dm) {
            return dm.Send_GetChannelBlackListRequest(request);
        });
    // An empty result ends the method quietly, without failing the entry; only a sequence number
    // of 0, tested below, does that.
    if (!sequence) {
        return;
    }
    KORA_TOPIC_LOG(kEnterLog,
                   idPair(QStringLiteral("获取频道黑名单列表请求，用户id:%1,房间id：%2----------"),
                          request.uid, request.channel_id));
    if (*sequence == 0) {
        failEntering(failure);
    }
}

// The channel and user sent to the server are the arguments, while the log line reads the room
// state, so the two can differ when a caller passes other ids.
void ShowDataManager::_SendMsg_EnterChannelRequest(qulonglong ChannelID, qulonglong UserID)
{
    EnterChannelRequest_s request{};
    request.channel_id = ChannelID;
    request.uid = UserID;
    request.platform_type = kPcPlatform;
    const QString failure = QStringLiteral("请求进入频道失败");
    const auto sequence =
        room1::detail::sendRoomRequest(kKeyEnterChannel, failure, [&](DataManager& dm) {
            return dm.Send_EnterChannelRequest(request);
        });
    if (!sequence) {
        return;
    }
    // The ids of the room state, which the lobby set, not the arguments.
    KORA_TOPIC_LOG(kEnterLog, idPair(QStringLiteral("进入频道请求，用户id:%1,房间id：%2"),
                                     static_cast<quint64>(currentUserId()), currentChannelId()));
    // failEntering locks m_roomRecordMutex itself, so it is called with that mutex free.
    if (*sequence == 0) {
        failEntering(failure);
    }
}

// Takes both ids from the room state in one locked block, and logs from the request record, so the
// log shows what was really sent.
void ShowDataManager::_SendMsg_GetUserInfoRequest()
{
    GetUserInfoRequest_s request{};
    {
        QMutexLocker locker(&m_roomRecordMutex);
        request.uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request.channel_id = m_curChannelInfo.m_nChannelID;
    }
    const QString failure = QStringLiteral("获取用户信息请求失败");
    const auto sequence =
        room1::detail::sendRoomRequest(kKeyGetUserInfo, failure, [&](DataManager& dm) {
            return dm.Send_GetUserInfoRequest(request);
        });
    if (!sequence) {
        return;
    }
    KORA_TOPIC_LOG(kEnterLog, idPair(QStringLiteral("获取用户信息请求，用户id:%1,房间id：%2"),
                                     request.uid, request.channel_id));
    if (*sequence == 0) {
        failEntering(failure);
    }
}

// ---- Requests that answer handlers repeat or continue ------------------------

void ShowDataManager::_SendMsg_GetAnchorInfoRequest()
{
    // Checked up front because this method logs before it sends; without a DataManager there is
    // neither a log line nor a counted attempt.
    if (!DataManager::isInstance()) {
        return;
    }
    GetAnchorInfoRequest_s request{};
    {
        QMutexLocker locker(&m_roomRecordMutex);
        request.uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request.channel_id = m_curChannelInfo.m_nChannelID;
        request.uid2 = static_cast<quint64>(m_curAnchorInfo.m_Anchor_id);
    }
    KORA_TOPIC_LOG(QStringLiteral("GetAnchorInfo.txt"),
                   QStringLiteral("ShowDataManager::_SendMsg_GetAnchorInfoRequest:"
                                  "发送获取主播信息请求。用户ID:%1 频道ID:%2 主播ID:%3")
                       .arg(request.uid)
                       .arg(request.channel_id)
                       .arg(request.uid2));
    const auto sequence = room1::detail::sendRoomRequest(
        kKeyGetAnchorInfo, QStringLiteral("获取主播信息请求失败"),
        [&](DataManager& dm) { return dm.Send_GetAnchorInfoRequest(request); });
    if (sequence) {
        // Counted whatever the outcome: the answer handler asks at most
        // three times in a row.
        ++m_nAnchorInfoRetry;
    }
}

// The result of the send is dropped: a failure here neither ends the entering nor changes a
// counter.
void ShowDataManager::_SendMsg_GetMicStateInfoRequest()
{
    GetMicStateInfoRequest_s request{};
    {
        QMutexLocker locker(&m_roomRecordMutex);
        request.uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request.channel_id = m_curChannelInfo.m_nChannelID;
    }
    room1::detail::sendRoomRequest(
        kKeyGetMicState, QStringLiteral("获取麦序请求失败"),
        [&](DataManager& dm) { return dm.Send_GetMicStateInfoRequest(request); });
}

// Asks for the part named by m_nOnlineUserPage and does not advance it, so the page must be moved
// on elsewhere before the next call. m_onlineUserMutex is released before m_roomRecordMutex is
// taken, and neither is held during the send.
void ShowDataManager::_SendMsg_GetOnlineUserInfoRequest()
{
    GetOnlineUserInfoRequest_s request{};
    {
        QMutexLocker locker(&m_onlineUserMutex);
        if (m_nOnlineUserPage == 0) {
            // A load from the first part starts from empty lists.
            m_userInfoMap.clear();
            datahub::onlineUserArrivals().clear();
            m_ChannelUserList.clear();
            // Cleared under the same lock as the map and the VIP list, so that the three agree: 0
            // indexed, 0 + 0 held.
            m_onlineUserIndex.clear();
            {
                // Taken inside m_onlineUserMutex, in the same order as in RecvMsg_NotifySetNoble;
                // the opposite order in one place could deadlock the two.
                QMutexLocker vipLocker(&m_vipUserMutex);
                m_vipUserList.clear();
            }
            m_carUserList.clear();
        }
        request.index = static_cast<quint32>(m_nOnlineUserPage);
    }
    {
        QMutexLocker locker(&m_roomRecordMutex);
        request.uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request.channel_id = m_curChannelInfo.m_nChannelID;
    }
    request.singlepack_count = kOnlinePartSize;
    const auto sequence = room1::detail::sendRoomRequest(
        kKeyOnlineUsers, QStringLiteral("获取秀场在线用户信息请求失败"),
        [&](DataManager& dm) { return dm.Send_GetOnlineUserInfoRequest(request); });
    if (!sequence) {
        return;
    }
    KORA_TOPIC_LOG(QStringLiteral("UserInfo.txt"),
                   QStringLiteral("请求获取在线用户列表,频道ID为:%1，用户ID为:%2")
                       .arg(request.channel_id)
                       .arg(request.uid));
    // Locked anew because the first lock ended before the send. A request counts as soon as a
    // sequence number came back, even 0.
    QMutexLocker locker(&m_onlineUserMutex);
    ++m_nOnlineUserRequests;
}

void ShowDataManager::_SendMsg_GetBlackListRequest()
{
    GetUserBlackListRequest_s request{};
    {
        QMutexLocker locker(&m_roomRecordMutex);
        // Part 0 starts a new load, so both forms of the list are emptied first; a later part
        // keeps what has already arrived.
        if (m_nUserBlackListPart == 0) {
            m_userBlackList.clear();
            m_userBlackList2.clear();
        }
        request.uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
    }
    // Unlike the channel's black list, the part counter is not advanced here: calling again
    // without changing it asks for the same part, and at 0 clears the lists once more.
    request.index = static_cast<quint64>(static_cast<qint64>(m_nUserBlackListPart));
    request.singlepack_count = kBlackListPartSize;
    room1::detail::sendRoomRequest(
        kKeyUserBlackList, QStringLiteral("获取用户黑名单请求失败"),
        [&](DataManager& dm) { return dm.Send_GetUserBlackListRequest(request); });
}
