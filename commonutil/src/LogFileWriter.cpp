#include "LogFileWriter.h"

#include "LogBatch.h"
#include "LogFlush.h"
#include "WrittenRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iterator>
#include <limits.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace commonutil::detail {

// A batch's line: the message is `pattern` with its values (`argCount` of
// the batch's values from `firstArg` on) and the line text `lineNumber`, both
// made by the writer thread.
struct DeferredLine
{
    qint64 msecs = 0;
    QString pattern;
    int lineNumber = 0;
    int fileIndex = 0;
    int firstArg = 0;
    int argCount = 0;
};

// The lines of one LogBatch: what they share is held once, so that handing a
// line over costs no shared counter that the writer thread touches too.
struct DeferredLines
{
    QString folder;
    QString sourceFile;
    QByteArray currentDir;
    std::vector<QString> fileNames;
    std::vector<DeferredLine> lines;
    // The values of all lines, one after the other: a line takes the room
    // of the values it has, not of the most a line may have, so that a
    // handler logging a line per item writes as little memory as it can.
    std::vector<commonutil::LogArg> args;
};

} // namespace commonutil::detail

namespace {

using commonutil::detail::DeferredLine;
using commonutil::detail::DeferredLines;

struct QueuedLine
{
    qint64 msecs = 0;
    QString message;
    QString sourceFile;
    QString lineText;
    QString folder;
    QString fileName;
    // The current folder at the call, for a relative log folder: the line
    // goes where it would have gone had it been written at once.
    QByteArray currentDir;
    // Instead of the one line above: a batch's lines.
    std::unique_ptr<DeferredLines> batch;
};

// An open topic file and the identity of the file it was opened on, so that
// a file removed or replaced behind the writer's back is opened again.
struct OpenFile
{
    std::FILE* file = nullptr;
    dev_t device = 0;
    ino_t inode = 0;
    // Written to in the current batch and not yet flushed.
    bool unflushed = false;
};

// The most topic files kept open at once; beyond it they are all closed and
// opened again as lines come.
constexpr std::size_t kMaxOpenFiles = 64;

// How long the writer waits for more lines after a batch before it has to be
// woken again.
constexpr std::chrono::milliseconds kLinger{10};

// Emptied batch stores kept for reuse: each of at most kMaxSpareLines lines'
// room, together at most kMaxSpareRoom lines' room. The bound is on the room
// kept, not on the number of stores: a handler that hands over one batch per
// part of 50 items reuses a store for every part of a long answer, not only
// for its first few.
constexpr std::size_t kMaxSpareLines = 4096;
constexpr std::size_t kMaxSpareRoom = 16 * kMaxSpareLines;

// Set once the process-wide queue is gone (static destruction at exit):
// lines logged after that are written at once.
std::atomic<bool> g_queueClosed{false};

class LogQueue
{
public:
    LogQueue()
    {
        // Qt makes the locale, calendar and codec objects that the writer
        // formats with on their first use, and destroys them at exit in the
        // reverse order of their making. Made here, before this queue is
        // complete, they outlive it: the lines still queued at exit are
        // written with them intact. (Made first by the writer thread, they
        // were gone when the exit drained the queue: such a line lost its
        // time stamp, or the process crashed.)
        timeStamp(QDateTime::currentMSecsSinceEpoch());
        const QString here = QFile::decodeName(QFile::encodeName(QStringLiteral(".")));
        QDir(here).exists();
    }

    ~LogQueue()
    {
        g_queueClosed = true;
        {
            const std::lock_guard<std::mutex> locker(m_lock);
            m_stop = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable()) {
            m_thread.join(); // writes what is still queued
        }
        closeAll();
    }

    void push(QueuedLine line)
    {
        bool wake = false;
        {
            const std::lock_guard<std::mutex> locker(m_lock);
            if (!m_thread.joinable()) {
                m_thread = std::thread([this] { run(); });
            }
            m_pending.push_back(std::move(line));
            ++m_queued;
            wake = m_writerWaiting;
        }
        if (wake) {
            m_wake.notify_one();
        }
    }

