#pragma once

// The room server's side of the access connection: entering and leaving
// rooms, the black list, gifts, and the room queries a client sends after it
// has entered. Each request gets one answer with the request's command id and
// sequence number; changes are told to the room through ServiceState.

#include "net/FrameConnection.h"
#include "state/ServiceState.h"

#include <cstdint>
#include <map>

namespace google::protobuf {
class MessageLite;
}

namespace kora::localservice {

class RoomService
{
public:
    explicit RoomService(ServiceState& state);

    // A room request (command 0x3001 to 0x3FFF) of the access connection
    // `connection`, whose session is `session` (null before login). Called
    // with the state lock held. Returns false for a command it does not serve.
    bool handle(Session* session, FrameConnection& connection, const Frame& frame);

    // Statuses of refused room requests.
    static constexpr std::uint16_t kBadRequest = 400;
    static constexpr std::uint16_t kNotLoggedIn = 401;
    static constexpr std::uint16_t kPaymentRequired = 402;
    static constexpr std::uint16_t kForbidden = 403;
    static constexpr std::uint16_t kNotFound = 404;
    static constexpr std::uint16_t kBlackListed = 451;

private:
    using Handler = void (RoomService::*)(Session&, FrameConnection&, const Frame&);

    // Entering, leaving, black list and gifts (RoomService.cpp).
    void enterChannel(Session&, FrameConnection&, const Frame&);
    void exitChannel(Session&, FrameConnection&, const Frame&);
    void channelBlackList(Session&, FrameConnection&, const Frame&);
    void sendGift(Session&, FrameConnection&, const Frame&);
    void accountBalance(Session&, FrameConnection&, const Frame&);

    // Read-only queries (RoomService_Queries.cpp).
    void showUserInfo(Session&, FrameConnection&, const Frame&);
    void onlineUsers(Session&, FrameConnection&, const Frame&);
    void giftCatalogue(Session&, FrameConnection&, const Frame&);
    void micState(Session&, FrameConnection&, const Frame&);
    void micQueue(Session&, FrameConnection&, const Frame&);
    void channelInfo(Session&, FrameConnection&, const Frame&);
    void channelNotice(Session&, FrameConnection&, const Frame&);
    void channelManagers(Session&, FrameConnection&, const Frame&);
    void anchorInfo(Session&, FrameConnection&, const Frame&);
    void controlTable(Session&, FrameConnection&, const Frame&);
    void writeLimit(Session&, FrameConnection&, const Frame&);
    void limitUsers(Session&, FrameConnection&, const Frame&);
    void vipUsers(Session&, FrameConnection&, const Frame&);
    void expendTopUsers(Session&, FrameConnection&, const Frame&);
    void carConfig(Session&, FrameConnection&, const Frame&);
    void amusementTask(Session&, FrameConnection&, const Frame&);
    void supportTeams(Session&, FrameConnection&, const Frame&);
    void intimate(Session&, FrameConnection&, const Frame&);
    void userBlackList(Session&, FrameConnection&, const Frame&);
    void collections(Session&, FrameConnection&, const Frame&);
    void visitRecords(Session&, FrameConnection&, const Frame&);
    void unionChannels(Session&, FrameConnection&, const Frame&);
    // Requests that would change the seed's rooms or profiles.
    void refuseChange(Session&, FrameConnection&, const Frame&);

    static void answer(FrameConnection& connection, const Frame& request, std::uint16_t status,
                       const google::protobuf::MessageLite& body);
    static void refuse(FrameConnection& connection, const Frame& request, std::uint16_t status);
    // Parses the request's body; a body that does not parse is answered 400.
    template <typename Message>
    static bool readRequest(FrameConnection& connection, const Frame& frame, Message& message)
    {
        if (parseBody(frame, message)) {
            return true;
        }
        refuse(connection, frame, kBadRequest);
        return false;
    }

    ServiceState& m_state;
    std::map<std::uint16_t, Handler> m_handlers;
};

} // namespace kora::localservice
