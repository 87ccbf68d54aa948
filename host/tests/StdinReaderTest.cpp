// Lines of standard input read in the event loop.

#include "StdinReader.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <testsupport/qt/QtWait.h>
#include <thread>
#include <unistd.h>

namespace host {
namespace {

class StdinReaderTest : public ::testing::Test
{
protected:
    StdinReaderTest()
    {
        EXPECT_EQ(::pipe2(m_fds, O_CLOEXEC), 0);
        reader = std::make_unique<StdinReader>(m_fds[0]);
        QObject::connect(reader.get(), &StdinReader::lineRead,
                         [this](const QString& line) { lines.append(line); });
        QObject::connect(reader.get(), &StdinReader::lineTooLong, [this] { ++tooLong; });
        QObject::connect(reader.get(), &StdinReader::endOfInput, [this] { ++ended; });
    }

    ~StdinReaderTest() override
    {
        reader.reset();
        ::close(m_fds[0]);
        closeWriter();
    }

    void write(const QByteArray& bytes)
    {
        ASSERT_EQ(::write(m_fds[1], bytes.constData(), static_cast<size_t>(bytes.size())),
                  bytes.size());
    }

    void closeWriter()
    {
        if (m_fds[1] >= 0) {
            ::close(m_fds[1]);
            m_fds[1] = -1;
        }
    }

    int m_fds[2] = {-1, -1};
    std::unique_ptr<StdinReader> reader;
    QStringList lines;
    int tooLong = 0;
    int ended = 0;
};

TEST_F(StdinReaderTest, JoinsPiecesIntoLinesAndDropsTheLineEnds)
{
    write("say a\nsa");
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return lines.size() == 1; }));
    write(QByteArray("y \xe4\xbd\xa0\r\n\nquit"));
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return lines.size() == 3; }));
    EXPECT_EQ(ended, 0);
    closeWriter();
    // The last line has no line end; the end of input comes after it.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return ended == 1; }));
    EXPECT_EQ(lines, (QStringList{"say a", QString::fromUtf8("say 你"), "", "quit"}));
}

TEST_F(StdinReaderTest, DropsALineTooLongAndGoesOn)
{
    // More than a pipe holds: written on a thread while the loop reads.
    std::thread writer([this] {
        write(QByteArray(StdinReader::kMaxLineBytes + 10, 'x'));
        write(QByteArray(20, 'y') + "\nleave\n");
    });
    const bool read = testsupport::qtWaitUntil([&] { return lines.size() == 1; });
    writer.join();
    ASSERT_TRUE(read);
    EXPECT_EQ(tooLong, 1);
    EXPECT_EQ(lines, QStringList{"leave"});
}

TEST_F(StdinReaderTest, ReportsTheEndOnce)
{
    closeWriter();
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return ended == 1; }));
    // Nothing more arrives, and the end is not reported again.
    EXPECT_FALSE(testsupport::qtWaitUntil([&] { return ended > 1 || !lines.isEmpty(); }, 100));
}

} // namespace
} // namespace host
