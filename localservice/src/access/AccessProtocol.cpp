/*
 * Handles what arrives on an access connection: it answers keep-alives, opens and ends sessions,
 * and passes the remaining requests to the room service or the instant-messaging queries. Frames
 * and closed connections are both handled under the state lock, so the private methods expect it
 * to be held already. A session is found by its connection when a frame arrives, and by its user
 * when a new login pushes an older one out. Logout, a lost connection and a replaced login all end
 * a session through the same method.
 */
#include "access/AccessProtocol.h"

#include "ops/RequestBodies.h"
#include "rooms/RoomProfiles.h"

#include "terminal_protocol.pb.h"

#include <Poco/Net/SocketAddress.h>

#include <charconv>
#include <sstream>

namespace kora::localservice {
namespace {

// A login name may also be the user's id or public number in decimal.
const SeedUser* findLoginUser(const SeedStore& seed, const std::string& name)
{
    // The login name is tried first, so a login made of digits wins over another user's id with
    // the same number.
    if (const SeedUser* user = seed.userByLogin(name)) {
        return user;
    }
    std::uint64_t number = 0;
    const auto result = std::from_chars(name.data(), name.data() + name.size(), number);
    // The whole name must be one nonzero decimal number that fits 64 bits; "12x" and "0" find
    // nobody.
    if (result.ec != std::errc() || result.ptr != name.data() + name.size() || number == 0) {
        return nullptr;
    }
    if (const SeedUser* user = seed.user(number)) {
        return user;
    }
    // The public number comes last: if 700 is one user's id and another's lumoid, the first is
    // chosen.
    for (const SeedUser& user : seed.users()) {
        if (user.lumoid == number) {
            return &user;
        }
    }
    return nullptr;
}

void setResult(TerminalProtocol::Result* result, std::uint32_t code, const std::string& msg)
{
    result->set_code(code);
    result->set_msg(msg);
}

} // namespace

AccessProtocol::AccessProtocol(ServiceState& state, ImQueries& im, RoomService& rooms)
    : m_state(state)
    , m_im(im)
    , m_rooms(rooms)
{
}

void AccessProtocol::onFrame(const FrameConnection::Pointer& connection, Frame& frame)
{
    // Frames of kind 2 from a client acknowledge our pushes: nothing to do.
    if (frame.header.kind == FrameKind::Answer) {
        return;
    }
    // Read before the lock: what a peer sends costs no one else's wait.
    readRequestBody(Server::Access, frame);
    auto guard = m_state.lock();
    const std::uint16_t command = frame.header.commandId;
    // Keep-alives and logins come before the session lookup because neither needs a session.
    if (command == Command::AccessKeepAlive) {
        connection->post(encodeAnswer(frame, kStatusOk));
        return;
    }
    if (command == Command::Login) {
        login(connection, frame);
        return;
    }
    // Null before a login. That is no error yet: logout and ImQueries::handle answer it
    // themselves.
    Session* session = m_state.sessionOfAccess(connection->id());
    if (command == Command::Logout) {
        logout(session, *connection, frame);
        return;
    }
    const bool served = isRoomCommand(command) ? m_rooms.handle(session, *connection, frame)
                                               : m_im.handle(session, *connection, frame);
    // Junk from a peer is logged once per connection, not once per frame,
    // and counted when many connections send it.
    if (!served && connection->firstUnservedCommand()) {
        std::ostringstream line;
        line << "command 0x" << std::hex << command << std::dec << " from "
             << connection->peerAddress()
             << " is not served (further ones on this connection are not logged)";
        connection->log().note("connections sent commands that are not served", line.str());
    }
}

void AccessProtocol::onClosed(const FrameConnection::Pointer& connection)
{
    auto guard = m_state.lock();
    // Looked up by connection, not by user: when a pushed-out connection finally closes, its user
    // may already have a newer session on another one.
    if (Session* session = m_state.sessionOfAccess(connection->id())) {
        endSession(*session, roomserver::close_default);
    }
}

void AccessProtocol::login(const FrameConnection::Pointer& connection, const Frame& frame)
{
    TerminalProtocol::LoginRequest request;
    TerminalProtocol::LoginResponse reply;
    // Until the credentials are accepted no session is touched, so a failed second login leaves
    // the current one running.
    if (!parseBody(frame, request)) {
        setResult(reply.mutable_result(), kBadLoginRequest, "bad login request");
        connection->post(encodeAnswer(frame, kBadLoginRequest, reply));
        return;
    }
    const SeedUser* user = findLoginUser(m_state.seed(), request.login_name());
    // An unknown name and a wrong password get the same answer.
    if (!user || user->password != request.password()) {
        setResult(reply.mutable_result(), kWrongCredentials, "wrong user name or password");
        connection->post(encodeAnswer(frame, kWrongCredentials, reply));
        return;
    }
    // A second login on this connection replaces whoever was logged in here.
    if (Session* current = m_state.sessionOfAccess(connection->id())) {
        // This has to come before the lookup by user id. When the same user logs in again on this
        // connection, that lookup then finds no session, and the connection does not push itself
        // out.
        endSession(*current, roomserver::close_default);
    }
    // A login elsewhere pushes the earlier one out.
    if (Session* earlier = m_state.session(user->id)) {
        // Both pointers are copied because endSession closes the session, after which earlier must
        // not be used.
        const FrameConnection::Pointer oldAccess = earlier->access;
        const FrameConnection::Pointer oldMts = earlier->mts;
        TerminalProtocol::KickUserOffline kick;
        setResult(kick.mutable_result(), 0, "logged in elsewhere");
        try {
            // The notice names the new login's address. If that cannot be parsed, it still goes
            // out, with an empty address and port 0.
            const Poco::Net::SocketAddress from(connection->peerAddress());
            kick.set_ip(from.host().toString());
            kick.set_port(from.port());
        } catch (const Poco::Exception&) {
            kick.set_ip(std::string());
            kick.set_port(0);
        }
        endSession(*earlier, roomserver::close_self_repeat);
        oldAccess->post(encodePush(Command::KickUserOffline, kick));
        // Closing waits for the queue so that the kick notice just posted can still go out. The
        // transfer connection, which may be null, gets no such notice and is closed at once.
        oldAccess->closeAfterFlush();
        if (oldMts) {
            oldMts->close();
        }
    }
    Session& session = m_state.openSession(user->id, connection);
    // Set before announcePresence, which reads both values from the session.
    session.terminalType = request.terminal_type();
    session.onlineState = request.online_state();

    setResult(reply.mutable_result(), 0, "ok");
    reply.set_user_id(user->id);
    reply.set_lumo_number(user->lumoid);
    reply.set_nick_name(user->nickName);
    reply.set_avatar_id(user->avatarId);
    reply.set_avatar(user->avatar);
    reply.set_token(session.token);
    reply.set_mts_ip(m_state.endpoints().host);
    reply.set_mts_port(m_state.endpoints().mtsPort);
    connection->post(encodeAnswer(frame, kStatusOk, reply));
    m_im.announcePresence(user->id, true);
}

void AccessProtocol::logout(Session* session, FrameConnection& connection, const Frame& frame)
{
    TerminalProtocol::LogoutRequest request;
    TerminalProtocol::LogoutResponse reply;
    if (!parseBody(frame, request)) {
        setResult(reply.mutable_result(), kBadLoginRequest, "bad logout request");
        connection.post(encodeAnswer(frame, kBadLoginRequest, reply));
        return;
    }
    reply.set_user_id(request.user_id());
    // A missing session and another user's id are refused alike, and the session stays as it was.
    if (!session || session->userId != request.user_id()) {
        setResult(reply.mutable_result(), RoomService::kNotLoggedIn, "not logged in");
        connection.post(encodeAnswer(frame, RoomService::kNotLoggedIn, reply));
        return;
    }
    setResult(reply.mutable_result(), 0, "ok");
    connection.post(encodeAnswer(frame, kStatusOk, reply));
    endSession(*session, roomserver::close_default);
}

void AccessProtocol::endSession(Session& session, roomserver::close_type closeType)
{
    // Copied first, since the session must not be used after closeSession. Leaving the room needs
    // the session still open, while the announcement comes after closing so that it finds none and
    // reports the user offline.
    const std::uint64_t userId = session.userId;
    leaveRoom(m_state, session, userId, closeType);
    m_state.closeSession(userId);
    m_im.announcePresence(userId, false);
}

} // namespace kora::localservice
