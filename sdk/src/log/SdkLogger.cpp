#include "log/SdkLogger.h"

#include <Poco/AutoPtr.h>
#include <Poco/Exception.h>
#include <Poco/FileChannel.h>
#include <Poco/FormattingChannel.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>
#include <Poco/PatternFormatter.h>
#include <Poco/Timestamp.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kora {
namespace {

const char* const kLoggerName = "sdk";

// The uninstaller removes from the log folder only the files that the
// installation's programs put on its record there (".written", a first
// line that marks it and one name a line; commonutil's WrittenRecord.h
// reads and writes it for the others): the log goes on record before it is
// made. One append, so that programs writing at once never mix lines.
void recordLogCreation()
{
    struct stat status
    {
    };
    if (::stat("./log/SDKLog.txt", &status) == 0) {
        return;
    }
    const int fd =
        ::open("./log/.written", O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        return; // no log folder: the log cannot be made either
    }
    std::string line = "SDKLog.txt\n";
    if (::fstat(fd, &status) == 0 && status.st_size == 0) {
        line.insert(0, "# Lumo written files 1\n");
    }
    [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
    ::close(fd);
}

// The wall-clock time to the kernel's tick (a few milliseconds; the clock
// that time() reads), in microseconds: a line shows its time to the second,
// and on a virtual machine the exact clock costs a frame's log line more
// than the rest of queueing it.
Poco::Timestamp::TimeVal coarseNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return static_cast<Poco::Timestamp::TimeVal>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// Lines are handed to a writer thread: a caller (every frame sent or
// received logs a line) pays for a copy into a text buffer and a small
// record, not for the file. Each line keeps the time it was logged at.
class LineWriter
{
public:
    void push(Poco::Message::Priority priority, std::string_view prefix, std::string_view message)
    {
        const Poco::Timestamp::TimeVal now = coarseNow();
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (m_queue.lines.size() >= kMaxQueued) {
            ++m_dropped; // the file cannot keep up: never grow without bound
            return;
        }
        m_queue.add(priority, now, prefix, message);
        if (m_queue.lines.size() == kBatch) {
            m_wake.notify_one();
        }
    }

    // Writes every line logged so far, then closes the file so that the next
    // line opens it again under the current folder.
    void flushAndClose()
    {
        std::lock_guard<std::mutex> write(m_writeMutex);
        writePending();
        try {
            if (m_file) {
                m_file->close();
            }
        } catch (...) {
        }
        m_retryAfter = Clock::time_point();
    }

    void start(Poco::AutoPtr<Poco::Formatter> formatter, Poco::AutoPtr<Poco::FileChannel> file)
    {
        m_formatter = std::move(formatter);
        m_file = std::move(file);
        m_thread = std::thread([this] { run(); });
    }

    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            m_quit = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable()) {
            m_thread.join();
        }
        flushAndClose();
    }

private:
    using Clock = std::chrono::steady_clock;
    // The writer is woken early once this many lines wait, so that the
    // queue's buffers stay small enough to stay in the sender's cache.
    static constexpr std::size_t kBatch = 2048;
    static constexpr std::size_t kMaxQueued = 1 << 16;
    // Lines go to the file channel this many bytes at a time: the channel
    // costs several system calls per text it is given (its size check,
    // the write), which per line was slower than a busy connection logs.
    static constexpr std::size_t kChunkBytes = 64 * 1024;

    // Queued lines: their texts one after another in one buffer, and a small
    // record per line. Both only grow by appending plain bytes, and the
    // writer hands its emptied buffers back, so that queueing a line costs
    // no allocation once the buffers have grown.
    struct Lines
    {
        struct Line
        {
            Poco::Message::Priority priority;
            Poco::Timestamp::TimeVal time;
            std::size_t offset;
            std::size_t length;
        };
        std::vector<Line> lines;
        std::string texts;

        void add(Poco::Message::Priority priority, Poco::Timestamp::TimeVal time,
                 std::string_view prefix, std::string_view message)
        {
            lines.push_back(Line{priority, time, texts.size(), prefix.size() + message.size()});
            texts.append(prefix).append(message);
        }
        void clear()
        {
            lines.clear();
            texts.clear();
        }
        void swap(Lines& other)
        {
            lines.swap(other.lines);
            texts.swap(other.texts);
        }
    };