    // An emptied batch store kept from earlier batches, or null: a handler
    // that logs a line per item then writes into memory that has already
    // been grown (and is still cached), not into a fresh allocation per part.
    std::unique_ptr<DeferredLines> takeSpare()
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        if (m_spare.empty()) {
            return nullptr;
        }
        std::unique_ptr<DeferredLines> spare = std::move(m_spare.back());
        m_spare.pop_back();
        m_spareRoom -= spare->lines.capacity();
        return spare;
    }

    void flush()
    {
        std::unique_lock<std::mutex> locker(m_lock);
        const quint64 target = m_queued;
        if (m_written >= target) {
            return;
        }
        ++m_flushWaiters;
        m_wake.notify_one(); // a lingering writer need not wait out its time
        m_done.wait(locker, [&] { return m_written >= target; });
        --m_flushWaiters;
    }

private:
    void run()
    {
        std::vector<QueuedLine> batch;
        bool wrote = false;
        for (;;) {
            {
                std::unique_lock<std::mutex> locker(m_lock);
                if (wrote) {
                    // Lines come in bursts (a handler logging a line per
                    // user, part after part): after a batch the writer takes
                    // what came meanwhile a little later instead of being
                    // woken for each hand-over. A flush or the exit does
                    // not wait for it.
                    m_wake.wait_for(locker, kLinger, [&] {
                        return m_stop || (m_flushWaiters > 0 && !m_pending.empty());
                    });
                }
                m_writerWaiting = true;
                m_wake.wait(locker, [&] { return m_stop || !m_pending.empty(); });
                m_writerWaiting = false;
                if (m_pending.empty()) {
                    return; // stopping, and nothing is left
                }
                batch.swap(m_pending);
            }
            wrote = true;
            writeBatch(batch);
            const std::size_t count = batch.size();
            std::vector<std::unique_ptr<DeferredLines>> spare = emptiedStores(batch);
            batch.clear();
            {
                const std::lock_guard<std::mutex> locker(m_lock);
                m_written += count;
                for (std::unique_ptr<DeferredLines>& store : spare) {
                    const std::size_t room = store->lines.capacity();
                    if (m_spareRoom + room <= kMaxSpareRoom) {
                        m_spareRoom += room;
                        m_spare.push_back(std::move(store));
                    }
                }
            }
            m_done.notify_all();
        }
    }

    // The written batches' stores, emptied but with their room kept; very
    // large ones are let go.
    static std::vector<std::unique_ptr<DeferredLines>> emptiedStores(
        std::vector<QueuedLine>& batch)
    {
        std::vector<std::unique_ptr<DeferredLines>> stores;
        for (QueuedLine& line : batch) {
            if (!line.batch || line.batch->lines.capacity() > kMaxSpareLines) {
                continue;
            }
            DeferredLines& store = *line.batch;
            store.lines.clear();
            store.args.clear();
            store.fileNames.clear();
            store.folder.clear();
            store.sourceFile.clear();
            store.currentDir.clear();
            stores.push_back(std::move(line.batch));
        }
        return stores;
    }

    void writeBatch(const std::vector<QueuedLine>& batch)
    {
        // The paths written to, in the order of their first line.
        std::vector<std::string> touched;
        std::vector<std::string> checked;
        for (const QueuedLine& line : batch) {
            if (line.batch) {
                writeDeferred(*line.batch, touched, checked);
                continue;
            }
            const QString folder = absoluteFolder(line.folder, line.currentDir);
            const std::string path = pathOf(folder, line.fileName);
            OpenFile* file = openFile(path, folder, line.currentDir, checked);
            if (!file) {
                continue; // the line is lost, as a failed write loses it
            }
            writeText(file->file, timeStamp(line.msecs), line.message, line.sourceFile,
                      line.lineText);
            noteWritten(*file, path, touched);
        }
        // One flush per file and batch: the lines reach the system before
        // the batch counts as written. A file closed during the batch (too
        // many open, or replaced behind the writer's back) was flushed by
        // its closing; its handle is gone and is never used again.
        for (const std::string& path : touched) {
            auto it = m_files.find(path);
            if (it != m_files.end() && it->second.unflushed) {
                std::fflush(it->second.file);
                it->second.unflushed = false;
            }
        }
    }

