/*
 * Sends one kind of web API request per object as a form POST and reads the replies on the
 * object's own thread. The path runs from SetReqUrl() and a SetPostData() call through post() to
 * replyFinished(), which queues the text and starts run(). UpdataData() then picks the reader by
 * request kind, and followUp(), handed to m_pictures, raises the matching signal. m_stateMutex
 * guards the body, the reply queue and the closing and parsing flags, while a process-wide mutex
 * admits one reading object at a time. Set the kind before posting, since it selects address,
 * reader and signal alike.
 */
#include "HttpReqAndRes.h"

#include "DataIntActGlobalSignal.h"
#include "DownloadFileName.h"
#include "QChanelDateManger.h"
#include "WebApiSettings.h"
#include "WebForm.h"
#include "WebReplyStore.h"
#include "WebReplySupport.h"
#include "WebSession.h"

#include <QDebug>
#include <QMetaObject>
#include <QNetworkAccessManager>

namespace {

const char* const kUploadErrorLog = "httpUploadError.txt";
// Dynamic properties on the QNetworkReply carry the state of its request, so replyFinished() needs
// no table to know how the post was made.
const char* const kReportErrorsProperty = "koraReportErrors";
const char* const kOversizedProperty = "koraOversized";

// Replies of all request objects are read one at a time.
QMutex& readOrderMutex()
{
    static QMutex mutex;
    return mutex;
}

QMutex& targetMutex()
{
    static QMutex mutex;
    return mutex;
}

std::shared_ptr<WebReplyTarget>& targetSlot()
{
    static std::shared_ptr<WebReplyTarget> target;
    return target;
}

// The name of a network error in the upload-error line; the names marked in
// the table of the line format end in a blank before the full stop.
QString uploadErrorName(int code)
{
    struct Entry
    {
        int code;
        const char* name;
    };
    static const Entry kNames[] = {
        {1, "ConnectionRefusedError"},
        {2, "RemoteHostClosedError"},
        {3, "HostNotFoundError"},
        {4, "TimeoutError"},
        {5, "OperationCanceledError"},
        {6, "SslHandshakeFailedError"},
        {7, "TemporaryNetworkFailureError"},
        {8, "NetworkSessionFailedError"},
        {9, "BackgroundRequestNotAllowedError "},
        {99, "UnknownNetworkError"},
        {101, "ProxyConnectionRefusedError"},
        {102, "ProxyConnectionClosedError "},
        {103, "ProxyNotFoundError "},
        {104, "ProxyTimeoutError"},
        {105, "ProxyAuthenticationRequiredError"},
        {199, "UnknownProxyError"},
        {201, "ContentAccessDenied"},
        {202, "ContentOperationNotPermittedError"},
        {203, "ContentNotFoundError"},
        {204, "AuthenticationRequiredError"},
        {205, "ContentReSendError"},
        {206, "ContentConflictError"},
        {207, "ContentGoneError"},
        {299, "UnknownContentError"},
        {301, "ProtocolUnknownError"},
        {302, "ProtocolInvalidOperationError"},
        {399, "ProtocolFailure "},
        {401, "InternalServerError "},
        {402, "OperationNotImplementedError"},
        {403, "ServiceUnavailableError "},
        {499, "UnknownServerError"},
    };
    for (const Entry& entry : kNames) {
        if (entry.code == code) {
            return QString::fromLatin1(entry.name);
        }
    }
    // Codes outside the table end here, among them the -1 that replyFinished() passes for a status
    // outside 200 to 299.
    return QStringLiteral("default");
}

// Code 4 gives "ShowDataManager::ReportHostInfoFun:TimeoutError.", and code 103 keeps its blank:
// "ShowDataManager::ReportHostInfoFun:ProxyNotFoundError .".
QString uploadErrorText(int code)
{
    return QStringLiteral("ShowDataManager::ReportHostInfoFun:") + uploadErrorName(code) +
           QLatin1Char('.');
}

} // namespace

namespace datahub::web::detail {

// Returns the path that the picture will have, or an empty string with the batch unchanged when
// the address gives no file name or cannot be downloaded. It looks neither for the file on disk
// nor for an equal fetch in the batch. The folder must end in a separator, because the name is
// joined to it directly.
QString queuePicture(const QString& url, const QString& folder,
                     datahub::detail::PictureBatch& batch)
{
    const QString name = commonutil::downloadFileName(url);
    if (name.isEmpty() || !commonutil::isDownloadableUrl(QUrl(url))) {
        return QString();
    }
    batch.append(datahub::detail::PictureFetch{url, folder});
    return folder + name;
}

} // namespace datahub::web::detail

