#pragma once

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

    // The handler's result, or 0 for a command without a handler.
    int Process(const char* frame) const;

private:
    NotifyGate& m_notify;
    CKoraSocket& m_connection;
};

} // namespace kora::dispatch
