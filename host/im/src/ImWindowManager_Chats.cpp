// The conversations: opening their windows, bringing received and fetched
// messages to them, and sending what is typed.

#include "DialogPlacement.h"
#include "ImChatWindow.h"
#include "ImFriendsWindow.h"
#include "ImMessageText.h"
#include "ImWindowManager.h"
#include "QGroupManger.h"
#include "QUserManger.h"
#include "WindowActivation.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <cstring>

namespace {

// The online-state request that asks for a partner who is no friend.
constexpr int kPartnerStateMode = 3;
// The member-list request whose answer announces the members' base
// information (their nicknames).
constexpr int kMemberNamesMode = 1;

// A received text up to its first zero byte, never past the field.
QString messageText(const char* field, std::size_t size, quint32 length)
{
    const std::size_t limit = std::min<std::size_t>(size, length);
    const char* end = static_cast<const char*>(std::memchr(field, 0, limit));
    return QString::fromUtf8(field, static_cast<int>(end ? end - field : limit));
}

// How many of a conversation's latest lines a chat window shows when it
// opens, and how far apart the two clocks of one line may be.
constexpr quint32 kRecentLines = 50;
constexpr qint64 kSameLineSeconds = 5;

QDateTime timeOf(quint32 stamp)
{
    return stamp == 0 ? QDateTime::currentDateTime()
                      : QDateTime::fromSecsSinceEpoch(static_cast<qint64>(stamp));
}

} // namespace

ImWindowManager::Conversation& ImWindowManager::conversation(qint64 peerId, bool group)
{
    return (group ? m_groupChats : m_privateChats)[peerId];
}

void ImWindowManager::openPrivateChat(qint64 userId)
{
    openConversation(userId, false, true);
}

void ImWindowManager::openGroupChat(qint64 groupId)
{
    openConversation(groupId, true, true);
}

ImChatWindow* ImWindowManager::openConversation(qint64 peerId, bool group, bool activate)
{
    if (peerId == 0 || (!group && peerId == m_ownId)) {
        return nullptr;
    }
    Conversation& chat = conversation(peerId, group);
    if (!chat.window) {
        chat.window = std::make_unique<ImChatWindow>(
            group ? ImChatWindow::Kind::Group : ImChatWindow::Kind::Private, peerId);
        ImChatWindow* window = chat.window.get();
        window->setOwnNickname(m_ownNickname);
        window->setPeer(peerName(peerId, group), group || isPeerOnline(peerId));
        if (!group) {
            // The friend's Lumo number comes with the user information (and
            // the name of a partner who is no friend).
            GetUserInfoRequest_t request{};
            request.user_id = static_cast<quint64>(m_ownId);
            request.friend_id = static_cast<quint64>(peerId);
            QUserManger::instance()->Send_GetUserInfoRequest(request);
            if (!QUserManger::instance()->isFriend(peerId)) {
                // The friend list holds no state for him: it is asked for.
                GetUserOnlineStateRequest_t state{};
                state.user_count = 1;
                state.user_id[0] = static_cast<quint64>(peerId);
                QUserManger::instance()->Send_GetUserOnlineStateRequest(&state,
                                                                        kPartnerStateMode);
            }
            requestConversationHistory(peerId);
        }
        for (const Message& message : qAsConst(chat.messages)) {
            window->appendMessage(message.text, senderName(message.sender, group ? peerId : 0),
                                  message.when, message.sender == m_ownId);
        }
        if (group) {
            // Members who are no friends are named by the group's member
            // information, asked for once the window shows their lines (known
            // members are announced at once: the lines are drawn again).
            GetGroupMemberIDListRequest_t request{};
            request.group_id = static_cast<quint64>(peerId);
            request.user_id = static_cast<quint64>(m_ownId);
            QGroupManger::instance()->Send_GetGroupMemberIDListRequest(request, kMemberNamesMode);
        }
        connect(window, &ImChatWindow::sendRequested, this,
                [this, peerId, group](const QString& text) {
                    if (group) {
                        sendGroup(peerId, text);
                    } else {
                        sendPrivate(peerId, text);
                    }
                });
        connect(window, &ImChatWindow::activated, this,
                [this, peerId, group] { markRead(peerId, group); });
    }
    ImChatWindow* window = chat.window.get();
    if (activate) {
        window->setAttribute(Qt::WA_ShowWithoutActivating, false);
        WindowActivation::bringToFront(window);
        markRead(peerId, group);
    } else if (!window->isVisible()) {
        // Opened by an incoming message: it must not take the keyboard from
        // what the user is typing elsewhere.
        window->setAttribute(Qt::WA_ShowWithoutActivating, true);
        DialogPlacement::keepLastPlace(window);
        window->show();
    }
    return window;
}

