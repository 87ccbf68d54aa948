#pragma once

// The message transfer server: its login (user id + the token of the access
// login), keep-alive and logout, interest groups, private messages relayed
// to their receiver and group messages delivered to a group's interested
// users (a room's public chat among them), and the history of both.

#include "mts/LineWriter.h"
#include "net/FrameConnection.h"
#include "state/MessageHistory.h"
#include "state/ServiceState.h"

namespace kora::localservice {

class MtsProtocol
{
public:
    explicit MtsProtocol(ServiceState& state);

    // Reads the frame's body (see readRequestBody), then handles it under
    // the state lock.
    void onFrame(const FrameConnection::Pointer& connection, Frame& frame);
    void onClosed(const FrameConnection::Pointer& connection);
    // Hands out the lines still waiting and stops taking more: called once
    // the listener has stopped, before its event loops go.
    void finishLines() { m_lines.finish(); }

    // The requests this server answers besides its login, keep-alive and logout.
    static std::vector<std::uint16_t> commands();

    static constexpr std::uint16_t kBadRequest = 400;
    static constexpr std::uint16_t kRefused = 401;  // no session, or a wrong token
    static constexpr std::uint16_t kForbidden = 403;
    static constexpr std::uint16_t kMessageTooLong = 413;
    // A room line is refused for one reason, which its sender is told: the
    // user was barred from typing there, the room lets only its managers
    // type, or it bars its visitors (403: he is not in the room at all).
    static constexpr std::uint16_t kTypingBarred = 423;
    static constexpr std::uint16_t kManagersOnlyType = 424;
    static constexpr std::uint16_t kVisitorsMayNotType = 425;
    static constexpr std::uint16_t kTooMany = 429;
    static constexpr std::uint16_t kStoreFailed = 500; // nothing was kept or delivered

    // Longest message text the service relays (the client's own limit).
    static constexpr std::size_t kMaxMessageBytes = 8192;

private:
    void login(const FrameConnection::Pointer& connection, const Frame& frame);
    void logout(Session* session, FrameConnection& connection, const Frame& frame);
    void interest(Session* session, FrameConnection& connection, const Frame& frame, bool add);
    void privateMessage(Session* session, FrameConnection& connection, const Frame& frame);
    void groupMessage(Session* session, FrameConnection& connection, const Frame& frame);
    // The status that refuses the session's user a chat line to the group,
    // or 0 when he may send it.
    std::uint16_t writeRefusal(const Session& session, const GroupKey& group);
    // History queries (MtsProtocol_History.cpp).
    void historyCount(Session& session, FrameConnection& connection, const Frame& frame);
    void historyFromUser(Session& session, FrameConnection& connection, const Frame& frame);
    void groupHistory(Session& session, FrameConnection& connection, const Frame& frame);

    ServiceState& m_state;
    MessageHistory m_history; // guarded by the state lock, like the state
    // Stores, acknowledges and hands out the chat lines of groups and rooms.
    LineWriter m_lines{m_state, m_history};
};

} // namespace kora::localservice