    // Marks a file written to in this batch, and notes its path at its first
    // line, so that the files are flushed in the order the batch wrote them.
    static void noteWritten(OpenFile& file, const std::string& path,
                            std::vector<std::string>& touched)
    {
        if (!file.unflushed) {
            file.unflushed = true;
            touched.push_back(path);
        }
    }

    void writeDeferred(const DeferredLines& lines, std::vector<std::string>& touched,
                       std::vector<std::string>& checked)
    {
        const QString folder = absoluteFolder(lines.folder, lines.currentDir);
        std::vector<std::string> paths;
        for (const QString& fileName : lines.fileNames) {
            paths.push_back(pathOf(folder, fileName));
        }
        for (const DeferredLine& line : lines.lines) {
            const std::string& path = paths[static_cast<std::size_t>(line.fileIndex)];
            OpenFile* file = openFile(path, folder, lines.currentDir, checked);
            if (!file) {
                continue;
            }
            writeText(file->file, timeStamp(line.msecs),
                      commonutil::detail::substituteLogArgs(
                          line.pattern, lines.args.data() + line.firstArg, line.argCount),
                      lines.sourceFile, QString::number(line.lineNumber));
            noteWritten(*file, path, touched);
        }
    }

    static QString absoluteFolder(const QString& folder, const QByteArray& currentDir)
    {
        if (QDir::isRelativePath(folder) && !currentDir.isEmpty()) {
            return QFile::decodeName(currentDir) + QLatin1Char('/') + folder;
        }
        return folder;
    }

    static std::string pathOf(const QString& folder, const QString& fileName)
    {
        return QFile::encodeName(folder + QStringLiteral("//") + fileName).toStdString();
    }

    static void writeText(std::FILE* file, const QString& stamp, const QString& message,
                          const QString& sourceFile, const QString& lineText)
    {
        QByteArray text =
            commonutil::detail::formatLogLine(stamp, message, sourceFile, lineText).toUtf8();
        text.append("\r\n");
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), file);
    }

    // The open file for a path; checked once per batch against the file
    // system so that a removed folder or file is made again. The entry stays
    // valid until the next call (which may close every file). `base`: the
    // current folder at the call, for a relative folder (else empty).
    OpenFile* openFile(const std::string& path, const QString& folder, const QByteArray& base,
                       std::vector<std::string>& checked)
    {
        auto it = m_files.find(path);
        const bool seen = std::find(checked.begin(), checked.end(), path) != checked.end();
        if (it != m_files.end() && seen) {
            return &it->second;
        }
        checked.push_back(path);
        struct stat status{};
        const bool exists = ::stat(path.c_str(), &status) == 0;
        if (it != m_files.end()) {
            if (exists && status.st_dev == it->second.device &&
                status.st_ino == it->second.inode) {
                return &it->second;
            }
            std::fclose(it->second.file);
            m_files.erase(it);
        }
        if (!exists && !QDir(folder).exists()) {
            // The folder the call was in is gone since: written at once, the
            // line would have gone with it. Making it again would bring back
            // a folder its owner removed (a temporary folder, an
            // installation removed while the program ended), with nothing
            // in it but this line.
            if (!base.isEmpty() && ::stat(base.constData(), &status) != 0) {
                return nullptr;
            }
            QDir().mkpath(folder);
        }
        if (m_files.size() >= kMaxOpenFiles) {
            closeAll();
        }
        if (!exists) {
            // The file is the program's: on record before it is made.
            writtenrecord::recordIfNew(QFile::decodeName(path.c_str()));
        }
        // "e": the descriptor is not passed on to child processes.
        std::FILE* file = std::fopen(path.c_str(), "abe");
        if (!file) {
            return nullptr;
        }
        OpenFile entry;
        entry.file = file;
        if (::fstat(::fileno(file), &status) == 0) {
            entry.device = status.st_dev;
            entry.inode = status.st_ino;
        }
        return &m_files.emplace(path, entry).first->second;
    }

    void closeAll()
    {
        for (auto& entry : m_files) {
            std::fclose(entry.second.file);
        }
        m_files.clear();
    }

    // The local time text of a moment, made once per second.
    const QString& timeStamp(qint64 msecs)
    {
        const qint64 second = msecs / 1000;
        if (second != m_stampSecond || m_stamp.isEmpty()) {
            m_stampSecond = second;
            m_stamp = QLocale::system().toString(QDateTime::fromMSecsSinceEpoch(second * 1000),
                                                 QStringLiteral("yyyy-MM-dd hh:mm:ss ddd"));
        }
        return m_stamp;
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::vector<QueuedLine> m_pending;
    quint64 m_queued = 0;
    quint64 m_written = 0;
    bool m_writerWaiting = false; // waiting for lines, to be woken by the next
    int m_flushWaiters = 0;
    bool m_stop = false;
    std::vector<std::unique_ptr<DeferredLines>> m_spare;
    std::size_t m_spareRoom = 0; // the lines' room of the stores in m_spare
    std::thread m_thread;

    // Writer thread only.
    std::unordered_map<std::string, OpenFile> m_files;
    qint64 m_stampSecond = -1;
    QString m_stamp;
};

