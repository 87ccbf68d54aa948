// LumoMovieGiftLable keeps the picture path and name it is given and plays
// the picture when asked.

#include "LumoMovieGiftLable.h"

#include "UiKitTestHelpers.h"
#include "testsupport/qt/QtWait.h"

#include <QFile>
#include <QMovie>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// A two-frame animated GIF, 1 x 1 pixel: black, then white, 20 ms each.
QByteArray twoFrameGif()
{
    static const unsigned char bytes[] = {
        'G', 'I', 'F', '8', '9', 'a', 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00,
        // global colour table: black, white
        0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF,
        // loop for ever
        0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01, 0x00,
        0x00, 0x00,
        // frame 1: colour 0
        0x21, 0xF9, 0x04, 0x00, 0x02, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
        0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00,
        // frame 2: colour 1
        0x21, 0xF9, 0x04, 0x00, 0x02, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
        0x01, 0x00, 0x00, 0x02, 0x02, 0x4C, 0x01, 0x00, 0x3B};
    // The length is passed because the data holds zero bytes; without it QByteArray would take the
    // bytes as a C string and stop at the first zero.
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

// Labels are locals of the test bodies, so they are destroyed before the folder member removes its
// directory from disk.
class LumoMovieGiftLableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        gif = QDir(folder.path()).filePath(QStringLiteral("10.gif"));
        QFile file(gif);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(twoFrameGif());
    }

    QTemporaryDir folder;
    QString gif;
};

// The text a person reads in the label's tool tip (a tool tip that looks like
// markup is read as markup).
QString giftTipShown(const QWidget& widget)
{
    const QString tip = widget.toolTip();
    // A name that looks like markup would lose its tags here if the label passed it on unescaped;
    // from an escaped tip, rendering brings the exact characters back.
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

TEST_F(LumoMovieGiftLableTest, KeepsThePathAndNameItIsGiven)
{
    struct Case
    {
        QString path;
        QString name;
    };
    const Case cases[] = {
        {QStringLiteral(":/exp/exp/10.gif"), QStringLiteral("微笑")},
        {QString(), QString()},
        {QStringLiteral("/no/such/file.gif"), QStringLiteral("name")},
        // A name from the catalogue that looks like markup.
        {QStringLiteral("/no/such/file.gif"), QStringLiteral("<b>M&amp;</b>")},
    };
    for (const Case& c : cases) {
        LumoMovieGiftLable label;
        label.setMovieInfo(c.path, c.name);
        EXPECT_EQ(label.GetMoviePath(), c.path);
        EXPECT_EQ(label.GetMovieName(), c.name);
        EXPECT_EQ(giftTipShown(label), c.name);
        // None of these paths leads to a playable file, yet path and name come back as given: they
        // are stored whether or not the picture loads.
        EXPECT_FALSE(label.HasMovie());
    }
    LumoMovieGiftLable label;
    label.setMovieInfo(gif, QStringLiteral("礼物"));
    EXPECT_EQ(label.GetMoviePath(), gif);
    EXPECT_TRUE(label.HasMovie());
    // Giving a valid file loads it but does not start it; playing needs GiftStartPlay.
    EXPECT_FALSE(label.IsPlaying());
}

TEST_F(LumoMovieGiftLableTest, PlaysAndStopsOnRequest)
{
    LumoMovieGiftLable label;
    label.SetGiftPlay(gif);
    ASSERT_TRUE(label.HasMovie());
    EXPECT_EQ(label.GetMoviePath(), gif);
    ASSERT_NE(label.movie(), nullptr);
    EXPECT_EQ(label.movie()->currentFrameNumber(), 0);

    label.GiftStartPlay();
    EXPECT_TRUE(label.IsPlaying());
    // Frames advance on a timer, so the event loop has to run. The picture loops, so frame 1 comes
    // round again about every 40 ms and a poll that misses it once gets another chance.
    EXPECT_TRUE(testsupport::qtWaitUntil([&] { return label.movie()->currentFrameNumber() == 1; }));

    label.GiftStopPlay();
    EXPECT_FALSE(label.IsPlaying());
    // Stopping also rewinds: after frame 1 the movie is back at 0 instead of resting where it
    // stopped.
    EXPECT_EQ(label.movie()->currentFrameNumber(), 0);
}

TEST_F(LumoMovieGiftLableTest, AMissingFileIsQuietAndHarmless)
{
    // The message list is shared between tests, so it is emptied before the catcher starts;
    // leftovers would fail the comparison with an empty list.
    uikit_test::MessageCatcher::messages().clear();
    uikit_test::MessageCatcher catcher;
    LumoMovieGiftLable label;
    label.SetGiftPlay(QStringLiteral(":/gift/missing.gif"));
    label.GiftStartPlay();
    label.GiftStopPlay();
    label.grab();
    EXPECT_FALSE(label.IsPlaying());
    EXPECT_EQ(uikit_test::MessageCatcher::messages(), QStringList());

    // A file that is not a picture counts as missing.
    const QString junk = QDir(folder.path()).filePath(QStringLiteral("junk.gif"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    // Closed here because the file object lives on: buffered bytes have to reach the disk before
    // the label opens the path.
    file.close();
    label.SetGiftPlay(junk);
    EXPECT_FALSE(label.HasMovie());
    EXPECT_EQ(label.GetMoviePath(), junk);
}

TEST_F(LumoMovieGiftLableTest, ANewFileReplacesThePlayingOne)
{
    LumoMovieGiftLable label;
    label.SetGiftPlay(gif);
    label.GiftStartPlay();
    // The switch comes in mid-play, to a path that cannot load. The old movie must go as well, or
    // the label would keep playing a picture its path no longer names.
    label.SetGiftPlay(QStringLiteral("/no/such.gif"));
    EXPECT_FALSE(label.IsPlaying());
    EXPECT_EQ(label.movie(), nullptr);
}

} // namespace
