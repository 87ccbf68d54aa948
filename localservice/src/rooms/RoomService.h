#pragma once

// The room server's side of the access connection: entering and leaving
// rooms, the black list, gifts, and the room queries a client sends after it
// has entered. Each request gets one answer with the request's command id and
// sequence number; changes are told to the room through ServiceState.

#include "net/FrameConnection.h"
#include "rooms/RightsTable.h"
#include "roomserver-v1.74.pb.h"
#include "state/ServiceState.h"

#include <cstdint>
#include <map>
#include <vector>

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
    static constexpr std::uint16_t kConflict = 409;
    static constexpr std::uint16_t kTooMany = 429;
    static constexpr std::uint16_t kStoreFailed = 500;

    // Every room request this service answers, with its handler.
    std::vector<std::uint16_t> commands() const;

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

    // Changes a manager makes (RoomService_Admin.cpp).
    void setChannelInfo(Session&, FrameConnection&, const Frame&);
    void setUserInfo(Session&, FrameConnection&, const Frame&);
    void setChannelBlackList(Session&, FrameConnection&, const Frame&);
    void setChannelNotice(Session&, FrameConnection&, const Frame&);
    void setManageLevel(Session&, FrameConnection&, const Frame&);
    void kickUser(Session&, FrameConnection&, const Frame&);
    void setBroadcast(Session&, FrameConnection&, const Frame&);
    void setLimitUser(Session&, FrameConnection&, const Frame&);
    void setWriteLimit(Session&, FrameConnection&, const Frame&);

    // The microphones (RoomService_Mic.cpp).
    void micState(Session&, FrameConnection&, const Frame&);
    void micQueue(Session&, FrameConnection&, const Frame&);
    void controlMicQueue(Session&, FrameConnection&, const Frame&);
    void controlMenuMic(Session&, FrameConnection&, const Frame&);
    void freeVoiceUsers(Session&, FrameConnection&, const Frame&);
    void requestFreeVoice(Session&, FrameConnection&, const Frame&);

    // What a viewer does for an anchor or for itself (RoomService_Fans.cpp).
    void giveFlowers(Session&, FrameConnection&, const Frame&);
    void giveHeart(Session&, FrameConnection&, const Frame&);
    void setLiveNotify(Session&, FrameConnection&, const Frame&);
    void setCollection(Session&, FrameConnection&, const Frame&);
    void setUserBlackList(Session&, FrameConnection&, const Frame&);
    void shoutTrumpet(Session&, FrameConnection&, const Frame&);
    void notifyLiveStart(Session&, FrameConnection&, const Frame&);

    // Configuration tables (RoomService_Config.cpp).
    void giftConfig(Session&, FrameConnection&, const Frame&);
    void giftInfo(Session&, FrameConnection&, const Frame&);
    void vestLevel(Session&, FrameConnection&, const Frame&);
    void vipLevel(Session&, FrameConnection&, const Frame&);
    void nobleLevel(Session&, FrameConnection&, const Frame&);
    void anchorLevel(Session&, FrameConnection&, const Frame&);

    static void answer(FrameConnection& connection, const Frame& request, std::uint16_t status,
                       const google::protobuf::MessageLite& body);
    static void refuse(FrameConnection& connection, const Frame& request, std::uint16_t status);
    // The answers that carry their status alone (kicks, broadcasts).
    static void answerStatus(FrameConnection& connection, const Frame& request,
                             std::uint16_t status)
    {
        refuse(connection, request, status);
    }
    // The plain command answer (cmd_resp). A refusal carries its status both
    // in the frame and as the processing flag, which clients read as "not
    // done" whenever it is not 0.
    static void answerCommand(FrameConnection& connection, const Frame& request,
                              std::uint16_t status, std::uint64_t uid, std::uint64_t channelId,
                              std::uint64_t anchorId = 0);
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

    // Whether the user's manage level in the room holds the right.
    bool mayUse(std::uint64_t roomId, std::uint64_t userId, Right right) const;
    // Whether `operatorId` may use the right on `targetId` in the room: the
    // operator holds it, is someone else and ranks above the target, and the
    // target is not the room's owner.
    bool mayManage(std::uint64_t roomId, std::uint64_t operatorId, std::uint64_t targetId,
                   Right right) const;
    // Whether the session's user, asking as `operatorId`, may use the right
    // on `targetId` in the room: kStatusOk, or the status to refuse with
    // (404 no such room or user, 403 not allowed).
    std::uint16_t sanctionStatus(const Session& session, std::uint64_t roomId,
                                 std::uint64_t operatorId, std::uint64_t targetId,
                                 Right right) const;
    // Stores the room as it is now in the world.
    void saveRoom(std::uint64_t roomId);
    // Carry out a queue command of the session's user, or say why not: the
    // status to answer with (RoomService_Mic.cpp).
    std::uint16_t queueCommandStatus(const Session& session, const roomserver::control_mic& request);
    std::uint16_t menuCommandStatus(const Session& session,
                                    const roomserver::mic_control_menu& request);
    // Hearts given today per user: day number and count.
    std::map<std::uint64_t, std::pair<std::uint32_t, std::uint32_t>> m_hearts;

    ServiceState& m_state;
    const RightsTable m_rights;
    std::map<std::uint16_t, Handler> m_handlers;
};

} // namespace kora::localservice
