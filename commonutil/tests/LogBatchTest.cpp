// Topic-log lines of one handler run: the same lines as PrintLog writes, with
// the values put into the message in one pass, each in its file as soon as
// it was added.

#include "HttpDownLoadMgr.h"
#include "LogBatch.h"
#include "LogFlush.h"

#include "testsupport/TempDir.h"
#include "testsupport/Wait.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

namespace {

QList<QByteArray> linesOf(const QString& path)
{
    commonutil::FlushLog();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    for (QByteArray& line : lines) {
        EXPECT_TRUE(line.endsWith('\r')) << line.constData();
        line.chop(1);
    }
    return lines;
}

// What follows the time stamp: " File:(...) Line:(...) message".
QByteArray tail(const QByteArray& line)
{
    return line.mid(line.indexOf(')') + 1);
}

class LogBatchTest : public ::testing::Test
{
protected:
    void TearDown() override { HttpDownLoadMgr::release(); }

    testsupport::TempDir m_dir;
    testsupport::ScopedCurrentDir m_cwd{m_dir.path()};
};

struct MessageCase
{
    const char* name;
    QString pattern;
    std::initializer_list<commonutil::LogArg> args;
    QString expected;
};

TEST_F(LogBatchTest, PutsTheValuesIntoTheMessageInOnePass)
{
    const MessageCase cases[] = {
        {"texts and numbers", QStringLiteral("name %1, level %2"),
         {QStringLiteral("ann"), 7}, QStringLiteral("name ann, level 7")},
        {"a placeholder inside a value stays", QStringLiteral("%1 and %2"),
         {QStringLiteral("%2"), QStringLiteral("x")}, QStringLiteral("%2 and x")},
        {"a placeholder without a value stays", QStringLiteral("%1 %3 100%"),
         {QStringLiteral("a")}, QStringLiteral("a %3 100%")},
        {"placeholders in any order, used twice", QStringLiteral("%2-%1-%2"),
         {1, 2}, QStringLiteral("2-1-2")},
        {"the whole range of numbers",
         QStringLiteral("%1 %2 %3"),
         {std::numeric_limits<qint64>::min(), std::numeric_limits<quint64>::max(), -1},
         QStringLiteral("-9223372036854775808 18446744073709551615 -1")},
        {"UTF-8 text", QStringLiteral("获取响应成功。频道ID为:%1,昵称:%2"),
         {quint64{500}, QStringLiteral("小明")}, QStringLiteral("获取响应成功。频道ID为:500,昵称:小明")},
    };
    {
        commonutil::LogBatch batch(QStringLiteral("./log"), QStringLiteral("Source"));
        int line = 1;
        for (const MessageCase& c : cases) {
            batch.add(QStringLiteral("batch.txt"), line++, c.pattern, c.args);
        }
    }
    int line = 1;
    for (const MessageCase& c : cases) {
        // The same line through PrintLog, for comparison.
        HttpDownLoadMgr::instance()->PrintLog(c.expected, QStringLiteral("Source"),
                                              QString::number(line++), QStringLiteral("./log"),
                                              QStringLiteral("direct.txt"));
    }
    const QList<QByteArray> batched = linesOf(QStringLiteral("./log/batch.txt"));
    const QList<QByteArray> direct = linesOf(QStringLiteral("./log/direct.txt"));
    ASSERT_EQ(batched.size(), static_cast<int>(std::size(cases)));
    ASSERT_EQ(direct.size(), batched.size());
    for (int i = 0; i < batched.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(tail(batched.at(i)), tail(direct.at(i)));
        EXPECT_EQ(batched.at(i).left(batched.at(i).indexOf(')')).size(),
                  direct.at(i).left(direct.at(i).indexOf(')')).size())
            << "a time stamp of the same form";
    }
}

// Read without waiting for anything: each line is in its file, in order,
// when its add() returns.
QList<QByteArray> linesNow(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().split('\n') : QList<QByteArray>();
}

TEST_F(LogBatchTest, EachLineIsInItsFileWhenItsAddReturns)
{
    commonutil::LogBatch batch(QStringLiteral("./log"), QStringLiteral("S"));
    batch.add(QStringLiteral("one.txt"), 1, QStringLiteral("a%1"), {1});
    EXPECT_EQ(linesNow(QStringLiteral("./log/one.txt")).size(), 2) << "one line and its end";
    batch.add(QStringLiteral("two.txt"), 2, QStringLiteral("b%1"), {1});
    batch.add(QStringLiteral("one.txt"), 3, QStringLiteral("a%1"), {2});
    EXPECT_EQ(linesNow(QStringLiteral("./log/one.txt")).size(), 3);
    HttpDownLoadMgr::instance()->PrintLog(QStringLiteral("after"), QStringLiteral("S"),
                                          QStringLiteral("9"), QStringLiteral("./log"),
                                          QStringLiteral("one.txt"));
    batch.addValues(QStringLiteral("two.txt"), 4, QStringLiteral("b%1"), 2);

    const QList<QByteArray> one = linesOf(QStringLiteral("./log/one.txt"));
    ASSERT_EQ(one.size(), 3);
    EXPECT_EQ(tail(one.at(0)), " File:(S) Line:(1) a1");
    EXPECT_EQ(tail(one.at(1)), " File:(S) Line:(3) a2");
    EXPECT_EQ(tail(one.at(2)), " File:(S) Line:(9) after");
    const QList<QByteArray> two = linesOf(QStringLiteral("./log/two.txt"));
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(tail(two.at(0)), " File:(S) Line:(2) b1");
    EXPECT_EQ(tail(two.at(1)), " File:(S) Line:(4) b2");
}

TEST_F(LogBatchTest, ARelativeFolderIsTakenFromTheCurrentFolderOfEachLine)
{
    testsupport::TempDir other;
    {
        commonutil::LogBatch batch(QStringLiteral("./log"), QStringLiteral("S"));
        batch.add(QStringLiteral("where.txt"), 1, QStringLiteral("first"), {});
        testsupport::ScopedCurrentDir moved(other.path());
        batch.add(QStringLiteral("where.txt"), 2, QStringLiteral("second"), {});
    }
    const QList<QByteArray> here = linesOf(QStringLiteral("./log/where.txt"));
    ASSERT_EQ(here.size(), 1);
    EXPECT_TRUE(here.at(0).endsWith(" first"));
    const QList<QByteArray> there =
        linesOf(QString::fromStdString((other.path() / "log" / "where.txt").string()));
    ASSERT_EQ(there.size(), 1);
    EXPECT_TRUE(there.first().endsWith(" second"));
}

// Nothing of an earlier batch (its lines, files, folder or source) reaches a
// later one.
TEST_F(LogBatchTest, ALaterBatchWritesOnlyItsOwnLines)
{
    testsupport::TempDir other;
    const QString otherFolder = QString::fromStdString((other.path() / "logs").string());
    for (int round = 0; round < 3; ++round) {
        {
            commonutil::LogBatch first(QStringLiteral("./log"), QStringLiteral("A"));
            for (int i = 0; i < 3; ++i) {
                first.add(QStringLiteral("a.txt"), i, QStringLiteral("a%1 %2 %3"), {round, i, 9});
            }
        }
        {
            commonutil::LogBatch second(otherFolder, QStringLiteral("B"));
            second.add(QStringLiteral("b.txt"), 7, QStringLiteral("b%1"), {round});
        }
    }
    const QList<QByteArray> a = linesOf(QStringLiteral("./log/a.txt"));
    ASSERT_EQ(a.size(), 9);
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(tail(a.at(round * 3 + i)),
                      QStringLiteral(" File:(A) Line:(%1) a%2 %1 9").arg(i).arg(round).toUtf8());
        }
    }
    const QList<QByteArray> b = linesOf(otherFolder + QStringLiteral("/b.txt"));
    ASSERT_EQ(b.size(), 3);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(tail(b.at(round)), QStringLiteral(" File:(B) Line:(7) b%1").arg(round).toUtf8());
    }
    EXPECT_FALSE(QFile::exists(otherFolder + QStringLiteral("/a.txt")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("./log/b.txt")));
}

