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

namespace {

const char* const kSmallBadges[] = {"xu_16", "na_16", "zi_16", "bo_16", "ho_16", "go_16", "wa_16"};
const char* const kBigBadges[] = {"big_xu", "big_na", "big_zi", "big_bo",
                                  "big_ho", "big_go", "big_wa"};
const char* const kPromotions[] = {"荣升勋爵", "荣升男爵", "荣升子爵", "荣升伯爵",
                                   "荣升侯爵", "荣升公爵", "荣升国王"};
const char* const kRankColours[] = {"col88b988", "col88b988", "col349c40", "col0091d1",
                                    "col0083e7", "cola04093", "cold87000"};

bool validRank(int rank)
{
    return rank >= 1 && rank <= 7;
}

QString badgeImage(const char* name)
{
    return QStringLiteral("<i class=\"pr2\"><img src=\"qrc:/GiftWeb/%1\"/></i>")
        .arg(QLatin1String(name));
}

QString fileUrl(const QString& path)
{
    if (path.isEmpty()) {
        return {};
    }
    return ChatHtml::escape(QUrl::fromLocalFile(path).toString());
}

SHOW_USER_INFO lookUp(qint64 userId, bool* found = nullptr)
{
    SHOW_USER_INFO user;
    bool ok = false;
    if (ShowDataManager* data = ShowDataManager::instance()) {
        ok = data->GetUserInfo(userId, user);
        if (!ok) {
            QMutexLocker locker(&data->m_vipUserMutex);
            for (const SHOW_USER_INFO& vip : data->m_vipUserList) {
                if (vip.m_nUserID == userId) {
                    user = vip;
                    ok = true;
                    break;
                }
            }
        }
    }
    if (found) {
        *found = ok;
    }
    return user;
}

QString carPicture(qint64 carTypeId)
{
    ShowDataManager* data = ShowDataManager::instance();
    if (!data || carTypeId == 0) {
        return {};
    }
    QMutexLocker locker(&data->m_carConfigMutex);
    const auto it = data->m_carConfigMap.constFind(static_cast<int>(carTypeId));
    return it == data->m_carConfigMap.constEnd() ? QString() : it->m_strCarImgPath;
}

} // namespace

QString smallBadge(int rank)
{
    return validRank(rank) ? badgeImage(kSmallBadges[rank - 1]) : QString();
}

QString bigBadge(int rank)
{
    return validRank(rank) ? badgeImage(kBigBadges[rank - 1]) : QString();
}

QString promotionText(int rank)
{
    return validRank(rank) ? QString::fromUtf8(kPromotions[rank - 1]) : QString();
}

QString backgroundImage(const QString& picture)
{
    return QFile::exists(picture) ? QStringLiteral("background-image: url(%1);").arg(picture)
                                  : QString();
}

QString giftPicture(qint64 giftId)
{
    ShowDataManager* data = ShowDataManager::instance();
    if (!data) {
        return {};
    }
    QMutexLocker locker(&data->m_giftMapMutex);
    for (const GIFT_INFO& gift : data->m_giftMap) {
        if (gift.m_nGiftId == giftId) {
            return gift.m_strPicGifPath.isEmpty() ? gift.m_strPicPath : gift.m_strPicGifPath;
        }
    }
    return {};
}

QString shoutTextToHtml(const QString& text)
{
    QString plain = text;
    plain.replace(QLatin1String("&lt;"), QLatin1String("<"));
    plain.replace(QLatin1String("&gt;"), QLatin1String(">"));
    return ChatHtml::escape(plain);
}

QString GiftLineBuilder::giftLine(int senderRank, const QString& senderNick, qint64 anchorId,
                                  const QString& anchorNick, const QString& picture,
                                  int pictureSize, qint64 ordinal) const
{
    QString line = QStringLiteral("<div class=\"mt20\">");
    line += smallBadge(senderRank);
    line += QStringLiteral("<span class=\"col34373B\">%1</span>").arg(ChatHtml::escape(senderNick));
    line += QStringLiteral("<span class=\"plr4\">送给</span>");
    bool found = false;
    const SHOW_USER_INFO anchor = lookUp(anchorId, &found);
    line += smallBadge(found ? anchor.m_nNobleLevel : 0);
    const QString shownAnchor = anchorNick.isEmpty() ? anchor.m_strNickName : anchorNick;
    line += QStringLiteral("<span class=\"col34373B pr6\">%1</span>")
                .arg(ChatHtml::escape(shownAnchor));
    line += QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%2\"/>")
                .arg(fileUrl(picture))
                .arg(pictureSize);
    line += QStringLiteral("<span class=\"cola8a8a8 pl6\">%1</span></div>").arg(ordinal);
    return line;
}

