#include "mts/LineWriter.h"

#include "net/EventLoop.h"

#include <pthread.h>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>

namespace kora::localservice {
namespace {

constexpr std::uint16_t kDownlinkGroupMessage = 0x4224;

} // namespace

LineWriter::LineWriter(ServiceState& state, MessageHistory& history)
    : m_state(state)
    , m_history(history)
    , m_thread([this] { run(); })
{
}

LineWriter::~LineWriter()
{
    finish();
}

void LineWriter::finish()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void LineWriter::add(Line line)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping) {
            return; // the service is ending: nobody is left to hear it
        }
        m_waiting.push_back(std::move(line));
    }
    m_changed.notify_one();
}

bool LineWriter::store(const std::vector<StoredGroupMessage>& messages, PeerLog& log)
{
    try {
        auto guard = m_state.lock();
        m_history.addGroups(messages);
        return true;
    } catch (const std::exception& e) {
        noteStoreFailure(log, e);
        return false;
    }
}

void LineWriter::run()
{
    ::pthread_setname_np(::pthread_self(), "line writer");
    for (;;) {
        std::vector<Line> lines;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
            if (m_waiting.empty()) {
                return; // stopping, and every line handled
            }
            // A line for a crowd waits a moment for the next ones: every
            // receiver then gets them in one write, which costs the system
            // far less than a write per line and receiver.
            if (m_waiting.front().recipients->size() >= kCrowd && !m_stopping) {
                m_changed.wait_for(lock, kLinger,
                                   [this] { return m_stopping || m_waiting.size() >= kMaxBatch; });
            }
            if (m_waiting.size() <= kMaxBatch) {
                lines.swap(m_waiting);
            } else {
                lines.assign(std::make_move_iterator(m_waiting.begin()),
                             std::make_move_iterator(m_waiting.begin() + kMaxBatch));
                m_waiting.erase(m_waiting.begin(), m_waiting.begin() + kMaxBatch);
            }
        }
        // Each line is serialized once, for the store and for its pushes.
        std::vector<StoredGroupMessage> messages;
        messages.reserve(lines.size());
        for (const Line& line : lines) {
            messages.push_back({line.group.number, line.group.type,
                                line.message.SerializeAsString()});
        }
        if (store(messages, lines.front().sender->log())) {
            handOut(std::move(lines), messages);
        } else {
            refuse(std::move(lines));
        }
    }
}

void LineWriter::handOut(std::vector<Line> lines,
                         const std::vector<StoredGroupMessage>& messages)
{
    auto batch = std::make_shared<Batch>();
    batch->lines = std::move(lines);
    batch->templates.reserve(messages.size());
    for (const StoredGroupMessage& message : messages) {
        batch->templates.push_back(encodePushTemplate(kDownlinkGroupMessage, message.bytes));
    }
    // The loops serving anyone the batch is for; a service has a few.
    std::vector<EventLoop*> loops;
    auto note = [&loops](const FrameConnection::Pointer& connection) {
        EventLoop* loop = &connection->loop();
        if (std::find(loops.begin(), loops.end(), loop) == loops.end()) {
            loops.push_back(loop);
        }
    };
    const ServiceState::Recipients* previous = nullptr;
    for (const Line& line : batch->lines) {
        note(line.sender);
        if (previous && line.recipients == *previous) {
            continue;
        }
        previous = &line.recipients;
        for (const FrameConnection::Pointer& recipient : *line.recipients) {
            note(recipient);
        }
    }
    // Each loop posted to in the batches' order: a connection gets them in
    // that order, whichever loops finish first.
    for (EventLoop* loop : loops) {
        loop->post([batch, loop] { writeOut(*batch, *loop); });
    }
}

void LineWriter::refuse(std::vector<Line> lines)
{
    for (Line& line : lines) {
        FrameConnection::Pointer sender = std::move(line.sender);
        EventLoop& loop = sender->loop();
        loop.post([sender, refusal = std::move(line.refusal)]() mutable {
            sender->sendHere(std::move(refusal));
        });
    }
}

void LineWriter::writeOut(const Batch& batch, const EventLoop& loop)
{
    const std::vector<Line>& lines = batch.lines;
    // Each of the loop's connections gets what the batch has for it, in the
    // lines' order, in one piece: one write for several lines when they
    // come fast.
    std::unordered_map<const FrameConnection*, std::size_t> slot;
    std::vector<FrameConnection::Delivery> out;
    auto bytesFor = [&](const FrameConnection::Pointer& connection) -> std::string& {
        const auto found = slot.emplace(connection.get(), out.size());
        if (found.second) {
            out.push_back({connection, std::string()});
        }
        return out[found.first->second].frames;
    };
    std::vector<bool> answered;
    for (std::size_t first = 0; first < lines.size();) {
        // Lines in a row to the same recipients (the lines of one room share
        // its list) are written recipient by recipient: one look-up and one
        // growth of a recipient's bytes per run of lines, not per line.
        std::size_t end = first + 1;
        std::size_t runBytes = batch.templates[first].size();
        while (end < lines.size() && lines[end].recipients == lines[first].recipients) {
            runBytes += batch.templates[end].size();
            ++end;
        }
        answered.assign(end - first, false);
        for (const FrameConnection::Pointer& recipient : *lines[first].recipients) {
            if (&recipient->loop() != &loop) {
                continue;
            }
            std::string& bytes = bytesFor(recipient);
            if (bytes.empty()) {
                bytes.reserve(runBytes);
            }
            for (std::size_t i = first; i < end; ++i) {
                if (recipient == lines[i].sender) {
                    bytes += lines[i].answer;
                    answered[i - first] = true;
                } else {
                    appendPush(bytes, batch.templates[i]);
                }
            }
        }
        // A sender who is not among the recipients hears only his
        // acknowledgements of the run.
        for (std::size_t i = first; i < end; ++i) {
            if (!answered[i - first] && &lines[i].sender->loop() == &loop) {
                bytesFor(lines[i].sender) += lines[i].answer;
            }
        }
        first = end;
    }
    for (FrameConnection::Delivery& delivery : out) {
        delivery.connection->sendHere(std::move(delivery.frames));
    }
}

} // namespace kora::localservice
