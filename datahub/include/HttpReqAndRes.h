#pragma once

#include "DataHubExport.h"
#include "HttpRequestType.h"

#include <QByteArray>
#include <QMutex>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQueue>
#include <QString>
#include <QThread>

#include <memory>

class QNetworkAccessManager;
class WebReplyTarget;

namespace datahub::detail {
class PictureDownloads;
}

// One request kind of the web API and the thread that reads its replies.
//
// A caller fills the form body (SetPostData adds the session fields in
// front, SetPostDataForUpdate the update account's fields) and posts it;
// when the reply has arrived without error, the object's own thread reads it
// as a JSON document (never as a program), fills the records it names and
// announces the result through the signal hubs.
//
// Threads: the object, its network access and its reply handling belong to
// the thread that created it, which must run an event loop (normally the GUI
// thread); a post from another thread is handed to that thread. The replies
// of one object are read one after the other, in the order in which they
// finished, and none is dropped; the replies of all objects of the process
// are read one at a time.
//
// Pictures that replies name are downloaded on the object's download thread,
// never while a reply is read: an announcement that needs them (and, to keep
// the order, every later announcement of the object) is made there once they
// have arrived or failed. Destroying the object aborts its downloads, waits
// for them briefly and drops the announcements still waiting.
//
// Locks: what replies write (the lists and records of the managers) is
// guarded by replyDataMutex(); readers on other threads take it while they
// copy. It is held only while records are written, never while a picture is
// downloaded, a signal is emitted or another component is called.
class DATAHUB_EXPORT HttpReqAndRes : public QThread
{
    Q_OBJECT

public:
    HttpReqAndRes();
    ~HttpReqAndRes() override;

    // Stores the kind and the address of the kind (empty for a value that is
    // no kind: a post then fails at once, as a network error).
    void SetReqUrl(HTTPREQUEST_TYPE type);
    // The session form body: token_userid, token (percent-encoded), device 6
    // and version 1, each followed by "&", then data unchanged. Callers build
    // data with WebForm, so that every value in it is percent-encoded too.
    void SetPostData(QByteArray data);
    // The update account's form body: token_userid, UserID and token of the
    // update account (WebApiSettings), then data unchanged.
    void SetPostDataForUpdate(QByteArray data);
    // Posts the stored body; network and HTTP errors and upload progress of
    // the reply are logged to "./log/httpUploadError.txt" (never the body).
    void PostRequest();
    // Stores data as the body as it is (no session fields) and posts it;
    // errors are not logged.
    void PostChlRequest(QByteArray data);

    HTTPREQUEST_TYPE requestType() const { return m_nType; }
    QUrl requestUrl() const;

    // Reads one reply text: the kind's reply method, then the kind's
    // follow-up announcement. Runs on the object's thread.
    void UpdataData(QString text);

    // Reply methods, one per reply format; each takes the reply text.
    void AnalyseCurUserInfoRes(QString text);
    void AnalyseGetUserInfoRes(QString text);
    void AnalyseVerifyUserInfoRes(QString text);
    void AnalyseEditUserInfoRes(QString text);
    void AnalyseEditUserInfoRes2(QString text);
    void AnalyseUploadUserPicRes(QString text);
    void AnalyseProvinceInfoRes(QString text);
    void AnalyseCityInfoRes(QString text);
    void AnalyseGetChanlInfoRes(QString text);
    void AnalyseGetMgrListRes(QString text);
    void AnalyseModChnHeadRes(QString text);
    void AnalyseUploadChnHeadRes(QString text);
    void AnalyseMyChanlRemarkRes(QString text);
    void AnalyseFreezeChnRes();
    void AnalyseFreezeUserRes();
    void AnalyseChanlListRes(QString text);
    void AnalyseAddChanlInfoRes(QString text);
    void AnalyseCollectListRes(QString text);
    void AnalyseCollectChanlInfoRes(QString text);
    void AnalyseRecordListRes(QString text);
    void AnalyseRecordChanlInfoRes(QString text);
    void AnalyseRecordToCollectRes(QString text);
    void AnalyseShowSubClass(QString text);
    void AnalyseSearchChn(QString text);
    void AnalyseSearchInfoRes(QString text);
    void AnalyseLiveNotifyUserList(QString text);
    void AnalysePageTicketRes(QString text);
    void AnalyseGetAncPicsRes(QString text);
    void AnalyseGetAncLevelRes(QString text);
    void AnalyseVideoBackground(QString text);
    void AnalyseChnanInfoRes(QString text);
    void AnalyseChnanSetRes(QString text);
    void AnalyseReportInfoRes(QString text);
    void AnalyseUpdateInfoRes(QString text);
    void AnalyseupdataGroupHeard(QString text);

    // The lock that guards everything replies write; created once, lives
    // until the process ends.
    static QMutex* replyDataMutex();

    // The owner of the records outside this client that replies fill (see
    // WebReplyTarget). Shared, so that a reply being read keeps it alive.
    // By default (and after null is set) replies are stored into the data
    // library's managers: the user manager, the room data manager and the
    // group manager, when they exist.
    static void setReplyTarget(std::shared_ptr<WebReplyTarget> target);
    static std::shared_ptr<WebReplyTarget> replyTarget();

public slots:
    void upLoadError(QNetworkReply::NetworkError err);
    void OnUploadProgress(qlonglong sended, qlonglong total);
    void replyFinished(QNetworkReply* reply);

protected:
    void run() override;

private:
    void post(const QByteArray& body, bool reportErrors);
    void followUp(const QString& text);

    QNetworkRequest m_request;
    QByteArray m_postData;
    QNetworkAccessManager* m_pNetManager = nullptr;
    HTTPREQUEST_TYPE m_nType = static_cast<HTTPREQUEST_TYPE>(0);
    QString m_strReply;

    static QMutex* m_pMutex;

    // Hands reply texts from the owning thread to the object's thread, and
    // guards the body and the stored reply.
    mutable QMutex m_stateMutex;
    QQueue<QString> m_pendingReplies;
    bool m_parsing = false;
    bool m_closing = false;

    // The downloads of the pictures that replies name (see above).
    std::unique_ptr<datahub::detail::PictureDownloads> m_pictures;

    // Kept for the tests, which reach them through HttpReqAndResTestAccess.
    friend struct HttpReqAndResTestAccess;
    // Replies that have arrived and wait for the reading thread.
    int pendingReplyCount() const;
    // True when no picture download or announcement waits or runs.
    bool picturesIdle() const;
};
