#pragma once

// What the room has told of the media of the users on its microphones: whose
// video and audio are open. The status light of a room user (his audio and
// video open, or not) is drawn from it on every client alike, those who came
// in later included, never from what a client guessed of its own or another
// user's action. The room tells it through its state answer (the first
// microphone's and the linked user's live states) and through the notices of
// the users' own media commands; a user who is no longer on the queue has no
// media open (the room drops them with him). Not thread-safe: the data
// manager keeps it under its microphone mutex, with the queue.

#include <QHash>
#include <QList>
#include <QtGlobal>

namespace datahub::detail {

class MicMediaState
{
public:
    // The state answer: the users on the first microphone and linked with it
    // (0 for none) with their live states (1 and 3 mean live). It replaces
    // what was known.
    void stateIs(quint64 firstId, quint64 firstState, quint64 linkedId, quint64 linkedState);
    // A notice of a user's own media command: video (type 0) or audio (type
    // 1), opened (action 0) or closed (action 1). Other types change nothing.
    void commandTold(quint64 userId, int type, quint64 action);
    // The queue as the room last told it: users off it have nothing open.
    void queueIs(const QList<quint64>& userIds);
    // A new room, or none: nothing is known.
    void clear();

    // Whether the room has told anything of its media since it was entered.
    bool told() const { return m_told; }
    // Whether the user is on the queue with his video or audio open.
    bool isLive(quint64 userId) const;
    // Every such user.
    QList<quint64> liveUsers() const;

private:
    static constexpr quint8 kVideo = 1;
    static constexpr quint8 kAudio = 2;

    QList<quint64> m_queue;
    QHash<quint64, quint8> m_open; // user -> open media bits
    bool m_told = false;
};

} // namespace datahub::detail
