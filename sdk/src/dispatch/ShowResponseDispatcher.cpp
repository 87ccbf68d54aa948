/*
 * Finds the handler of a room frame by its command id and runs it with a context built for that
 * one call.
 */
#include "dispatch/ShowResponseDispatcher.h"

#include "dispatch/HandlerRegistry.h"
#include "transport/PacketHeader.h"

namespace kora::dispatch {

// Both references are kept, so the gate and the connection must outlive the dispatcher.
ShowResponseDispatcher::ShowResponseDispatcher(NotifyGate& notify, CKoraSocket& connection)
    : m_notify(notify), m_connection(connection)
{}

int ShowResponseDispatcher::Process(const char* frame, std::uint64_t login) const
{
    if (frame == nullptr) {
        return 0;
    }
    const Handler handler = findHandler(Table::Room, readHeader(frame).commandId);
    return handler != nullptr ? handler(Context{m_notify, m_connection, login}, frame) : 0;
}

} // namespace kora::dispatch
