/*
 * Assembles HTML snippets by appending fixed markup, escaped texts and looked-up pictures to one
 * string per call. Badges and level-dependent wording come from two constant tables indexed by
 * noble level, people and pictures from the shared ShowDataManager. Gift lines all come from
 * giftLine: the list version calls it once per running number, the two single-line versions once
 * with their own picture size. Elements opened in one piece are often closed in another, so a
 * table row or helper has to be changed together with the methods that use it.
 */
#include "GiftAreaManger.h"

#include "ChatHtml.h"
#include "HttpDownLoadMgr.h"
#include "ShowDataManager.h"
#include "WebApiSettings.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QTime>
#include <QUrl>

namespace {

struct NobleTexts
{
    const char* smallIcon;
    const char* bigIcon;
    const char* promotion;
};

// Row order is the level order, since the index is level - 1: level 1 reads the first row, level 7
// the last. nobleLevel() admits exactly these seven rows, so adding or removing one means changing
// its bounds and kShoutTexts as well.
const NobleTexts kNobleTexts[] = {
    {"<img src=\"qrc:/GiftWeb/xu_16\"/></i>", "<img src=\"qrc:/GiftWeb/big_xu\"/></i>", "荣升勋爵"},
    {"<img src=\"qrc:/GiftWeb/na_16\"/></i>", "<img src=\"qrc:/GiftWeb/big_na\"/></i>", "荣升男爵"},
    {"<img src=\"qrc:/GiftWeb/zi_16\"/></i>", "<img src=\"qrc:/GiftWeb/big_zi\"/></i>", "荣升子爵"},
    {"<img src=\"qrc:/GiftWeb/bo_16\"/></i>", "<img src=\"qrc:/GiftWeb/big_bo\"/></i>", "荣升伯爵"},
    {"<img src=\"qrc:/GiftWeb/ho_16\"/></i>", "<img src=\"qrc:/GiftWeb/big_ho\"/></i>", "荣升侯爵"},
    {"<img src=\"qrc:/GiftWeb/go_16\"/></i>", "<img src=\"qrc:/GiftWeb/big_go\"/></i>", "荣升公爵"},
    {"<img src=\"qrc:/GiftWeb/wa_16\"/></i>", "<img src=\"qrc:/GiftWeb/big_wa\"/></i>", "荣升国王"},
};

// The level-specific pieces of a shout line, for levels 1..7.
struct ShoutTexts
{
    // Opens the span around the nickname.
    const char* nameBlock;
    // Ends the nickname span and opens the one for the time.
    const char* separator;
    // Ends the time span and the header paragraph.
    const char* close;
    // Opens the paragraph and span of the shout itself; GetTalkHtml closes both with its last
    // fixed text.
    const char* paragraph;
};

// Indexed by level - 1 like kNobleTexts. The rows share one nesting and differ in colour class and
// spacing; a row with one element more or less would no longer fit the shared tail in GetTalkHtml.
const ShoutTexts kShoutTexts[] = {
    {"<span class=\"col34373B\">", "</span><span class=\"cola8a8a8\">", "</span></p>",
     "<p  style=\"margin-left:6px;\" class=\"pt10\"><span class=\"col88b988\">"},
    {"<span class=\"col34373B\">", "</span><span class=\"cola8a8a8\">", "</span></p>",
     "<p  style=\"margin-left:6px;\" class=\"pt10\"><span class=\"col88b988\">"},
    {"<span class=\"col34373B\">", "</span><span class=\"cola8a8a8\">", "</span></p>",
     "<p  style=\"margin-left:6px;\" class=\"pt10\"><span class=\"col349c40\">"},
    {"<span class=\"col34373B\">", "</span><span class=\"cola8a8a8\">", "</span></p>",
     "<p  style=\"margin-left:6px;\" class=\"pt10\"><span class=\"col0091d1\">"},
    {"<span class=\"col34373B\">", "</span><span class=\"cola8a8a8\">", "</span></p>",
     "  <p style=\"margin-left:6px;\" class=\"pt10\"><span class=\"col0083e7\">"},
    {"<span class=\"col34373B\">&nbsp", "</span>&nbsp<span class=\"cola8a8a8\">", "</span></p>",
     " <p  style=\"margin-left:6px;\" class=\"pt10\"><span class=\"cola04093\">"},
    {"<span class=\"col34373B\">", "</span> <span class=\"cola8a8a8\">", "</span> </p>",
     " <p style=\"margin-left:6px;\" class=\"pt10\"><span class=\"cold87000\">"},
};

// Guards each index into the two tables: 0 and 8 are both refused.
bool nobleLevel(int level)
{
    return level >= 1 && level <= 7;
}

// Needed for literals with Chinese characters: each takes several UTF-8 bytes, and QLatin1String
// would turn every byte into a character of its own.
QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QString now()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
}

