#include "mts/LineDelivery.h"

#include "net/EventLoop.h"

#include <algorithm>

namespace kora::localservice {
namespace {

struct Batch
{
    std::vector<DeliveredLine> lines;
    // Per line: whether its sender is among its recipients (its answer then
    // goes in the recipients' pass, in its place among the pushes).
    std::vector<bool> senderHears;
};

// On `loop`'s thread: the batch's bytes for the connections of that loop.
// Lines that go to the same recipients (a room's lines, as a rule) are
// taken together, so each connection gets one write for all of them.
void deliverOn(const EventLoop& loop, const Batch& batch)
{
    const std::vector<DeliveredLine>& lines = batch.lines;
    for (std::size_t first = 0; first < lines.size();) {
        std::size_t end = first + 1;
        while (end < lines.size() && lines[end].recipients == lines[first].recipients) {
            ++end;
        }
        std::size_t bytes = 0;
        for (std::size_t i = first; i < end; ++i) {
            bytes += lines[i].pushTemplate.size();
        }
        for (const FrameConnection::Pointer& recipient : *lines[first].recipients) {
            if (&recipient->loop() != &loop) {
                continue;
            }
            std::string frames;
            frames.reserve(bytes);
            for (std::size_t i = first; i < end; ++i) {
                if (recipient == lines[i].sender) {
                    frames += lines[i].answer;
                } else {
                    appendPush(frames, lines[i].pushTemplate);
                }
            }
            recipient->postFromLoop(std::move(frames));
        }
        // Senders outside the recipients hear nothing else of these lines.
        for (std::size_t i = first; i < end; ++i) {
            if (!batch.senderHears[i] && &lines[i].sender->loop() == &loop) {
                lines[i].sender->postFromLoop(lines[i].answer);
            }
        }
        first = end;
    }
}

} // namespace

void deliverLines(std::vector<DeliveredLine> lines)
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
    std::shared_ptr<const Batch> shared = std::move(batch);
    for (EventLoop* loop : loops) {
        loop->post([loop, shared] { deliverOn(*loop, *shared); });
    }
}

} // namespace kora::localservice