// Values handed to addValues go into the line as they are: the same lines as
// add() with a list of the same values, whatever their kinds and number.
TEST_F(LogBatchTest, ValuesGivenOneByOneMakeTheSameLinesAsAList)
{
    const QString nick = QStringLiteral("小明 %2");
    const QString pattern = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9");
    {
        commonutil::LogBatch listed(QStringLiteral("./log"), QStringLiteral("S"));
        listed.add(QStringLiteral("list.txt"), 1, QStringLiteral("none"), {});
        listed.add(QStringLiteral("list.txt"), 2, QStringLiteral("%1 and %2"), {nick, 7});
        listed.add(QStringLiteral("list.txt"), 3, pattern,
                   {1, quint64{2}, qint64{-3}, QStringLiteral("four"), nick, 6, 7, 8, 9});
    }
    {
        commonutil::LogBatch given(QStringLiteral("./log"), QStringLiteral("S"));
        given.addValues(QStringLiteral("given.txt"), 1, QStringLiteral("none"));
        given.addValues(QStringLiteral("given.txt"), 2, QStringLiteral("%1 and %2"), nick, 7);
        QString moved = QStringLiteral("four");
        given.addValues(QStringLiteral("given.txt"), 3, pattern, 1, quint64{2}, qint64{-3},
                        std::move(moved), nick, 6, 7, 8, 9);
    }
    EXPECT_EQ(nick, QStringLiteral("小明 %2")) << "the caller's text is shared, not taken";
    const QList<QByteArray> listed = linesOf(QStringLiteral("./log/list.txt"));
    const QList<QByteArray> given = linesOf(QStringLiteral("./log/given.txt"));
    ASSERT_EQ(listed.size(), 3);
    ASSERT_EQ(given.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tail(given.at(i)), tail(listed.at(i)));
    }
    EXPECT_EQ(tail(given.at(2)), " File:(S) Line:(3) 1|2|-3|four|小明 %2|6|7|8|9");
}

