#pragma once

#include <cstdint>

namespace kora {
class CKoraSocket;
class NotifyGate;
} // namespace kora

namespace kora::dispatch {

// The decoder of room-server answers (commands 0x3001..0x3FFF): it goes by
// the command id alone, to the handler registered in the room table.
class ShowResponseDispatcher
{
public:
    ShowResponseDispatcher(NotifyGate& notify, CKoraSocket& connection);

    // The handler's result, or 0 for a command without a handler. `login`:
    // the number of the login the frame's connection was opened for (0: the
    // login under way).
    int Process(const char* frame, std::uint64_t login = 0) const;

private:
    NotifyGate& m_notify;
    CKoraSocket& m_connection;
};

} // namespace kora::dispatch
