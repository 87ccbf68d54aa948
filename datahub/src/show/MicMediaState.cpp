/*
 * Keeps a mask of open media per user beside the queue last told, and calls a user live when both
 * hold him. A state answer rebuilds the masks, a media command sets or clears one bit, and a new
 * queue drops the masks of users missing from it.
 */
#include "show/MicMediaState.h"

#include <iterator>

namespace datahub::detail {

namespace {

// The live states of the state answer that mean live.
bool isLiveState(quint64 state)
{
    return state == 1 || state == 3;
}

} // namespace

void MicMediaState::stateIs(quint64 firstId, quint64 firstState, quint64 linkedId,
                            quint64 linkedState)
{
    m_told = true;
    m_open.clear();
    if (firstId != 0 && isLiveState(firstState)) {
        m_open.insert(firstId, kVideo | kAudio);
    }
    if (linkedId != 0 && isLiveState(linkedState)) {
        m_open.insert(linkedId, kVideo | kAudio);
    }
}

void MicMediaState::commandTold(quint64 userId, int type, quint64 action)
{
    if ((type != 0 && type != 1) || action > 1 || userId == 0) {
        return;
    }
    m_told = true;
    const quint8 bit = type == 0 ? kVideo : kAudio;
    // An unknown user reads as 0. Closing video on mask 3 leaves 2, so he stays live until his
    // audio closes too.
    const quint8 open =
        action == 0 ? quint8(m_open.value(userId) | bit) : quint8(m_open.value(userId) & ~bit);
    // No entry may hold 0, because isLive looks only for the key.
    if (open == 0) {
        m_open.remove(userId);
    } else {
        m_open.insert(userId, open);
    }
}

void MicMediaState::queueIs(const QList<quint64>& userIds)
{
    m_queue = userIds;
    for (auto it = m_open.begin(); it != m_open.end();) {
        it = m_queue.contains(it.key()) ? std::next(it) : m_open.erase(it);
    }
}

void MicMediaState::clear()
{
    m_queue.clear();
    m_open.clear();
    m_told = false;
}

bool MicMediaState::isLive(quint64 userId) const
{
    // commandTold does not look at the queue, so an entry alone is not enough.
    return m_open.contains(userId) && m_queue.contains(userId);
}

QList<quint64> MicMediaState::liveUsers() const
{
    QList<quint64> live;
    for (auto it = m_open.cbegin(); it != m_open.cend(); ++it) {
        if (m_queue.contains(it.key())) {
            live.append(it.key());
        }
    }
    return live;
}

} // namespace datahub::detail
