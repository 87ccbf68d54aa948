#pragma once

// The access server: the login that opens a session, its keep-alive and
// logout, and the routing of the other requests of the access connection to
// the instant-messaging queries and the room service.

#include "access/ImQueries.h"
#include "net/FrameConnection.h"
#include "rooms/RoomService.h"
#include "state/ServiceState.h"

#include "roomserver-v1.74.pb.h"

namespace kora::localservice {

class AccessProtocol
{
public:
    AccessProtocol(ServiceState& state, ImQueries& im, RoomService& rooms);

    // Reads the frame's body (see readRequestBody), then handles it under
    // the state lock.
    void onFrame(const FrameConnection::Pointer& connection, Frame& frame);
    // The connection is gone: its session ends (the user leaves its room).
    void onClosed(const FrameConnection::Pointer& connection);

    // Result codes of refused logins (in the answer's result and status).
    static constexpr std::uint32_t kBadLoginRequest = 400;
    static constexpr std::uint32_t kWrongCredentials = 401;

private:
    void login(const FrameConnection::Pointer& connection, const Frame& frame);
    void logout(Session* session, FrameConnection& connection, const Frame& frame);
    // Leaves the room, tells the friends and forgets the session.
    void endSession(Session& session, roomserver::close_type closeType);

    ServiceState& m_state;
    ImQueries& m_im;
    RoomService& m_rooms;
};

} // namespace kora::localservice