void ImWindowManager::requestConversationHistory(qint64 userId)
{
    Conversation& chat = conversation(userId, false);
    if (chat.historyAsked || m_ownId == 0) {
        return;
    }
    chat.historyAsked = true;
    // The service keeps a conversation's lines with their receivers: the
    // friend's with the user, the user's own with the friend.
    for (const auto& [from, to] : {std::pair<qint64, qint64>{userId, m_ownId}, {m_ownId, userId}}) {
        HistoryMessageRequest_t request{};
        request.from_user_id = static_cast<quint64>(from);
        request.to_user_id = static_cast<quint64>(to);
        request.begin_time = 0;  // from the first kept line
        request.time_length = 0; // to now
        request.message_count = kRecentLines;
        QUserManger::instance()->Send_GetHistoryMessageRequest(request);
    }
}

bool ImWindowManager::alreadyShown(const Conversation& chat, const Message& message)
{
    for (const Message& shown : chat.messages) {
        if (shown.sender == message.sender && shown.text == message.text &&
            std::abs(shown.when.secsTo(message.when)) <= kSameLineSeconds) {
            return true;
        }
    }
    return false;
}

void ImWindowManager::markRead(qint64 peerId, bool group)
{
    Conversation& chat = conversation(peerId, group);
    chat.unread = 0;
    m_friends->setUnread(peerId, group, 0);
    if (group) {
        markGroupRead(peerId, chat);
    }
}

void ImWindowManager::markGroupRead(qint64 groupId, const Conversation& chat)
{
    // Others' lines carry the service's stamps; the user's own this client's.
    qint64 newest = 0;
    for (const Message& message : chat.messages) {
        if (message.sender != m_ownId) {
            newest = std::max(newest, message.when.toSecsSinceEpoch());
        }
    }
    m_readMarks->markGroup(m_ownId, groupId, newest);
}

void ImWindowManager::receive(qint64 peerId, bool group, const Message& message, bool live)
{
    Conversation& chat = conversation(peerId, group);
    const QString key = QStringLiteral("%1|%2|%3")
                            .arg(message.sender)
                            .arg(message.when.toSecsSinceEpoch())
                            .arg(message.text);
    if (chat.seen.contains(key) || (!live && alreadyShown(chat, message))) {
        return; // the same message from the history and live
    }
    chat.seen.insert(key);
    // Lines stay in the order they were written: fetched earlier lines go
    // before the ones shown already. Stamps are compared by the second (the
    // service's are whole seconds, this client's own finer): a live line
    // never goes before what is shown.
    auto place = chat.messages.end();
    while (!live && place != chat.messages.begin() &&
           (place - 1)->when.toSecsSinceEpoch() > message.when.toSecsSinceEpoch()) {
        --place;
    }
    const bool atEnd = place == chat.messages.end();
    chat.messages.insert(place, message);
    const bool own = message.sender == m_ownId;
    ImChatWindow* window = chat.window.get();
    if (window && !atEnd) {
        window->clearMessages();
        for (const Message& shown : qAsConst(chat.messages)) {
            window->appendMessage(shown.text, senderName(shown.sender, group ? peerId : 0),
                                  shown.when, shown.sender == m_ownId, false);
        }
    } else if (window) {
        window->appendMessage(message.text, senderName(message.sender, group ? peerId : 0),
                              message.when, own);
    }
    if (window && live && !own && !window->isVisible()) {
        openConversation(peerId, group, false); // closed by the user: back it comes
    } else if (!window && live && !own) {
        window = openConversation(peerId, group, false); // shows every kept message
    }
    // A line that an open window shows has been put before the user; only
    // what no window shows waits in the list as new, and of a group's lines
    // that come back with a log-in, only those not read in an earlier one.
    const bool shown = window && window->isVisible();
    const bool readBefore = group && !live &&
                            message.when.toSecsSinceEpoch() <=
                                m_readMarks->groupMark(m_ownId, peerId);
    if (!own && !shown && !readBefore) {
        ++chat.unread;
        m_friends->setUnread(peerId, group, chat.unread);
    } else if (!own && shown && group) {
        markGroupRead(peerId, chat);
    }
    emit messageShown(peerId, group, message.sender, ImMessageText::plainBody(message.text));
}

