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
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <unordered_map>

namespace {

// An open topic file and the identity of the file it was opened on, so that
// a file removed or replaced behind the writer's back (or a relative path
// that names another file since the current folder changed) is opened again.
struct OpenFile
{
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
};

// The most topic files kept open at once; beyond it they are all closed and
// opened again as lines come.
constexpr std::size_t kMaxOpenFiles = 64;

// The log lock: one per process, shared by every writer object, made on
// first use (thread-safely) and never destroyed, so that a line logged while
// the process exits still finds it.
std::mutex& logLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

// Set once the open files are gone (static destruction at exit): lines
// logged after that are written by opening, appending and closing.
std::atomic<bool> g_filesClosed{false};

// The wall-clock time of a line, in milliseconds. Read from the clock that
// the kernel keeps for cheap reads (at most one scheduler tick behind the
// exact time): the stamp shows whole seconds. Taken under the log lock, so
// that the stamps of one file never run backwards.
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

QString stampText(qint64 msecs)
{
    return QLocale::system().toString(QDateTime::fromMSecsSinceEpoch(msecs),
                                      QStringLiteral("yyyy-MM-dd hh:mm:ss ddd"));
}

std::string pathOf(const QString& folder, const QString& fileName)
{
    return QFile::encodeName(folder + QStringLiteral("//") + fileName).toStdString();
}

// Writes all of `text` (a line is one write: appended whole, past any other
// writer of the file); false when the file takes it no more.
bool writeAll(int fd, const QByteArray& text)
{
    const char* at = text.constData();
    std::size_t left = static_cast<std::size_t>(text.size());
    while (left > 0) {
        const ssize_t written = ::write(fd, at, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        at += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Opens a topic file for appending. Not blocking: a path that names a pipe
// nobody reads loses the line instead of holding the caller (and with it
// every other thread's logging).
int openForAppend(const std::string& path)
{
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
}

// The open topic files. Used only under the log lock.
class LogFiles
{
public:
    LogFiles()
    {
        // Qt makes the locale and calendar objects that lines are formatted
        // with on their first use and destroys them at exit in the reverse
        // order of their making. Made here, before this object is complete,
        // they outlive it: lines logged while the process exits are still
        // formatted with them intact.
        stamp(lineTime());
    }

    ~LogFiles()
    {
        const std::lock_guard<std::mutex> locker(logLock());
        g_filesClosed = true;
        closeAll();
    }

    LogFiles(const LogFiles&) = delete;
    LogFiles& operator=(const LogFiles&) = delete;

    // The local time text of a moment, made once per second.
    const QString& stamp(qint64 msecs)
    {
        const qint64 second = msecs / 1000;
        if (second != m_stampSecond || m_stamp.isEmpty()) {
            m_stampSecond = second;
            m_stamp = stampText(second * 1000);
        }
        return m_stamp;
    }

    // Appends the line to folder + "//" + fileName, creating the folder
    // chain when it is missing. Failures lose the line.
    void write(const QString& folder, const QString& fileName, const QByteArray& line)
    {
        const std::string& path = pathFor(folder, fileName);
        const int fd = fileFor(path, folder);
        if (fd >= 0 && !writeAll(fd, line)) {
            forget(path); // opened again for the next line
        }
    }

private:
    // The path's bytes; the last one is kept, since a handler logs line
    // after line to one topic.
    const std::string& pathFor(const QString& folder, const QString& fileName)
    {
        if (folder != m_lastFolder || fileName != m_lastFileName) {
            m_lastFolder = folder;
            m_lastFileName = fileName;
            m_lastPath = pathOf(folder, fileName);
        }
        return m_lastPath;
    }

    // The open file for a path, checked against the file system at every
    // line: the file the path names now is the one written to.
    int fileFor(const std::string& path, const QString& folder)
    {
        struct stat status{};
        const bool exists = ::stat(path.c_str(), &status) == 0;
        const auto it = m_files.find(path);
        if (it != m_files.end()) {
            if (exists && status.st_dev == it->second.device &&
                status.st_ino == it->second.inode) {
                return it->second.fd;
            }
            forget(path);
        }
        if (!exists && !QDir(folder).exists()) {
            QDir().mkpath(folder); // not checked: the open says whether it worked
        }
        if (m_files.size() >= kMaxOpenFiles) {
            closeAll();
        }
        if (!exists) {
            // The file is the program's: on record before it is made.
            writtenrecord::recordIfNew(QFile::decodeName(path.c_str()));
        }
        const int fd = openForAppend(path);
        if (fd < 0) {
            return -1;
        }
        OpenFile entry;
        entry.fd = fd;
        if (::fstat(fd, &status) == 0) {
            entry.device = status.st_dev;
            entry.inode = status.st_ino;
        }
        m_files.emplace(path, entry);
        return fd;
    }

    void forget(const std::string& path)
    {
        const auto it = m_files.find(path);
        if (it != m_files.end()) {
            ::close(it->second.fd);
            m_files.erase(it);
        }
    }

    void closeAll()
    {
        for (const auto& entry : m_files) {
            ::close(entry.second.fd);
        }
        m_files.clear();
    }

    std::unordered_map<std::string, OpenFile> m_files;
    QString m_lastFolder;
    QString m_lastFileName;
    std::string m_lastPath;
    qint64 m_stampSecond = -1;
    QString m_stamp;
};

// Made on the first line; destroyed when the process exits.
LogFiles& logFiles()
{
    static LogFiles files;
    return files;
}

QByteArray lineBytes(const QString& stamp, const QString& message, const QString& sourceFile,
                     const QString& lineText)
{
    QByteArray text =
        commonutil::detail::formatLogLine(stamp, message, sourceFile, lineText).toUtf8();
    text.append("\r\n", 2);
    return text;
}

// A line written after the open files are gone: open, append, close.
void writeUncached(const QString& folder, const QString& fileName, const QString& message,
                   const QString& sourceFile, const QString& lineText)
{
    if (!QDir(folder).exists()) {
        QDir().mkpath(folder);
    }
    const std::string path = pathOf(folder, fileName);
    writtenrecord::recordIfNew(QDir::cleanPath(QFile::decodeName(path.c_str())));
    const int fd = openForAppend(path);
    if (fd < 0) {
        return;
    }
    writeAll(fd, lineBytes(stampText(lineTime()), message, sourceFile, lineText));
    ::close(fd);
}

} // namespace

namespace commonutil::detail {

QString formatLogLine(const QString& timeStamp, const QString& message, const QString& sourceFile,
                      const QString& lineText)
{
    // "(%1)" with the stamp, "File:(%1) Line:(%2)" and "%1 %2 %3", put
    // together piece by piece: a "%1" inside any field stays as it is.
    QString line;
    line.reserve(timeStamp.size() + sourceFile.size() + lineText.size() + message.size() + 20);
    line += QLatin1Char('(');
    line += timeStamp;
    line += QLatin1String(") File:(");
    line += sourceFile;
    line += QLatin1String(") Line:(");
    line += lineText;
    line += QLatin1String(") ");
    line += message;
    return line;
}

void writeLogLine(const QString& folder, const QString& fileName, const QString& message,
                  const QString& sourceFile, const QString& lineText)
{
    const std::lock_guard<std::mutex> locker(logLock());
    if (g_filesClosed) {
        writeUncached(folder, fileName, message, sourceFile, lineText);
        return;
    }
    LogFiles& files = logFiles();
    files.write(folder, fileName,
                lineBytes(files.stamp(lineTime()), message, sourceFile, lineText));
}

} // namespace commonutil::detail

void LogFileWriter::WriteLog(const QString& message, const QString& sourceFile,
                             const QString& lineText, const QString& folder,
                             const QString& fileName)
{
    commonutil::detail::writeLogLine(folder, fileName, message, sourceFile, lineText);
}

void commonutil::FlushLog()
{
    // A line that another thread is writing at this moment is complete once
    // the lock is free; every other line already is.
    const std::lock_guard<std::mutex> locker(logLock());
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

void LogBatch::add(const QString& fileName, int line, const QString& pattern,
                   std::initializer_list<LogArg> args)
{
    const int count = std::min(static_cast<int>(args.size()), kMaxLogArgs);
    write(fileName, line, detail::substituteLogArgs(pattern, args.begin(), count));
}

void LogBatch::write(const QString& fileName, int line, const QString& message)
{
    detail::writeLogLine(m_folder, fileName, message, m_sourceFile, QString::number(line));
}

} // namespace commonutil
