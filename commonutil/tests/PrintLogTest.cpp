// The program-wide topic log: line format, file path, folder creation,
// atomic lines under concurrent writers, and the singleton's lifecycle.

#include "HttpDownLoadMgr.h"
#include "LogFlush.h"

#include "testsupport/TempDir.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Reads a file once a line being written meanwhile is complete.
QByteArray readAll(const QString& path)
{
    commonutil::FlushLog();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Splits a log file into its lines, checking that every line ends in CR LF.
QList<QByteArray> splitLines(const QByteArray& content)
{
    QList<QByteArray> lines;
    int start = 0;
    while (start < content.size()) {
        const int end = content.indexOf("\r\n", start);
        if (end < 0) {
            ADD_FAILURE() << "a line without CR LF at offset " << start;
            break;
        }
        lines.append(content.mid(start, end - start));
        start = end + 2;
    }
    return lines;
}

const QRegularExpression& linePattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\((\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}) (\S+)\) File:\((.*?)\) Line:\((.*?)\) (.*)$)"),
        QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

// The tests that check what a child process's exit writes run their child
// as a fresh run of the test (with a folder of its own); it is told the
// parent's log folder through this variable.
const char* const kChildFolderVariable = "KORA_PRINTLOG_EXIT_FOLDER";

QString childLogFolder()
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (qEnvironmentVariableIsEmpty(kChildFolderVariable)) {
        qputenv(kChildFolderVariable,
                QDir::current().absoluteFilePath(QStringLiteral("log")).toUtf8());
    }
    return qEnvironmentVariable(kChildFolderVariable);
}

class PrintLogTest : public ::testing::Test
{
protected:
    void TearDown() override { HttpDownLoadMgr::release(); }

    // Ends a child process of a death test at once, as a program's exit
    // does; the child's own folder (which no destructor removes then) goes
    // first.
    [[noreturn]] void exitChild()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir.path(), ignored);
        std::exit(0);
    }
    // Ends a child process as a crash does: no destructor, no exit handler.
    [[noreturn]] void crashChild()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir.path(), ignored);
        std::abort();
    }

    testsupport::TempDir m_dir;
    testsupport::ScopedCurrentDir m_cwd{m_dir.path()};
};

TEST_F(PrintLogTest, WritesOneFormattedLineToTheTopicFile)
{
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    HttpDownLoadMgr::instance()->PrintLog(QStringLiteral("Post_LoginIpPost::test111"),
                                          QStringLiteral("QChanelDateManger.cpp"),
                                          QStringLiteral("%1").arg(57), QStringLiteral("./log"),
                                          QStringLiteral("loginIM.txt"));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    const QByteArray content = readAll(QStringLiteral("./log//loginIM.txt"));
    const QList<QByteArray> lines = splitLines(content);
    ASSERT_EQ(lines.size(), 1) << content.constData();

    const auto match = linePattern().match(QString::fromUtf8(lines.first()));
    ASSERT_TRUE(match.hasMatch()) << lines.first().constData();
    const QDateTime stamp =
        QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    ASSERT_TRUE(stamp.isValid());
    EXPECT_GE(stamp, before.addMSecs(-before.time().msec()));
    EXPECT_LE(stamp, after);
    EXPECT_EQ(match.captured(2), QLocale::system().toString(stamp.date(), QStringLiteral("ddd")));
    EXPECT_EQ(match.captured(3), QStringLiteral("QChanelDateManger.cpp"));
    EXPECT_EQ(match.captured(4), QStringLiteral("57"));
    EXPECT_EQ(match.captured(5), QStringLiteral("Post_LoginIpPost::test111"));
}

struct LineCase
{
    const char* name;
    QString message;
    QString sourceFile;
    QString lineText;
    QByteArray expectedTail; // what follows the closing parenthesis of the time stamp
};

