#pragma once

// Connections by name from the room hub's request signals to the room data
// manager's slots. A row names the signal and the slot; the slot is looked
// up with the signal's own parameter list, so the two always agree. A slot
// that the receiver does not declare is reported, not connected.

#include <QByteArrayList>
#include <QObject>

#include <cstddef>

namespace showconnect {

struct ConnectionRow
{
    const char* signalName;
    const char* slotName;
};

// Web requests (InitSingles), in connection order.
extern const ConnectionRow kWebRequestConnections[22];
// Room-server requests (ConnectSinglesForCPPServer), in connection order.
extern const ConnectionRow kRoomRequestConnections[45];

struct ConnectOutcome
{
    QByteArrayList connected; // slot signatures, in row order
    QByteArrayList missing;   // slot signatures the receiver lacks
    QByteArrayList unknownSignals;
};

ConnectOutcome connectByName(QObject* sender, QObject* receiver, const ConnectionRow* rows,
                             std::size_t count);

} // namespace showconnect