// Set by the constructor to the mutex of replyDataMutex(), the same one for each object; null
// until the first object is made.
QMutex* HttpReqAndRes::m_pMutex = nullptr;

QMutex* HttpReqAndRes::replyDataMutex()
{
    // Created once and never destroyed, so that it outlives every request
    // object and every reader.
    static QMutex* const mutex = new QMutex; // intentionally never freed
    return mutex;
}

// Passing null brings back the default store, because replyTarget() falls back to it when the slot
// is empty.
void HttpReqAndRes::setReplyTarget(std::shared_ptr<WebReplyTarget> target)
{
    QMutexLocker locker(&targetMutex());
    targetSlot() = std::move(target);
}

// Returns a shared owner by value, so a target that is replaced in the meantime stays alive until
// its current user lets go of it.
std::shared_ptr<WebReplyTarget> HttpReqAndRes::replyTarget()
{
    QMutexLocker locker(&targetMutex());
    if (!targetSlot()) {
        // The data library's own managers, unless another target is set.
        static const auto store = std::make_shared<datahub::web::detail::WebReplyStore>();
        return store;
    }
    return targetSlot();
}

HttpReqAndRes::HttpReqAndRes()
    : QThread(nullptr), m_pictures(std::make_unique<datahub::detail::PictureDownloads>())
{
    m_pMutex = replyDataMutex();
    m_pNetManager = new QNetworkAccessManager(this); // owned through the parent
    // A QThread object lives in the thread that created it, so the network manager and
    // replyFinished() work there; run() and what it calls execute on the new thread.
    connect(m_pNetManager, &QNetworkAccessManager::finished, this, &HttpReqAndRes::replyFinished);
}

// The order matters: the callbacks are cut first, then the flag stops the reading loop, then
// wait() lets a reply in progress finish, and after that the pictures and the network manager go.
HttpReqAndRes::~HttpReqAndRes()
{
    // Nothing may call back into this object once destruction has begun.
    disconnect(m_pNetManager, nullptr, this, nullptr);
    {
        QMutexLocker locker(&m_stateMutex);
        // Keeps run() from taking another reply and replyFinished() from starting a new run.
        m_closing = true;
        m_pendingReplies.clear();
    }
    const auto replies = m_pNetManager->findChildren<QNetworkReply*>();
    for (QNetworkReply* reply : replies) {
        // Deleting the manager below also deletes these child replies; once cut off, their signals
        // no longer reach this object. The readyRead lambda in post() has this object as its
        // context, so it is cut as well.
        disconnect(reply, nullptr, this, nullptr);
    }
    wait();
    // The reading thread has ended, so nothing queues any more: abort the
    // picture downloads; no announcement runs after this.
    m_pictures->release();
    // Deleting a child takes it out of its parent's list, so the QObject destructor does not
    // delete it a second time.
    delete m_pNetManager;
    m_pNetManager = nullptr;
}

// The kind is what counts here: post() builds the address anew from it, and UpdataData() and
// followUp() branch on it.
void HttpReqAndRes::SetReqUrl(HTTPREQUEST_TYPE type)
{
    m_nType = type;
    m_request.setUrl(WebApiSettings::requestUrl(type));
}

QUrl HttpReqAndRes::requestUrl() const
{
    return WebApiSettings::requestUrl(m_nType);
}

// Counts the replies still waiting; the one that run() has already taken out is not included.
int HttpReqAndRes::pendingReplyCount() const
{
    QMutexLocker locker(&m_stateMutex);
    return m_pendingReplies.size();
}

bool HttpReqAndRes::picturesIdle() const
{
    return m_pictures->isIdle();
}

// For user 12 and the data "a=5" the body is "token_userid=12&token=...&device=6&version=1&a=5".
// The data is appended as it comes, so the caller must have encoded its values.
void HttpReqAndRes::SetPostData(QByteArray data)
{
    QByteArray body;
    body += "token_userid=" + QByteArray::number(WebSession::userId()) + '&';
    body += "token=" + WebForm::encodeValue(WebSession::token()) + '&';
    body += "device=6&";
    body += "version=1&";
    body += data;
    QMutexLocker locker(&m_stateMutex);
    m_postData = body;
}