// A user's text for the page. The sending bar writes "<" and ">" as "&lt;"
// and "&gt;"; those are read back first so that a shout shows as its sender
// typed it, and then everything is escaped once.
QString userText(QString value)
{
    value.replace(QLatin1String("&lt;"), QLatin1String("<"));
    value.replace(QLatin1String("&gt;"), QLatin1String(">"));
    return ChatHtml::escape(value);
}

// The part of a picture address after "file:///": the local path with its
// leading separator dropped, escaped for an attribute value.
QString filePath(const QString& path)
{
    QString absolute = QFileInfo(path).absoluteFilePath();
    while (absolute.startsWith(QLatin1Char('/'))) {
        absolute.remove(0, 1);
    }
    return ChatHtml::escape(absolute);
}

bool lookUpUser(qint64 userId, SHOW_USER_INFO& user)
{
    ShowDataManager* data = ShowDataManager::instance();
    return data && data->GetUserInfo(userId, user);
}

QString giftPicturePath(qint64 giftId, bool* found)
{
    *found = false;
    ShowDataManager* data = ShowDataManager::instance();
    if (!data) {
        return {};
    }
    const QMap<int, GIFT_INFO> gifts = data->giftCatalogue();
    for (const GIFT_INFO& gift : gifts) {
        // Compared as 64-bit values: cutting giftId down to int could let a large id match another
        // gift.
        if (static_cast<qint64>(gift.m_nGiftId) == giftId) {
            *found = true;
            // The flag is separate from the path, so a listed gift with an empty path can be told
            // from an unlisted one.
            return gift.m_strPicGifPath;
        }
    }
    return {};
}

} // namespace

GiftAreaManger::GiftAreaManger() = default;
GiftAreaManger::~GiftAreaManger() = default;

QString GiftAreaManger::GetNobleIconHtml(bool big, int level) const
{
    if (!nobleLevel(level)) {
        return {};
    }
    const NobleTexts& texts = kNobleTexts[level - 1];
    return QLatin1String(big ? texts.bigIcon : texts.smallIcon);
}

QString GiftAreaManger::GetCarPicHtml(qint64 carId) const
{
    ShowDataManager* data = ShowDataManager::instance();
    if (!data) {
        return {};
    }
    const QMap<int, CARCONFIG> cars = data->carConfigs();
    for (const CARCONFIG& car : cars) {
        if (static_cast<qint64>(car.m_nCarId) == carId) {
            // The text ends the src attribute and the picture element, so a caller writes the
            // opening part first, as GetCarEnterHtml does.
            return QStringLiteral("file:///") + filePath(car.m_strCarImgPath) +
                   QStringLiteral("\"/>");
        }
    }
    return {};
}

QString GiftAreaManger::GetCarEnterHtml(QString nick, int level, qint64 carId) const
{
    QString html = QStringLiteral(" <div style=\"margin-left:6px;\" class=\"mt20\"><p class = \"pl6\">");
    // Without a configured car the picture paragraph is left out rather
    // than leaving an unfinished picture element in the page.
    const QString car = GetCarPicHtml(carId);
    if (!car.isEmpty()) {
        html += QStringLiteral("<p><img src=\"") + car + QStringLiteral("</p>");
    }
    html += QStringLiteral("<p class=\"pt4\">");
    html += QStringLiteral("<i class=\"pr2\">");
    if (level != 0) {
        html += GetNobleIconHtml(false, level);
    }
    html += QStringLiteral("</i>");
    html += QStringLiteral("<span class=\"col34373B pr4\">");
    html += userText(nick);
    html += QStringLiteral("</span><span class=\"col34373B\">");
    html += text("开着豪华座驾来了");
    html += QStringLiteral("</span></p></p></div>");
    return html;
}

QString GiftAreaManger::GetTalkHtml(qint64 userId, QString shout) const
{
    SHOW_USER_INFO user;
    bool found = false;
    if (ShowDataManager* data = ShowDataManager::instance()) {
        // The lock covers just the search. The match is copied into user, so the HTML below is
        // built after the list is released.
        QMutexLocker locker(&data->m_vipUserMutex);
        for (const SHOW_USER_INFO& vip : data->m_vipUserList) {
            if (vip.m_nUserID == userId) {
                user = vip;
                found = true;
                break;
            }
        }
    }
    // An id missing from the VIP list counts as level 0, which picks no row in the table.
    const int level = found ? user.m_nNobleLevel : 0;
    QString html = QStringLiteral("<div class=\"mt20\"><p class=\"pl6\">");
    if (nobleLevel(level)) {
        const ShoutTexts& texts = kShoutTexts[level - 1];
        html += GetNobleIconHtml(false, level);
        html += QLatin1String(texts.nameBlock);
        html += QStringLiteral("&nbsp");
        html += userText(user.m_strNickName);
        html += QStringLiteral("&nbsp");
        html += QLatin1String(texts.separator);
        html += now();
        html += QLatin1String(texts.close);
        html += QLatin1String(texts.paragraph);
        html += userText(shout);
    }
    html += QStringLiteral("</span></p></div>");
    return html;
}

