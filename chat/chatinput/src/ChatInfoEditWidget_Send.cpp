// Sending: the room's typing limits, the message text and the requests.

#include "ChatInfoEditWidget.h"
#include "ChatMessageWriter.h"
#include "FixedText.h"
#include "PromptContentNull.h"
#include "QGroupManger.h"
#include "QUserManger.h"
#include "RichTextEditEx.h"
#include "ShowDataManager.h"
#include "ShowGlobalSignal.h"
#include "ui_ChatInfoEditWidget.h"

#include <QMenu>

namespace {

// The service's values for a room chat message and a private message.
constexpr quint32 kGroupType = 1;
constexpr quint32 kGroupMessageType = 1;
constexpr quint32 kGroupPriority = 0;
constexpr quint32 kPrivateMessageType = 100;
// The online-state request that asks for a room partner's address.
constexpr int kRoomPartnerMode = 2;
// The prompt has room for this many characters of a partner's nickname.
constexpr int kPromptNameLength = 8;

} // namespace

void ChatInfoEditWidget::SendChatText()
{
    if (CheckChannelLimit() || CheckSendLimit() || TalkTooMuch() || TalkTooFast()) {
        return;
    }
    RichTextEditEx* editor = ui->m_chatTextEdit;
    const QString plain = editor->toPlainText();
    if (plain.isEmpty()) {
        if (m_pReplyMenu->isVisible()) {
            m_pReplyMenu->hide();
        } else {
            const int menuHeight = m_pReplyMenu->sizeHint().height();
            const QPoint at = ui->m_sendBtn->pos() - QPoint(0, menuHeight);
            m_pReplyMenu->popup(ui->m_sendBtn->parentWidget()->mapToGlobal(at));
        }
        return;
    }
    if (plain.trimmed().isEmpty()) {
        editor->clear();
        return;
    }

    ChatMessageWriter::FontHeader header = ChatMessageWriter::editorFont(*editor);
    const SHOW_USER_INFO own = ShowDataManager::instance()->currentUserInfo();
    header.nickname = own.m_strNickName;
    header.manageLevel = own.m_nVestLevel;
    header.nobleLevel = own.m_nNobleLevel;
    const QString body = ChatMessageWriter::bodyFromEditorHtml(editor->toHtml());
    const QString text = ChatMessageWriter::messageText(header, body);
    editor->clear();
    SendOutChatText(text);
}

void ChatInfoEditWidget::SendOutChatText(QString text)
{
    // Hidden first: what this send finds out (a partner who cannot be
    // reached) is said in the prompt.
    hidePrompt();
    ShowDataManager* data = ShowDataManager::instance();
    const SHOW_USER_INFO own = data->currentUserInfo();
    // A text beyond the record's message field is cut at a whole character,
    // and the echo shows what was really sent.
    const QByteArray bytes = ChatMessageWriter::fitUtf8(text);
    const QString sent = QString::fromUtf8(bytes);

    if (m_bPublicChat) {
        SendGroupMsgRequest_t request{};
        request.from_user_id = static_cast<quint64>(own.m_nUserID);
        request.group_number = data->currentChannelId();
        request.group_type = kGroupType;
        request.message_type = kGroupMessageType;
        request.message_priority = kGroupPriority;
        request.message_len = static_cast<quint32>(kora::copyBytesBounded(request.message, bytes));
        const int seq = QGroupManger::instance()->Send_SendGroupMsgRequest(request);
        if (seq == 0) {
            promptPublicLineNotSent(0);
            return;
        }
        // Echoed once the service has taken it: a refused line never stands
        // in the chat as if it had gone out.
        m_awaitedPublicLines.insert(seq, AwaitedPublicLine{own.m_nUserID, sent});
        if (!m_pPublicAnswerTimer->isActive()) {
            m_pPublicAnswerTimer->start();
        }
        m_lastSendTime = std::chrono::steady_clock::now();
    } else {
        qint64 partnerId = 0;
        PRICHATUSER_INFO partner;
        const bool known = data->privateChatPartner(&partnerId, &partner);
        if (partnerId == 0) {
            return; // no partner chosen: nothing to send to
        }
        // The partner's address is asked for when the private chat opens and
        // arrives later; a line typed before it waits rather than being lost.
        // Lines already waiting for this partner go first.
        const bool waiting = m_waitingPriChatLines.contains(partnerId);
        if (known && !waiting) {
            if (partner.m_strMtsAddress.isEmpty()) {
                // The last answer said the partner is offline.
                promptPrivateLinesNotSent(partnerId, QStringLiteral("对方不在线。"));
            } else {
                sendPrivateLine(partner, sent);
            }
            return;
        }
        m_waitingPriChatLines[partnerId].append(sent);
        if (known) {
            SendWaitingPrivateLines();
        } else if (!waiting) {
            // Asked again for the first waiting line: the request made when
            // the chat opened may have failed before anything was typed, and
            // every waiting line must end sent or reported.
            requestPartnerAddress(partnerId);
        }
    }
}

