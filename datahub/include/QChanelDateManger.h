#pragma once

#include "DataHubExport.h"
#include "DataHubRecords.h"
#include "HttpReqAndResManager.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <memory>

class WebWarningPrompt;

namespace datahub::web::detail {
// Starts the count of failed server look-ups afresh, as in a new process.
DATAHUB_EXPORT void resetLookupRetryCount();
// The count of failed server look-ups so far.
DATAHUB_EXPORT int lookupRetryCount();
} // namespace datahub::web::detail

// Where the servers are, and the user's channel lists.
//
// Before each login the host asks where the instant-messaging server is
// (Post_LoginIpPost): a GET on the load-balancer host answers "address:port";
// the address is published in m_strIMServerIp / m_nIMServerPort and announced
// by QImDataGlobalSingle::Signal_DnsIpForLogin. Once that look-up has
// finished without a network error, a second look-up ("/media") stores the
// media server's address for the audio/video engine. A failed look-up asks
// the login side to try again (GlobalSignal::loginAgain) four times per
// process, then shows a warning and gives up (GlobalSignal::loginCancel).
//
// It also posts the channel-list, visit-record, collection and search
// requests and keeps the lists their replies fill. Readers of the lists on
// other threads take HttpReqAndRes::replyDataMutex() while they copy them.
//
// A singleton that owns network access: it lives in the GUI thread (created
// there at start-up, or moved there when first asked for elsewhere) and is
// released there. Its replies still being read finish before it goes.
class DATAHUB_EXPORT QChanelDateManger : public QObject
{
    Q_OBJECT

public:
    static QChanelDateManger* instance();
    static bool isInstance();
    static void release();

    // Server look-ups.
    void Post_LoginIpPost();
    void Post_AVServerIpPost();

    // Channel lists, visit records, collections and search.
    void Post_ChnList(QString uid);
    void Post_ChnRecord(qint64 userId, qint64 channelId, int action);
    void Post_Collection(qint64 userId);
    void Post_addChanlList(qint64 channelId);
    void Post_recentChanlInfo(qint64 channelId);
    void Post_collectChanlInfo(qint64 channelId);
    void Post_RecentToCollectChn(qint64 channelId, int action, QString mark);
    void Post_myChanlRemark(qint64 unused, qint64 channelId, int action, QString mark);
    void Post_Search(int type, QString keyword);
    void Post_liveNotifyUserList(qint64 userId);
    // The caller's body, sent unchanged (as Latin-1 bytes) without session
    // fields; the caller builds it with WebForm.
    void Post_modCollNote(QString body);
    // Visit records have no clearing request of their own on the service:
    // this posts through a request object without address, which fails at
    // once; Request_clearHisList announces the cleared list.
    void Post_clearHisList(QString body);

    // Announcements through QImDataGlobalSingle (arguments not used).
    void Request_ChnList(QString text);
    void Request_ChnRecord();
    void Request_Collection(QString text);
    void Request_clearHisList(QString text);
    void Request_collectChn(QString text);
    void Request_modCollNote(QString text);

    // Replaces the warning prompt of the look-ups (tests; a host with its
    // own dialogs). Null restores the message box.
    void setWarningPrompt(std::unique_ptr<WebWarningPrompt> prompt);

    std::unique_ptr<HttpReqAndResManager> m_pHttpManager;

private:
    QNetworkAccessManager m_LoginNetManager;
    QNetworkReply* m_pLoginReply = nullptr;

public:
    QString m_strIMServerIp;
    quint16 m_nIMServerPort = 0;

private:
    QNetworkAccessManager m_AVNetManager;
    QNetworkReply* m_pAVReply = nullptr;

public:
    QString m_strAVServerIp;
    int m_nAVServerPort = 0;

    // Filled by the replies of the channel requests (see the class comment
    // for the lock).
    QList<QSharedPointer<CHANLLIST_INFO>> m_chnList;
    QMap<qint64, CHANNEL_INFO> m_collectMap;
    QList<CHANNEL_INFO> m_recordList;
    QList<CHANNEL_INFO> m_searchList;

private slots:
    void Slot_httpReadyRead();
    void loginErro(QNetworkReply::NetworkError code);
    void loginFinished();
    void Slot_AVServerReadyRead();
    void avServerErro(QNetworkReply::NetworkError code);

private:
    QChanelDateManger();
    ~QChanelDateManger() override;

    void postChannelForm(HttpReqAndRes& request, const QByteArray& form);
    void warn(const QString& text);
    void trace(const QString& message, int line);
    void publishLoginServer(const QByteArray& reply);
    void mediaLookupFinished(QNetworkReply* reply);

    bool m_bLoginLookupError = false;
    QByteArray m_loginReplyBytes;
    QByteArray m_avReplyBytes;
    std::unique_ptr<WebWarningPrompt> m_prompt;

    static QChanelDateManger* m_pChanelInstance;
    static int s_nLoginRetryCount;

    friend void datahub::web::detail::resetLookupRetryCount();
    friend int datahub::web::detail::lookupRetryCount();
};

// The singleton once instance() has run; null after release().
DATAHUB_EXPORT extern QChanelDateManger* g_pGlobal_ChanelMer;
