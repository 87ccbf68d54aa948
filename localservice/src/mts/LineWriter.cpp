#include "mts/LineWriter.h"

#include "store/Database.h"

#include <pthread.h>

#include <iostream>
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

bool LineWriter::store(const std::vector<Line>& lines)
{
    try {
        auto guard = m_state.lock();
        Transaction transaction(m_state.store().database());
        for (const Line& line : lines) {
            m_history.addGroup(line.group, line.message);
        }
        transaction.commit();
        return true;
    } catch (const std::exception& e) {
        std::cerr << "localservice: " << lines.size() << " chat lines could not be stored: "
                  << e.what() << '\n';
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
        if (store(lines)) {
            handOut(lines);
        } else {
            for (const Line& line : lines) {
                line.sender->close();
            }
        }
    }
}

void LineWriter::handOut(const std::vector<Line>& lines)
{
    // Each connection gets what the batch has for it, in the lines' order,
    // in one piece: one write for several lines when they come fast.
    std::unordered_map<const FrameConnection*, std::size_t> slot;
    std::vector<std::pair<FrameConnection::Pointer, std::string>> out;
    auto bytesFor = [&](const FrameConnection::Pointer& connection) -> std::string& {
        const auto found = slot.emplace(connection.get(), out.size());
        if (found.second) {
            out.emplace_back(connection, std::string());
        }
        return out[found.first->second].second;
    };
    for (const Line& line : lines) {
        bytesFor(line.sender) += line.answer;
        const std::string pushTemplate =
            encodePushTemplate(kDownlinkGroupMessage, line.message.SerializeAsString());
        for (const FrameConnection::Pointer& recipient : *line.recipients) {
            if (recipient != line.sender) {
                appendPush(bytesFor(recipient), pushTemplate);
            }
        }
    }
    for (auto& entry : out) {
        entry.first->post(std::move(entry.second));
    }
}

} // namespace kora::localservice