// One queue per process, shared by every writer object, so that two manager
// objects still never interleave a line. Drained when the process exits.
LogQueue& logQueue()
{
    static LogQueue queue;
    return queue;
}

// The wall-clock time of a line, in milliseconds. Read from the clock that
// the kernel keeps for cheap reads (at most one scheduler tick behind the
// exact time; no hardware clock is read): the stamp shows whole seconds, and
// for a handler logging a line per item an exact read cost as much as the
// rest of the line. Every line takes its time here, so that the stamps of one
// file never run backwards.
qint64 lineTime()
{
#ifdef CLOCK_REALTIME_COARSE
    timespec now{};
    if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0) {
        return static_cast<qint64>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }
#endif
    return QDateTime::currentMSecsSinceEpoch();
}

QByteArray currentDir()
{
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? QByteArray(buffer) : QByteArray();
}

} // namespace

namespace commonutil::detail {

QString formatLogLine(const QString& timeStamp, const QString& message, const QString& sourceFile,
                      const QString& lineText)
{
    const QString fileAndLine = QStringLiteral("File:(%1) Line:(%2)").arg(sourceFile, lineText);
    const QString wrappedTime = QStringLiteral("(%1)").arg(timeStamp);
    // One multi-argument substitution: a "%1" inside the message stays as it is.
    return QStringLiteral("%1 %2 %3").arg(wrappedTime, fileAndLine, message);
}

} // namespace commonutil::detail

