// The channel's settings and the anchor on the first microphone.

#include "DataIntActGlobalSignal.h"
#include "ShowDataManager.h"
#include "managers/BoundedCopy.h"
#include "managers/TopicLog.h"
#include "show/ShowCallbackRoutes.h"
#include "show/room1/RoomText.h"
#include "web/JsonReading.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMutexLocker>

namespace {

// Receives the answers on routes 3 and 8 and turns them into the current channel's and current
// anchor's records. The settings text is parsed into a local first, then stored by channel id and,
// when it concerns the current channel, copied into that channel's record. An anchor answer is
// asked for again on err_no -1, dropped when the first microphone has changed hands, and otherwise
// merged into the anchor record. Both handlers write under m_roomRecordMutex and call the hub
// after releasing it, mostly from local copies.
const showcallback::RouteRegistration kChannelRoutes{
    showcallback::route<3, &ShowDataManager::RecvMsg_GetChannelInfo>(),
    showcallback::route<8, &ShowDataManager::RecvMsg_GetAnchorInfo>(),
};

namespace json = datahub::web::detail;

const QString kEnterLog = QStringLiteral("Enterroom.txt");
const QString kAnchorLog = QStringLiteral("GetAnchorInfo.txt");

// Bound for m_nAnchorInfoRetry: a failed answer is followed by a new request while the counter is
// below it, so at 2 one more goes out and at 3 none does.
constexpr int kAnchorInfoAttempts = 3;
constexpr int kOwnerVestLevel = 6;

// A settings value of the kind number: its text form as a decimal 32-bit
// number (a number or a string holding one); 0 otherwise.
int settingNumber(const QJsonValue& value)
{
    return json::readInt(value);
}

// The settings text of a channel read into its record. The owner is kept in
// 64 bits beside the record, whose field holds only 32.
struct ChannelSettings
{
    ChannelInfoAndSet record;
    // Key of the record in m_channelSetMap and filter for the manager entries. An id such as
    // 3000000000 is above 2147483647 and fits only here, not in a 32-bit field.
    qint64 channelId = 0; // "ChannelId" in full
    // Stays 0 when no manager entry matches, and RecvMsg_GetChannelInfo then asks for no support
    // team.
    qint64 ownerId = 0;   // "userid" of the owner in full
};

// Works on locals only and takes no lock, so the caller can finish the parsing before it holds
// m_roomRecordMutex.
ChannelSettings readChannelSettings(const QString& text)
{
    ChannelSettings settings;
    ChannelInfoAndSet& r = settings.record;
    // m_nSetOwnerID is assigned only when an owner entry is found; without one it keeps what
    // clear() left.
    r.clear();
    r.m_strSetJson = text;
    const QJsonValue root = json::parseReply(text);
    const QJsonValue info = json::member(root, "ChannelInfo");
    settings.channelId = json::readInt64(json::member(info, "ChannelId"));
    r.ChannelId = settingNumber(json::member(info, "ChannelId"));
    r.ChannelName = json::readText(json::member(info, "ChannelName"));
    r.ChannelType = settingNumber(json::member(info, "ChannelType"));
    // This value and the next two are read from the root, beside "ChannelInfo" and not inside it.
    r.ChannelMicTime = settingNumber(json::member(root, "ChannelMicTime"));
    r.ChannelWelCome = json::readText(json::member(root, "ChannelWelCome"));
    r.HeaderPicId = json::readText(json::member(root, "HeaderPicId"));
    const QJsonValue setup = json::member(root, "channelsetup");
    r.channellimitchatspeedisclock =
        settingNumber(json::member(setup, "channellimitchatspeedisclock"));
    r.channellimitchatspeedeffect =
        settingNumber(json::member(setup, "channellimitchatspeedeffect"));
    r.channellimitchatspeedtime = settingNumber(json::member(setup, "channellimitchatspeedtime"));
    // The visitor and member limits lie one level deeper than the chat speed settings, in
    // "memberlimit" within "channelsetup".
    const QJsonValue limits = json::member(setup, "memberlimit");
    r.channelforbidvisitorfreemic =
        settingNumber(json::member(limits, "channelforbidvisitorfreemic"));
    r.channelforbidvisitorprivatechat =
        settingNumber(json::member(limits, "channelforbidvisitorprivatechat"));
    r.channellimitmambertype = settingNumber(json::member(limits, "channellimitmambertype"));
    r.channelvisitorsendtextlength =
        settingNumber(json::member(limits, "channelvisitorsendtextlength"));
    r.channelforbidpower = settingNumber(json::member(limits, "channelforbidpower"));

    // The owner: the last manager of this channel at the owner's level.
    const QJsonValue managers =
        json::member(json::member(root, "managelist"), "channelmanageuserinfo");
    // There is no break, so a later match overwrites an earlier one: with users 11 and 22 both at
    // level 6 for this channel, the owner becomes 22.
    for (const QJsonValue& manager : json::elements(managers)) {
        if (json::readInt64(json::member(manager, "channelid")) == settings.channelId &&
            settingNumber(json::member(manager, "vestlevel")) == kOwnerVestLevel) {
            settings.ownerId = json::readInt64(json::member(manager, "userid"));
            // Taken from the same entry as ownerId, so both fields always refer to one manager.
            r.m_nSetOwnerID = settingNumber(json::member(manager, "userid"));
        }
    }
    return settings;
}

} // namespace

