#pragma once

// Stores the chat lines of groups and rooms and hands them out, off the
// handlers' path. A handler checks a line under the state lock and gives it
// here (still under the lock, so lines keep the order in which they were
// checked); one writer thread stores what waits in one transaction (under
// the lock: the store is the service's one SQLite connection), then, with
// the lock released, gives the batch to the event loops of its recipients:
// each loop acknowledges each line to its senders there and writes the
// lines to its recipients, taken when the line was checked. So a line is
// stored before it is acknowledged or delivered, no two lines of a room
// change places, the lock is held neither while a thousand copies are
// queued nor for a commit per line, and the copies for a crowd are made on
// several threads at once.
//
// A batch the store refuses is neither acknowledged nor delivered: each
// sender is answered 500 (its line is not kept) and keeps its connection,
// and the failure is noted in the summarised log.

#include "net/FrameConnection.h"
#include "state/MessageHistory.h"
#include "state/ServiceState.h"

#include "MessageTransferServer.pb.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kora::localservice {

class LineWriter
{
public:
    struct Line
    {
        GroupKey group;
        lumo_mts::DownlinkGroupMessageRequest message;
        FrameConnection::Pointer sender;
        std::string answer;  // the sender's acknowledgement
        std::string refusal; // the sender's answer when the store refuses the line
        // Who hears it (the sender, when among them, does not).
        ServiceState::Recipients recipients;
    };

    // At most this many lines are stored in one transaction.
    static constexpr std::size_t kMaxBatch = 256;
    // A line to at least kCrowd receivers is handed out at most kLinger
    // after it came, together with the lines that came meanwhile.
    static constexpr std::size_t kCrowd = 256;
    static constexpr std::chrono::milliseconds kLinger{5};

    LineWriter(ServiceState& state, MessageHistory& history);
    ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    // With the state lock held.
    void add(Line line);
    // Hands out what waits and ends the writer thread; lines added later
    // are dropped. The service calls it once its listeners have stopped,
    // while the connections' event loops still exist: a line handed out
    // later would be posted to loops already destroyed.
    void finish();

private:
    void run();
    // `messages`: the lines serialized, in their order; `log`: where a
    // failure is noted.
    bool store(const std::vector<StoredGroupMessage>& messages, PeerLog& log);
    // A stored batch on its way out: read by the loops of its recipients,
    // each building and writing the bytes of its own connections.
    struct Batch
    {
        std::vector<Line> lines;
        std::vector<std::string> templates; // each line's push, unnumbered
    };
    void handOut(std::vector<Line> lines, const std::vector<StoredGroupMessage>& messages);
    // Answers each sender of a batch the store refused, on its loop (after
    // what earlier batches handed to it).
    static void refuse(std::vector<Line> lines);
    // On `loop`'s thread: the batch for the connections it serves.
    static void writeOut(const Batch& batch, const EventLoop& loop);

    ServiceState& m_state;
    MessageHistory& m_history;
    std::mutex m_mutex; // taken inside the state lock by add(), never the other way round
    std::condition_variable m_changed;
    std::vector<Line> m_waiting;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace kora::localservice