namespace {

// A line written at once: open, append, close (after the queue is gone).
void writeNow(const QString& folder, const QString& fileName, qint64 msecs,
              const QString& message, const QString& sourceFile, const QString& lineText)
{
    if (!QDir(folder).exists()) {
        QDir().mkpath(folder);
    }
    QFile file(folder + QStringLiteral("//") + fileName);
    writtenrecord::recordIfNew(QDir::cleanPath(file.fileName()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return;
    }
    const QString stamp = QLocale::system().toString(QDateTime::fromMSecsSinceEpoch(msecs),
                                                     QStringLiteral("yyyy-MM-dd hh:mm:ss ddd"));
    QByteArray text =
        commonutil::detail::formatLogLine(stamp, message, sourceFile, lineText).toUtf8();
    text.append("\r\n");
    file.write(text);
}

} // namespace

void LogFileWriter::WriteLog(const QString& message, const QString& sourceFile,
                             const QString& lineText, const QString& folder,
                             const QString& fileName)
{
    QueuedLine line;
    line.msecs = lineTime();
    line.message = message;
    line.sourceFile = sourceFile;
    line.lineText = lineText;
    line.folder = folder;
    line.fileName = fileName;
    if (g_queueClosed) {
        writeNow(folder, fileName, line.msecs, message, sourceFile, lineText);
        return;
    }
    if (QDir::isRelativePath(folder)) {
        line.currentDir = currentDir();
    }
    logQueue().push(std::move(line));
}

void LogFileWriter::Flush()
{
    if (!g_queueClosed) {
        logQueue().flush();
    }
}

void commonutil::FlushLog()
{
    LogFileWriter::Flush();
}

namespace commonutil {

QString LogArg::toString() const
{
    switch (m_kind) {
    case Kind::Signed:
        return QString::number(m_signed);
    case Kind::Unsigned:
        return QString::number(m_unsigned);
    case Kind::Text:
        break;
    }
    return m_text;
}

namespace detail {

QString substituteLogArgs(const QString& pattern, const LogArg* args, int count)
{
    QString result;
    result.reserve(pattern.size() + 16 * count);
    const QChar* const begin = pattern.constData();
    const int size = pattern.size();
    int copied = 0;
    for (int i = 0; i + 1 < size; ++i) {
        if (begin[i] != QLatin1Char('%')) {
            continue;
        }
        const int number = begin[i + 1].digitValue();
        if (number < 1 || number > count) {
            continue;
        }
        result.append(begin + copied, i - copied);
        result.append(args[number - 1].toString());
        copied = i + 2;
        ++i;
    }
    result.append(begin + copied, size - copied);
    return result;
}

} // namespace detail

LogBatch::LogBatch(const QString& folder, const QString& sourceFile)
    : m_folder(folder), m_sourceFile(sourceFile)
{
}

LogBatch::~LogBatch()
{
    submit();
}

void LogBatch::start()
{
    if (!g_queueClosed) {
        m_lines = logQueue().takeSpare();
    }
    if (!m_lines) {
        m_lines = std::make_unique<DeferredLines>();
    }
    m_lines->folder = m_folder;
    m_lines->sourceFile = m_sourceFile;
    reserveStore();
    if (QDir::isRelativePath(m_folder)) {
        m_lines->currentDir = currentDir();
    }
}

void LogBatch::reserveStore()
{
    m_lines->lines.reserve(m_reserved);
    m_lines->args.reserve(m_reserved * kMaxLogArgs);
}

void LogBatch::reserve(int lines)
{
    m_reserved = static_cast<std::size_t>(std::max(lines, 0));
    if (m_lines) {
        reserveStore();
    }
}

void LogBatch::add(const QString& fileName, int line, const QString& pattern,
                   std::initializer_list<LogArg> args)
{
    const int count = std::min(static_cast<int>(args.size()), kMaxLogArgs);
    LogArg* values = addLine(fileName, line, pattern, count);
    std::copy_n(args.begin(), count, values);
}

LogArg* LogBatch::addLine(const QString& fileName, int line, const QString& pattern, int argCount)
{
    if (!m_lines) {
        start();
    }
    std::vector<QString>& fileNames = m_lines->fileNames;
    // Nearly always one of the last few names: compared by identity first.
    int fileIndex = -1;
    for (int i = static_cast<int>(fileNames.size()) - 1; i >= 0; --i) {
        const QString& known = fileNames[static_cast<std::size_t>(i)];
        if (known.constData() == fileName.constData() || known == fileName) {
            fileIndex = i;
            break;
        }
    }
    if (fileIndex < 0) {
        fileIndex = static_cast<int>(fileNames.size());
        fileNames.push_back(fileName);
    }
    DeferredLine& queued = m_lines->lines.emplace_back();
    queued.msecs = lineTime();
    queued.pattern = pattern;
    queued.lineNumber = line;
    queued.fileIndex = fileIndex;
    std::vector<LogArg>& args = m_lines->args;
    queued.firstArg = static_cast<int>(args.size());
    queued.argCount = std::clamp(argCount, 0, kMaxLogArgs);
    args.resize(args.size() + static_cast<std::size_t>(queued.argCount));
    return args.data() + queued.firstArg;
}

void LogBatch::submit()
{
    if (!m_lines || m_lines->lines.empty()) {
        return;
    }
    if (g_queueClosed) {
        const DeferredLines& lines = *m_lines;
        for (const DeferredLine& line : lines.lines) {
            writeNow(lines.folder, lines.fileNames[static_cast<std::size_t>(line.fileIndex)],
                     line.msecs,
                     detail::substituteLogArgs(line.pattern, lines.args.data() + line.firstArg,
                                               line.argCount),
                     lines.sourceFile, QString::number(line.lineNumber));
        }
    } else {
        QueuedLine entry;
        entry.msecs = m_lines->lines.front().msecs;
        entry.batch = std::move(m_lines);
        logQueue().push(std::move(entry));
    }
    m_lines.reset();
}

} // namespace commonutil
