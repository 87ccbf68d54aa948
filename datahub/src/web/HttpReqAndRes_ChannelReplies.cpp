// Replies about channels: the current channel's information and managers,
// its head picture, remarks, and the user's channel list and collection.

#include "DataIntActGlobalSignal.h"
#include "HttpReqAndRes.h"
#include "JsonReading.h"
#include "QChanelDateManger.h"
#include "QImDataGlobalSingle.h"
#include "WebReplySupport.h"

using namespace datahub::web::detail;

namespace {

const QString kSuccess = QStringLiteral("200");

// The status of a channel reply: successful only when "resultcode" reads as
// the text "200" (the number 200 reads so too).
bool isSuccess(const QJsonValue& root)
{
    return readText(member(root, "resultcode")) == kSuccess;
}

} // namespace

// Without a successful status nothing is stored or signalled, so what the target held before
// stays.
void HttpReqAndRes::AnalyseGetChanlInfoRes(QString text)
{
    const QJsonValue root = parseReply(text);
    readText(member(root, "errormsg"));
    if (!isSuccess(root)) {
        return;
    }
    const QJsonValue result = member(root, "result");
    CHANNEL_INFO channel;
    // The whole reply text goes along, so fields that are not picked out below remain available.
    channel.m_strChannelText2 = text;
    channel.m_nChannelID = static_cast<quint64>(toInteger(member(result, "channelid")));
    channel.m_strChannelName = readText(member(result, "title"));
    channel.m_strPic = readText(member(result, "pic"));
    channel.m_nIconId = toInt32(member(result, "iconid"));
    channel.m_strRemark = readText(member(result, "introduce"));
    // Stored before the signal, so that a receiver of UpdateChnInfo() finds the new data.
    storeInTarget([&](WebReplyTarget& target) { target.storeChannelInfo(channel); });
    DataIntActGlobalSignal::instance()->UpdateChnInfo();
}

void HttpReqAndRes::AnalyseGetMgrListRes(QString text)
{
    const QJsonValue root = parseReply(text);
    QList<USER_INFO> managers;
    if (!isSuccess(root)) {
        // A failed reply hands the target an empty list and raises no signal, whereas a successful
        // one signals even when it names no managers.
        storeInTarget([&](WebReplyTarget& target) { target.storeManagerList(managers); });
        return;
    }
    for (const QJsonValue& entry : elements(member(root, "result"))) {
        const QJsonValue userId = member(entry, "userid");
        // The id is tested as text, so an entry without one is skipped while an id of 0 still
        // counts as present.
        if (readText(userId).isEmpty()) {
            continue;
        }
        USER_INFO manager;
        manager.m_nUserID = readInt64(userId);
        readInt(member(entry, "vestlevel")); // sent, not kept
        manager.m_strNickName = readText(member(entry, "nickName"));
        manager.m_nSex = readInt(member(entry, "sex"));
        managers.append(manager);
    }
    storeInTarget([&](WebReplyTarget& target) { target.storeManagerList(managers); });
    DataIntActGlobalSignal::instance()->UpdateMgrList();
}

// Signals on failure and stays silent on success, the reverse of AnalyseUploadChnHeadRes().
void HttpReqAndRes::AnalyseModChnHeadRes(QString text)
{
    const QJsonValue root = parseReply(text);
    const QJsonValue result = member(root, "result");
    const qint64 channelId = toInteger(member(result, "channelid"));
    const int iconId = toInt32(member(result, "iconid"));
    if (isSuccess(root)) {
        return;
    }
    // The change was refused: the host puts back the picture named here.
    DataIntActGlobalSignal::instance()->UpdateModChnHead(channelId, iconId);
}

void HttpReqAndRes::AnalyseUploadChnHeadRes(QString text)
{
    if (isSuccess(parseReply(text))) {
        DataIntActGlobalSignal::instance()->UpdateUploadChnHead();
    }
}

// The remark request is fire-and-forget: its reply changes nothing.
void HttpReqAndRes::AnalyseMyChanlRemarkRes(QString text)
{
    parseReply(text);
}

// No kind reads its reply with these two; they read the stored reply and
// change nothing.
void HttpReqAndRes::AnalyseFreezeChnRes()
{
    // replyFinished() writes m_strReply on another thread, hence the lock; a caller must not hold
    // m_stateMutex already.
    QMutexLocker locker(&m_stateMutex);
    parseReply(m_strReply);
}

void HttpReqAndRes::AnalyseFreezeUserRes()
{
    QMutexLocker locker(&m_stateMutex);
    parseReply(m_strReply);
}

// Changing the channel's information and settings: the reply is not read.
void HttpReqAndRes::AnalyseChnanInfoRes(QString /*text*/) {}
void HttpReqAndRes::AnalyseChnanSetRes(QString /*text*/) {}

// The result code is not tested. The new list replaces the old one whole, so a channel that is
// absent from the reply disappears; followUp() passes the reply on afterwards.
void HttpReqAndRes::AnalyseChanlListRes(QString text)
{
    QList<QSharedPointer<CHANLLIST_INFO>> channels;
    for (const QJsonValue& entry : elements(member(parseReply(text), "result"))) {
        // JSON keys are case-sensitive, so the spelling "roomiD" must stay as it is.
        const QJsonValue roomId = member(entry, "roomiD");
        if (readText(roomId).isEmpty()) {
            continue;
        }
        auto channel = QSharedPointer<CHANLLIST_INFO>::create();
        channel->m_nChannelID = readInt64(roomId);
        channel->m_strChannelName = readText(member(entry, "roomname"));
        channel->m_strPic = readText(member(entry, "pic"));
        channel->m_nIconId = readInt(member(entry, "iconid"));
        channel->m_nOnline = readInt(member(entry, "online"));
        channel->m_strRemark = readText(member(entry, "remark"));
        channel->m_nVestLevel = readInt(member(entry, "vestlevel"));
        channels.append(channel);
    }
    QChanelDateManger* const owner = QChanelDateManger::instance();
    if (!owner) {
        return; // released: the reply is not kept
    }
    // The list is built beforehand, which leaves a single assignment inside writeLocked().
    writeLocked([&]() { owner->m_chnList = channels; });
}

