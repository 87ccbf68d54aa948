/*
 * Turns users, texts and room events into HTML fragments for the chat page. A message builder
 * looks up the user in ShowDataManager, starts with kBlockStart, adds the name from citeHtml() and
 * the time from timeHtml(), reads the text through ChatMessageText and ends with kBlockEnd. The
 * helpers return unbalanced pieces: citeHtml() leaves its cite open, and timeHtml() closes the
 * header paragraph and opens the one for the body, so their order matters. A user who isn't found
 * gives an empty string instead of a fragment.
 */
#include "MessageManager.h"

#include "ChatEmotion.h"
#include "ChatHtml.h"
#include "ChatMessageText.h"
#include "ShowDataManager.h"

#include <QMutexLocker>
#include <QTime>

namespace {

const QLatin1String kBlockStart("<div class=\"mt10\"><p class=\"pl6\"><i class=\"pr2\">");
const QLatin1String kBlockEnd("</i></p></div>");

// The giver of a flower gift: the own record, or a room user found under the
// user-list lock (the channel list first, then the map).
bool findGiver(ShowDataManager& data, qint64 giver, SHOW_USER_INFO& user)
{
    const SHOW_USER_INFO own = data.currentUserInfo();
    if (own.m_nUserID == giver) {
        user = own;
        return true;
    }
    // Held while both containers are searched; the record is copied out, so the caller needs no
    // lock to use it.
    QMutexLocker locker(&data.m_onlineUserMutex);
    for (const SHOW_USER_INFO& entry : data.m_ChannelUserList) {
        if (entry.m_nUserID == giver) {
            user = entry;
            return true;
        }
    }
    const auto it = data.m_userInfoMap.constFind(giver);
    if (it != data.m_userInfoMap.constEnd()) {
        user = it.value();
        return true;
    }
    return false;
}

} // namespace

namespace {

// A name longer than this may not fit a header line beside the time.
constexpr int kLongNameCharacters = 12;
constexpr int kLongNameWidth = 160;

} // namespace

MessageManager::MessageManager(QObject* parent)
    : QObject(parent), m_strEmotionNames(ChatEmotion::names().join(QLatin1Char(',')))
{}

MessageManager::~MessageManager() = default;

void MessageManager::SetRejectPicture(bool reject)
{
    // Stays in force until the next call; the private builder doesn't look at it.
    m_bRejectPicture = reject;
}

QString MessageManager::citeHtml(const SHOW_USER_INFO& user)
{
    // The tag stays without its ">" so that a long name can still add attributes; the caller later
    // writes "</cite>".
    QString cite = user.m_nVipLevel != 0 ? QStringLiteral("<cite class=\"cold90000\"")
                                         : QStringLiteral("<cite class=\"col808080\"");
    // The header is one line that ends with the time: a long name (and its
    // number) is drawn only as wide as kLongNameWidth, ending with "…",
    // and the cite carries the whole name as its title.
    if (user.m_strNickName.size() > kLongNameCharacters) {
        // arg() applies to the last literal alone, so a "%1" inside a nick name is left as typed.
        // A name of 12 characters gets no width limit, one of 13 does.
        cite += QStringLiteral(" title=\"") + ChatHtml::escape(user.m_strNickName) +
                QStringLiteral("\" style=\"display:inline-block; max-width:%1px; overflow:hidden; "
                               "text-overflow:ellipsis; white-space:nowrap; "
                               "vertical-align:bottom;\"")
                    .arg(kLongNameWidth);
    }
    return cite + QLatin1Char('>') + ChatHtml::escape(user.m_strNickName) +
           QStringLiteral("(%1)").arg(user.m_nLumonum);
}

// The clock is read when the fragment is built, so this isn't the time of sending.
QString MessageManager::timeHtml()
{
    return QLatin1String("&nbsp;<font class = \"col7c7c7c\">") +
           QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) +
           QLatin1String("</font></i></p><p><i style=\"word-break:break-all;\" class=\" pl20\">");
}

QString MessageManager::GetVestIconHtml(int gender, int manageLevel)
{
    int number = 0;
    switch (manageLevel) {
    case 3:
        number = 5;
        break;
    case 4:
        number = 7;
        break;
    case 5:
        number = 9;
        break;
    case 6:
        number = 3;
        break;
    default:
        return {};
    }
    // Each of the levels 3 to 6 has a pair of pictures, the first for gender 1: level 4 gives 07
    // for gender 1 and 08 otherwise.
    if (gender != 1) {
        ++number;
    }
    return QStringLiteral("<img src=\"qrc:/ChatWidget/pic_ico_vest_%1\"/></i>")
        .arg(number, 2, 10, QLatin1Char('0'));
}

