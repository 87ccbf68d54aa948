#pragma once

// Hands stored chat lines to their recipients on the recipients' own event
// loops. The line writer gives a batch here once it is stored; each loop
// that has a sender or a recipient of the batch takes the lines that wait
// for it in one task, builds the bytes of each of its connections
// (acknowledgements and pushes in the lines' order) and writes each of them
// once. So the work of a line to a thousand users is shared by the loops
// that serve them, a thousand copies cost a task per loop instead of one per
// copy, a loop that fell behind takes everything that waits at once (the
// busier it is, the more lines each write carries), and a peer that reads
// slowly only queues: the loop writes it what its socket takes and goes on.

#include "net/FrameConnection.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kora::localservice {

class EventLoop;

struct DeliveredLine
{
    FrameConnection::Pointer sender;
    std::string answer;       // the sender's acknowledgement
    std::string pushTemplate; // the push to each recipient (encodePushTemplate)
    // Who hears it; the sender, when among them, gets the answer instead.
    std::shared_ptr<const std::vector<FrameConnection::Pointer>> recipients;
};

class LineDelivery
{
public:
    LineDelivery() = default;
    LineDelivery(const LineDelivery&) = delete;
    LineDelivery& operator=(const LineDelivery&) = delete;

    // Any thread, one at a time (the line writer); returns at once. `lines`
    // are in the order they are to arrive, after those given before. The
    // loops that serve them must outlive this call's tasks.
    void deliver(std::vector<DeliveredLine> lines);

private:
    struct Batch;
    // What waits for one loop.
    struct Waiting
    {
        std::mutex mutex;
        std::vector<std::shared_ptr<const Batch>> batches;
        bool taskPosted = false;
    };

    // On `loop`'s thread.
    void deliverOn(EventLoop& loop, Waiting& waiting);

    std::mutex m_mutex; // guards the map, not what waits in it
    std::map<const EventLoop*, std::unique_ptr<Waiting>> m_waiting;
};

} // namespace kora::localservice
