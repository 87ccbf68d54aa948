// Replies of the lobby's lists: visit records, the category tree, search
// pages and results, and the anchors of live-start notices.

#include "DataIntActGlobalSignal.h"
#include "DownloadFileName.h"
#include "HttpReqAndRes.h"
#include "JsonReading.h"
#include "QChanelDateManger.h"
#include "QImDataGlobalSingle.h"
#include "WebApiSettings.h"
#include "WebReplySupport.h"
#include "WebSession.h"

#include <QUrl>

#include <algorithm>

using namespace datahub::web::detail;

namespace {

// The fields that both visit-record lists share.
CHANNEL_INFO visitRecord(const QJsonValue& entry)
{
    // Only the shared fields are filled here. Live flag, picture path, picture name and remark
    // keep their defaults until a caller sets them.
    CHANNEL_INFO record;
    // Keys are matched exactly, letter case included, so "roomiD" has to keep this spelling; under
    // another one the id would read as missing and become 0.
    record.m_nChannelID = static_cast<quint64>(readInt64(member(entry, "roomiD")));
    record.m_strChannelName = readText(member(entry, "roomname"));
    record.m_nIconId = readInt(member(entry, "iconid"));
    record.m_nVestLevel = readInt(member(entry, "vestlevel"));
    record.m_nOnline = readInt(member(entry, "online"));
    return record;
}

// The entry of the host's channel panel: picture name and remark as sent.
CHANNEL_INFO panelRecord(const QJsonValue& entry)
{
    CHANNEL_INFO record = visitRecord(entry);
    // A JSON null stays as the text "null" here, whereas the lobby list filters that text out
    // before it queues a picture.
    record.m_strPic = readText(member(entry, "pic"));
    record.m_strRemark = readText(member(entry, "remark"));
    return record;
}

// Tells whether an entry can be used as a visit record. A missing id, an empty text, an object or
// an array all read as empty text and fail the test; a number passes.
bool hasRoomId(const QJsonValue& entry)
{
    return !readText(member(entry, "roomiD")).isEmpty();
}

// Reads one node for both levels of the category tree. It copies names and addresses only;
// queueing the pictures and collecting the sub-classes is left to AnalyseShowSubClass.
PROGRAM_CLASS_INFO programClass(const QJsonValue& entry)
{
    PROGRAM_CLASS_INFO category;
    category.m_strName = readText(member(entry, "name"));
    category.m_strUrl = readText(member(entry, "url"));
    category.m_strNorPicUrl = readText(member(entry, "norPicUrl"));
    category.m_strSelPicUrl = readText(member(entry, "selPicUrl"));
    return category;
}

} // namespace