TEST_F(PrintLogTest, KeepsEveryFieldAsGiven)
{
    const LineCase cases[] = {
        {"placeholders in the message stay", QStringLiteral("value %1 and %2"),
         QStringLiteral("a.cpp"), QStringLiteral("3"), " File:(a.cpp) Line:(3) value %1 and %2"},
        {"placeholders in the file name stay", QStringLiteral("m"), QStringLiteral("%2.cpp"),
         QStringLiteral("%1"), " File:(%2.cpp) Line:(%1) m"},
        {"empty fields", QString(), QString(), QString(), " File:() Line:() "},
        {"text is UTF-8", QStringLiteral("进入频道请求，用户id:%1").arg(42),
         QStringLiteral("showdatamanager"), QStringLiteral("120"),
         QByteArray(" File:(showdatamanager) Line:(120) ") +
             QStringLiteral("进入频道请求，用户id:42").toUtf8()},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_'));
        HttpDownLoadMgr::instance()->PrintLog(c.message, c.sourceFile, c.lineText,
                                              QStringLiteral("./log"), file);
        const QList<QByteArray> lines = splitLines(readAll(QStringLiteral("./log/") + file));
        ASSERT_EQ(lines.size(), 1);
        const int close = lines.first().indexOf(')');
        ASSERT_GT(close, 0);
        EXPECT_EQ(lines.first().mid(close + 1), c.expectedTail);
    }
}

TEST_F(PrintLogTest, CreatesTheWholeMissingFolderChain)
{
    ASSERT_FALSE(QDir(QStringLiteral("./log")).exists());
    HttpDownLoadMgr::instance()->PrintLog(QStringLiteral("first"), QStringLiteral("f.cpp"),
                                          QStringLiteral("1"), QStringLiteral("./log/a/b/c"),
                                          QStringLiteral("deep.txt"));
    const QByteArray content = readAll(QStringLiteral("./log/a/b/c/deep.txt"));
    ASSERT_FALSE(content.isEmpty());
    EXPECT_TRUE(content.startsWith('('));
    EXPECT_TRUE(content.endsWith(" File:(f.cpp) Line:(1) first\r\n"));
    EXPECT_EQ(splitLines(content).size(), 1);
}

TEST_F(PrintLogTest, FolderWithTrailingSlashAppendsToTheSameFile)
{
    HttpDownLoadMgr* log = HttpDownLoadMgr::instance();
    log->PrintLog(QStringLiteral("one"), QStringLiteral("f.cpp"), QStringLiteral("1"),
                  QStringLiteral("./log"), QStringLiteral("topic.txt"));
    log->PrintLog(QStringLiteral("two"), QStringLiteral("f.cpp"), QStringLiteral("2"),
                  QStringLiteral("./log/"), QStringLiteral("topic.txt"));
    const QList<QByteArray> lines = splitLines(readAll(QStringLiteral("./log/topic.txt")));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(0).endsWith(" one"));
    EXPECT_TRUE(lines.at(1).endsWith(" two"));
}