// Adds one channel to the user's list. The result code is not tested: a channel id other than 0 is
// what makes the reply count.
void HttpReqAndRes::AnalyseAddChanlInfoRes(QString text)
{
    constexpr int kOwnVestLevel = 6;
    const QJsonValue root = parseReply(text);
    const QJsonValue result = member(root, "result");
    auto channel = QSharedPointer<CHANLLIST_INFO>::create();
    // The level is fixed at 6 here and not read from the reply.
    channel->m_nVestLevel = kOwnVestLevel;
    channel->m_nChannelID = toInteger(member(result, "channelid"));
    channel->m_strChannelName = readText(member(result, "title"));
    channel->m_strPic = readText(member(result, "pic"));
    channel->m_nIconId = readInt(member(root, "iconid"));
    if (channel->m_nChannelID == 0) {
        return; // no channel in the reply
    }
    QChanelDateManger* const owner = QChanelDateManger::instance();
    if (!owner) {
        return; // released: the reply is not kept
    }
    bool added = false;
    // Search and append share one writeLocked() call, so no other locked writer can add the same
    // channel between them.
    writeLocked([&]() {
        for (const auto& known : owner->m_chnList) {
            if (known->m_nChannelID == channel->m_nChannelID) {
                // Leaves the lambda, not the method; added stays false, so a channel that is
                // already listed is neither changed nor announced.
                return;
            }
        }
        owner->m_chnList.append(channel);
        added = true;
    });
    if (added) {
        // Raised after writeLocked() has returned, so a receiver can read the list without meeting
        // the lock of this method.
        DataIntActGlobalSignal::instance()->UpdateAddChanlInfo();
    }
}

// Merges into the collection where AnalyseChanlListRes() replaces its list: channels that the
// reply does not name stay in m_collectMap.
void HttpReqAndRes::AnalyseCollectListRes(QString text)
{
    const QJsonValue result = member(parseReply(text), "result");
    // A reply without an array ends here silently, whereas an empty array changes nothing in the
    // map but still leads to RecvMsg_Collection().
    if (!result.isArray()) {
        return;
    }
    QList<CHANNEL_INFO> channels;
    for (const QJsonValue& entry : result.toArray()) {
        const QJsonValue roomId = member(entry, "roomiD");
        if (readText(roomId).isEmpty()) {
            continue;
        }
        CHANNEL_INFO channel;
        channel.m_nChannelID = static_cast<quint64>(readInt64(roomId));
        channel.m_strChannelName = readText(member(entry, "roomname"));
        channel.m_strPic = readText(member(entry, "pic"));
        channel.m_nIconId = readInt(member(entry, "iconid"));
        channel.m_nVestLevel = readInt(member(entry, "vestlevel"));
        channel.m_nOnline = readInt(member(entry, "online"));
        channel.m_strRemark = readText(member(entry, "remark"));
        channels.append(channel);
    }
    QChanelDateManger* const owner = QChanelDateManger::instance();
    if (!owner) {
        return; // released: the reply is not kept
    }
    writeLocked([&]() {
        for (const CHANNEL_INFO& channel : channels) {
            // insert() overwrites an entry with the same id, so when the reply names a channel
            // twice, the later one stays.
            owner->m_collectMap.insert(static_cast<qint64>(channel.m_nChannelID), channel);
        }
    });
    QImDataGlobalSingle::instance()->RecvMsg_Collection();
}

// Refreshes one channel of the collection from a successful reply; any other status leaves the map
// alone and raises no signal.
void HttpReqAndRes::AnalyseCollectChanlInfoRes(QString text)
{
    const QJsonValue root = parseReply(text);
    readText(member(root, "errormsg"));
    if (!isSuccess(root)) {
        return;
    }
    const QJsonValue result = member(root, "result");
    CHANNEL_INFO channel;
    // Kept signed as well, because the map's key and the signal take the signed id while the
    // record stores it unsigned.
    const qint64 channelId = toInteger(member(result, "channelid"));
    channel.m_nChannelID = static_cast<quint64>(channelId);
    channel.m_strChannelName = readText(member(result, "title"));
    channel.m_strClassification = readText(member(result, "classification"));
    channel.m_strIntroduce = readText(member(result, "introduce"));
    channel.m_strPic = readText(member(result, "pic"));
    QChanelDateManger* const owner = QChanelDateManger::instance();
    if (!owner) {
        return; // released: the reply is not kept
    }
    writeLocked([&]() {
        // A channel that has left the collection before its reply is read is not put back. The
        // signal below goes out in either case, so a receiver must be ready to find no entry for
        // the id.
        if (owner->m_collectMap.contains(channelId)) {
            owner->m_collectMap.insert(channelId, channel);
        }
    });
    DataIntActGlobalSignal::instance()->UpdateCollectChanlInfo(channelId);
}
