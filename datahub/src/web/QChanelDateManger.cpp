// The singleton frame and the server look-ups.

#include "QChanelDateManger.h"

#include "GlobalSignal.h"
#include "HttpDownLoadMgr.h"
#include "QImDataGlobalSingle.h"
#include "WebApiSettings.h"
#include "WebWarningPrompt.h"
#include "managers/SingletonSlot.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkRequest>
#include <QThread>

namespace {

// A look-up reply is a short "address:port"; anything longer is no answer.
constexpr int kMaxLookupReplyBytes = 4096;

// `pointer` is the class's private static pointer, which only its members
// can name.
datahub::detail::SingletonSlot<QChanelDateManger>& channelDataSlot(QChanelDateManger*& pointer)
{
    static datahub::detail::SingletonSlot<QChanelDateManger> slot(pointer, &g_pGlobal_ChanelMer);
    return slot;
}

QString lookupLog()
{
    return QStringLiteral("loginIM.txt");
}

QString warningTitle()
{
    return QStringLiteral("网络异常");
}

// Keeps at most one byte more than the limit, which marks an oversized reply.
void appendBounded(QByteArray* buffer, const QByteArray& bytes)
{
    const int room = kMaxLookupReplyBytes + 1 - buffer->size();
    if (room > 0) {
        buffer->append(bytes.left(room));
    }
}

// "address:port" split at ':' with empty parts kept (parts after the second
// are ignored); empty for an oversized reply.
QStringList lookupParts(const QByteArray& reply)
{
    if (reply.size() > kMaxLookupReplyBytes) {
        return {};
    }
    return QString::fromUtf8(reply).split(QLatin1Char(':'), Qt::KeepEmptyParts);
}

// A decimal number, 0 when the text is none.
int decimalOrZero(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

QNetworkRequest lookupRequest(const QString& path)
{
    QNetworkRequest request(WebApiSettings::lookupUrl(path));
    request.setTransferTimeout(WebApiSettings::current().replyTimeoutMs);
    return request;
}

} // namespace

QChanelDateManger* QChanelDateManger::m_pChanelInstance = nullptr;
int QChanelDateManger::s_nLoginRetryCount = 0;
QChanelDateManger* g_pGlobal_ChanelMer = nullptr;

namespace datahub::web::detail {

void resetLookupRetryCount()
{
    QChanelDateManger::s_nLoginRetryCount = 0;
}

int lookupRetryCount()
{
    return QChanelDateManger::s_nLoginRetryCount;
}

} // namespace datahub::web::detail

QChanelDateManger::QChanelDateManger()
    : QObject(nullptr), m_pHttpManager(std::make_unique<HttpReqAndResManager>()),
      m_LoginNetManager(this), m_AVNetManager(this), m_prompt(makeMessageBoxPrompt())
{
    // A child as well, so that moving the singleton moves its requests.
    m_pHttpManager->setParent(this);
}

QChanelDateManger::~QChanelDateManger()
{
    // release() has ended the reading threads already, while the manager was
    // published; this only covers a manager deleted otherwise.
    m_pHttpManager.reset();
}

QChanelDateManger* QChanelDateManger::instance()
{
    // Network access and request threads belong to the application's thread,
    // where it is built; owned through m_pChanelInstance, release() deletes it.
    return channelDataSlot(m_pChanelInstance).instance([] { return new QChanelDateManger; });
}

bool QChanelDateManger::isInstance()
{
    return channelDataSlot(m_pChanelInstance).existing() != nullptr;
}

void QChanelDateManger::release()
{
    channelDataSlot(m_pChanelInstance)
        .release(
            [](QChanelDateManger& manager) {
                // Replies being read still reach the manager through instance():
                // they finish while it is whole and published.
                manager.m_pHttpManager.reset();
                return true;
            },
            [](QChanelDateManger* manager) { delete manager; });
}

void QChanelDateManger::setWarningPrompt(std::unique_ptr<WebWarningPrompt> prompt)
{
    m_prompt = prompt ? std::move(prompt) : makeMessageBoxPrompt();
}

void QChanelDateManger::warn(const QString& text)
{
    m_prompt->showWarning(warningTitle(), text);
}

void QChanelDateManger::trace(const QString& message, int line)
{
    HttpDownLoadMgr::instance()->PrintLog(message, QStringLiteral("QChanelDateManger.cpp"),
                                          QString::number(line), QStringLiteral("./log"),
                                          lookupLog());
}

// ---- Instant-messaging server ----------------------------------------------------

void QChanelDateManger::Post_LoginIpPost()
{
    trace(QStringLiteral("Post_LoginIpPost::test111"), __LINE__);
    if (m_pLoginReply) {
        // A new look-up replaces the one still running.
        disconnect(m_pLoginReply, nullptr, this, nullptr);
        m_pLoginReply->deleteLater();
    }
    m_bLoginLookupError = false;
    m_loginReplyBytes.clear();
    m_pLoginReply = m_LoginNetManager.get(lookupRequest(QString()));
    connect(m_pLoginReply, &QNetworkReply::readyRead, this, &QChanelDateManger::Slot_httpReadyRead);
    connect(m_pLoginReply, &QNetworkReply::errorOccurred, this, &QChanelDateManger::loginErro);
    connect(m_pLoginReply, &QNetworkReply::finished, this, &QChanelDateManger::loginFinished);
    trace(QStringLiteral("Post_LoginIpPost::test222"), __LINE__);
}

void QChanelDateManger::Slot_httpReadyRead()
{
    trace(QStringLiteral("Slot_httpReadyRead::test111"), __LINE__);
    if (m_pLoginReply) {
        // The answer is read whole when the reply has finished: a reply may
        // arrive in several pieces.
        appendBounded(&m_loginReplyBytes, m_pLoginReply->readAll());
    }
    trace(QStringLiteral("Slot_httpReadyRead::test222"), __LINE__);
}

void QChanelDateManger::loginErro(QNetworkReply::NetworkError code)
{
    if (!m_pLoginReply) {
        return;
    }
    m_bLoginLookupError = true;
    const QString errorText = m_pLoginReply->errorString();
    if (s_nLoginRetryCount <= 3) {
        ++s_nLoginRetryCount;
        trace(QStringLiteral("loginErro:: 网络异常，重连第%1次, 错误码:%2, 错误信息:%3")
                  .arg(s_nLoginRetryCount)
                  .arg(static_cast<int>(code))
                  .arg(errorText),
              __LINE__);
        GlobalSignal::instance()->loginAgain();
        return;
    }
    s_nLoginRetryCount = 0;
    warn(QStringLiteral("网络异常，请检查网络后重新登录！\n错误码:%1, 错误信息: %2")
             .arg(static_cast<int>(code))
             .arg(errorText));
    GlobalSignal::instance()->loginCancel();
}

void QChanelDateManger::loginFinished()
{
    QNetworkReply* reply = m_pLoginReply;
    if (!reply) {
        return;
    }
    m_pLoginReply = nullptr;
    reply->deleteLater();
    if (m_bLoginLookupError || reply->error() != QNetworkReply::NoError) {
        return;
    }
    appendBounded(&m_loginReplyBytes, reply->readAll());
    const QByteArray answer = m_loginReplyBytes;
    m_loginReplyBytes.clear();
    publishLoginServer(answer);
    Post_AVServerIpPost();
}

void QChanelDateManger::publishLoginServer(const QByteArray& reply)
{
    const QStringList parts = lookupParts(reply);
    if (parts.size() >= 2) {
        m_strIMServerIp = parts.at(0);
        const int port = decimalOrZero(parts.at(1));
        m_nIMServerPort = (port > 0 && port <= 0xFFFF) ? static_cast<quint16>(port) : 0;
        QImDataGlobalSingle::instance()->UpdateDnsIpForLogin();
        return;
    }
    warn(QStringLiteral("网络数据异常，请尝试重新登录！"));
    GlobalSignal::instance()->loginCancel();
}

// ---- Media server ---------------------------------------------------------------

void QChanelDateManger::Post_AVServerIpPost()
{
    trace(QStringLiteral("Post_AVServerIpPost::test111"), __LINE__);
    if (m_pAVReply) {
        disconnect(m_pAVReply, nullptr, this, nullptr);
        m_pAVReply->deleteLater();
    }
    m_avReplyBytes.clear();
    QNetworkReply* reply = m_AVNetManager.get(lookupRequest(QStringLiteral("/media")));
    m_pAVReply = reply;
    connect(reply, &QNetworkReply::readyRead, this, &QChanelDateManger::Slot_AVServerReadyRead);
    connect(reply, &QNetworkReply::errorOccurred, this, &QChanelDateManger::avServerErro);
    connect(reply, &QNetworkReply::finished, this, [this, reply]() { mediaLookupFinished(reply); });
    trace(QStringLiteral("Post_AVServerIpPost::test222"), __LINE__);
}

void QChanelDateManger::Slot_AVServerReadyRead()
{
    trace(QStringLiteral("Slot_AVServerReadyRead::test111"), __LINE__);
    if (m_pAVReply) {
        appendBounded(&m_avReplyBytes, m_pAVReply->readAll());
    }
    trace(QStringLiteral("Slot_AVServerReadyRead::test222"), __LINE__);
}

void QChanelDateManger::mediaLookupFinished(QNetworkReply* reply)
{
    if (reply != m_pAVReply) {
        return;
    }
    m_pAVReply = nullptr;
    reply->deleteLater();
    if (reply->error() == QNetworkReply::NoError) {
        // avServerErro has emptied the address of a failed look-up.
        appendBounded(&m_avReplyBytes, reply->readAll());
        const QStringList parts =
            m_avReplyBytes.contains(':') ? lookupParts(m_avReplyBytes) : QStringList();
        if (parts.size() >= 2) {
            m_strAVServerIp = parts.at(0);
            m_nAVServerPort = decimalOrZero(parts.at(1));
        }
    }
    m_avReplyBytes.clear();
    trace(QStringLiteral("Post_AVServerIpPost::finished"), __LINE__);
}

void QChanelDateManger::avServerErro(QNetworkReply::NetworkError code)
{
    m_strAVServerIp.clear();
    m_nAVServerPort = 0;
    const QString errorText = m_pAVReply ? m_pAVReply->errorString() : QString();
    HttpDownLoadMgr::instance()->PrintLog(
        QStringLiteral("avServerErro::test111"), QStringLiteral("QChanelDateManger.cpp"),
        QStringLiteral("QChanelDateManger::avServerErro:%1, 错误码:%2, 错误信息:%3")
            .arg(__LINE__)
            .arg(static_cast<int>(code))
            .arg(errorText),
        QStringLiteral("./log"), lookupLog());
}