// Handles two kinds of list reply, told apart by "action": 1 replaces the visit records, 2 appends
// further ones to the panel's list. Both hand their changes to m_pictures->fetch as a follow-up,
// so they take effect in the order in which the replies were queued. Any code other than 200
// leaves the lists as they are.
void HttpReqAndRes::AnalyseRecordListRes(QString text)
{
    const QJsonValue root = parseReply(text);
    const int code = readInt(member(root, "resultcode"));
    if (code == 100) {
        readText(member(root, "errormsg"));
        return;
    }
    if (code != 200) {
        return;
    }
    const int action = readInt(member(root, "action"));
    const QJsonValue result = member(root, "result");

    // Stored and announced on the download thread once the pictures are on
    // disk; the other replies of the kind follow in order behind them.
    if (action == 1) {
        if (!result.isArray()) {
            // The fetch with an empty batch only keeps this step in line behind earlier replies. A
            // result that is no array gives the target an empty list and sends no signal, while an
            // empty array takes the longer path below and does announce itself.
            m_pictures->fetch({}, [] {
                storeInTarget([](WebReplyTarget& target) { target.storeVisitRecords({}); });
            });
            return;
        }
        QList<CHANNEL_INFO> lobbyRecords;
        QList<CHANNEL_INFO> panelRecords;
        datahub::detail::PictureBatch pictures;
        for (const QJsonValue& entry : result.toArray()) {
            if (!hasRoomId(entry)) {
                continue;
            }
            CHANNEL_INFO record = visitRecord(entry);
            // Both the number 1 and the text "1" count as live. A JSON true reads as the text
            // "true", which is no number, and so gives false.
            record.m_bChannelFlag1 = readInt(member(entry, "islive")) == 1;
            const QString pic = readText(member(entry, "pic"));
            // A JSON null and the literal text "null" look the same after readText, and both leave
            // the path unset. A missing field reads as empty text and still goes on to
            // queuePicture.
            if (pic != QLatin1String("null")) {
                record.m_strPicPath =
                    queuePicture(WebApiSettings::imageUrl(pic), imageFolder(), pictures);
            }
            // Each accepted entry goes into both lists, so they keep the same length and order.
            // The lobby's record carries the live flag and local path, the panel's the picture
            // name and remark.
            lobbyRecords.append(record);
            panelRecords.append(panelRecord(entry));
        }
        // The follow-up may run after this method has returned, so it holds its own copies of both
        // lists rather than references.
        m_pictures->fetch(std::move(pictures), [lobbyRecords, panelRecords] {
            storeInTarget([&](WebReplyTarget& target) { target.storeVisitRecords(lobbyRecords); });
            // The look-up manager as it is then (none once released).
            if (QChanelDateManger* const owner = QChanelDateManger::instance()) {
                writeLocked([&]() { owner->m_recordList = panelRecords; });
            }
            // Both signals come after the lists are written, so that listeners find the new
            // records. They are sent even when there is no look-up manager.
            DataIntActGlobalSignal::instance()->UpDataUI_GetVisitRecord();
            QImDataGlobalSingle::instance()->RecvMsg_ChanlRecordFromShow();
        });
        return;
    }
    if (action == 2) {
        // Unlike action 1, a result that is no array changes nothing here: there is nothing to
        // append, and the existing list must stay.
        if (!result.isArray()) {
            return;
        }
        QList<CHANNEL_INFO> more;
        for (const QJsonValue& entry : result.toArray()) {
            if (hasRoomId(entry)) {
                more.append(panelRecord(entry));
            }
        }
        // No pictures are needed, yet the append has to queue behind a pending action 1. Done
        // directly, it could add its records while the first list still waits for its pictures,
        // and the later assignment to m_recordList would then wipe them out.
        m_pictures->fetch({}, [more] {
            if (QChanelDateManger* const owner = QChanelDateManger::instance()) {
                writeLocked([&]() { owner->m_recordList.append(more); });
            }
            QImDataGlobalSingle::instance()->RecvMsg_ChnRecord();
        });
    }
}

// Fire-and-forget requests: their replies change nothing.
void HttpReqAndRes::AnalyseRecordChanlInfoRes(QString text)
{
    parseReply(text);
}

void HttpReqAndRes::AnalyseRecordToCollectRes(QString text)
{
    parseReply(text);
}

// Builds a tree of two levels: named top entries with their pictures queued, each holding its
// named "son" entries. An unreadable reply gives an empty list, which is still handed to the
// target.
void HttpReqAndRes::AnalyseShowSubClass(QString text)
{
    QList<PROGRAM_CLASS_INFO> categories;
    datahub::detail::PictureBatch pictures;
    for (const QJsonValue& entry : elements(parseReply(text))) {
        PROGRAM_CLASS_INFO category = programClass(entry);
        // A category without a name is dropped together with its sub-classes, and before its
        // pictures are queued.
        if (category.m_strName.isEmpty()) {
            continue;
        }
        category.m_strNorPicPath = queuePicture(category.m_strNorPicUrl, imageFolder(), pictures);
        category.m_strSelPicPath = queuePicture(category.m_strSelPicUrl, imageFolder(), pictures);
        const QJsonValue son = member(entry, "son");
        if (son.isArray()) {
            // Set as soon as "son" is an array, even an empty one or one whose entries are all
            // skipped for lack of a name.
            category.m_bSelected = true;
            for (const QJsonValue& subEntry : son.toArray()) {
                PROGRAM_CLASS_INFO sub = programClass(subEntry);
                if (!sub.m_strName.isEmpty()) {
                    // Sub-classes keep their picture addresses but no local paths, since nothing
                    // is queued for them. A "son" inside a sub-class is not read.
                    category.m_listSubClass.append(sub);
                }
            }
        }
        categories.append(category);
    }
    // Announced by the follow-up, which runs after this.
    m_pictures->fetch(std::move(pictures), [categories] {
        storeInTarget([&](WebReplyTarget& target) { target.storeProgramClasses(categories); });
    });
}

