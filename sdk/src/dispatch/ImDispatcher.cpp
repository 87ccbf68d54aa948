/*
 * Reports a received frame to the receiver, then picks a table by frame kind and runs the
 * registered handler. The report comes first, so frames with an unknown kind or command are
 * reported too.
 */
#include "dispatch/ImDispatcher.h"

#include "IKoraCallBackNotify.h"
#include "dispatch/HandlerRegistry.h"
#include "transport/NotifyGate.h"
#include "transport/PacketHeader.h"

namespace kora::dispatch {

ImDispatcher::ImDispatcher(NotifyGate& notify, CKoraSocket& connection)
    : m_notify(notify), m_connection(connection)
{}

int ImDispatcher::Process(const char* frame, std::uint64_t login) const
{
    if (frame == nullptr) {
        return 0;
    }
    const PacketHeader header = readHeader(frame);
    m_notify.call([&](IKoraCallBackNotify& n) {
        n.OnCmdResponseRecv(header.commandId, header.status, "message received from server");
    });
    // Keep-alive answers end here, after the report and without a table lookup.
    if (header.commandId == Command::AccessKeepAlive) {
        return 1;
    }
    Table table;
    if (header.kind == FrameKind::Request || header.kind == FrameKind::Push) {
        table = Table::Push;
    } else if (header.kind == FrameKind::Answer) {
        table = Table::Answer;
    } else {
        return 0;
    }
    const Handler handler = findHandler(table, header.commandId);
    if (handler == nullptr) {
        return 0;
    }
    // A 0 can also come from a handler that ran, as the transfer logout handler does.
    return handler(Context{m_notify, m_connection, login}, frame);
}

} // namespace kora::dispatch
