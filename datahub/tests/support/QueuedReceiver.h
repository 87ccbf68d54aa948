/*
 * Gives queued signals a place to land: the slots append one argument each, as a QVariant, to a
 * single shared list. Because the list is shared, it shows the order of delivery across different
 * signals. Queued delivery needs the receiving thread's events to be processed before a test reads
 * the list.
 */
#pragma once

#include "DataHubRecords.h"
#include "HubNetworkRecords.h"

#include <QList>
#include <QObject>
#include <QVariant>

namespace hubtest {

// Receives queued signals in the test's thread, connected by signature string
// as the user-interface libraries connect.
class QueuedReceiver : public QObject
{
    Q_OBJECT

public:
    QList<QVariant> received;

public slots:
    void onProfile(USER_TEMPINFO value) { received.append(QVariant::fromValue(value)); }
    void onUser(USER_INFO value) { received.append(QVariant::fromValue(value)); }
    void onPictures(VIDEOBACKGROUND value) { received.append(QVariant::fromValue(value)); }
    void onCombo(RECV_GIFT_INFO_CONTINUE value) { received.append(QVariant::fromValue(value)); }
    void onLive(LiveStartedNotify_s value) { received.append(QVariant::fromValue(value)); }
    void onMenu(ControlMenuMicRequest_s value) { received.append(QVariant::fromValue(value)); }
    void onBroadcast(SetBroadcastRequest value) { received.append(QVariant::fromValue(value)); }
    // Only the level is kept; the id before it is dropped.
    void onNoble(qlonglong, NobleLel value) { received.append(QVariant::fromValue(value)); }
    void onManager(uint64, ManagerLevel_e value, int) { received.append(QVariant::fromValue(value)); }
    // Keeps the first of the four arguments, the user.
    void onExit(uint64 user, uint64, uint64, uint32) { received.append(QVariant::fromValue(user)); }
};

} // namespace hubtest