void ImWindowManager::receivePrivate(const RecvMsgRequest_t& message, bool live)
{
    const qint64 from = static_cast<qint64>(message.from_user_id);
    const qint64 to = static_cast<qint64>(message.to_user_id);
    const qint64 peer = from == m_ownId ? to : from;
    if (message.message_type != 0 || peer == 0 || peer == m_ownId) {
        return;
    }
    receive(peer, false,
            {from, messageText(message.message, sizeof(message.message), message.message_len),
             timeOf(message.message_pts)},
            live);
}

void ImWindowManager::receiveGroup(const RecvGroupMsgRequest_t& message, bool live)
{
    const qint64 group = static_cast<qint64>(message.group_id);
    if (group == 0) {
        return;
    }
    receive(group, true,
            {static_cast<qint64>(message.from_user_id),
             messageText(message.message, sizeof(message.message), message.message_len),
             timeOf(message.message_pts)},
            live);
}

void ImWindowManager::onPrivateHistory(HistoryMessageResponse_t* history)
{
    // The block belongs to the data library; it is only read here.
    if (!history) {
        return;
    }
    for (quint32 i = 0; i < history->count; ++i) {
        receivePrivate(history->messages[i], false);
    }
}

void ImWindowManager::onGroupHistory(HistoryGroupMessageResponse_t* history)
{
    if (!history) {
        return;
    }
    for (quint32 i = 0; i < history->count; ++i) {
        receiveGroup(history->messages[i], false);
    }
}

void ImWindowManager::sendPrivate(qint64 userId, const QString& text)
{
    SendMsgRequest_t request{};
    request.from_user_id = static_cast<quint64>(m_ownId);
    request.to_user_id = static_cast<quint64>(userId);
    int port = 0;
    QString address;
    if (QUserManger::instance()->GetSendUserPortIp(port, address, userId)) {
        const QByteArray ip = address.toLatin1().left(sizeof(request.mts_ip) - 1);
        std::memcpy(request.mts_ip, ip.constData(), static_cast<std::size_t>(ip.size()));
        request.mts_port = static_cast<quint32>(port);
    }
    request.is_online = isPeerOnline(userId) ? 1 : 0;
    request.message_type = 0; // a message between friends
    const QByteArray bytes = ImMessageText::toWire(text, sizeof(request.message));
    std::memcpy(request.message, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    request.message_len = static_cast<quint32>(bytes.size());
    const QString sent = QString::fromUtf8(bytes);
    if (QUserManger::instance()->Send_SendMessageRequest(request) == 0) {
        Conversation& chat = conversation(userId, false);
        if (chat.window) {
            chat.window->showSendFailed();
        }
        return;
    }
    receive(userId, false, {m_ownId, sent, QDateTime::currentDateTime()}, true);
}

void ImWindowManager::sendGroup(qint64 groupId, const QString& text)
{
    SendGroupMsgRequest_t request{};
    request.from_user_id = static_cast<quint64>(m_ownId);
    request.group_number = static_cast<quint64>(groupId);
    request.group_type = 0;
    request.message_type = 0;
    const QByteArray bytes = ImMessageText::toWire(text, sizeof(request.message));
    std::memcpy(request.message, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    request.message_len = static_cast<quint32>(bytes.size());
    const int seq = QGroupManger::instance()->Send_SendGroupMsgRequest(request);
    if (seq == 0) {
        Conversation& chat = conversation(groupId, true);
        if (chat.window) {
            chat.window->showSendFailed();
        }
        return;
    }
    // The service sends a group message to every member but its sender: the
    // line is shown here once the service has taken it.
    m_awaitedGroupLines.insert(
        seq, {groupId, {m_ownId, QString::fromUtf8(bytes), QDateTime::currentDateTime()}});
    if (!m_groupAnswerTimer->isActive()) {
        m_groupAnswerTimer->start();
    }
}

void ImWindowManager::onGroupLineAnswered(int seq, int result)
{
    const auto found = m_awaitedGroupLines.find(seq);
    if (found == m_awaitedGroupLines.end()) {
        return; // a room line's, or one reported already
    }
    const AwaitedGroupLine line = found.value();
    m_awaitedGroupLines.erase(found);
    if (m_awaitedGroupLines.isEmpty()) {
        m_groupAnswerTimer->stop();
    }
    if (result == 0) {
        receive(line.groupId, true, line.message, true);
        return;
    }
    Conversation& chat = conversation(line.groupId, true);
    if (chat.window) {
        chat.window->showSendFailed();
    }
}

void ImWindowManager::groupAnswersOverdue()
{
    for (const AwaitedGroupLine& line : qAsConst(m_awaitedGroupLines)) {
        Conversation& chat = conversation(line.groupId, true);
        if (chat.window) {
            chat.window->showSendFailed();
        }
    }
    m_awaitedGroupLines.clear();
}