TEST_F(PrintLogTest, ALineThatCannotBeWrittenIsLostWithoutHarm)
{
    // A regular file where the folder should be: neither the folder nor the
    // log file can be made.
    {
        QFile blocker(QStringLiteral("blocked"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.write("keep");
    }
    HttpDownLoadMgr* log = HttpDownLoadMgr::instance();
    log->PrintLog(QStringLiteral("lost"), QStringLiteral("f.cpp"), QStringLiteral("1"),
                  QStringLiteral("./blocked"), QStringLiteral("x.txt"));
    EXPECT_EQ(readAll(QStringLiteral("blocked")), QByteArray("keep"));

    log->PrintLog(QStringLiteral("kept"), QStringLiteral("f.cpp"), QStringLiteral("2"),
                  QStringLiteral("./log"), QStringLiteral("x.txt"));
    EXPECT_EQ(splitLines(readAll(QStringLiteral("./log/x.txt"))).size(), 1);
}

TEST_F(PrintLogTest, ConcurrentWritersNeverMixALine)
{
    // Two manager objects as well as many threads: the lock is per process.
    HttpDownLoadMgr first;
    HttpDownLoadMgr second;
    constexpr int kThreads = 8;
    constexpr int kLinesPerThread = 150;
    constexpr int kMessageLength = 3000;

    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([t, &first, &second] {
            HttpDownLoadMgr& log = (t % 2 == 0) ? first : second;
            const QChar mark(QLatin1Char(static_cast<char>('a' + t)));
            for (int i = 0; i < kLinesPerThread; ++i) {
                const QString message =
                    QStringLiteral("%1:%2:").arg(t).arg(i) + QString(kMessageLength, mark);
                log.PrintLog(message, QStringLiteral("w.cpp"), QString::number(i),
                             QStringLiteral("./log"), QStringLiteral("shared.txt"));
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }

    const QList<QByteArray> lines = splitLines(readAll(QStringLiteral("./log/shared.txt")));
    ASSERT_EQ(lines.size(), kThreads * kLinesPerThread);
    std::vector<int> nextIndex(kThreads, 0);
    for (const QByteArray& line : lines) {
        const auto match = linePattern().match(QString::fromUtf8(line));
        ASSERT_TRUE(match.hasMatch()) << line.left(200).constData();
        const QStringList parts = match.captured(5).split(QLatin1Char(':'));
        ASSERT_EQ(parts.size(), 3);
        const int thread = parts.at(0).toInt();
        const int index = parts.at(1).toInt();
        ASSERT_TRUE(thread >= 0 && thread < kThreads);
        // Lines of one thread appear in call order.
        EXPECT_EQ(index, nextIndex[thread]++);
        EXPECT_EQ(parts.at(2),
                  QString(kMessageLength, QLatin1Char(static_cast<char>('a' + thread))));
        EXPECT_EQ(match.captured(4), QString::number(index));
    }
}

TEST_F(PrintLogTest, ReleaseAndRecreateKeepAppendingToTheSameFiles)
{
    HttpDownLoadMgr::instance()->PrintLog(QStringLiteral("before"), QStringLiteral("f.cpp"),
                                          QStringLiteral("1"), QStringLiteral("./log"),
                                          QStringLiteral("life.txt"));
    EXPECT_TRUE(HttpDownLoadMgr::isInstance());
    HttpDownLoadMgr::release();
    EXPECT_FALSE(HttpDownLoadMgr::isInstance());
    HttpDownLoadMgr::release(); // a second release is harmless

    HttpDownLoadMgr::instance()->PrintLog(QStringLiteral("after"), QStringLiteral("f.cpp"),
                                          QStringLiteral("2"), QStringLiteral("./log"),
                                          QStringLiteral("life.txt"));
    EXPECT_TRUE(HttpDownLoadMgr::isInstance());
    const QList<QByteArray> lines = splitLines(readAll(QStringLiteral("./log/life.txt")));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(0).endsWith(" before"));
    EXPECT_TRUE(lines.at(1).endsWith(" after"));
}

TEST_F(PrintLogTest, ConcurrentFirstCallsMakeOneManagerOnTheApplicationThread)
{
    ASSERT_FALSE(HttpDownLoadMgr::isInstance());
    constexpr int kThreads = 8;
    std::vector<HttpDownLoadMgr*> seen(kThreads, nullptr);
    std::atomic<int> ready{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < kThreads; ++t) {
        callers.emplace_back([t, &seen, &ready] {
            ++ready;
            while (ready.load() < kThreads) {
                std::this_thread::yield();
            }
            seen[t] = HttpDownLoadMgr::instance();
        });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    for (HttpDownLoadMgr* manager : seen) {
        EXPECT_EQ(manager, seen.front());
    }
    ASSERT_NE(seen.front(), nullptr);
    EXPECT_EQ(seen.front()->thread(), QCoreApplication::instance()->thread());
}

} // namespace

TEST_F(PrintLogTest, ALogFileRemovedBehindTheWriterIsMadeAgain)
{
    HttpDownLoadMgr* log = HttpDownLoadMgr::instance();
    log->PrintLog(QStringLiteral("one"), QStringLiteral("f.cpp"), QStringLiteral("1"),
                  QStringLiteral("./log"), QStringLiteral("kept.txt"));
    ASSERT_EQ(splitLines(readAll(QStringLiteral("./log/kept.txt"))).size(), 1);
    // The writer keeps the file open; the folder goes away under it.
    ASSERT_TRUE(QDir(QStringLiteral("./log")).removeRecursively());

    log->PrintLog(QStringLiteral("two"), QStringLiteral("f.cpp"), QStringLiteral("2"),
                  QStringLiteral("./log"), QStringLiteral("kept.txt"));
    const QList<QByteArray> lines = splitLines(readAll(QStringLiteral("./log/kept.txt")));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().endsWith(" two"));
}

TEST_F(PrintLogTest, ARelativeFolderIsTakenFromTheCurrentFolderOfTheCall)
{
    testsupport::TempDir other;
    HttpDownLoadMgr* log = HttpDownLoadMgr::instance();
    log->PrintLog(QStringLiteral("here"), QStringLiteral("f.cpp"), QStringLiteral("1"),
                  QStringLiteral("./log"), QStringLiteral("where.txt"));
    {
        // Changed before the writer has necessarily written the first line.
        testsupport::ScopedCurrentDir moved(other.path());
        log->PrintLog(QStringLiteral("there"), QStringLiteral("f.cpp"), QStringLiteral("2"),
                      QStringLiteral("./log"), QStringLiteral("where.txt"));
    }
    const QList<QByteArray> here = splitLines(readAll(QStringLiteral("./log/where.txt")));
    ASSERT_EQ(here.size(), 1);
    EXPECT_TRUE(here.first().endsWith(" here"));
    const QList<QByteArray> there =
        splitLines(readAll(QString::fromStdString((other.path() / "log" / "where.txt").string())));
    ASSERT_EQ(there.size(), 1);
    EXPECT_TRUE(there.first().endsWith(" there"));
}

// Each call's line is in its file when the call returns: read after every
// call, without waiting for anything.
TEST_F(PrintLogTest, EachLineIsInItsFileWhenTheCallReturns)
{
    HttpDownLoadMgr* log = HttpDownLoadMgr::instance();
    for (int i = 1; i <= 20; ++i) {
        log->PrintLog(QString::number(i), QStringLiteral("f.cpp"), QString::number(i),
                      QStringLiteral("./log"), QStringLiteral("probe.txt"));
        QFile file(QStringLiteral("./log/probe.txt"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "after call " << i;
        const QList<QByteArray> lines = splitLines(file.readAll());
        ASSERT_EQ(lines.size(), i);
        EXPECT_TRUE(lines.last().endsWith(" " + QByteArray::number(i)));
    }
}

// A log file that is a pipe nobody reads loses the line: the call does not
// wait for a reader, and the other topics go on.
TEST_F(PrintLogTest, APipeNobodyReadsLosesTheLineWithoutHoldingTheCall)
{
    const std::string pipe = (m_dir.path() / "held.txt").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    HttpDownLoadMgr* log = HttpDownLoadMgr::instance();
    log->PrintLog(QStringLiteral("held"), QStringLiteral("f.cpp"), QStringLiteral("1"),
                  QString::fromStdString(m_dir.path().string()), QStringLiteral("held.txt"));
    log->PrintLog(QStringLiteral("kept"), QStringLiteral("f.cpp"), QStringLiteral("2"),
                  QStringLiteral("./log"), QStringLiteral("other.txt"));
    EXPECT_EQ(splitLines(readAll(QStringLiteral("./log/other.txt"))).size(), 1);
}

// More topic files than stay open at once (64): every line reaches its file.
TEST_F(PrintLogTest, ManyTopicFilesLoseNoLine)
{
    constexpr int kFiles = 150;
    HttpDownLoadMgr* log = HttpDownLoadMgr::instance();
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kFiles; ++i) {
            log->PrintLog(QStringLiteral("line %1 of %2").arg(round).arg(i),
                          QStringLiteral("f.cpp"), QString::number(i), QStringLiteral("./log"),
                          QStringLiteral("topic%1.txt").arg(i));
        }
    }
    for (int i = 0; i < kFiles; ++i) {
        const QList<QByteArray> lines =
            splitLines(readAll(QStringLiteral("./log/topic%1.txt").arg(i)));
        ASSERT_EQ(lines.size(), 2) << i;
        EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral(" line 1 of %1").arg(i).toUtf8())) << i;
    }
}

