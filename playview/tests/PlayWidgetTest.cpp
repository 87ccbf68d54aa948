// The hand-over of the engine's pictures to a play widget: only the latest
// picture waits for the GUI thread, however fast pictures come, and the
// picture follows the widget's size with its proportions kept.

#include "PlayWidget.h"

#include "FrameMailbox.h"
#include "PlayWidgetTestAccess.h"
#include "PlayerApiMedia.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>

#include <gtest/gtest.h>

#include <thread>

namespace {

using playview::detail::FrameMailbox;

// A picture of one colour whose width tells it apart.
playerapi::VideoFrame numberedFrame(int width, int height = 36, QColor colour = Qt::green)
{
    return plainFrame(width, height, colour);
}

TEST(FrameMailboxTest, KeepsOnlyTheLatestPictureAndAsksForOnePickUpAtATime)
{
    FrameMailbox mailbox;
    EXPECT_FALSE(mailbox.take());
    struct Step
    {
        int put;   // width of the picture put in, 0: take instead
        bool asks; // for a put: the GUI thread must be asked to take it
        int taken; // for a take: the width taken, 0: nothing
    };
    const Step steps[] = {
        {10, true, 0}, {11, false, 0}, {12, false, 0}, {0, false, 12}, {0, false, 0},
        {13, true, 0}, {0, false, 13}, {14, true, 0},  {15, false, 0}, {0, false, 15},
    };
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(index++);
        if (step.put) {
            EXPECT_EQ(mailbox.put(numberedFrame(step.put)), step.asks);
        } else {
            const auto frame = mailbox.take();
            EXPECT_EQ(frame ? frame->width : 0, step.taken);
        }
    }
}

TEST(FrameMailboxTest, EveryRequestToTakeFindsAPictureAndTheLastPictureArrives)
{
    // The engine's thread puts pictures as fast as it can while another
    // thread takes them: each "come and take it" finds a picture waiting,
    // and the last picture put is the last one taken.
    FrameMailbox mailbox;
    constexpr int kPictures = 2000;
    std::atomic<int> requests{0};
    std::atomic<bool> done{false};
    std::thread engine([&] {
        for (int i = 1; i <= kPictures; ++i) {
            requests += mailbox.put(numberedFrame(i, 1)) ? 1 : 0;
        }
        done = true;
    });
    int pickUps = 0;
    int last = 0;
    for (;;) {
        const bool finished = done.load();
        if (const auto frame = mailbox.take()) {
            ++pickUps;
            EXPECT_GT(frame->width, last);
            last = frame->width;
        } else if (finished) {
            break;
        }
    }
    engine.join();
    EXPECT_EQ(pickUps, requests.load());
    EXPECT_EQ(last, kPictures);
}

// Counts the calls posted to a widget.
class PostedCalls : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::MetaCall ? 1 : 0;
        return false;
    }
};

TEST(PlayWidgetTest, PicturesFasterThanTheGuiThreadAreNotQueuedOnlyTheLatestIsShown)
{
    PlayWidget widget;
    widget.resize(64, 36);
    PostedCalls posted;
    widget.installEventFilter(&posted);
    // The GUI thread is busy (it runs no events) while the engine hands
    // over 50 pictures.
    std::thread engine([&] {
        for (int width = 1; width <= 50; ++width) {
            ASSERT_TRUE(playerapi::drawIntoWindow(widget.EngineWindow(), numberedFrame(width)));
        }
    });
    engine.join();
    QCoreApplication::sendPostedEvents(&widget, QEvent::MetaCall);
    EXPECT_EQ(posted.count, 1);
    EXPECT_EQ(PlayWidgetTestAccess::LastPicture(widget).width(), 50);
    // The next picture is handed over again.
    ASSERT_TRUE(playerapi::drawIntoWindow(widget.EngineWindow(), numberedFrame(51)));
    QCoreApplication::sendPostedEvents(&widget, QEvent::MetaCall);
    EXPECT_EQ(posted.count, 2);
    EXPECT_EQ(PlayWidgetTestAccess::LastPicture(widget).width(), 51);
}

TEST(PlayWidgetTest, PicturesWithoutPixelsAreNotHandedOver)
{
    PlayWidget widget;
    PostedCalls posted;
    widget.installEventFilter(&posted);
    playerapi::VideoFrame empty;
    empty.width = 640;
    empty.height = 360;
    playerapi::VideoFrame tooShort = numberedFrame(10);
    tooShort.width = 640;
    for (const auto& frame : {empty, tooShort}) {
        EXPECT_TRUE(playerapi::drawIntoWindow(widget.EngineWindow(), frame));
    }
    QCoreApplication::sendPostedEvents(&widget, QEvent::MetaCall);
    EXPECT_EQ(posted.count, 0);
    EXPECT_TRUE(PlayWidgetTestAccess::LastPicture(widget).isNull());
}

// The smallest rectangle of the pixels that are not black (null when none):
// where the picture is drawn, its smoothed edges included.
QRect pictureAreaOf(const QImage& image)
{
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != QColor(Qt::black)) {
                area |= QRect(x, y, 1, 1);
            }
        }
    }
    return area;
}

TEST(PlayWidgetTest, ThePictureFollowsTheWidgetsSizeWithItsProportionsKept)
{
    // The play area of a room window at its normal size, maximized, and back:
    // the last picture is drawn again at each size without a new one.
    PlayWidget widget;
    widget.resize(480, 360);
    ASSERT_TRUE(
        playerapi::drawIntoWindow(widget.EngineWindow(), numberedFrame(640, 360, Qt::green)));
    QCoreApplication::sendPostedEvents(&widget, QEvent::MetaCall);
    struct Case
    {
        QSize widget;
        QRect picture;
    };
    const Case cases[] = {
        {{480, 360}, {0, 45, 480, 270}},
        {{1200, 800}, {0, 63, 1200, 675}},
        {{900, 400}, {95, 0, 711, 400}},
        {{480, 360}, {0, 45, 480, 270}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.widget.width() << "x" << c.widget.height());
        widget.resize(c.widget);
        const QImage shown = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), c.widget);
        EXPECT_EQ(pictureAreaOf(shown), c.picture);
        EXPECT_EQ(shown.pixelColor(c.picture.center()), QColor(Qt::green));
    }
}

} // namespace
