/*
 * Turns the room's current user, anchor and channel into noble page addresses and data objects,
 * and loads such a page into a web view. currentNoblePageData copies the values out of the data
 * manager; noblePageAddress and noblePageJson split that copy into a user party and an anchor
 * party and hand both to noblepages. loadNoblePage takes an address, lets the data manager add the
 * token and starts the load. No state is kept here between calls.
 */
#include "GiftAreaHtml.h"

#include "ChatHtml.h"
#include "NoblePages.h"
#include "ShowDataManager.h"
#include "WebApiSettings.h"

#include <QFile>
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

namespace {

noblepages::Party selfOf(const NoblePageData& data)
{
    return {data.userId, data.userNumber, data.userNick};
}

noblepages::Party anchorOf(const NoblePageData& data)
{
    // anchorId is unsigned here while the party takes a signed id; inside braces that conversion
    // has to be written out.
    return {qint64(data.anchorId), data.anchorNumber, data.anchorNick};
}

} // namespace

QString noblePageJson(const NoblePageData& data)
{
    return noblepages::dataJson(selfOf(data), anchorOf(data), data.channelId);
}

QString noblePageAddress(NoblePageForm form, const NoblePageData& data)
{
    const noblepages::Form pages = form == NoblePageForm::Open    ? noblepages::Form::Open
                                   : form == NoblePageForm::Renew ? noblepages::Form::Renew
                                                                  : noblepages::Form::Detail;
    return noblepages::address(pages, selfOf(data), anchorOf(data), data.channelId);
}

NoblePageData currentNoblePageData()
{
    NoblePageData page;
    ShowDataManager* data = ShowDataManager::instance();
    if (!data) {
        // Without a data manager the page keeps its defaults: ids 0 and empty nicknames.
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
        // Both token calls come before the address is parsed, so the QUrl below and the returned
        // text carry what SetTokenData did to it.
        data->SetTokenData(address);
        body = data->TokenPageBody(address);
    }
    const QUrl page(address, QUrl::TolerantMode);
    // An empty body, also when there is no data manager, means a plain GET.
    if (body.isEmpty()) {
        view->load(page);
    } else {
        // The body is a form: said so, as the service reads it (and Qt warns
        // of a POST without a type).
        QNetworkRequest request(page);
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        view->load(request, QNetworkAccessManager::PostOperation, body);
    }
    return address;
}

} // namespace giftarea
