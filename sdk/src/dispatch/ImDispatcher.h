#pragma once

#include <cstdint>

namespace kora {
class CKoraSocket;
class NotifyGate;
} // namespace kora

namespace kora::dispatch {

// The decoder of every frame outside the room-answer range: it reports the
// frame (OnCmdResponseRecv), then hands it to the handler registered for its
// command id in the push table (kind 1 or 9) or the answer table (kind 2).
class ImDispatcher
{
public:
    ImDispatcher(NotifyGate& notify, CKoraSocket& connection);

    // 1 for the access keep-alive answer, the handler's result otherwise, 0
    // when no handler matches. `login`: the number of the login the frame's
    // connection was opened for (0: the login under way).
    int Process(const char* frame, std::uint64_t login = 0) const;

private:
    NotifyGate& m_notify;
    CKoraSocket& m_connection;
};

} // namespace kora::dispatch
