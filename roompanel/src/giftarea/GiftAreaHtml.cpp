#include "GiftAreaHtml.h"

#include "ChatHtml.h"
#include "ShowDataManager.h"
#include "WebApiSettings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTime>
#include <QUrl>
#include <QWebView>

namespace giftarea {

QString backgroundImage(const QString& picture)
{
    return QFile::exists(picture) ? QStringLiteral("background-image: url(%1);").arg(picture)
                                  : QString();
}

QString noblePageJson(const NoblePageData& data)
{
    auto jsonString = [](const QString& text) {
        // A one-element array gives the string escaped as JSON content.
        QJsonArray array;
        array.append(text);
        QByteArray bytes = QJsonDocument(array).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(bytes.mid(1, bytes.size() - 2));
    };
    return QStringLiteral("{\"UserID\":%1,\"UserLumonum\":%2,\"UserNick\":%3,\"AnchorID\":%4,"
                          "\"AnchorLumonum\":%5,\"AnchorNick\":%6,\"ChannelID\":\"%7\"}")
        .arg(QString::number(data.userId), QString::number(data.userNumber),
             jsonString(data.userNick), QString::number(data.anchorId),
             QString::number(data.anchorNumber), jsonString(data.anchorNick),
             QString::number(data.channelId));
}

QString noblePageAddress(NoblePageForm form, const NoblePageData& data)
{
    QString head;
    switch (form) {
    case NoblePageForm::Open:
        head = QStringLiteral("/Noble/index?info=1&data=");
        break;
    case NoblePageForm::Renew:
        head = QStringLiteral("/Noble/index?info=2&action=renewal&data=");
        break;
    case NoblePageForm::Detail:
        head = QStringLiteral("/Noble/detail/?info=1&data=");
        break;
    }
    const QByteArray value = QUrl::toPercentEncoding(noblePageJson(data));
    return QStringLiteral("https://") + WebApiSettings::current().webApiHost + head +
           QString::fromLatin1(value);
}

NoblePageData currentNoblePageData()
{
    NoblePageData page;
    ShowDataManager* data = ShowDataManager::instance();
    if (!data) {
        return page;
    }
    const SHOW_USER_INFO own = data->currentUserInfo();
    const ANCHOR_INFO anchor = data->currentAnchorInfo();
    page.userId = own.m_nUserID;
    page.userNumber = static_cast<quint64>(own.m_nLumonum);
    page.userNick = own.m_strNickName;
    page.anchorId = static_cast<quint64>(anchor.m_Anchor_id);
    page.anchorNumber = static_cast<quint64>(anchor.m_nLumonum);
    page.anchorNick = anchor.m_strAnchorText;
    page.channelId = static_cast<qint64>(data->currentChannelId());
    return page;
}

QString loadNoblePage(QWebView* view, QString address)
{
    QByteArray body;
    if (ShowDataManager* data = ShowDataManager::instance()) {
        data->SetTokenData(address);
        body = data->TokenPageBody(address);
    }
    const QUrl page(address, QUrl::TolerantMode);
    if (body.isEmpty()) {
        view->load(page);
    } else {
        view->load(QNetworkRequest(page), QNetworkAccessManager::PostOperation, body);
    }
    return address;
}

} // namespace giftarea