// Builds the body from the update account in the settings in place of the session's user. The
// account id goes in twice, as token_userid and as UserID.
void HttpReqAndRes::SetPostDataForUpdate(QByteArray data)
{
    const WebApiSettings::Values settings = WebApiSettings::current();
    const QByteArray account = WebForm::encodeValue(settings.updateAccountId);
    QByteArray body;
    body += "token_userid=" + account + '&';
    body += "UserID=" + account + '&';
    body += "token=" + WebForm::encodeValue(settings.updateAccountToken) + '&';
    body += data;
    QMutexLocker locker(&m_stateMutex);
    m_postData = body;
}

void HttpReqAndRes::PostRequest()
{
    // The body is copied at the time of the call, so a later SetPostData() does not change a post
    // that is still queued.
    QByteArray body;
    {
        QMutexLocker locker(&m_stateMutex);
        body = m_postData;
    }
    // A QNetworkAccessManager may be used only from the thread it lives in. A call from another
    // thread is queued there, returns before the request is sent, and needs that thread's event
    // loop to be running.
    if (QThread::currentThread() == thread()) {
        post(body, true);
    } else {
        QMetaObject::invokeMethod(
            this, [this, body]() { post(body, true); }, Qt::QueuedConnection);
    }
}

// Sends the data exactly as given, without the user id and token that SetPostData() puts in front,
// and without logging errors or progress. It also overwrites the stored body, so a later
// PostRequest() repeats this data unless a new body is set first.
void HttpReqAndRes::PostChlRequest(QByteArray data)
{
    {
        QMutexLocker locker(&m_stateMutex);
        m_postData = data;
    }
    if (QThread::currentThread() == thread()) {
        post(data, false);
    } else {
        QMetaObject::invokeMethod(
            this, [this, data]() { post(data, false); }, Qt::QueuedConnection);
    }
}

void HttpReqAndRes::post(const QByteArray& body, bool reportErrors)
{
    // The address is taken from the settings in force now, so that the
    // settings can change after the object was made.
    m_request.setUrl(WebApiSettings::requestUrl(m_nType));
    // The header and attributes go onto a copy, so m_request does not pick them up.
    QNetworkRequest request(m_request);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    // The body may carry the session token: it is never sent on to another
    // address than the one built here.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    const WebApiSettings::Values settings = WebApiSettings::current();
    // A transfer that times out is aborted and reaches replyFinished() as a network error, so its
    // text is not read.
    request.setTransferTimeout(settings.replyTimeoutMs);

    QNetworkReply* reply = m_pNetManager->post(request, body);
    reply->setProperty(kReportErrorsProperty, reportErrors);
    // A reply is held in memory whole: one that grows beyond the limit is
    // cut off and ends as a failed request.
    const qint64 limit = settings.maxReplyBytes;
    // The reply is left unread until it has finished, so what is available
    // is what has arrived.
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, limit]() {
        // With a limit of 1000, a reply holding 1000 bytes goes on and one holding 1001 is cut
        // off. The property keeps a further readyRead from aborting again.
        if (reply->bytesAvailable() <= limit || reply->property(kOversizedProperty).toBool()) {
            return;
        }
        // Reported once, when the reply finishes (see replyFinished).
        reply->setProperty(kOversizedProperty, true);
        // Must come before abort(), which raises errorOccurred and would log the failure once more
        // beside the line from replyFinished().
        disconnect(reply, &QNetworkReply::errorOccurred, this, &HttpReqAndRes::upLoadError);
        if (!reply->isFinished()) {
            // abort() also emits finished, so replyFinished() may run before this call returns;
            // the property has to be set by then.
            reply->abort();
        }
    });
    if (reportErrors) {
        connect(reply, &QNetworkReply::errorOccurred, this, &HttpReqAndRes::upLoadError);
        connect(reply, &QNetworkReply::uploadProgress, this, &HttpReqAndRes::OnUploadProgress);
    }
}

// Also called directly by replyFinished(), which logs a reply over the size limit as
// OperationCanceledError.
void HttpReqAndRes::upLoadError(QNetworkReply::NetworkError err)
{
    WEB_LOG(uploadErrorText(static_cast<int>(err)), QString::fromLatin1(kUploadErrorLog));
}

