// The hub's request signals to this class's slots.

#include "ShowDataManager.h"

#include "DataIntActGlobalSignal.h"
#include "managers/TopicLog.h"
#include "show/SignalConnections.h"

#include <iterator>

namespace {

// Connects the hub's signals to this object's slots from two tables, one for the web requests and
// one for the room requests. Each pass hands its outcome to the helper below, which logs by name
// the slots and signals that could not be matched, so a wrong name shows up only in the log at run
// time.
void reportMissing(const showconnect::ConnectOutcome& outcome)
{
    for (const QByteArray& slot : outcome.missing) {
        KORA_TOPIC_LOG(QStringLiteral("ShowDataManager.txt"),
                       QStringLiteral("ShowDataManager: no slot %1, request not connected")
                           .arg(QString::fromLatin1(slot)));
    }
    for (const QByteArray& signal : outcome.unknownSignals) {
        KORA_TOPIC_LOG(QStringLiteral("ShowDataManager.txt"),
                       QStringLiteral("ShowDataManager: the hub has no signal %1")
                           .arg(QString::fromLatin1(signal)));
    }
}

} // namespace

void ShowDataManager::InitSingles()
{
    // std::size takes the length from the table itself, so entries can be added there without
    // changing a count here.
    reportMissing(showconnect::connectByName(DataIntActGlobalSignal::instance(), this,
                                             showconnect::kWebRequestConnections,
                                             std::size(showconnect::kWebRequestConnections)));
}

void ShowDataManager::ConnectSinglesForCPPServer()
{
    reportMissing(showconnect::connectByName(DataIntActGlobalSignal::instance(), this,
                                             showconnect::kRoomRequestConnections,
                                             std::size(showconnect::kRoomRequestConnections)));
}