// Errors and empty texts are logged and change nothing. Settings of another channel are still
// stored in the map, but the current channel's record and the follow-up request are left alone.
void ShowDataManager::RecvMsg_GetChannelInfo(GetChannelInfoResponse_s res, int err_no, const char*)
{
    if (err_no != 0) {
        KORA_TOPIC_LOG(kEnterLog, QStringLiteral("获取频道信息响应，err_no != 0,return!"));
        return;
    }
    if (res.set_msg_length == 0 || !res.set_msg) {
        KORA_TOPIC_LOG(kEnterLog, QStringLiteral("获取频道信息响应，频道json信息长度=0,return!"));
        return;
    }
    // The text is taken by its given length rather than up to a terminator; a null or empty buffer
    // has already returned above.
    const ChannelSettings settings =
        readChannelSettings(QString::fromUtf8(res.set_msg, static_cast<int>(res.set_msg_length)));
    bool current = false;
    {
        // One lock spans the comparison and the copying, so the current channel cannot be switched
        // between them by code that holds this mutex.
        QMutexLocker locker(&m_roomRecordMutex);
        m_channelSetMap.insert(settings.channelId, settings.record);
        // The answer's own channel_id decides whether this is the current channel, while the map
        // key above comes from the JSON text.
        current = res.channel_id == m_curChannelInfo.m_nChannelID;
        if (current) {
            m_curChannelInfo.m_channelSet.copy(settings.record);
            m_curChannelInfo.m_strChannelName = settings.record.ChannelName;
            // Must be in place before the support team is requested below: RecvMsg_GetSupportTeams
            // drops an answer whose ancher_uid differs from the current channel's owner.
            m_curChannelInfo.m_nOwnerID = static_cast<quint64>(settings.ownerId);
        }
    }
    // The lock has been released here, so nothing these calls set off on this thread runs while it
    // holds m_roomRecordMutex.
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    hub->UpDataUI_GetChannelInfo(settings.record.ChannelId);
    if (!current) {
        return;
    }
    hub->UpDataUI_NotifyIMForChanlInfo(settings.record.ChannelName);
    if (settings.ownerId != 0) {
        hub->GetSupportTeamsRequest();
    }
}

