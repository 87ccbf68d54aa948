#include "mts/MtsProtocol.h"

#include "ops/RequestBodies.h"
#include "util/Utf8Text.h"

#include "MessageTransferServer.pb.h"

#include <sstream>
#include <set>

namespace kora::localservice {
namespace {

constexpr std::uint16_t kRegisterInterest = 0x4211;
constexpr std::uint16_t kUnregisterInterest = 0x4212;
constexpr std::uint16_t kUplinkMessage = 0x4221;
constexpr std::uint16_t kDownlinkMessage = 0x4222;
constexpr std::uint16_t kUplinkGroupMessage = 0x4223;
constexpr std::uint16_t kGroupHistory = 0x4227;
constexpr std::uint16_t kHistoryCount = 0x4231;
constexpr std::uint16_t kHistoryFromUser = 0x4232;

// Message types that receivers take for the service's own notices (group
// and room notifications, member states): a client may not send them, or it
// could forge a gift or a kick in other users' rooms.
bool isServiceMessageType(std::uint32_t type)
{
    return (type >= 1001 && type <= 1009) || (type >= 2000 && type <= 2100) || type == 3001;
}

// The status that refuses a line's text, or 0 when it may go. A line is
// text: it is kept in the history and shown to others.
std::uint16_t lineRefusal(const std::string& message)
{
    if (message.size() > MtsProtocol::kMaxMessageBytes) {
        return MtsProtocol::kMessageTooLong;
    }
    return isAcceptableText(message, MtsProtocol::kMaxMessageBytes) ? 0 : MtsProtocol::kBadRequest;
}

} // namespace

MtsProtocol::MtsProtocol(ServiceState& state)
    : m_state(state)
    , m_history(state.store())
{
}

std::vector<std::uint16_t> MtsProtocol::commands()
{
    return {kRegisterInterest, kUnregisterInterest, kUplinkMessage, kUplinkGroupMessage,
            kGroupHistory,     kHistoryCount,       kHistoryFromUser};
}

void MtsProtocol::onFrame(const FrameConnection::Pointer& connection, Frame& frame)
{
    if (frame.header.kind == FrameKind::Answer) {
        return; // the client's acknowledgement of a push
    }
    // Read before the lock: what a peer sends costs no one else's wait.
    readRequestBody(Server::MessageTransfer, frame);
    auto guard = m_state.lock();
    Session* session = m_state.sessionOfMts(connection->id());
    switch (frame.header.commandId) {
    case Command::TransmitKeepAlive:
        connection->post(encodeAnswer(frame, kStatusOk));
        break;
    case Command::LoginMts:
        login(connection, frame);
        break;
    case Command::LogoutMts:
        logout(session, *connection, frame);
        break;
    case kRegisterInterest:
        interest(session, *connection, frame, true);
        break;
    case kUnregisterInterest:
        interest(session, *connection, frame, false);
        break;
    case kUplinkMessage:
        privateMessage(session, *connection, frame);
        break;
    case kUplinkGroupMessage:
        groupMessage(session, *connection, frame);
        break;
    case kHistoryCount:
    case kHistoryFromUser:
    case kGroupHistory:
        if (!session) {
            connection->post(encodeAnswer(frame, kRefused));
        } else if (frame.header.commandId == kHistoryCount) {
            historyCount(*session, *connection, frame);
        } else if (frame.header.commandId == kHistoryFromUser) {
            historyFromUser(*session, *connection, frame);
        } else {
            groupHistory(*session, *connection, frame);
        }
        break;
    default:
        // Junk from a peer is logged once per connection, not once per
        // frame, and counted when many connections send it.
        if (connection->firstUnservedCommand()) {
            std::ostringstream line;
            line << "command 0x" << std::hex << frame.header.commandId << std::dec << " from "
                 << connection->peerAddress()
                 << " is not served (further ones on this connection are not logged)";
            connection->log().note("connections sent commands that are not served", line.str());
        }
        break;
    }
}

void MtsProtocol::onClosed(const FrameConnection::Pointer& connection)
{
    auto guard = m_state.lock();
    if (Session* session = m_state.sessionOfMts(connection->id())) {
        m_state.unbindMts(*session);
    }
}

void MtsProtocol::login(const FrameConnection::Pointer& connection, const Frame& frame)
{
    lumo_mts::LoginRequest request;
    if (!parseBody(frame, request)) {
        connection->post(encodeAnswer(frame, kBadRequest));
        return;
    }
    Session* session = m_state.session(request.user_id());
    if (!session || !m_state.tokenValid(request.user_id(), request.token())) {
        connection->post(encodeAnswer(frame, kRefused));
        return;
    }
    // A later message-transfer login of the same session replaces the
    // earlier connection (the client logs in again after a reconnect).
    if (session->mts && session->mts != connection) {
        session->mts->close();
    }
    m_state.bindMts(*session, connection);
    connection->post(encodeAnswer(frame, kStatusOk));
}

void MtsProtocol::logout(Session* session, FrameConnection& connection, const Frame& frame)
{
    lumo_mts::LogoutRequest request;
    if (!parseBody(frame, request)) {
        connection.post(encodeAnswer(frame, kBadRequest));
        return;
    }
    if (!session || session->userId != request.user_id()) {
        connection.post(encodeAnswer(frame, kRefused));
        return;
    }
    connection.post(encodeAnswer(frame, kStatusOk));
    m_state.unbindMts(*session);
}

void MtsProtocol::interest(Session* session, FrameConnection& connection, const Frame& frame,
                           bool add)
{
    lumo_mts::RegisterInterestGroupIdRequest request; // same layout as the unregistration
    if (!parseBody(frame, request)) {
        connection.post(encodeAnswer(frame, kBadRequest));
        return;
    }
    if (!session) {
        connection.post(encodeAnswer(frame, kRefused));
        return;
    }
    if (request.user_id() != session->userId) {
        connection.post(encodeAnswer(frame, kForbidden));
        return;
    }
    std::set<GroupKey> interests = session->interests;
    for (const lumo_im_group::GroupId& id : request.groupid_list()) {
        const GroupKey group{id.number(), static_cast<std::uint32_t>(id.type())};
        if (add) {
            interests.insert(group);
        } else {
            interests.erase(group);
        }
    }
    // Each interest costs a look-up on every delivery: a client may not
    // register without bound.
    if (interests.size() > kMaxInterests) {
        connection.post(encodeAnswer(frame, kTooMany));
        return;
    }
    session->interests = std::move(interests);
    connection.post(encodeAnswer(frame, kStatusOk));
}

void MtsProtocol::privateMessage(Session* session, FrameConnection& connection,
                                 const Frame& frame)
{
    lumo_mts::UplinkMessageRequest request;
    if (!parseBody(frame, request)) {
        connection.post(encodeAnswer(frame, kBadRequest));
        return;
    }
    if (!session) {
        connection.post(encodeAnswer(frame, kRefused));
        return;
    }
    if (request.from_user_id() != session->userId || !m_state.seed().user(request.to_user_id())) {
        connection.post(encodeAnswer(frame, kForbidden));
        return;
    }
    if (const std::uint16_t refused = lineRefusal(request.message())) {
        connection.post(encodeAnswer(frame, refused));
        return;
    }
    if (!m_state.budgets().allow(session->userId, Budget::Lines)) {
        connection.post(encodeAnswer(frame, kTooMany));
        return;
    }
    lumo_mts::DownlinkMessageRequest downlink;
    downlink.set_from_user_id(session->userId);
    downlink.set_to_user_id(request.to_user_id());
    downlink.set_message_pts(ServiceState::now());
    downlink.set_message(request.message());
    downlink.set_message_type(request.message_type());
    // Kept for the history either way, before it goes out: a line the store
    // refuses is neither delivered nor acknowledged, and its sender keeps
    // the connection. A receiver without a message-transfer connection
    // finds it there as unread.
    const Session* receiver = m_state.session(request.to_user_id());
    const bool online = receiver && receiver->mts;
    std::int64_t id = 0;
    try {
        id = m_history.addPrivate(downlink, !online);
    } catch (const StoreError& e) {
        noteStoreFailure(connection.log(), e);
        connection.post(encodeAnswer(frame, kStoreFailed));
        return;
    }
    if (online
        && !m_state.pushToMts(request.to_user_id(), encodePush(kDownlinkMessage, downlink))) {
        // The receiver's connection is going: the line waits for him.
        try {
            m_history.markUnread(id);
        } catch (const StoreError& e) {
            noteStoreFailure(connection.log(), e);
        }
    }
    connection.post(encodeAnswer(frame, kStatusOk));
}

std::uint16_t MtsProtocol::writeRefusal(const Session& session, const GroupKey& group)
{
    if (group.type == kImGroupType) {
        // A group whose talk mode is set hears only its owner and managers.
        const auto member = m_state.store().member(group.number, session.userId);
        const auto stored = m_state.store().group(group.number);
        return member && stored && (stored->talkMode == 0 || member->role >= 1) ? 0 : kForbidden;
    }
    if (group.type != kRoomGroupType || session.roomId != group.number) {
        return kForbidden;
    }
    const SeedRoom* room = m_state.seed().room(group.number);
    if (!room) {
        return kForbidden;
    }
    for (const SeedBlackListEntry& entry : room->blackList) {
        if (entry.userId == session.userId) {
            return kForbidden;
        }
    }
    RoomLive& live = m_state.live(group.number);
    if (live.typingLimited.count(session.userId)) {
        return kTypingBarred;
    }
    const std::uint32_t level = m_state.manageLevel(group.number, session.userId);
    switch (live.writeLimit) {
    case 1:
        return level >= 4 ? 0 : kManagersOnlyType;
    case 2:
        return level > 0 ? 0 : kVisitorsMayNotType;
    default:
        return 0;
    }
}

void MtsProtocol::groupMessage(Session* session, FrameConnection& connection, const Frame& frame)
{
    lumo_mts::UplinkGroupMessageRequest request;
    if (!parseBody(frame, request)) {
        connection.post(encodeAnswer(frame, kBadRequest));
        return;
    }
    if (!session) {
        connection.post(encodeAnswer(frame, kRefused));
        return;
    }
    const GroupKey group{request.group_id().number(),
                         static_cast<std::uint32_t>(request.group_id().type())};
    // A room's chat is for the users inside it who may type there; a
    // group's for its members. Other group types carry only the service's
    // own notices: a client could otherwise make a history for any number.
    std::uint16_t refusal = kForbidden;
    if (request.from_user_id() == session->userId
        && !isServiceMessageType(request.message_type())) {
        refusal = writeRefusal(*session, group);
    }
    if (refusal != 0) {
        connection.post(encodeAnswer(frame, refusal));
        return;
    }
    if (const std::uint16_t refused = lineRefusal(request.message())) {
        connection.post(encodeAnswer(frame, refused));
        return;
    }
    if (!m_state.budgets().allow(session->userId, Budget::Lines)) {
        connection.post(encodeAnswer(frame, kTooMany));
        return;
    }
    // Stored before it is acknowledged (a line the client was told about
    // survives a kill of the service) and delivered after, in the order the
    // lines were checked here: see LineWriter.
    m_lines.add(LineWriter::Line{
        group,
        downlinkGroupMessage(group, session->userId, request.message(), request.message_type()),
        connection.shared_from_this(), encodeAnswer(frame, kStatusOk),
        encodeAnswer(frame, kStoreFailed),
        group.type == kRoomGroupType && group.number != kAllRoomsGroup
            ? m_state.roomRecipients(group.number)
            : std::make_shared<const std::vector<FrameConnection::Pointer>>(
                  m_state.groupRecipients(group, session->userId))});
}

} // namespace kora::localservice