QString GiftAreaManger::GetNobleUpHtml(QString nick, NobleLel level) const
{
    QString html = QStringLiteral(
        " <div class=\"mt20\"><p class=\"pl6\"><span class = \"col34373B pr10\">");
    html += userText(nick);
    html += QStringLiteral("</span>");
    html += QStringLiteral("<span class=\"cola04093 pr20\">");
    if (nobleLevel(level)) {
        html += text(kNobleTexts[level - 1].promotion);
        html += QStringLiteral("</span>");
        html += GetNobleIconHtml(true, level);
    }
    html += QStringLiteral(" </p> </div>");
    return html;
}

QString GiftAreaManger::GetNobleUpHtml(qint64 userId, NobleLel level) const
{
    SHOW_USER_INFO user;
    if (!lookUpUser(userId, user)) {
        return {};
    }
    // The nickname goes on unescaped because the other overload escapes it; doing it here too
    // would escape it twice.
    return GetNobleUpHtml(user.m_strNickName, level);
}

// The caller supplies the sender's level and nickname, while the recipient's level is looked up
// here by id on every call. number is printed at the end of the line and also decides the spacing
// before the picture and whether its path is logged.
QString GiftAreaManger::giftLine(qint64 number, int pictureSize, int senderLevel,
                                 const QString& senderNick, qint64 recipientId,
                                 const QString& recipientNick, qint64 giftId,
                                 bool logPicture) const
{
    QString html = QStringLiteral(" <div class=\"mt20\"><p class=\"pl6\">");
    html += QStringLiteral(" <i class=\"pr2\">");
    if (senderLevel != 0) {
        html += GetNobleIconHtml(false, senderLevel);
    }
    html += QStringLiteral("<span class=\"col34373B\">");
    html += userText(senderNick);
    html += QStringLiteral("</span> <span class=\"col34373B pr6\">");
    html += text("送给");
    html += QStringLiteral("</span>");
    SHOW_USER_INFO recipient;
    if (lookUpUser(recipientId, recipient) && recipient.m_nNobleLevel != 0) {
        html += GetNobleIconHtml(false, recipient.m_nNobleLevel);
    }
    html += QStringLiteral("<span class=\"col34373B\">");
    // A nickname given by the caller wins; the looked-up one fills in when recipientNick is empty.
    html += userText(recipientNick.isEmpty() ? recipient.m_strNickName : recipientNick);
    html += QStringLiteral("</span>");
    html += QStringLiteral("<i class=\"pl20\">");
    bool found = false;
    const QString picture = giftPicturePath(giftId, &found);
    if (found) {
        // The spacing before the picture alternates every 30 numbers, so
        // that long runs of the same gift show a visible rhythm.
        const bool evenBlock = (number / 30) % 2 == 0;
        // Integer division: numbers 0 to 29 give 0 and get the space, 30 to 59 give 1 and drop it,
        // 60 to 89 give 2 and get it again.
        html += evenBlock ? QStringLiteral("&nbsp<img src=\"file:///")
                          : QStringLiteral("<img src=\"file:///");
        // Appended apart from the size template below, so a "%1" in a file name is not taken for a
        // placeholder.
        html += filePath(picture);
        html += QStringLiteral("\" width=\"%1\" height=\"%1\"/></i>").arg(pictureSize);
        // Number 5 is logged and 35 is not, as 35 falls in an odd block. The log gets the path as
        // the catalogue holds it, not the trimmed and escaped form used in the page.
        if (evenBlock && logPicture) {
            HttpDownLoadMgr::instance()->PrintLog(
                text("礼物图片地址：%1").arg(picture), QStringLiteral("giftareamanger"),
                QString::number(__LINE__), QStringLiteral("./log"),
                QStringLiteral("GiftInfo.txt"));
        }
    }
    html += QStringLiteral("<span class=\"col34373B pr6\">");
    html += QString::number(number);
    html += QStringLiteral("</span>");
    html += QStringLiteral("</p></div>");
    return html;
}

