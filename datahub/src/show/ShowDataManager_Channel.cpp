// The channel's settings document and notice: writing changed settings back
// into the document and sending it, reading the documents and notices the
// server pushes, and the anchor information the server pushes.
//
// The settings document is a JSON object; numbers may arrive as numeric
// strings and are read through their text. Keys the client does not know are
// carried along unchanged when it writes the document back.

#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "ShowDataManager.h"
#include "managers/BoundedCopy.h"
#include "managers/TopicLog.h"
#include "show/AnchorNotice.h"
#include "show/ShowCallbackRoutes.h"
#include "show/ShowDataManager_ChannelSettings.h"
#include "show/room1/RoomRequests.h"
#include "show/room1/RoomText.h"
#include "show/room1/WireText.h"
#include "web/JsonReading.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

#include <cstring>

namespace {

// Each number is the callback type that dispatchCallback looks up, so it must match the type
// stored in the incoming record. Types 4 and 16 answer this client's own requests, while 5, 9 and
// 17 are pushes that can arrive at any time.
const showcallback::RouteRegistration kChannelSettingsRoutes{
    showcallback::route<4, &ShowDataManager::RecvMsg_SetChannelInfo>(),
    showcallback::route<5, &ShowDataManager::RecvMsg_NotifySetChannelInfo>(),
    showcallback::route<9, &ShowDataManager::RecvMsg_NotifySetAnchorInfo>(),
    showcallback::route<16, &ShowDataManager::RecvMsg_SetChannelNotice>(),
    showcallback::route<17, &ShowDataManager::RecvMsg_NotifySetChannelBaseInfo>(),
};

// Request keys handed to sendRoomRequest, a different numbering from the callback types above: key
// 9 asks for the notice, while callback type 9 brings anchor information.
constexpr int kKeySetChannelInfo = 3;
constexpr int kKeyGetNotice = 9;
constexpr int kKeySetNotice = 10;

} // namespace