void ChatInfoEditWidget::sendPrivateLine(const PRICHATUSER_INFO& partner, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const qint64 ownId = ShowDataManager::instance()->currentUserInfo().m_nUserID;
    SendMsgRequest_t request{};
    request.from_user_id = static_cast<quint64>(ownId);
    request.to_user_id = static_cast<quint64>(partner.m_nUserID);
    kora::copyBounded(request.mts_ip, partner.m_strMtsAddress.toLocal8Bit());
    request.mts_port = static_cast<quint32>(partner.m_nMtsPort);
    request.message_type = kPrivateMessageType;
    request.message_len = static_cast<quint32>(kora::copyBytesBounded(request.message, bytes));
    QUserManger::instance()->Send_SendMessageRequest(request);
    ShowGlobalSignal::instance()->private_ChatMessage(ownId, partner.m_nUserID, text);
}

void ChatInfoEditWidget::SendWaitingPrivateLines()
{
    if (m_waitingPriChatLines.isEmpty()) {
        return;
    }
    // The records are copied first and the lines sent afterwards: the sends
    // emit, and a send may change the waiting lines.
    QList<PRICHATUSER_INFO> arrived;
    {
        const QMap<qint64, PRICHATUSER_INFO> partners =
            ShowDataManager::instance()->privateChatPartners();
        for (auto it = m_waitingPriChatLines.cbegin(); it != m_waitingPriChatLines.cend(); ++it) {
            const auto found = partners.constFind(it.key());
            if (found != partners.constEnd()) {
                PRICHATUSER_INFO partner = found.value();
                partner.m_nUserID = it.key();
                arrived.append(partner);
            }
        }
    }
    for (const PRICHATUSER_INFO& partner : arrived) {
        const QStringList lines = m_waitingPriChatLines.take(partner.m_nUserID);
        // An answer without a transfer address means the partner is offline:
        // the lines cannot be delivered.
        if (partner.m_strMtsAddress.isEmpty()) {
            promptPrivateLinesNotSent(partner.m_nUserID, QStringLiteral("对方不在线。"));
            continue;
        }
        for (const QString& line : lines) {
            sendPrivateLine(partner, line);
        }
    }
}

void ChatInfoEditWidget::DropWaitingPrivateLines(qlonglong partnerId)
{
    if (!m_waitingPriChatLines.remove(partnerId)) {
        return;
    }
    promptPrivateLinesNotSent(partnerId, QStringLiteral("无法取得对方的地址。"));
}

void ChatInfoEditWidget::ForgetWaitingPrivateLines()
{
    // Lines typed in a room that has been left never go out, in no room,
    // and the answers to its public lines are not shown in the next one.
    m_waitingPriChatLines.clear();
    m_awaitedPublicLines.clear();
    m_pPublicAnswerTimer->stop();
}

