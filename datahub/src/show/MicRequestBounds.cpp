/*
 * Decides under one mutex whether a microphone request may go out, from the send times of awaited
 * requests and a count of the automatic ones. mayGoOut records what it allows, answered ends a
 * wait, and queueIs resets the counts. A channel id other than the stored one drops all of this
 * first.
 */
#include "show/MicRequestBounds.h"

#include <QMutexLocker>

namespace datahub::detail {

bool MicRequestBounds::automatic(int type, int action)
{
    return type == kVideoMode || type == kAudioMode || (type == kQueueMicMode && action == kGoUp);
}

void MicRequestBounds::startRoomLocked(quint64 channelId)
{
    m_channelId = channelId;
    m_queue.clear();
    m_waiting.clear();
    m_sentForQueue.clear();
}

bool MicRequestBounds::mayGoOut(quint64 channelId, int type, int action, qint64 nowMs)
{
    QMutexLocker locker(&m_mutex);
    if (channelId == 0) {
        return false;
    }
    if (channelId != m_channelId) {
        startRoomLocked(channelId);
    }
    const int key = keyOf(type, action);
    const auto waiting = m_waiting.constFind(key);
    // Without an answer, a request sent at 10000 is refused up to 14999 and passes this test from
    // 15000.
    if (waiting != m_waiting.constEnd() && nowMs - waiting.value() < kAnswerWaitMs) {
        return false;
    }
    if (automatic(type, action)) {
        int& sent = m_sentForQueue[key];
        if (sent >= kPerQueueChange) {
            return false;
        }
        ++sent;
        if (type == kVideoMode || type == kAudioMode) {
            // Opening video (key 0) forgets the count of closing it (key 1), and the other way
            // round.
            m_sentForQueue.remove(keyOf(type, action == 0 ? 1 : 0));
        }
    }
    m_waiting.insert(key, nowMs);
    return true;
}

void MicRequestBounds::answered(int type, int action)
{
    QMutexLocker locker(&m_mutex);
    // The count in m_sentForQueue stays, so quick answers do not lift the limit.
    m_waiting.remove(keyOf(type, action));
}

void MicRequestBounds::queueIs(quint64 channelId, const QList<quint64>& userIds)
{
    QMutexLocker locker(&m_mutex);
    if (channelId != m_channelId) {
        startRoomLocked(channelId);
    }
    // A repeated queue keeps the counts; the same users in another order are a change.
    if (userIds != m_queue) {
        m_queue = userIds;
        m_sentForQueue.clear();
    }
}

QList<quint64> userIdsOf(const MicUserList& queue)
{
    QList<quint64> ids;
    for (const MicUserCell& cell : queue.m_listMicUser) {
        ids.append(cell.m_nUserID);
    }
    return ids;
}

void MicRequestBounds::leftRoom()
{
    QMutexLocker locker(&m_mutex);
    startRoomLocked(0);
}

} // namespace datahub::detail
