// The channel's settings document and notice: writing changed settings back
// into the document and sending it, reading the documents and notices the
// server pushes, and the anchor information the server pushes.
//
// The settings document is a JSON object; numbers may arrive as numeric
// strings and are read through their text. Keys the client does not know are
// carried along unchanged when it writes the document back.

#include "ShowDataManager.h"

#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "managers/BoundedCopy.h"
#include "managers/TopicLog.h"
#include "show/room1/RoomRequests.h"
#include "show/room1/WireText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

namespace {

constexpr int kKeySetChannelInfo = 3;
constexpr int kKeyGetNotice = 9;
constexpr int kKeySetNotice = 10;

// The settings of one channel written into its document; groups the document
// does not have are not added (see ShowDataManager::_SendMsg_SetChannelInfoRequest).
QByteArray writeSettings(const ChannelInfoAndSet& settings)
{
    QJsonObject document = QJsonDocument::fromJson(settings.m_strSetJson.toUtf8()).object();

    const QLatin1String channelInfoKey("ChannelInfo");
    if (document.contains(channelInfoKey)) {
        QJsonObject info = document.value(channelInfoKey).toObject();
        info.insert(QStringLiteral("ChannelName"), settings.ChannelName);
        info.insert(QStringLiteral("ChannelType"), settings.ChannelType);
        // Read at the top level, written here: the server takes it from here.
        info.insert(QStringLiteral("HeaderPicId"), settings.HeaderPicId);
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
        setup.insert(QStringLiteral("channellimitchatspeedtime"), settings.channellimitchatspeedtime);
        setup.insert(QStringLiteral("channellimitchatspeedisclock"),
                     settings.channellimitchatspeedisclock);
        setup.insert(QStringLiteral("channellimitchatspeedeffect"),
                     settings.channellimitchatspeedeffect);
        QJsonObject memberLimit = setup.value(QLatin1String("memberlimit")).toObject();
        memberLimit.insert(QStringLiteral("channelforbidvisitorfreemic"),
                           settings.channelforbidvisitorfreemic);
        memberLimit.insert(QStringLiteral("channelforbidvisitorprivatechat"),
                           settings.channelforbidvisitorprivatechat);
        memberLimit.insert(QStringLiteral("channellimitmambertype"), settings.channellimitmambertype);
        memberLimit.insert(QStringLiteral("channelvisitorsendtextlength"),
                           settings.channelvisitorsendtextlength);
        memberLimit.insert(QStringLiteral("channelforbidpower"), settings.channelforbidpower);
        setup.insert(QStringLiteral("memberlimit"), memberLimit);
        document.insert(setupKey, setup);
    }
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

} // namespace

// ---- Requests --------------------------------------------------------------

void ShowDataManager::_SendMsg_SetChannelInfoRequest(int channel_id)
{
    ChannelInfoAndSet settings;
    quint64 roomId = 0;
    {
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
    const QByteArray text = writeSettings(settings);
    SetChannelInfoRequest_s request{};
    request.channel_id = roomId; // always the entered room, whichever entry was written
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
        QMutexLocker locker(&m_roomRecordMutex);
        request.uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request.channel_id = m_curChannelInfo.m_nChannelID;
    }
    room1::detail::sendRoomRequest(kKeyGetNotice, QStringLiteral("获取频道公告请求失败"),
                          [&](DataManager& dm) { return dm.Send_GetChannelNoticeRequest(request); });
}

void ShowDataManager::_SendMsg_SetChannelNoticeRequest(QString strNoticeCon)
{
    SetChannelNoticeRequest_s request{};
    // The notice travels in the Windows peers' code page, cut to its array.
    const QByteArray notice = room1::detail::toWireGbk(strNoticeCon);
    detail::copyBounded(request.notice, notice.constData(), static_cast<std::size_t>(notice.size()));
    {
        QMutexLocker locker(&m_roomRecordMutex);
        request.uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request.channel_id = m_curChannelInfo.m_nChannelID;
        // What the answer shows is what was sent.
        m_strChannelNotice = room1::detail::fromWireGbk(request.notice, sizeof(request.notice));
    }
    room1::detail::sendRoomRequest(kKeySetNotice, QStringLiteral("设置频道公告请求失败"),
                          [&](DataManager& dm) { return dm.Send_SetChannelNoticeRequest(request); });
}