// A child process logs many lines and then exits at once, or crashes: every
// line is in the file all the same.
TEST_F(PrintLogTest, LinesLoggedRightBeforeAnExitOrACrashAreInTheFile)
{
    const QString folder = childLogFolder();
    constexpr int kLines = 2000;
    const struct
    {
        const char* file;
        bool crash;
        std::function<bool(int)> ended;
    } cases[] = {
        {"exit.txt", false, ::testing::ExitedWithCode(0)},
        {"crash.txt", true, ::testing::KilledBySignal(SIGABRT)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = QString::fromLatin1(c.file);
        EXPECT_EXIT(
            {
                for (int i = 0; i < kLines; ++i) {
                    HttpDownLoadMgr::instance()->PrintLog(QString::number(i),
                                                          QStringLiteral("f.cpp"),
                                                          QStringLiteral("1"), folder, file);
                }
                if (c.crash) {
                    crashChild();
                }
                exitChild();
            },
            c.ended, "");
        const QList<QByteArray> lines = splitLines(readAll(folder + QLatin1Char('/') + file));
        ASSERT_EQ(lines.size(), kLines);
        EXPECT_TRUE(lines.last().endsWith(" " + QByteArray::number(kLines - 1)));
    }
    qunsetenv(kChildFolderVariable);
}

TEST_F(PrintLogTest, ALineRightBeforeTheExitKeepsItsTimeStamp)
{
    // The child writes a first line, which formats a time, and a line of the
    // next second right before it exits, which formats a new one: both
    // lines carry their stamps.
    const QString folder = childLogFolder();
    EXPECT_EXIT(
        {
            using namespace std::chrono;
            auto log = [&](const char* text) {
                HttpDownLoadMgr::instance()->PrintLog(QString::fromLatin1(text),
                                                      QStringLiteral("f.cpp"), QStringLiteral("1"),
                                                      folder, QStringLiteral("stamp.txt"));
            };
            HttpDownLoadMgr::instance();
            // The first line just before a second begins, the second line
            // right after it (the wait is for the clock).
            const auto next = time_point_cast<seconds>(system_clock::now()) + seconds(1);
            std::this_thread::sleep_until(next - milliseconds(3));
            log("first");
            commonutil::FlushLog();
            while (system_clock::now() < next) {
            }
            log("second");
            exitChild();
        },
        ::testing::ExitedWithCode(0), "");
    qunsetenv(kChildFolderVariable);
    const QList<QByteArray> lines = splitLines(readAll(folder + QStringLiteral("/stamp.txt")));
    ASSERT_EQ(lines.size(), 2);
    for (const QByteArray& line : lines) {
        const auto match = linePattern().match(QString::fromUtf8(line));
        ASSERT_TRUE(match.hasMatch()) << line.constData();
        EXPECT_TRUE(QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                        .isValid())
            << line.constData();
    }
    EXPECT_TRUE(lines.last().endsWith(" second"));
}