// Each line carries the time of its add(), to the second: a line added
// after the clock has passed into the next second shows that second, the
// line before it the second before.
TEST_F(LogBatchTest, EachLineIsStampedWithTheTimeItWasAdded)
{
    const auto stampOf = [](const QByteArray& line) {
        return QDateTime::fromString(QString::fromUtf8(line.mid(1, 19)),
                                     QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    };
    const auto wholeSecond = [](const QDateTime& time) {
        return time.addMSecs(-time.time().msec());
    };
    const QDateTime before = wholeSecond(QDateTime::currentDateTime());
    commonutil::LogBatch batch(QStringLiteral("./log"), QStringLiteral("S"));
    batch.add(QStringLiteral("times.txt"), 1, QStringLiteral("first"), {});
    const QDateTime afterFirst = wholeSecond(QDateTime::currentDateTime());
    // Well into the next second: the log's clock may be a scheduler tick
    // behind the exact one.
    const QDateTime next = afterFirst.addSecs(1).addMSecs(100);
    ASSERT_TRUE(testsupport::waitUntil([&] { return QDateTime::currentDateTime() >= next; },
                                       std::chrono::seconds(3)));
    batch.add(QStringLiteral("times.txt"), 2, QStringLiteral("second"), {});
    batch.addValues(QStringLiteral("times.txt"), 3, QStringLiteral("third"));
    const QDateTime afterAdds = QDateTime::currentDateTime();

    const QList<QByteArray> lines = linesOf(QStringLiteral("./log/times.txt"));
    ASSERT_EQ(lines.size(), 3);
    const QDateTime first = stampOf(lines.at(0));
    ASSERT_TRUE(first.isValid()) << lines.at(0).constData();
    EXPECT_GE(first, before.addSecs(-1)) << "at most a tick behind the exact clock";
    EXPECT_LE(first, afterFirst) << lines.at(0).constData();
    for (int i = 1; i < 3; ++i) {
        const QDateTime later = stampOf(lines.at(i));
        EXPECT_GE(later, afterFirst.addSecs(1)) << lines.at(i).constData();
        EXPECT_LE(later, afterAdds) << lines.at(i).constData();
    }
}

} // namespace
