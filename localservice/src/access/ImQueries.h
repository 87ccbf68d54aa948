#pragma once

// The instant-messaging requests of the access connection that the seed can
// answer: friends, their profiles and online states, the branch list, the
// group list and the change of the own online state.

#include "net/FrameConnection.h"
#include "state/ServiceState.h"

#include <cstdint>
#include <map>

namespace kora::localservice {

class ImQueries
{
public:
    explicit ImQueries(ServiceState& state);

    // Called with the state lock held; false for a command it does not serve.
    bool handle(Session* session, FrameConnection& connection, const Frame& frame);

    // Tells the online friends of `userId` its state (0x4115 on their access
    // connections). `online` false announces it gone.
    void announcePresence(std::uint64_t userId, bool online);

    // Online states as this service uses them.
    static constexpr std::uint32_t kOffline = 0;
    static constexpr std::uint32_t kOnline = 1;

private:
    using Handler = void (ImQueries::*)(Session&, FrameConnection&, const Frame&);

    void friendIds(Session&, FrameConnection&, const Frame&);
    void friendBasicInfo(Session&, FrameConnection&, const Frame&);
    void userInfo(Session&, FrameConnection&, const Frame&);
    void onlineStates(Session&, FrameConnection&, const Frame&);
    void groupList(Session&, FrameConnection&, const Frame&);
    void branchList(Session&, FrameConnection&, const Frame&);
    void changeOnlineState(Session&, FrameConnection&, const Frame&);

    ServiceState& m_state;
    std::map<std::uint16_t, Handler> m_handlers;
};

} // namespace kora::localservice
