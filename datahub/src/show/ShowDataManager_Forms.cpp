// Web forms of the own profile, the province and city lists, the avatar and
// channel pictures and the reports, and the login fields of the service's
// own web pages.
//
// Every value of a form body is percent-encoded, pictures and recordings
// included, so that no value can end a field or add one. The session token is
// added by the request object (in the body, never in an address), and to a
// page address only when the page is one of the service's own, over HTTPS.

#include "HttpReqAndRes.h"
#include "QUserManger.h"
#include "ShowDataManager.h"
#include "WebApiSettings.h"
#include "WebForm.h"
#include "WebSession.h"
#include "managers/TopicLog.h"
#include "show/room1/RoomRequests.h"

#include <QDate>
#include <QHostAddress>
#include <QMutexLocker>
#include <QUrl>

namespace {

constexpr int kStockAvatarNone = -1;
constexpr int kDevice = 6;
constexpr int kVersion = 1;

enum ReportKind
{
    kReportPicture = 0,
    kReportRecording = 1
};

// One more field whose value is raw bytes (a picture, a recording). The
// bytes are escaped as they are: read as text first, a picture's bytes that
// are no UTF-8 (the first byte of every PNG) would be replaced.
void appendBytes(QByteArray& body, const char* key, const QByteArray& value)
{
    if (!body.isEmpty()) {
        body += '&';
    }
    body += key;
    body += '=';
    body += value.toPercentEncoding();
}

void post(HttpReqAndRes& request, const QByteArray& body)
{
    request.SetPostData(body);
    request.PostRequest();
}

qint64 signedInUserId()
{
    return QUserManger::isInstance() ? QUserManger::instance()->ownUserId() : WebSession::userId();
}

// The web API host's name without a port ("api.example.com:8443" gives
// "api.example.com").
QString hostName(const QString& hostAndPort)
{
    return QUrl(QStringLiteral("https://") + hostAndPort).host().toLower();
}

// The domain of a host name: the host itself without its first label when it
// has three labels or more ("api.example.com" gives "example.com").
QString domainOf(const QString& host)
{
    if (!QHostAddress(host).isNull()) {
        return host; // an address has no domain
    }
    const QStringList labels = host.split(QLatin1Char('.'));
    if (labels.size() < 3) {
        return host;
    }
    return labels.mid(1).join(QLatin1Char('.'));
}

} // namespace

// ---- Profile -----------------------------------------------------------------

void ShowDataManager::editUserInfo(USER_TEMPINFO info)
{
    const QString birthday = QStringLiteral("%1-%2")
                                 .arg(QDate::currentDate().year() - info.birthdayValue)
                                 .arg(info.birthday);
    WebForm form;
    form.add("userID", info.userID)
        .add("nickName", info.nickName)
        .add("sign", info.sign)
        .add("sex", info.sex)
        .add("birthday", birthday)
        .add("constellation", info.constellation)
        .add("zodiac", info.zodiac)
        .add("province", info.province)
        .add("city", info.city)
        .add("explain", info.explain);

    QString line;
    if (info.sex == 1) {
        line = QStringLiteral("用户ID为：%1，修改性别为男请求——————").arg(info.userID);
    } else if (info.sex == 2) {
        line = QStringLiteral("用户ID为：%1,修改性别为女请求——————").arg(info.userID);
    }
    KORA_TOPIC_LOG(QStringLiteral("Modifysex.txt"), line);
    post(m_webRequestManager.m_reqEditUserInfo, form.encoded());
}

void ShowDataManager::getProvinceInfo()
{
    post(m_webRequestManager.m_reqProvince, WebForm().add("reid", 0).encoded());
}

void ShowDataManager::getCityInfo(int provinceId)
{
    post(m_webRequestManager.m_reqCity, WebForm().add("reid", provinceId).encoded());
}

// ---- Pictures ----------------------------------------------------------------

void ShowDataManager::slot_uploadUserPic(int logoId, QByteArray picture)
{
    const qint64 userId = signedInUserId();
    WebForm form;
    form.add("userid", userId).add("logoid", logoId);
    QByteArray body = form.encoded();
    if (logoId == kStockAvatarNone) {
        // An own picture rather than one of the stock avatars.
        appendBytes(body, "userpic", picture);
    }
    post(m_webRequestManager.m_reqUploadUserPic, body);
    KORA_TOPIC_LOG(QStringLiteral("modifyAvatar.txt"),
                   QStringLiteral("发送修改头像 UserID:%1").arg(userId));
}

