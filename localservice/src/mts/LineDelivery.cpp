#include "mts/LineDelivery.h"

#include "net/EventLoop.h"

#include <algorithm>

namespace kora::localservice {

struct LineDelivery::Batch
{
    std::vector<DeliveredLine> lines;
    // Per line: whether its sender is among its recipients (its answer then
    // goes in the recipients' pass, in its place among the pushes).
    std::vector<bool> senderHears;
};

namespace {

struct Entry
{
    const DeliveredLine* line;
    bool senderHears;
};

// The bytes of `lines` for the connections of `loop`. Lines that go to the
// same recipients (a room's lines, as a rule) are taken together, so each
// connection gets one piece for all of them.
void queueOn(const EventLoop& loop, const std::vector<Entry>& lines)
{
    for (std::size_t first = 0; first < lines.size();) {
        const auto& recipients = lines[first].line->recipients;
        std::size_t end = first + 1;
        std::size_t bytes = lines[first].line->pushTemplate.size();
        while (end < lines.size() && lines[end].line->recipients == recipients) {
            bytes += lines[end].line->pushTemplate.size();
            ++end;
        }
        for (const FrameConnection::Pointer& recipient : *recipients) {
            if (&recipient->loop() != &loop) {
                continue;
            }
            std::string frames;
            frames.reserve(bytes);
            for (std::size_t i = first; i < end; ++i) {
                if (recipient == lines[i].line->sender) {
                    frames += lines[i].line->answer;
                } else {
                    appendPush(frames, lines[i].line->pushTemplate);
                }
            }
            recipient->postFromLoop(std::move(frames));
        }
        // Senders outside the recipients hear nothing else of these lines.
        for (std::size_t i = first; i < end; ++i) {
            const DeliveredLine& line = *lines[i].line;
            if (!lines[i].senderHears && &line.sender->loop() == &loop) {
                line.sender->postFromLoop(line.answer);
            }
        }
        first = end;
    }
}

} // namespace

void LineDelivery::deliver(std::vector<DeliveredLine> lines)
{
    auto batch = std::make_shared<Batch>();
    batch->lines = std::move(lines);
    // The loops involved: a few, found with pointer compares.
    std::vector<EventLoop*> loops;
    auto involve = [&loops](const FrameConnection& connection) {
        EventLoop* loop = &connection.loop();
        if (std::find(loops.begin(), loops.end(), loop) == loops.end()) {
            loops.push_back(loop);
        }
    };
    const std::vector<FrameConnection::Pointer>* seen = nullptr;
    for (const DeliveredLine& line : batch->lines) {
        involve(*line.sender);
        const auto& recipients = *line.recipients;
        batch->senderHears.push_back(std::find(recipients.begin(), recipients.end(), line.sender)
                                     != recipients.end());
        if (&recipients != seen) {
            seen = &recipients;
            for (const FrameConnection::Pointer& recipient : recipients) {
                involve(*recipient);
            }
        }
    }
    const std::shared_ptr<const Batch> shared = std::move(batch);
    for (EventLoop* loop : loops) {
        Waiting* waiting = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto& slot = m_waiting[loop];
            if (!slot) {
                slot = std::make_unique<Waiting>();
            }
            waiting = slot.get();
        }
        bool post = false;
        {
            std::lock_guard<std::mutex> lock(waiting->mutex);
            waiting->batches.push_back(shared);
            post = !waiting->taskPosted;
            waiting->taskPosted = true;
        }
        if (post) {
            loop->post([this, loop, waiting] { deliverOn(*loop, *waiting); });
        }
    }
}

void LineDelivery::deliverOn(EventLoop& loop, Waiting& waiting)
{
    std::vector<std::shared_ptr<const Batch>> batches;
    {
        std::lock_guard<std::mutex> lock(waiting.mutex);
        batches.swap(waiting.batches);
        waiting.taskPosted = false;
    }
    std::vector<Entry> lines;
    for (const auto& batch : batches) {
        for (std::size_t i = 0; i < batch->lines.size(); ++i) {
            lines.push_back(Entry{&batch->lines[i], batch->senderHears[i]});
        }
    }
    queueOn(loop, lines);
}

} // namespace kora::localservice