namespace roomchannel::detail {

// Works on the record alone and takes no lock, so the caller passes a copy. Qt hands out nested
// JSON objects by value, which is why each group is taken out, changed and inserted again.
QByteArray writeSettings(const ChannelInfoAndSet& settings)
{
    // An unreadable text becomes an empty object here. None of the groups below is then found, and
    // the result is just "{}".
    QJsonObject document = QJsonDocument::fromJson(settings.m_strSetJson.toUtf8()).object();

    const QLatin1String channelInfoKey("ChannelInfo");
    if (document.contains(channelInfoKey)) {
        QJsonObject info = document.value(channelInfoKey).toObject();
        info.insert(QStringLiteral("ChannelName"), settings.ChannelName);
        info.insert(QStringLiteral("ChannelType"), settings.ChannelType);
        // Read at the top level, written here: the server takes it from here.
        info.insert(QStringLiteral("HeaderPicId"), settings.HeaderPicId);
        // The group changed above is a copy; without this insert the new name, type and picture
        // would be lost.
        document.insert(channelInfoKey, info);
    }
    const QLatin1String micTimeKey("ChannelMicTime");
    if (document.contains(micTimeKey)) {
        document.insert(micTimeKey, settings.ChannelMicTime);
    }
    const QLatin1String welcomeKey("ChannelWelCome");
    if (document.contains(welcomeKey)) {
        document.insert(welcomeKey, settings.ChannelWelCome);
    }
    const QLatin1String setupKey("channelsetup");
    if (document.contains(setupKey)) {
        QJsonObject setup = document.value(setupKey).toObject();
        setup.insert(QStringLiteral("channellimitchatspeedtime"),
                     settings.channellimitchatspeedtime);
        setup.insert(QStringLiteral("channellimitchatspeedisclock"),
                     settings.channellimitchatspeedisclock);
        setup.insert(QStringLiteral("channellimitchatspeedeffect"),
                     settings.channellimitchatspeedeffect);
        // A missing "memberlimit" yields an empty object, so the five keys below create the group,
        // but only inside a "channelsetup" that already exists.
        QJsonObject memberLimit = setup.value(QLatin1String("memberlimit")).toObject();
        memberLimit.insert(QStringLiteral("channelforbidvisitorfreemic"),
                           settings.channelforbidvisitorfreemic);
        memberLimit.insert(QStringLiteral("channelforbidvisitorprivatechat"),
                           settings.channelforbidvisitorprivatechat);
        memberLimit.insert(QStringLiteral("channellimitmambertype"),
                           settings.channellimitmambertype);
        memberLimit.insert(QStringLiteral("channelvisitorsendtextlength"),
                           settings.channelvisitorsendtextlength);
        memberLimit.insert(QStringLiteral("channelforbidpower"), settings.channelforbidpower);
        // The inner group has to go back into its parent before the parent goes back into the
        // document; in the opposite order the document would keep the old limits.
        setup.insert(QStringLiteral("memberlimit"), memberLimit);
        document.insert(setupKey, setup);
    }
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

} // namespace roomchannel::detail

// ---- Requests --------------------------------------------------------------

void ShowDataManager::_SendMsg_SetChannelInfoRequest(uint64 channel_id)
{
    ChannelInfoAndSet settings;
    quint64 roomId = 0;
    {
        // The settings and the room id are copied under one lock, so both come from the same
        // moment. Building the document and sending it then happen without holding up the callback
        // handlers that need this mutex.
        QMutexLocker locker(&m_roomRecordMutex);
        const auto it = m_channelSetMap.constFind(static_cast<qint64>(channel_id));
        if (it == m_channelSetMap.constEnd()) {
            return; // nothing known about that channel: nothing to write back
        }
        settings = it.value();
        roomId = m_curChannelInfo.m_nChannelID;
    }
    // The caller has written the new values into the entry; they are sent
    // inside the document as last received.
    const QByteArray text = roomchannel::detail::writeSettings(settings);
    SetChannelInfoRequest_s request{};
    request.channel_id = roomId;        // always the entered room, whichever entry was written
    request.set_msg = text.constData(); // NUL-terminated, alive until the send returns
    request.set_msg_length = static_cast<quint32>(text.size());
    room1::detail::sendRoomRequest(
        kKeySetChannelInfo, QStringLiteral("设置频道信息请求失败"),
        [&](DataManager& dm) { return dm.Send_SetChannelInfoRequest(request); });
}

void ShowDataManager::_SendMsg_GetChannelNoticeRequest()
{
    GetChannelNoticeRequest_s request{};
    {
        // User and room are read under a single lock, so that the request cannot pair the user of
        // one moment with the room of another.
        QMutexLocker locker(&m_roomRecordMutex);
        request.uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request.channel_id = m_curChannelInfo.m_nChannelID;
    }
    room1::detail::sendRoomRequest(
        kKeyGetNotice, QStringLiteral("获取频道公告请求失败"),
        [&](DataManager& dm) { return dm.Send_GetChannelNoticeRequest(request); });
}

void ShowDataManager::_SendMsg_SetChannelNoticeRequest(QString strNoticeCon)
{
    SetChannelNoticeRequest_s request{};
    // The notice travels in the Windows peers' code page, cut to its array.
    const QByteArray notice = room1::detail::toWireGbk(strNoticeCon);
    detail::copyBounded(request.notice, notice.constData(),
                        static_cast<std::size_t>(notice.size()));
    {
        // The notice is stored before the send, so an answer handled on another thread already
        // finds it. It is decoded back from the request's array instead of being copied from
        // strNoticeCon, so whatever the conversion or the cut changed is shown as it was really
        // sent.
        QMutexLocker locker(&m_roomRecordMutex);
        request.uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request.channel_id = m_curChannelInfo.m_nChannelID;
        // What the answer shows is what was sent.
        m_strChannelNotice = room1::detail::fromWireGbk(request.notice, sizeof(request.notice));
    }
    room1::detail::sendRoomRequest(
        kKeySetNotice, QStringLiteral("设置频道公告请求失败"),
        [&](DataManager& dm) { return dm.Send_SetChannelNoticeRequest(request); });
}

// ---- Answers and pushes ------------------------------------------------------

namespace roomchannel::detail {
namespace {

namespace json = datahub::web::detail;

// The level that marks a manager entry as the channel's owner in readSettings.
constexpr int kOwnerVestLevel = 6;

} // namespace

// Overwrites the record in place and takes no lock itself; RecvMsg_NotifySetChannelInfo calls it
// on the shared room record while holding m_roomRecordMutex.
qint64 readSettings(const QString& text, ChannelInfoAndSet& r)
{
    // Kept verbatim because writeSettings later uses this text as the base for the document it
    // sends back.
    r.m_strSetJson = text;
    const QJsonValue root = json::parseReply(text);
    const QJsonValue info = json::member(root, "ChannelInfo");
    // Read in 64 bits for the comparison with the manager entries below; the record's own
    // ChannelId is filled separately through the int reader.
    const qint64 channelId = json::readInt64(json::member(info, "ChannelId"));
    r.ChannelId = json::readInt(json::member(info, "ChannelId"));
    r.ChannelName = json::readText(json::member(info, "ChannelName"));
    r.ChannelType = json::readInt(json::member(info, "ChannelType"));
    r.ChannelMicTime = json::readInt(json::member(root, "ChannelMicTime"));
    r.ChannelWelCome = json::readText(json::member(root, "ChannelWelCome"));
    // Taken from the top level of the document, so a value found only inside "ChannelInfo" reads
    // as empty.
    r.HeaderPicId = json::readText(json::member(root, "HeaderPicId"));
    const QJsonValue setup = json::member(root, "channelsetup");
    r.channellimitchatspeedisclock =
        json::readInt(json::member(setup, "channellimitchatspeedisclock"));
    r.channellimitchatspeedeffect =
        json::readInt(json::member(setup, "channellimitchatspeedeffect"));
    r.channellimitchatspeedtime = json::readInt(json::member(setup, "channellimitchatspeedtime"));
    const QJsonValue limits = json::member(setup, "memberlimit");
    r.channelforbidvisitorfreemic =
        json::readInt(json::member(limits, "channelforbidvisitorfreemic"));
    r.channelforbidvisitorprivatechat =
        json::readInt(json::member(limits, "channelforbidvisitorprivatechat"));
    r.channellimitmambertype = json::readInt(json::member(limits, "channellimitmambertype"));
    r.channelvisitorsendtextlength =
        json::readInt(json::member(limits, "channelvisitorsendtextlength"));
    r.channelforbidpower = json::readInt(json::member(limits, "channelforbidpower"));

    qint64 ownerId = 0;
    const QJsonValue managers =
        json::member(json::member(root, "managelist"), "channelmanageuserinfo");
    // The loop runs to the end on purpose, so a later match replaces an earlier one. For channel
    // 500, entries with user 11 at level 6, user 12 at level 4 and user 13 at level 6 give owner
    // 13.
    for (const QJsonValue& manager : json::elements(managers)) {
        if (json::readInt64(json::member(manager, "channelid")) == channelId &&
            json::readInt(json::member(manager, "vestlevel")) == kOwnerVestLevel) {
            ownerId = json::readInt64(json::member(manager, "userid"));
            r.m_nSetOwnerID = json::readInt(json::member(manager, "userid"));
        }
    }
    return ownerId;
}

} // namespace roomchannel::detail

void ShowDataManager::RecvMsg_SetChannelInfo(cmd_resp res, int err_no, const char*)
{
    // Only announces success. An answer for a room the user has left meanwhile is ignored, and no
    // settings are stored here; they are updated by the push in RecvMsg_NotifySetChannelInfo.
    if (err_no == 0 && res.channel_id == currentChannelId()) {
        DataIntActGlobalSignal::instance()->UpDataUI_SetChannelInfo();
    }
}

void ShowDataManager::RecvMsg_SetChannelNotice(cmd_resp res, int, const char*)
{
    // The outcome is taken from process_flag; with any value but 0 the listeners are not told of a
    // new notice.
    if (res.process_flag != 0) {
        return;
    }
    QString notice;
    {
        // The text is copied so that the signal goes out after the lock is released. A directly
        // connected slot may then call methods that take this mutex.
        QMutexLocker locker(&m_roomRecordMutex);
        notice = m_strChannelNotice; // the notice this client sent
    }
    DataIntActGlobalSignal::instance()->UpDataUI_GetChannelNotice(notice);
}

void ShowDataManager::RecvMsg_NotifySetChannelInfo(SetChannelInfoNotify_s res, int, const char*)
{
    // The text is read up to its first NUL but never beyond set_msg_length: with a length of 10
    // and a NUL at index 4, four bytes are decoded. A null pointer gives an empty text.
    const QString text =
        res.set_msg ? QString::fromUtf8(res.set_msg,
                                        static_cast<int>(strnlen(res.set_msg, res.set_msg_length)))
                    : QString();
    int channelId = 0;
    {
        // The room check and the update share one lock, so the entered room cannot change between
        // them and receive another channel's settings.
        QMutexLocker locker(&m_roomRecordMutex);
        if (res.channel_id != m_curChannelInfo.m_nChannelID) {
            return;
        }
        // A reference, so readSettings writes straight into the entered room's record; the map
        // below receives a copy of the result.
        ChannelInfoAndSet& settings = m_curChannelInfo.m_channelSet;
        const qint64 ownerId = roomchannel::detail::readSettings(text, settings);
        // 0 means the document names no owner, and the owner already known is kept.
        if (ownerId != 0) {
            m_curChannelInfo.m_nOwnerID = static_cast<quint64>(ownerId);
        }
        // This entry is the one _SendMsg_SetChannelInfoRequest looks up later, so each push also
        // refreshes the document that the next change is written into.
        m_channelSetMap.insert(settings.ChannelId, settings);
        m_curChannelInfo.m_strChannelName = settings.ChannelName;
        channelId = settings.ChannelId;
    }
    DataIntActGlobalSignal::instance()->UpDataUI_GetChannelInfo(channelId);
}

void ShowDataManager::RecvMsg_NotifySetChannelBaseInfo(SetChannelBaseInfoNotify_s res, int,
                                                       const char*)
{
    // Pushes for a room other than the entered one are dropped before their text is decoded.
    if (res.channel_id != currentChannelId()) {
        return;
    }
    // In the Windows peers' code page; the notice this client sent stays.
    const QString notice = room1::detail::fromWireGbk(res.notice, res.notice_length);
    DataIntActGlobalSignal::instance()->UpDataUI_GetChannelNotice(notice);
}

void ShowDataManager::RecvMsg_NotifySetAnchorInfo(SetAnchorInfoNotify_s res, int err_no,
                                                  const char*)
{
    if (err_no != 0) {
        return;
    }
    // Determined before the lock below, so this query does not run while m_roomRecordMutex is
    // held.
    const int liveNotify = isLiveNotifyAnchor(static_cast<qint64>(res.user_id)) ? 1 : 0;
    ANCHOR_INFO anchor;
    {
        QMutexLocker locker(&m_roomRecordMutex);
        detail::fillAnchorFromNotice(m_curAnchorInfo, res, liveNotify);
        // Only the decoration text gives the anchor type here; this notice
        // also carries the anchor's level.
        m_curAnchorInfo.m_nAnchorLevel =
            static_cast<int>(static_cast<quint32>(res.anchor_grow_level));
        // All signals below take their values from this one copy, so they agree with each other
        // even if the shared record changes while they are being sent.
        anchor = m_curAnchorInfo;
    }
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    hub->UpDataUI_BeSetLiveNotifyMe(anchor.m_nRoomValue5, anchor.m_Anchor_id);
    hub->UpDataUI_SetLiveNotifyMeCount(anchor.m_Anchor_id, anchor.m_nAnchorValue6);
    hub->UpDataUI_AnchorFlowerTotalNum(anchor.m_nAnchorValue5);
    // Carries no data, so it may only be sent once the shared record has been updated above; a
    // listener has to fetch the new values itself.
    hub->UpDataUI_GetAnchorInfo();
    KORA_TOPIC_LOG(
        QStringLiteral("ShowDataManagerLog.txt"),
        QStringLiteral(
            "ShowDataManager::RecvMsg_NotifySetAnchorInfo:通知房间主播信息修改：g_pDataGloSignal->"
            "instance()->UpDataUI_GetAnchorInfo()m_curAnchorInfo.m_Anchor_id[%1]")
            .arg(anchor.m_Anchor_id));
    hub->UpDataUI_GetSupportTeams();
}