// Progress goes to the same log as the errors, so a line there does not by itself mean a failure.
void HttpReqAndRes::OnUploadProgress(qlonglong sended, qlonglong total)
{
    qDebug().noquote()
        << QStringLiteral("---------------sended:%1,total:%2").arg(sended).arg(total);
    WEB_LOG(QStringLiteral("ShowDataManager::ReportHostInfoFun:sended:%1,total:%2.")
                .arg(sended)
                .arg(total),
            QString::fromLatin1(kUploadErrorLog));
}

// A reply is read when it is within the size limit, has no network error and carries a status from
// 200 to 299. One that fails a test is dropped, and neither a reader nor followUp() hears of it.
void HttpReqAndRes::replyFinished(QNetworkReply* reply)
{
    // Deletion waits for the event loop, so the reply stays usable throughout this slot and the
    // early returns need no cleanup.
    reply->deleteLater();
    // The second test uses the limit in force now, while the readyRead check holds the one from
    // the time of the post.
    if (reply->property(kOversizedProperty).toBool() ||
        reply->bytesAvailable() > WebApiSettings::current().maxReplyBytes) {
        if (reply->property(kReportErrorsProperty).toBool()) {
            upLoadError(QNetworkReply::OperationCanceledError);
        }
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        return; // logged by upLoadError for posts that report errors
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A 204 passes and a 302 is dropped. A reply without a status attribute, as from an address
    // that is not HTTP, passes too.
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        // A status that is no error for the network layer (a redirection,
        // which is never followed) is not read either.
        if (reply->property(kReportErrorsProperty).toBool()) {
            WEB_LOG(uploadErrorText(-1), QString::fromLatin1(kUploadErrorLog));
        }
        return;
    }
    const QString text = QString::fromUtf8(reply->readAll());
    {
        QMutexLocker locker(&m_stateMutex);
        if (m_closing) {
            return;
        }
        m_strReply = text;
        m_pendingReplies.enqueue(text);
        // One thread reads this object's replies in the order they arrived; a second start is not
        // needed while it is in its loop.
        if (m_parsing) {
            return; // the running thread takes it next
        }
        m_parsing = true;
    }
    // A previous run that has left its loop may still be ending.
    wait();
    // start() does nothing while the thread is still running. Without the wait() the text could
    // stay queued with m_parsing set, and later replies would not start a run either.
    start(QThread::InheritPriority);
}

void HttpReqAndRes::run()
{
    for (;;) {
        QString text;
        {
            QMutexLocker locker(&m_stateMutex);
            if (m_pendingReplies.isEmpty() || m_closing) {
                // Cleared under the same lock as the test for an empty queue. Apart from each
                // other, a reply could be queued in between, see m_parsing still set, and be left
                // with no run to take it.
                m_parsing = false;
                return;
            }
            text = m_pendingReplies.dequeue();
        }
        // Called without m_stateMutex, so new replies can be queued and a new body set while this
        // one is read.
        UpdataData(text);
    }
}