QString GiftLineBuilder::GetGiftLinesHtml(NobleLel senderRank, const QString& senderNick,
                                          qint64 anchorId, const QString& anchorNick, qint64 giftId,
                                          qint64 first, qint64 batchSize, qint64 tailSpan) const
{
    const qint64 last = tailSpan != 0 ? first + tailSpan : first + batchSize - 1;
    const QString picture = giftPicture(giftId);
    QString html;
    for (qint64 ordinal = first; ordinal <= last; ++ordinal) {
        html += giftLine(senderRank, senderNick, anchorId, anchorNick, picture, 66, ordinal);
    }
    return html;
}

QString GiftLineBuilder::GetGiftHtml(NobleLel senderRank, const QString& senderNick,
                                     qint64 anchorId, const QString& anchorNick, qint64 giftId,
                                     qint64 number) const
{
    return giftLine(senderRank, senderNick, anchorId, anchorNick, giftPicture(giftId), 64, number);
}

QString GiftLineBuilder::GetGiftHtmlByIds(qint64 senderId, qint64 receiverId, qint64 giftId,
                                          qint64 count, bool /*unused*/) const
{
    const SHOW_USER_INFO sender = lookUp(senderId);
    return giftLine(sender.m_nNobleLevel, sender.m_strNickName, receiverId, QString(),
                    giftPicture(giftId), 54, count);
}

QString GiftLineBuilder::GetKingNobleHtml(const QString& name, NobleLel rank) const
{
    return QStringLiteral("<div class=\"mt20\"><span class=\"col34373B\">%1</span>"
                          "<span class=\"plr4 colf40000\">%2</span>%3</div>")
        .arg(ChatHtml::escape(name), promotionText(rank), bigBadge(rank));
}

QString GiftLineBuilder::GetNobleHtml(qint64 userId, NobleLel rank) const
{
    return GetKingNobleHtml(lookUp(userId).m_strNickName, rank);
}

QString GiftLineBuilder::GetOpenNobilityHtml(qint64 ownUserId, qint64 anchorUserId) const
{
    const SHOW_USER_INFO own = lookUp(ownUserId);
    int ownRank = own.m_nNobleLevel;
    if (ShowDataManager* data = ShowDataManager::instance()) {
        if (data->currentUserId() == ownUserId) {
            ownRank = data->currentUserInfo().m_nNobleLevel;
        }
    }
    if (ownRank != 0) {
        return {};
    }
    const SHOW_USER_INFO anchor = lookUp(anchorUserId);
    QString html = QStringLiteral("<div class=\"mt20\">");
    html += smallBadge(anchor.m_nNobleLevel);
    html += QStringLiteral("<span class=\"col34373B\">%1</span>")
                .arg(ChatHtml::escape(anchor.m_strNickName));
    html += QStringLiteral("<span class=\"plr4\">对</span><span class=\"col34373B\">你</span>"
                           "<span class=\"plr4\">悄悄的说</span>");
    html += QStringLiteral("<span class=\"cola8a8a8\">%1</span>")
                .arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
    html += QStringLiteral("<div class=\"nobleBox\"><p class=\"pt10 col5b6269\">奢华贵族</p>"
                           "<p class=\"pt10\"><a class=\"btn1\" href=\"https://%1/\">看介绍</a>"
                           "<span class=\"pr20\"></span><a class=\"btn1\" href=\"123\">去开通</a>"
                           "</p></div></div>")
                .arg(ChatHtml::escape(WebApiSettings::current().webApiHost));
    return html;
}

QString GiftLineBuilder::GetCarEnterHtml(const QString& nickname, int rank, qint64 carTypeId) const
{
    QString html = QStringLiteral("<div class=\"mt20\">");
    const QString car = carPicture(carTypeId);
    if (!car.isEmpty()) {
        html += QStringLiteral("<img src=\"%1\"/>").arg(fileUrl(car));
    }
    html += smallBadge(rank);
    html += QStringLiteral("<span class=\"col34373B\">%1</span>"
                           "<span class=\"plr4\">开着豪华座驾来了</span></div>")
                .arg(ChatHtml::escape(nickname));
    return html;
}

QString GiftLineBuilder::GetTalkHtml(qint64 userId, const QString& text) const
{
    bool found = false;
    const SHOW_USER_INFO user = lookUp(userId, &found);
    if (!found || !validRank(user.m_nNobleLevel)) {
        return {};
    }
    return QStringLiteral("<div class=\"mt20\">%1<span class=\"col34373B\">%2</span>"
                          "<span class=\"cola8a8a8 plr4\">%3</span>"
                          "<span class=\"%4\">%5</span></div>")
        .arg(smallBadge(user.m_nNobleLevel), ChatHtml::escape(user.m_strNickName),
             QTime::currentTime().toString(QStringLiteral("hh:mm:ss")),
             QLatin1String(kRankColours[user.m_nNobleLevel - 1]), shoutTextToHtml(text));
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
        .arg(data.userId)
        .arg(data.userNumber)
        .arg(jsonString(data.userNick))
        .arg(data.anchorId)
        .arg(data.anchorNumber)
        .arg(jsonString(data.anchorNick))
        .arg(data.channelId);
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