    void run()
    {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_queueMutex);
                m_wake.wait_for(lock, std::chrono::milliseconds(50),
                                [this] { return m_quit || m_queue.lines.size() >= kBatch; });
                if (m_quit) {
                    return;
                }
            }
            std::lock_guard<std::mutex> write(m_writeMutex);
            writePending();
        }
    }

    // What the formatter puts in front of a line's text: the pattern's time
    // stamp, which changes once a second, so it is made once a second. The
    // pattern (set up below) holds nothing of the line but its time and,
    // last, its text. Caller holds m_writeMutex.
    const std::string& stampOf(Poco::Timestamp::TimeVal time)
    {
        const Poco::Timestamp::TimeVal second = time - time % Poco::Timestamp::resolution();
        if (second != m_stampSecond || m_stamp.empty()) {
            Poco::Message message(kLoggerName, std::string(), Poco::Message::PRIO_DEBUG);
            message.setTime(Poco::Timestamp(second));
            m_stamp.clear();
            m_formatter->format(message, m_stamp);
            m_stampSecond = second;
        }
        return m_stamp;
    }

    // Hands the file channel the lines gathered in m_text as one text; the
    // channel ends it with the last line's line break.
    void writeText()
    {
        if (!m_text.empty()) {
            recordLogCreation();
            m_file->log(Poco::Message(kLoggerName, m_text, Poco::Message::PRIO_DEBUG));
            m_text.clear();
        }
    }

    // Caller holds m_writeMutex.
    void writePending()
    {
        Lines& batch = m_writing; // keeps its capacity from batch to batch
        batch.clear();
        std::size_t dropped = 0;
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            batch.swap(m_queue);
            std::swap(dropped, m_dropped);
        }
        if (dropped > 0) {
            batch.add(Poco::Message::PRIO_ERROR, Poco::Timestamp().epochMicroseconds(), "<error> ",
                      std::to_string(dropped) + " log lines dropped");
        }
        if (batch.lines.empty() || Clock::now() < m_retryAfter || !m_file || !m_formatter) {
            return;
        }
        m_text.clear();
        try {
            const Poco::Logger& logger = Poco::Logger::get(kLoggerName);
            for (const Lines::Line& line : batch.lines) {
                if (!logger.is(line.priority)) {
                    continue;
                }
                if (!m_text.empty()) {
                    m_text += '\n';
                }
                m_text += stampOf(line.time);
                m_text.append(batch.texts, line.offset, line.length);
                if (m_text.size() >= kChunkBytes) {
                    writeText();
                }
            }
            writeText();
            // Lines are buffered while a batch is written; closing pushes
            // them to the file (the next batch opens it again).
            m_file->close();
        } catch (...) {
            // No log folder, or the file cannot be written: the lines are
            // lost, and for a second nothing is tried.
            m_retryAfter = Clock::now() + std::chrono::seconds(1);
        }
    }

    std::mutex m_queueMutex;
    std::condition_variable m_wake;
    Lines m_queue;
    std::size_t m_dropped = 0;
    bool m_quit = false;
    std::mutex m_writeMutex; // one writer at a time, lines in order
    // The members below are the writer's (m_writeMutex).
    Lines m_writing; // the batch being written
    std::string m_text;
    std::string m_stamp;
    Poco::Timestamp::TimeVal m_stampSecond = 0;
    Clock::time_point m_retryAfter;
    Poco::AutoPtr<Poco::Formatter> m_formatter;
    Poco::AutoPtr<Poco::FileChannel> m_file;
    std::thread m_thread;
};

LineWriter& writer()
{
    static LineWriter* instance = new LineWriter; // used by threads running at exit
    return *instance;
}

void stopWriterAtExit()
{
    writer().stop();
}

void write(Poco::Message::Priority priority, std::string_view prefix, std::string_view message)
{
    SdkLogger::Instance();
    writer().push(priority, prefix, message);
}

} // namespace

SdkLogger::SdkLogger()
{
    Setup();
}

SdkLogger& SdkLogger::Instance()
{
    // Thread-safe one-time initialisation; never destroyed, so that threads
    // still logging at exit find it.
    static SdkLogger* instance = new SdkLogger;
    return *instance;
}

void SdkLogger::Setup()
{
    // The writer gets the chain's formatter and file only when the whole
    // chain stands.
    Poco::AutoPtr<Poco::Formatter> chainFormatter;
    Poco::AutoPtr<Poco::FileChannel> chainFile;
    try {
        Poco::AutoPtr<Poco::FileChannel> file(new Poco::FileChannel);
        file->setProperty("path", "./log/SDKLog.txt");
        file->setProperty("rotation", "50 M");
        file->setProperty("purgeAge", "3 days");
        file->setProperty("archive", "timestamp");
        file->setProperty("flush", "false"); // the writer closes the file after each batch

        // The writer relies on this pattern: the line's time, then its text.
        Poco::AutoPtr<Poco::PatternFormatter> formatter(new Poco::PatternFormatter);
        formatter->setProperty("pattern", "%Y-%m-%d %H:%M:%S %t");
        formatter->setProperty("times", "local");

        Poco::AutoPtr<Poco::FormattingChannel> formatting(
            new Poco::FormattingChannel(formatter, file));
        Poco::Logger::root().setChannel(formatting);
        Poco::Logger::root().setLevel(Poco::Message::PRIO_DEBUG);
        Poco::Logger::get(kLoggerName);
        chainFormatter = formatter;
        chainFile = file;
    } catch (...) {
        // The library runs without a working log.
    }
    writer().start(chainFormatter, chainFile);
    // Registered after POCO's logging objects exist, so it runs before they
    // are torn down: the last lines are written, the thread ends.
    std::atexit(&stopWriterAtExit);
}

void SdkLogger::Fatal(std::string_view message)
{
    write(Poco::Message::PRIO_FATAL, "<fatal> ", message);
}

void SdkLogger::Error(std::string_view message)
{
    write(Poco::Message::PRIO_ERROR, "<error> ", message);
}

void SdkLogger::Debug(std::string_view message)
{
    write(Poco::Message::PRIO_DEBUG, "<debug> ", message);
}

void SdkLogger::Information(std::string_view message)
{
    write(Poco::Message::PRIO_INFORMATION, "<information> ", message);
}

namespace detail {

void reopenSdkLog()
{
    SdkLogger::Instance();
    writer().flushAndClose();
}

} // namespace detail
} // namespace kora