void HttpReqAndRes::UpdataData(QString text)
{
    // Held for the whole reading and shared by all request objects, so a reader that blocks holds
    // up the replies of the others too.
    QMutexLocker order(&readOrderMutex());
    // A new kind needs a case here, or its text goes unread through default; it needs one in
    // followUp() as well if a general signal is to follow.
    switch (m_nType) {
    case HTTP_GET_CUR_USER_INFO:
        AnalyseCurUserInfoRes(text);
        break;
    case HTTP_GET_USER_INFO:
    case HTTP_GET_USER_CARD:
        AnalyseGetUserInfoRes(text);
        break;
    case HTTP_VERIFY_USER_INFO:
        AnalyseVerifyUserInfoRes(text);
        break;
    case HTTP_GET_CHANNEL_INFO:
        AnalyseGetChanlInfoRes(text);
        break;
    case HTTP_GET_MANAGER_LIST:
        AnalyseGetMgrListRes(text);
        break;
    case HTTP_EDIT_USER_INFO:
        AnalyseEditUserInfoRes(text);
        break;
    case HTTP_GET_PROVINCE:
        AnalyseProvinceInfoRes(text);
        break;
    case HTTP_GET_CITY:
        AnalyseCityInfoRes(text);
        break;
    case HTTP_REPORT:
    case HTTP_REPORT_MUSIC:
        AnalyseReportInfoRes(text);
        break;
    case HTTP_UPLOAD_USER_PIC:
        AnalyseUploadUserPicRes(text);
        break;
    case HTTP_MOD_CUR_USER_INFO:
        AnalyseEditUserInfoRes2(text);
        break;
    case HTTP_CHANNEL_LIST:
        AnalyseChanlListRes(text);
        break;
    case HTTP_CHANNEL_REMARK:
        AnalyseMyChanlRemarkRes(text);
        break;
    case HTTP_RECORD_LIST:
        AnalyseRecordListRes(text);
        break;
    case HTTP_COLLECT_LIST:
        AnalyseCollectListRes(text);
        break;
    case HTTP_ADD_CHANNEL_INFO:
        AnalyseAddChanlInfoRes(text);
        break;
    case HTTP_RECORD_CHANNEL_INFO:
        AnalyseRecordChanlInfoRes(text);
        break;
    case HTTP_COLLECT_CHANNEL_INFO:
        AnalyseCollectChanlInfoRes(text);
        break;
    case HTTP_RECORD_TO_COLLECT:
        AnalyseRecordToCollectRes(text);
        break;
    case HTTP_UPLOAD_GROUP_HEAD:
        AnalyseupdataGroupHeard(text);
        break;
    case HTTP_GET_SUB_CLASS:
        AnalyseShowSubClass(text);
        break;
    case HTTP_SEARCH_CHANNEL:
        AnalyseSearchChn(text);
        break;
    case HTTP_GET_ANCHOR_PICS:
        AnalyseGetAncPicsRes(text);
        break;
    case HTTP_GET_ANCHOR_LEVEL:
        AnalyseGetAncLevelRes(text);
        break;
    case HTTP_MOD_CHANNEL_INFO:
        AnalyseChnanInfoRes(text);
        break;
    case HTTP_MOD_CHANNEL_SET:
        AnalyseChnanSetRes(text);
        break;
    case HTTP_MOD_CHANNEL_HEAD:
        AnalyseModChnHeadRes(text);
        break;
    case HTTP_UPLOAD_CHANNEL_HEAD:
        AnalyseUploadChnHeadRes(text);
        break;
    case HTTP_GET_VIDEO_BACKGROUND:
        AnalyseVideoBackground(text);
        break;
    case HTTP_GET_UPDATE_INFO:
        AnalyseUpdateInfoRes(text);
        break;
    case HTTP_SEARCH_INFO:
        AnalyseSearchInfoRes(text);
        break;
    case HTTP_LIVE_NOTIFY_USER_LIST:
        AnalyseLiveNotifyUserList(text);
        break;
    case HTTP_PAGE_TICKET:
        AnalysePageTicketRes(text);
        break;
    case HTTP_UPLOAD_LOG: // the log upload's reply is not read
    default:
        break;
    }
    // After the reply's own announcements, which may wait for pictures.
    m_pictures->fetch({}, [this, text] { followUp(text); });
}

// UpdataData() hands this on whatever the reader made of the text. The signals therefore tell that
// a reply was read, not that the server reported success.
void HttpReqAndRes::followUp(const QString& text)
{
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    switch (m_nType) {
    case HTTP_GET_CUR_USER_INFO:
        hub->UpdateCurUserInfo();
        break;
    case HTTP_GET_USER_INFO:
        hub->UpdateUserInfo();
        break;
    case HTTP_GET_USER_CARD:
        hub->UpdateUserCardInfo();
        break;
    case HTTP_GET_PROVINCE:
        hub->updateProvince();
        break;
    case HTTP_GET_CITY:
        hub->updateCity();
        break;
    case HTTP_CHANNEL_LIST:
        // AnalyseChanlListRes() has already stored the parsed list; the owner gets the raw text
        // here. The pointer is null once the owner has been released.
        if (QChanelDateManger* const owner = QChanelDateManger::instance()) {
            owner->Request_ChnList(text);
        }
        break;
    case HTTP_GET_SUB_CLASS:
        hub->UpdateHallSubCla();
        break;
    case HTTP_SEARCH_CHANNEL:
        hub->UpdateSearchChnInfo();
        break;
    case HTTP_GET_ANCHOR_LEVEL:
        hub->UpdateAncLev();
        break;
    // The reader of this kind is empty, so this signal goes out whatever result code the text
    // carries.
    case HTTP_MOD_CHANNEL_SET:
        hub->UpdateModChnSet();
        break;
    default:
        break;
    }
}