// The reply only acts as the trigger; its text is ignored. The address is built from the keys that
// the target has kept.
void HttpReqAndRes::AnalyseSearchChn(QString /*text*/)
{
    // The search page is opened in the lobby's web view: its address carries
    // the search keys only, never the session token or user id.
    const std::shared_ptr<WebReplyTarget> target = replyTarget();
    if (!target) {
        return;
    }
    // One lock covers both taking the keys and storing the address, so no other holder of this
    // mutex can get in between. It is released when the method returns.
    QMutexLocker locker(replyDataMutex());
    const QString keys = target->takeSearchKeys();
    // Percent-encoding keeps the keys within one path segment: "a/b c" becomes "a%2Fb%20c". The
    // encoded bytes are plain ASCII, so fromLatin1 converts them without loss.
    const QString url = WebApiSettings::webApiAddress(
        HTTP_SEARCH_CHANNEL, QStringLiteral("/Indexroom/seekchannel/device/6/version/1/keys/") +
                                 QString::fromLatin1(QUrl::toPercentEncoding(keys)));
    target->storeSearchUrl(url);
}

// Replaces the search list with the entries of a top-level array. An unreadable reply counts as no
// hits: the old list is emptied and the signal is still sent.
void HttpReqAndRes::AnalyseSearchInfoRes(QString text)
{
    QList<CHANNEL_INFO> found;
    for (const QJsonValue& entry : elements(parseReply(text))) {
        const qint64 channelId = readInt64(member(entry, "channelid"));
        // Zero stands for a missing id, a text that is no number and a value out of range alike,
        // so none of these becomes a channel.
        if (channelId == 0) {
            continue;
        }
        CHANNEL_INFO channel;
        channel.m_nChannelID = static_cast<quint64>(channelId);
        channel.m_strChannelName = readText(member(entry, "name"));
        channel.m_strPic = readText(member(entry, "channelpic"));
        channel.m_nOnline = readInt(member(entry, "personcount"));
        found.append(channel);
    }
    QChanelDateManger* const owner = QChanelDateManger::instance();
    if (!owner) {
        return; // released: the reply is not kept
    }
    writeLocked([&]() { owner->m_searchList = found; });
    DataIntActGlobalSignal::instance()->EnterChanlFromSearch();
}

void HttpReqAndRes::AnalyseLiveNotifyUserList(QString text)
{
    QList<qint64> anchors;
    for (const QJsonValue& entry : elements(member(parseReply(text), "data"))) {
        const qint64 anchorId = readInt64(member(entry, "anchorid"));
        if (anchorId != 0) {
            anchors.append(anchorId);
        }
    }
    // Stored even when empty, so that the target learns that no anchors are left; only the
    // registering below needs at least one.
    storeInTarget([&](WebReplyTarget& target) { target.storeLiveNotifyAnchors(anchors); });
    if (anchors.isEmpty()) {
        return;
    }
    if (const std::shared_ptr<WebReplyTarget> target = replyTarget()) {
        target->registerLiveNotifyGroups(WebSession::userId(), anchors);
    }
}

void HttpReqAndRes::AnalysePageTicketRes(QString text)
{
    // A ticket goes into an address: only a short run of letters and digits
    // is taken, anything else is no ticket.
    const QString ticket = readText(member(parseReply(text), "ticket"));
    // The empty test is needed because all_of is true for an empty range. The ASCII bound is
    // needed because isLetterOrNumber also accepts letters such as "é". So "ab12" passes, while
    // "ab-1" is replaced by an empty text, and the signal goes out either way.
    const bool plain = !ticket.isEmpty() && ticket.size() <= 128 &&
                       std::all_of(ticket.begin(), ticket.end(), [](QChar c) {
                           return c.unicode() < 0x80 && c.isLetterOrNumber();
                       });
    DataIntActGlobalSignal::instance()->UpdatePageTicket(plain ? ticket : QString());
}
