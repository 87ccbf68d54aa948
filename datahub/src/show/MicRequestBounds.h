#pragma once

// The bounds of the microphone-queue control requests (type, action) that
// the room sends: the user interface sends some of them by itself, as an
// answer to what the room tells it (going up onto the first microphone,
// closing or opening the own audio and video), and a notice that makes a
// client send the request whose answer brings the same notice again must not
// keep the client and the room busy. So:
//  - no request goes out again while the same one waits for its answer (at
//    most kAnswerWaitMs, for an answer that never comes);
//  - the requests that the user interface sends by itself go out at most
//    kPerQueueChange times for one state of the queue (a change of the
//    queue starts the count again; sending the opposite media action does
//    too, so a user who opens and closes the video again is not stopped);
//  - nothing goes out outside a room, and a new room starts afresh.
// Thread-safe: requests are sent on the user interface's thread, answers and
// the queue arrive on the callback worker.

#include "MicRecords.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QtGlobal>

namespace datahub::detail {

class MicRequestBounds
{
public:
    static constexpr qint64 kAnswerWaitMs = 5000;
    static constexpr int kPerQueueChange = 3;

    // Whether the request may go out now, in `channelId` at `nowMs` (a
    // monotonic clock); when it may, it counts as sent.
    bool mayGoOut(quint64 channelId, int type, int action, qint64 nowMs);
    // The answer of a request arrived.
    void answered(int type, int action);
    // The room's queue (its users in order) as the room last told it.
    void queueIs(quint64 channelId, const QList<quint64>& userIds);
    // The room was left: what was sent or awaited there is forgotten.
    void leftRoom();

private:
    // mic_control_type of the room server, and the queue's "go up" action.
    static constexpr int kVideoMode = 0;
    static constexpr int kAudioMode = 1;
    static constexpr int kQueueMicMode = 3;
    static constexpr int kGoUp = 2;

    static int keyOf(int type, int action) { return type * 1000 + action; }
    // Sent by the user interface by itself: the own audio and video, going up.
    static bool automatic(int type, int action);
    void startRoomLocked(quint64 channelId);

    QMutex m_mutex;
    quint64 m_channelId = 0;
    QList<quint64> m_queue;
    QHash<int, qint64> m_waiting;   // request -> when it was sent
    QHash<int, int> m_sentForQueue; // automatic request -> times sent
};

// The users of a queue, in its order.
QList<quint64> userIdsOf(const MicUserList& queue);

} // namespace datahub::detail