// The outcome depends on err_no: -1 may send the request again, any other error ends here without
// a retry, and 0 goes on to the check for an outdated answer and then to the record.
void ShowDataManager::RecvMsg_GetAnchorInfo(GetAnchorInfoResponse_s res, int err_no, const char*)
{
    KORA_TOPIC_LOG(kAnchorLog, QStringLiteral("获取主播信息响应。主播ID:%1").arg(res.user_id));
    if (err_no == -1) {
        KORA_TOPIC_LOG(
            kAnchorLog,
            QStringLiteral("获取主播信息失败，发送请求次数为：%1").arg(m_nAnchorInfoRetry.load()));
        if (m_nAnchorInfoRetry < kAnchorInfoAttempts) {
            _SendMsg_GetAnchorInfoRequest();
        }
        return;
    }
    if (err_no != 0) {
        return;
    }
    // Reset before the check below, so a successful answer clears the count even if it turns out
    // to be outdated.
    m_nAnchorInfoRetry = 0;
    {
        QMutexLocker locker(&m_roomRecordMutex);
        if (m_curAnchorInfo.m_Anchor_id != static_cast<qint64>(res.user_id)) {
            // Asked for the anchor of that moment, who has left the first
            // microphone since: the answer would bring back a card for
            // nobody on it.
            locker.unlock();
            KORA_TOPIC_LOG(kAnchorLog,
                           QStringLiteral("主播信息响应已过时，主播ID:%1").arg(res.user_id));
            return;
        }
    }
    KORA_TOPIC_LOG(
        kAnchorLog,
        QStringLiteral("ShowDataManager::RecvMsg_GetAnchorInfo:获取主播信息响应成功。主播ID:%1")
            .arg(res.user_id));

    // Parsed before the second lock is taken, which keeps the JSON work out of the locked section.
    const QJsonObject decoration =
        room1::detail::jsonObjectOf(res.anchor_rear_light_icon, sizeof(res.anchor_rear_light_icon));
    QString liveLine;
    ANCHOR_INFO anchor;
    qint64 ownId = 0;
    QString ownNickName;
    {
        QMutexLocker locker(&m_roomRecordMutex);
        ANCHOR_INFO& a = m_curAnchorInfo;
        a.m_nUserID = static_cast<qint64>(res.user_id);
        a.m_Anchor_id = static_cast<qint64>(res.user_id);
        a.m_strAnchorText = room1::detail::utf8Text(res.anchor_calias);
        // A missing number leaves the field as it was: if the record holds level 5 and the text
        // has no "viplevel", it stays 5. The noble level follows the same rule.
        if (const auto vip = room1::detail::decorationNumber(decoration, "viplevel")) {
            a.m_nVipLevel = *vip;
        }
        if (const auto noble = room1::detail::decorationNumber(decoration, "noblelevel")) {
            a.m_nNobleLevel = *noble;
        }
        a.m_nAnchorType = TransferAnchorType(res.anchor_type);
        a.m_nAnchorValue1 = static_cast<qint64>(res.anchor_union_id);
        a.m_nAnchorValue2 = static_cast<qint64>(res.anchor_grow_level);
        a.m_nAnchorValue3 = static_cast<qint64>(res.anchor_grow_value);
        // The grow level is kept twice, as 64 bits in m_nAnchorValue2 and here narrowed through
        // quint32. The narrowing keeps the low 32 bits, so 4294967301 would become 5.
        a.m_nAnchorLevel = static_cast<int>(static_cast<quint32>(res.anchor_grow_level));
        detail::copyBounded(a.m_szAnchorData, res.anchor_header_pic_id,
                            sizeof(res.anchor_header_pic_id));
        a.m_nAnchorValue5 = static_cast<qint64>(res.anchor_rose_total);
        a.m_nAnchorValue6 = static_cast<int>(static_cast<quint32>(res.anchor_live_notify_total));
        a.m_nLumonum = static_cast<qint64>(res.lumoid);
        // The stored flag is the reverse of the answer's: 0 is stored as 1 (notice selected) and 1
        // as 0. Any other value leaves m_nRoomValue5 unchanged and liveLine empty, so no line is
        // logged for it.
        if (res.live_notify_me == 0) {
            a.m_nRoomValue5 = 1;
            liveLine = QStringLiteral("进入房间获取选中直播通知，用户ID为：%1，用户昵称为：%"
                                      "2，主播id为：%3，主播昵称为：%4");
        } else if (res.live_notify_me == 1) {
            a.m_nRoomValue5 = 0;
            liveLine = QStringLiteral("进入房间获取不选中直播通知，用户ID为：%1，用户昵称为：%"
                                      "2，主播id为：%3，主播昵称为：%4");
        }
        // Copied while still locked, so the log lines and hub calls below work from one consistent
        // state even if the record changes meanwhile.
        anchor = a;
        ownId = m_curUserInfo.m_nUserID;
        ownNickName = m_curUserInfo.m_strNickName;
    }
    if (!liveLine.isEmpty()) {
        KORA_TOPIC_LOG(QStringLiteral("SetLive.txt"), liveLine.arg(ownId)
                                                          .arg(ownNickName)
                                                          .arg(anchor.m_Anchor_id)
                                                          .arg(anchor.m_strAnchorText));
    }

    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    // These calls come after the record is written, so a listener that reads it in response does
    // not find the state from before this answer.
    hub->UpDataUI_BeSetLiveNotifyMe(anchor.m_nRoomValue5, anchor.m_Anchor_id);
    hub->UpDataUI_SetLiveNotifyMeCount(anchor.m_Anchor_id, anchor.m_nAnchorValue6);
    hub->UpDataUI_GetAnchorInfo();
    KORA_TOPIC_LOG(
        QStringLiteral("ShowDataManagerLog.txt"),
        QStringLiteral("ShowDataManager::RecvMsg_GetAnchorInfo:获取主播信息响应：g_pDataGloSignal->"
                       "instance()->UpDataUI_GetAnchorInfo()m_curAnchorInfo.m_Anchor_id[%1]")
            .arg(anchor.m_Anchor_id));
    // RecvMsg_GetSupportTeams makes the same call after storing a team; here no team has been
    // stored, and listeners are only told again.
    hub->UpDataUI_GetSupportTeams();
    hub->UpDataUI_AnchorFlowerTotalNum(anchor.m_nAnchorValue5);
    hub->UpdateUI_NotifyOpenNobility();
}