QString MessageManager::GetPublicChatHtml(qint64 sender, QString text)
{
    ShowDataManager* data = ShowDataManager::instance();
    SHOW_USER_INFO user;
    if (!data->GetUserInfo(sender, user)) {
        return {};
    }
    const bool own = sender == data->currentUserId();

    QString html = kBlockStart;
    if (user.m_nVestLevel != 0) {
        html += GetVestIconHtml(user.m_nSex, user.m_nVestLevel);
    }
    if (!own) {
        html += QStringLiteral("<a href=\"userid:%1\">").arg(sender);
    }
    html += citeHtml(user);
    html += own ? QLatin1String("</cite>") : QLatin1String("</cite></a>");
    html += timeHtml();

    const ChatMessageText::Parsed parsed =
        ChatMessageText::read(text, ChatMessageText::Kind::Public);
    QString body = parsed.body;
    // The sender's own "<" is already escaped by read(), so what goes here are the pictures made
    // from emoticon codes.
    if (m_bRejectPicture) {
        body = ChatMessageText::removePictures(body);
    }
    // Checked after the removal: with pictures rejected, a message of nothing but emoticons
    // vanishes as a whole, header included.
    if (body.isEmpty()) {
        return {};
    }
    html += ChatMessageText::fontSpan(parsed.font, body, ChatMessageText::Kind::Public);
    html += kBlockEnd;
    return html;
}

QString MessageManager::GetPrivateChatHtml(qint64 sender, qint64 receiver, QString text)
{
    ShowDataManager* data = ShowDataManager::instance();
    const bool own = sender == data->currentUserId();
    SHOW_USER_INFO user;
    // The header names the other side, whichever way the message went: the receiver for an own
    // message, the sender otherwise.
    if (!data->GetUserInfo(own ? receiver : sender, user)) {
        return {};
    }

    QString userPart;
    // Level 3 shows its picture in the public chat but not here.
    if (user.m_nVestLevel > 3) {
        userPart += GetVestIconHtml(user.m_nSex, user.m_nVestLevel);
    }
    userPart += QStringLiteral("<a href=\"userid:%1\">").arg(user.m_nUserID);
    userPart += citeHtml(user) + QLatin1String("</cite></a>");

    const QString you = QStringLiteral("你");
    const QString to = QStringLiteral("对");
    const QString says = QStringLiteral("说");
    QString html = kBlockStart;
    // For partner X this reads 你对X说 when sent and X对你说 when received.
    html += own ? you + to + userPart + says : userPart + to + you + says;
    html += timeHtml();

    const ChatMessageText::Parsed parsed =
        ChatMessageText::read(text, ChatMessageText::Kind::Private);
    html += parsed.hasFont ? ChatMessageText::fontSpan(parsed.font, parsed.body,
                                                       ChatMessageText::Kind::Private)
                           : parsed.body;
    html += kBlockEnd;
    // read() leaves emoticon codes as text for private messages, so they are turned into pictures
    // here, after the escaping.
    return ChangeCharterToImg(html);
}

QString MessageManager::GetSendFlowerHtml(qint64 giver, qint64 /*anchor*/, int count)
{
    ShowDataManager* data = ShowDataManager::instance();
    SHOW_USER_INFO user;
    if (!findGiver(*data, giver, user)) {
        return {};
    }
    // The text always names the anchor on the first microphone.
    const ANCHOR_INFO anchor = data->currentAnchorInfo();
    // No line appears when the giver is that anchor.
    if (user.m_nUserID == anchor.m_nUserID) {
        return {};
    }

    QString html = kBlockStart;
    if (user.m_nVestLevel != 0) {
        html += GetVestIconHtml(user.m_nSex, user.m_nVestLevel);
    }
    html += QLatin1String("<cite class=\"col808080\">") +
            ChatHtml::escape(user.m_strNickName) + QStringLiteral("&nbsp;送给&nbsp;");
    if (anchor.m_nVestLevel != 0) {
        html += GetVestIconHtml(anchor.m_nSex, anchor.m_nVestLevel);
    }
    html += ChatHtml::escape(anchor.m_strAnchorText) +
            QLatin1String("</cite><br><i style=\"word-break:break-all;\">");

    QString picture;
    // A gift of 3 gives bf_3 with a VIP level and rf_3 without; a count outside 1 to 5 leaves the
    // picture empty.
    if (count >= 1 && count <= 5) {
        picture = QStringLiteral("<img src=\"qrc:/ChatWidget/%1_%2\"/>")
                      .arg(user.m_nVipLevel != 0 ? QLatin1String("bf") : QLatin1String("rf"))
                      .arg(count);
    }
    if (m_bRejectPicture) {
        picture = ChatMessageText::removePictures(picture);
    }
    // No picture, no line: this catches counts outside the range and rejected pictures alike.
    if (picture.isEmpty()) {
        return {};
    }
    return html + QLatin1String("</i>") + picture + kBlockEnd;
}

QString MessageManager::GetFontSpanHtml(QString text)
{
    // Without a header, the broadcast kind gives no family or colour and a size of 12pt.
    const ChatMessageText::Parsed parsed =
        ChatMessageText::read(text, ChatMessageText::Kind::Broadcast);
    return ChatMessageText::fontSpan(parsed.font, parsed.body, ChatMessageText::Kind::Broadcast);
}

QString MessageManager::ChangeCharterToImg(QString text)
{
    return ChatEmotion::codesToPictures(text);
}