void ShowDataManager::UploadChnHeadFun(qlonglong nChannelID, QByteArray bytes)
{
    QByteArray body = WebForm().add("channelid", nChannelID).encoded();
    appendBytes(body, "picname", bytes);
    post(m_webRequestManager.m_reqUploadChannelHead, body);
}

// ---- Reports -----------------------------------------------------------------

void ShowDataManager::ReportInfoFun(qlonglong nChnID, qlonglong nRepUserId, int nType,
                                    QString strReason, int nReportLumo)
{
    const qint64 ownerId = static_cast<qint64>(currentChannelInfo().m_nOwnerID);
    WebForm form;
    form.add("ow", ownerId)
        .add("channelid", nChnID)
        .add("informing", nRepUserId)
        .add("type", nType)
        .add("describe", strReason)
        .add("source", 0)
        .add("reportt", nReportLumo);
    post(m_webRequestManager.m_reqReport, form.encoded());
}

void ShowDataManager::ReportHostInfoFun(qlonglong owner, qlonglong channelId, qlonglong informed,
                                        qlonglong informing, int type, QByteArray data, int kind)
{
    WebForm form;
    form.add("ow", owner)
        .add("channelid", channelId)
        .add("informed", informed)
        .add("informing", informing)
        .add("type", type)
        .add("money", 0)
        .add("describe", QString())
        .add("source", 0);
    QByteArray body = form.encoded();
    if (kind == kReportPicture) {
        appendBytes(body, "picname", data);
        body += "&reportt=2";
        post(m_webRequestManager.m_reqReport, body);
    } else if (kind == kReportRecording) {
        appendBytes(body, "mucname", data.toBase64());
        body += "&reportt=2";
        post(m_webRequestManager.m_reqReportMusic, body);
    }
    KORA_TOPIC_LOG(QStringLiteral("MicOrderListLog.txt"),
                   QStringLiteral("ShowDataManager::ReportHostInfoFun：Report POST Send."));
}

// ---- Login fields of the service's pages ---------------------------------------

namespace {

// Whether a page address is one of the service's own pages over HTTPS: the
// only pages that may learn who is signed in.
bool isOwnSecurePage(const QUrl& page)
{
    const QString host = page.host().toLower();
    const QString apiHost = hostName(WebApiSettings::current().webApiHost);
    const QString domain = domainOf(apiHost);
    const bool ownHost =
        !host.isEmpty() && (host == apiHost || host == domain ||
                            (!domain.isEmpty() && host.endsWith(QLatin1Char('.') + domain)));
    return ownHost && page.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

} // namespace

void ShowDataManager::SetTokenData(QString& url)
{
    const QUrl page(url);
    if (!isOwnSecurePage(page)) {
        // The login must not reach another site or travel unencrypted.
        KORA_TOPIC_LOG(
            QStringLiteral("ShowDataManagerLog.txt"),
            QStringLiteral("ShowDataManager::SetTokenData: no login fields for host [%1]")
                .arg(page.host().toLower()));
        return;
    }
    // The token itself never goes into an address (addresses end up in
    // histories, logs and referrers): the page is loaded with TokenPageBody()
    // as its POST body.
    url += QStringLiteral("&token_userid=%1").arg(signedInUserId());
    url += QStringLiteral("&device=%1").arg(kDevice);
    url += QStringLiteral("&version=%1").arg(kVersion);
}

void ShowDataManager::RequestPageTicket()
{
    postWebForm(m_webRequestManager.m_reqPageTicket, QByteArray());
}

bool ShowDataManager::SetTicketData(QString& url, const QString& ticket)
{
    if (ticket.isEmpty() || !isOwnSecurePage(QUrl(url))) {
        return false;
    }
    url += QStringLiteral("&ticket=%1").arg(QString::fromLatin1(QUrl::toPercentEncoding(ticket)));
    SetTokenData(url);
    return true;
}

QByteArray ShowDataManager::TokenPageBody(const QString& url) const
{
    if (!isOwnSecurePage(QUrl(url))) {
        return {};
    }
    return WebForm::encodeValue(QStringLiteral("token")) + '=' + WebForm::encodeValue(WebSession::token());
}
