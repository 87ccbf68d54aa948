// A user's relation to channels: collected channels, collecting the entered
// room, visit records and the channels of the user's union.

#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "ShowDataManager.h"
#include "managers/BoundedCopy.h"
#include "managers/TopicLog.h"
#include "show/ShowCallbackRoutes.h"
#include "show/room1/RoomRequests.h"
#include "show/room1/RoomText.h"
#include "show/room1/WireText.h"

#include <QMutexLocker>

namespace {

// Type 55 delivers the union list requested by _SendMsg_GetChannelUnionListRequest. Type 54 is
// routed to an empty handler, so that its answers are not logged as unknown.
const showcallback::RouteRegistration kCollectionsRoutes{
    showcallback::route<54, &ShowDataManager::RecvMsg_SetCollectionUserChannel>(),
    showcallback::route<55, &ShowDataManager::RecvMsg_etChannelUnionList>(),
};

// Request keys for sendRoomRequest, unrelated to the callback types 54 and 55 above.
constexpr int kKeyVisitRecord = 28;
constexpr int kKeyGetCollections = 29;
constexpr int kKeySetCollection = 30;
constexpr int kKeyUnionList = 32;

} // namespace

void ShowDataManager::_SendMsg_GetCollectionUserChannelRequest()
{
    GetCollectionUserChannelRequest_s request{};
    request.uid = static_cast<quint64>(currentUserId());
    room1::detail::sendRoomRequest(
        kKeyGetCollections, QStringLiteral("获取频道收藏信息请求失败"),
        [&](DataManager& dm) { return dm.Send_GetCollectionUserChannelRequest(request); });
}

void ShowDataManager::_SendMsg_SetCollectionUserChannelRequest()
{
    SetCollectionUserChannelRequest_s request{};
    {
        // User and room are taken under one lock so that they belong together; the lock is
        // released before the text conversion and the send.
        QMutexLocker locker(&m_roomRecordMutex);
        request.uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request.channel_id = m_curChannelInfo.m_nChannelID;
    }
    request.set_opt = 0;
    // The fixed remark, in the Windows peers' code page.
    const QByteArray remark = room1::detail::toWireGbk(QStringLiteral("才华横溢"));
    detail::copyBounded(request.remarks, remark.constData(),
                        static_cast<std::size_t>(remark.size()));
    room1::detail::sendRoomRequest(
        kKeySetCollection, QStringLiteral("设置频道收藏信息请求失败"),
        [&](DataManager& dm) { return dm.Send_SetCollectionUserChannelRequest(request); });
}

void ShowDataManager::_SendMsg_GetVisitRecordRequest()
{
    GetVisitRecordRequest_s request{};
    request.uid = static_cast<quint64>(currentUserId());
    room1::detail::sendRoomRequest(
        kKeyVisitRecord, QStringLiteral("获取频道访问记录请求失败"),
        [&](DataManager& dm) { return dm.Send_GetVisitRecordRequest(request); });
}

void ShowDataManager::_SendMsg_GetChannelUnionListRequest(qlonglong user_id)
{
    // The requested user is not remembered. An answer about any user replaces the same
    // m_channelUnionMap, so a second request overwrites the result of the first.
    GetChannelUnionListRequest_s request{};
    request.uid = static_cast<quint64>(user_id);
    room1::detail::sendRoomRequest(
        kKeyUnionList, QStringLiteral("获取工会成员列表信息请求失败"),
        [&](DataManager& dm) { return dm.Send_GetChannelUnionListRequest(request); });
}

// ---- Answers -------------------------------------------------------------------

void ShowDataManager::RecvMsg_SetCollectionUserChannel(cmd_resp, int, const char*)
{
    // The collections the lobby shows come from the web API.
}

void ShowDataManager::RecvMsg_etChannelUnionList(GetChannelUnionListResponse_s res, int err_no,
                                                 const char*)
{
    if (err_no != 0) {
        return; // the previous list stays
    }
    // Filled locally and stored in one step further down, so readers see either the old list or
    // the complete new one, and the lock is not held during the text conversion.
    QMap<qint64, CONTRIUSER_INFO> channels;
    // A null list or a count of 0 leaves the map empty, and that empty map still replaces the
    // previous list, unlike an error.
    for (int i = 0; res.channels && i < res.channel_count; ++i) {
        const UnionChannel_s entry = res.channels[i];
        // A general user record is reused for a channel here: m_nRankValue2 holds the channel id,
        // m_strRankText its name and m_nVestLevel the manage level. If channel 500 is listed with
        // level 3 and again with level 5, one entry with level 5 remains.
        CONTRIUSER_INFO channel;
        channel.m_nVestLevel = entry.channel_manage_level;
        channel.m_nRankValue2 = static_cast<qint64>(entry.channel_id);
        channel.m_strRankText = room1::detail::utf8Text(entry.channel_name);
        channels.insert(static_cast<qint64>(entry.channel_id), channel); // a later one replaces
    }
    qint64 ownId = 0;
    {
        QMutexLocker locker(&m_roomRecordMutex);
        m_channelUnionMap = channels;
        ownId = m_curUserInfo.m_nUserID;
    }
    // Announced for the own user, whoever the request asked about.
    DataIntActGlobalSignal::instance()->UpDataUI_etChannelUnionList(ownId);
}

// Returns a copy made under the lock. The caller can walk through it without locking, but does not
// see lists that arrive later.
QMap<qint64, CONTRIUSER_INFO> ShowDataManager::channelUnionMap() const
{
    QMutexLocker locker(&m_roomRecordMutex);
    return m_channelUnionMap;
}