QString GiftAreaManger::GetGiftListHtml(int senderLevel, QString senderNick, qint64 recipientId,
                                        QString recipientNick, qint64 giftId, qint64 first,
                                        qint64 count, qint64 rest) const
{
    // The running number is a 32-bit value on the wire.
    const qint64 last = rest != 0 ? first + rest : first + count - 1;
    // rest counts the numbers after first, while count includes first: first 10 with rest 2 gives
    // 10, 11 and 12, and so does count 3 with rest 0. A count of 0 with rest 0 puts last below
    // first, so the loop does not run and the result is empty.
    QString html;
    for (qint64 n = first; n <= last; ++n) {
        html += giftLine(static_cast<qint32>(n), 66, senderLevel, senderNick, recipientId,
                         recipientNick, giftId, true);
    }
    return html;
}

QString GiftAreaManger::GetGiftHtml(int senderLevel, QString senderNick, qint64 recipientId,
                                    QString recipientNick, qint64 giftId, qint64 count) const
{
    // One line that shows count as its number, not count separate lines.
    return giftLine(count, 64, senderLevel, senderNick, recipientId, recipientNick, giftId, true);
}

QString GiftAreaManger::GetGiftHtml(qint64 senderId, qint64 recipientId, qint64 giftId,
                                    qint64 count, bool /*unused*/) const
{
    SHOW_USER_INFO sender;
    const bool senderFound = lookUpUser(senderId, sender);
    SHOW_USER_INFO recipient;
    lookUpUser(recipientId, recipient);
    // An unknown sender gets level 0 and an empty nickname, and the line is still built. This
    // overload uses the 54-pixel picture and turns the path log off.
    return giftLine(count, 54, senderFound ? sender.m_nNobleLevel : 0,
                    senderFound ? sender.m_strNickName : QString(), recipientId,
                    recipient.m_strNickName, giftId, false);
}

QString GiftAreaManger::GetOpenNobleHtml(qint64 userId, qint64 anchorId) const
{
    // The anchor whispers the invitation: nobody when no anchor is on the
    // microphone, and never to herself.
    if (anchorId == 0 || userId == anchorId) {
        return {};
    }
    ShowDataManager* data = ShowDataManager::instance();
    if (data) {
        const SHOW_USER_INFO own = data->currentUserInfo();
        // The level test applies just when userId is the own user; for another id the invitation
        // is built without looking at that user's level.
        if (userId == own.m_nUserID && own.m_nNobleLevel != 0) {
            return {};
        }
    }
    const QString alias = data ? data->currentAnchorInfo().m_strAnchorText : QString();
    // Marked, so that the area withdraws it when its anchor leaves.
    QString html = QStringLiteral("<div class=\"mt20 nobleInvitation\"><p class = \"pl6\" style = "
                                  "\"height:16px; line-height:16px; overflow:hidden;\">");
    html += QStringLiteral(" <i class=\"pr2\">");
    SHOW_USER_INFO anchor;
    if (lookUpUser(anchorId, anchor) && anchor.m_nNobleLevel != 0) {
        html += GetNobleIconHtml(false, anchor.m_nNobleLevel);
    }
    // The header is one line that ends with the time: a long alias is cut.
    html += QStringLiteral("<span class=\"col34373B pr4\">");
    html += userText(ChatHtml::shortName(alias));
    html += QStringLiteral("</span>");
    html += text("对");
    html += QStringLiteral("<span class=\"col155c01 plr4\">");
    html += text("你");
    html += QStringLiteral("</span>");
    html += text("悄悄的说");
    html += QStringLiteral("<span class=\"cola8a8a8\">");
    html += QStringLiteral("(") + now() + QStringLiteral(")");
    html += QStringLiteral("</span></p>");
    html += QStringLiteral("<div style=\"margin-left:6px;\" class=\"nobleBox\">");
    html += QStringLiteral("<p class=\"pt10\"><i class=\"pr10\">");
    // The badge is fixed at level 7, whatever level the anchor or the user holds. Its text also
    // ends the italic element opened just above.
    html += GetNobleIconHtml(false, 7);
    html += text("<span class=\"col5b6269\">奢华贵族</span></p>");
    html += QStringLiteral("<p class=\"pt10\"><a class=\"btn1 pl20 pr20\" href=\"");
    // Escaped as a whole because it lands inside a quoted href attribute.
    html += ChatHtml::escape(QStringLiteral("https://") + WebApiSettings::current().webApiHost +
                             QStringLiteral("/"));
    html += text("\" target=\"_blank\" >看介绍</a>&nbsp&nbsp<a class=\"btn1 pl20 pr20\" "
                 "href=\"123\" target=\"_blank\" >去开通</a></p>");
    html += QStringLiteral("</div></div>");
    return html;
}
