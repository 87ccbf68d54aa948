// The commands read from standard input.

#include "DataIntActGlobalSignal.h"
#include "RecordText.h"
#include "HostCommand.h"
#include "HostSession.h"
#include "QGroupManger.h"
#include "QUserManger.h"
#include "ShowDataManager.h"

namespace host {

namespace {

// The message type of a room's public chat line and of a private line
// inside a room.
constexpr quint32 kPublicChatType = 1;
// Room-private lines and friend messages go out through the same Send_SendMessageRequest; this
// type is what tells them apart.
constexpr quint32 kRoomPrivateType = 100;
// The message type of a message between friends (the chat windows').
constexpr quint32 kFriendMessageType = 0;

// Gives the word for error lines. None and Invalid have no word, and handleLine returns before it
// would ask for one.
QString commandName(CommandKind kind)
{
    switch (kind) {
    case CommandKind::Say:
        return QStringLiteral("say");
    case CommandKind::Pm:
        return QStringLiteral("pm");
    case CommandKind::Im:
        return QStringLiteral("im");
    case CommandKind::Gift:
        return QStringLiteral("gift");
    case CommandKind::Enter:
        return QStringLiteral("enter");
    case CommandKind::Leave:
        return QStringLiteral("leave");
    case CommandKind::Quit:
        return QStringLiteral("quit");
    case CommandKind::None:
    case CommandKind::Invalid:
        break;
    }
    return QStringLiteral("?");
}

} // namespace

// Reports and carries on: a bad command changes neither the phase nor the exit code. The command
// is printed as given, so a caller passing raw input must quote it first.
void HostSession::commandError(const QString& command, const QString& reason)
{
    print(
        QStringLiteral("host command-error command=%1 reason=%2").arg(command).arg(quoted(reason)));
}

// Runs one command according to the current phase. The checks go from the general to the
// particular: after the end nothing is answered, empty lines are skipped, malformed ones are
// reported in any other phase, and during quitting the remaining commands are refused by name.
void HostSession::handleLine(const QString& line)
{
    if (m_phase == Phase::Done) {
        return;
    }
    const HostCommand command = parseHostCommand(line);
    if (command.kind == CommandKind::None) {
        return;
    }
    if (command.kind == CommandKind::Invalid) {
        // Echoes at most 64 characters of the line, quoted because it is raw input.
        commandError(quoted(line.left(64)), command.error);
        return;
    }
    if (command.kind == CommandKind::Quit) {
        quit();
        return;
    }
    if (m_phase == Phase::Quitting) {
        commandError(commandName(command.kind), QStringLiteral("quitting"));
        return;
    }
    switch (command.kind) {
    case CommandKind::Say:
        say(command.text);
        break;
    case CommandKind::Pm:
        sendPrivate(command.id, command.text);
        break;
    case CommandKind::Im:
        sendFriendMessage(command.id, command.text);
        break;
    case CommandKind::Gift:
        sendGift(command.id, command.count, command.currency);
        break;
    case CommandKind::Enter:
        // Entering is possible only from Online. The reason tells the two other situations apart:
        // a room that must be left first, or a login that is not complete, as in LookingUp or
        // LoggingIn.
        if (m_phase != Phase::Online) {
            commandError(commandName(command.kind),
                         m_phase == Phase::InRoom || m_phase == Phase::Entering
                             ? QStringLiteral("leave the room first")
                             : QStringLiteral("not logged in"));
            break;
        }
        enterRoom(command.id);
        break;
    case CommandKind::Leave:
        leave();
        break;
    // Already handled above; listed so that the switch names every kind.
    case CommandKind::None:
    case CommandKind::Invalid:
    case CommandKind::Quit:
        break;
    }
}

void HostSession::handleLineTooLong()
{
    commandError(QStringLiteral("?"), QStringLiteral("line too long"));
}

// The end of input acts as a quit command. The phase check keeps it from starting a second logout
// when quit was the last line read.
void HostSession::handleEndOfInput()
{
    if (m_phase != Phase::Quitting && m_phase != Phase::Done) {
        print(QStringLiteral("host end-of-input"));
        quit();
    }
}

void HostSession::requestQuit()
{
    if (m_phase != Phase::Quitting && m_phase != Phase::Done) {
        print(QStringLiteral("host stop-requested"));
        quit();
    }
}

// Accepted only once the room is entered, not while entering. The target is the data layer's
// current channel, not m_wantedRoom. A sequence number of 0 means that the request did not go out;
// any other is printed.
void HostSession::say(const QString& text)
{
    if (!inRoom()) {
        commandError(QStringLiteral("say"), QStringLiteral("not in a room"));
        return;
    }
    SendGroupMsgRequest_t request{};
    request.from_user_id = m_userId;
    request.group_number = ShowDataManager::instance()->currentChannelId();
    request.group_type = kRoomGroupType;
    request.message_type = kPublicChatType;
    request.message_priority = 0;
    request.message_len = copyMessage(request.message, text.toUtf8());
    const int sequence = QGroupManger::instance()->Send_SendGroupMsgRequest(request);
    if (sequence == 0) {
        commandError(QStringLiteral("say"), QStringLiteral("not sent"));
        return;
    }
    print(QStringLiteral("host said seq=%1").arg(sequence));
}

// A private line needs the partner's address, so each line is queued first and sent from the
// queue. Say two lines go to a new partner: the first makes the list one long and asks for the
// address, the second makes it two long and just waits. Once the address is known, flushPrivate
// sends both in the order typed.
void HostSession::sendPrivate(quint64 userId, const QString& text)
{
    if (!inRoom()) {
        commandError(QStringLiteral("pm"), QStringLiteral("not in a room"));
        return;
    }
    if (userId == m_userId) {
        commandError(QStringLiteral("pm"), QStringLiteral("to oneself"));
        return;
    }
    // Appended even when the address is known, because flushPrivate takes its text only from this
    // list.
    m_pendingPrivate[userId].append(text);
    if (m_partners.contains(static_cast<qint64>(userId))) {
        flushPrivate(userId);
        return;
    }
    if (m_pendingPrivate.value(userId).size() > 1) {
        return; // the partner's address is already asked for
    }
    // The partner's message-transfer address first, as the room's private
    // chat does; the lines go once it is known.
    GetUserOnlineStateRequest_t request{};
    request.user_count = 1;
    request.user_id[0] = userId;
    if (QUserManger::instance()->Send_GetUserOnlineStateRequest(&request, 2) == 0) {
        // The entry must go along with the failed request. If it stayed, the next line would find
        // a list longer than one, take the address as asked for and wait without any request under
        // way.
        m_pendingPrivate.remove(userId);
        commandError(QStringLiteral("pm"), QStringLiteral("partner look-up not sent"));
    }
}

// Does nothing while the address is unknown or the session is not in the room; the lines then stay
// queued.
void HostSession::flushPrivate(quint64 userId)
{
    const auto partner = m_partners.constFind(static_cast<qint64>(userId));
    if (partner == m_partners.constEnd() || !inRoom()) {
        return;
    }
    // take() removes the list before sending, so no line is sent twice. A line that fails below is
    // reported and dropped, and the loop goes on with the next.
    const QStringList lines = m_pendingPrivate.take(userId);
    for (const QString& text : lines) {
        SendMsgRequest_t request{};
        request.from_user_id = m_userId;
        request.to_user_id = userId;
        copyText(request.mts_ip, partner->m_strMtsAddress.toLocal8Bit());
        request.mts_port = static_cast<std::uint32_t>(partner->m_nMtsPort);
        request.message_type = kRoomPrivateType;
        request.message_len = copyMessage(request.message, text.toUtf8());
        const int sequence = QUserManger::instance()->Send_SendMessageRequest(request);
        if (sequence == 0) {
            commandError(QStringLiteral("pm"), QStringLiteral("not sent"));
            continue;
        }
        print(QStringLiteral("host pm-sent to=%1 seq=%2").arg(userId).arg(sequence));
    }
}

// Needs a login but no room, so it also works in Online and while entering. Unlike sendPrivate it
// never waits for an address.
void HostSession::sendFriendMessage(quint64 userId, const QString& text)
{
    if (m_phase != Phase::Online && m_phase != Phase::Entering && m_phase != Phase::InRoom) {
        commandError(QStringLiteral("im"), QStringLiteral("not logged in"));
        return;
    }
    if (userId == m_userId) {
        commandError(QStringLiteral("im"), QStringLiteral("to oneself"));
        return;
    }
    // The service delivers by the receiver's id; the address is passed on
    // when the data library knows it, as the chat windows do.
    SendMsgRequest_t request{};
    request.from_user_id = m_userId;
    request.to_user_id = userId;
    int port = 0;
    QString address;
    // Without a known address the fields keep the zeros from the request's initialisation, and the
    // message is sent all the same.
    if (QUserManger::instance()->GetSendUserPortIp(port, address, static_cast<qint64>(userId))) {
        copyText(request.mts_ip, address.toLocal8Bit());
        request.mts_port = static_cast<std::uint32_t>(port);
    }
    request.message_type = kFriendMessageType;
    request.message_len = copyMessage(request.message, text.toUtf8());
    const int sequence = QUserManger::instance()->Send_SendMessageRequest(request);
    if (sequence == 0) {
        commandError(QStringLiteral("im"), QStringLiteral("not sent"));
        return;
    }
    print(QStringLiteral("host im-sent to=%1 seq=%2").arg(userId).arg(sequence));
}

void HostSession::sendGift(quint64 giftId, int count, int currency)
{
    if (!inRoom()) {
        commandError(QStringLiteral("gift"), QStringLiteral("not in a room"));
        return;
    }
    // The receiver is whoever is the current anchor at this moment; an id of 0 means that there is
    // none. The id serves this check and the printed line and is not passed to the gift request.
    const qint64 anchor = ShowDataManager::instance()->currentAnchorInfo().m_Anchor_id;
    if (anchor == 0) {
        commandError(QStringLiteral("gift"), QStringLiteral("no anchor on the microphone"));
        return;
    }
    // Says "sending" because the outcome is not known here: the line comes before the request, and
    // nothing is read back from the call.
    print(QStringLiteral("host gift-sending gift=%1 count=%2 anchor=%3")
              .arg(giftId)
              .arg(count)
              .arg(anchor));
    DataIntActGlobalSignal::instance()->SendGiftRequest(QString::number(giftId), count, currency);
}

// Also allowed while entering, so that an entry under way can be given up.
void HostSession::leave()
{
    if (m_phase != Phase::InRoom && m_phase != Phase::Entering) {
        commandError(QStringLiteral("leave"), QStringLiteral("not in a room"));
        return;
    }
    const quint64 roomId = ShowDataManager::instance()->currentChannelId();
    // Cleared before the exit request, so that a re-login does not bring the session back into the
    // room.
    m_wantedRoom = 0;
    print(QStringLiteral("host leaving room=%1").arg(roomId));
    // The data layer unregisters the room's groups, sends the exit request
    // and reports the room as left at once (UpDataUI_ExitChannel_signle).
    DataIntActGlobalSignal::instance()->ExitChannelRequest(m_userId, roomId, m_userId, 0);
}

// Leaves first, so that the exit request goes out ahead of the logout. The report of leaving is
// queued, so onLeft runs only after logout() has already set the phase to Quitting or Done.
void HostSession::quit()
{
    if (m_phase == Phase::InRoom || m_phase == Phase::Entering) {
        leave();
    }
    logout();
}

} // namespace host