void ChatInfoEditWidget::PublicLineAnswered(int seq, int result)
{
    const auto found = m_awaitedPublicLines.find(seq);
    if (found == m_awaitedPublicLines.end()) {
        return; // another window's group line, or one of a room left since
    }
    const AwaitedPublicLine line = found.value();
    m_awaitedPublicLines.erase(found);
    if (m_awaitedPublicLines.isEmpty()) {
        m_pPublicAnswerTimer->stop();
    }
    if (result == 0) {
        ShowGlobalSignal::instance()->public_ChatMessage(line.sender, line.text);
    } else {
        promptPublicLineNotSent(result);
    }
}

void ChatInfoEditWidget::publicAnswersOverdue()
{
    if (m_awaitedPublicLines.isEmpty()) {
        return;
    }
    m_awaitedPublicLines.clear();
    promptPublicLineNotSent(-1);
}

void ChatInfoEditWidget::requestPartnerAddress(qint64 partnerId)
{
    GetUserOnlineStateRequest_t request{};
    request.user_count = 1;
    request.user_id[0] = static_cast<quint64>(partnerId);
    QUserManger::instance()->Send_GetUserOnlineStateRequest(&request, kRoomPartnerMode);
}

void ChatInfoEditWidget::promptPrivateLinesNotSent(qint64 partnerId, const QString& reason)
{
    QString name = ShowDataManager::instance()->GetUserNickname(static_cast<quint64>(partnerId));
    if (name.isEmpty()) {
        name = QString::number(partnerId);
    } else if (name.size() > kPromptNameLength) {
        name = name.left(kPromptNameLength - 1) + QChar(0x2026);
    }
    showPrompt(QStringLiteral("私聊消息没有发给%1，").arg(name), reason);
}

// ---- Limits ------------------------------------------------------------------------

bool ChatInfoEditWidget::CheckChannelLimit()
{
    const int mode = ShowDataManager::instance()->GetChannelLimitType();
    const int level = ShowDataManager::instance()->currentUserInfo().m_nVestLevel;
    if ((mode == 1 && level <= 3) || (mode == 2 && level == 0)) {
        emit sigChannelLimitInput();
        return true;
    }
    return false;
}

bool ChatInfoEditWidget::CheckSendLimit()
{
    ShowDataManager* data = ShowDataManager::instance();
    const bool banned = data->isTextLimited(data->currentUserId());
    if (banned) {
        emit sigNoInputText();
    }
    return banned;
}

bool ChatInfoEditWidget::TalkTooMuch()
{
    ShowDataManager* data = ShowDataManager::instance();
    if (data->currentUserInfo().m_nVestLevel != 0) {
        return false;
    }
    const int limit = data->currentChannelInfo().m_channelSet.channelvisitorsendtextlength;
    // 0 until the room's settings have arrived: no limit yet, rather than
    // none of the guest's text at all.
    if (limit <= 0 || ui->m_chatTextEdit->toPlainText().size() <= limit) {
        return false;
    }
    showPrompt(QStringLiteral("你是游客，当前频道游客的输"),
               QStringLiteral("入内容不能超过%1个字").arg(limit));
    return true;
}

bool ChatInfoEditWidget::TalkTooFast()
{
    ShowDataManager* data = ShowDataManager::instance();
    const ChannelInfoAndSet settings = data->currentChannelInfo().m_channelSet;
    const int interval = settings.channellimitchatspeedtime;
    if (settings.channellimitchatspeedeffect == 2 || interval == 0) {
        return false;
    }
    const qint64 elapsed = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::steady_clock::now() - m_lastSendTime)
                               .count();
    const int level = data->currentUserInfo().m_nVestLevel;
    const int who = settings.channellimitchatspeedisclock;
    const bool limited =
        elapsed < interval && ((who == 1 && level < 3) || (who == 2 && level == 0));
    if (!limited) {
        return false;
    }
    showPrompt(QStringLiteral("你的说话速度太快了，请等待"),
               QStringLiteral("%1秒后再输入。").arg(interval - elapsed));
    return true;
}
