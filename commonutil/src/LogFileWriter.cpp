#include "LogFileWriter.h"

#include "LogFlush.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <limits.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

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
};

// An open topic file and the identity of the file it was opened on, so that
// a file removed or replaced behind the writer's back is opened again.
struct OpenFile
{
    std::FILE* file = nullptr;
    dev_t device = 0;
    ino_t inode = 0;
};

// The most topic files kept open at once; beyond it they are all closed and
// opened again as lines come.
constexpr std::size_t kMaxOpenFiles = 64;

// Set once the process-wide queue is gone (static destruction at exit):
// lines logged after that are written at once.
std::atomic<bool> g_queueClosed{false};

class LogQueue
{
public:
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

    void flush()
    {
        std::unique_lock<std::mutex> locker(m_lock);
        const quint64 target = m_queued;
        m_done.wait(locker, [&] { return m_written >= target; });
    }

private:
    void run()
    {
        std::vector<QueuedLine> batch;
        for (;;) {
            {
                std::unique_lock<std::mutex> locker(m_lock);
                m_writerWaiting = true;
                m_wake.wait(locker, [&] { return m_stop || !m_pending.empty(); });
                m_writerWaiting = false;
                if (m_pending.empty()) {
                    return; // stopping, and nothing is left
                }
                batch.swap(m_pending);
            }
            writeBatch(batch);
            const std::size_t count = batch.size();
            batch.clear();
            {
                const std::lock_guard<std::mutex> locker(m_lock);
                m_written += count;
            }
            m_done.notify_all();
        }
    }

    void writeBatch(const std::vector<QueuedLine>& batch)
    {
        std::vector<std::FILE*> touched;
        std::vector<std::string> checked;
        for (const QueuedLine& line : batch) {
            QString folder = line.folder;
            if (QDir::isRelativePath(folder) && !line.currentDir.isEmpty()) {
                folder = QFile::decodeName(line.currentDir) + QLatin1Char('/') + folder;
            }
            const std::string path =
                QFile::encodeName(folder + QStringLiteral("//") + line.fileName).toStdString();
            std::FILE* file = openFile(path, folder, checked);
            if (!file) {
                continue; // the line is lost, as a failed write loses it
            }
            QByteArray text = commonutil::detail::formatLogLine(timeStamp(line.msecs), line.message,
                                                                line.sourceFile, line.lineText)
                                  .toUtf8();
            text.append("\r\n");
            std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), file);
            touched.push_back(file);
        }
        // One flush per file and batch: the lines reach the system before
        // the batch counts as written.
        std::sort(touched.begin(), touched.end());
        touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
        for (std::FILE* file : touched) {
            std::fflush(file);
        }
    }

    // The open file for a path; checked once per batch against the file
    // system so that a removed folder or file is made again.
    std::FILE* openFile(const std::string& path, const QString& folder,
                        std::vector<std::string>& checked)
    {
        auto it = m_files.find(path);
        const bool seen = std::find(checked.begin(), checked.end(), path) != checked.end();
        if (it != m_files.end() && seen) {
            return it->second.file;
        }
        checked.push_back(path);
        struct stat status{};
        const bool exists = ::stat(path.c_str(), &status) == 0;
        if (it != m_files.end()) {
            if (exists && status.st_dev == it->second.device &&
                status.st_ino == it->second.inode) {
                return it->second.file;
            }
            std::fclose(it->second.file);
            m_files.erase(it);
        }
        if (!exists && !QDir(folder).exists()) {
            QDir().mkpath(folder);
        }
        if (m_files.size() >= kMaxOpenFiles) {
            closeAll();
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
        m_files.emplace(path, entry);
        return file;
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
    bool m_writerWaiting = false;
    bool m_stop = false;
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

// The line written at once: open, append, close (after the queue is gone).
void writeNow(const QueuedLine& line)
{
    if (!QDir(line.folder).exists()) {
        QDir().mkpath(line.folder);
    }
    QFile file(line.folder + QStringLiteral("//") + line.fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return;
    }
    const QString stamp = QLocale::system().toString(
        QDateTime::fromMSecsSinceEpoch(line.msecs), QStringLiteral("yyyy-MM-dd hh:mm:ss ddd"));
    QByteArray text =
        commonutil::detail::formatLogLine(stamp, line.message, line.sourceFile, line.lineText)
            .toUtf8();
    text.append("\r\n");
    file.write(text);
}

} // namespace

void LogFileWriter::WriteLog(const QString& message, const QString& sourceFile,
                             const QString& lineText, const QString& folder,
                             const QString& fileName)
{
    QueuedLine line;
    line.msecs = QDateTime::currentMSecsSinceEpoch();
    line.message = message;
    line.sourceFile = sourceFile;
    line.lineText = lineText;
    line.folder = folder;
    line.fileName = fileName;
    if (g_queueClosed) {
        writeNow(line);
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
