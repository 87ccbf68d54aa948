// An idle room window must not wake the process: once it is shown and
// settled, with a busy room's data and nothing moving, it runs no timer but
// the few listed below: one clock the user sees and Qt's and the web
// engine's housekeeping, seconds apart. A new always-on timer (an animation
// of something hidden, a polling clock) makes this test fail and names it.
// The room is the one the idle benchmark (bench_idle_wakeups) shows.

#include "ChatInfoEditWidget.h"
#include "ChatInfoEditWidgetTestAccess.h"
#include "FontandEmotionUI.h"
#include "SampleRoom.h"
#include "Show.h"
#include "ShowDataManager.h"
#include "ShowTestAccess.h"
#include "testsupport/TempDir.h"
#include "testsupport/qt/EventTally.h"
#include "testsupport/qt/PlayingMovies.h"
#include "testsupport/qt/QtWait.h"
#include "testsupport/qt/TimerWatch.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct AllowedTimer
{
    const char* owner; // the start of the timer's owner chain
    int minIntervalMs; // a shorter interval is not allowed
};

const AllowedTimer kAllowed[] = {
    // The chat input's flower countdown: a flower every 30 s, up to five,
    // with the seconds left shown when the user has none.
    {"QTimer() in ChatInfoEditWidget(m_chatInfoEditWidget)", 1000},
    // Qt's pixmap cache ages its pictures while it holds any.
    {"QPMCache()", 30000},
    // The web engine's housekeeping (memory and page caches, collection of
    // unused script objects) behind the chat and gift pages: one shared
    // timer, seconds apart. A page script polling would show here with a
    // short interval.
    {"WebCore::SharedTimerQt()", 1000},
    {"QObject[libQt5WebKit.so.5]()", 10000},
};

bool allowed(const testsupport::RunningTimer& timer)
{
    for (const AllowedTimer& entry : kAllowed) {
        if (timer.owner.startsWith(QLatin1String(entry.owner)) &&
            timer.intervalMs >= entry.minIntervalMs) {
            return true;
        }
    }
    return false;
}

QStringList unexpectedTimers(const testsupport::TimerWatch& watch)
{
    QStringList found;
    for (const testsupport::RunningTimer& timer : watch.running()) {
        if (!allowed(timer)) {
            found.append(QStringLiteral("%1 every %2 ms").arg(timer.owner).arg(timer.intervalMs));
        }
    }
    for (const QString& movie : testsupport::playingMovies(watch)) {
        found.append(QStringLiteral("movie %1 playing").arg(movie));
    }
    return found;
}

class ShowIdleTimersTest : public ::testing::Test
{
protected:
    ShowIdleTimersTest() : m_cwd(m_dir.path())
    {
        sampleroom::fill(QString::fromStdString(m_dir.str()));
        m_room = std::make_unique<Show>();
        m_room->resize(1200, 800);
        m_room->show();
        sampleroom::announce(); // the gift cells, each with its hover card
    }

    // Waits until the window has settled (first paints, pages loading, the
    // play window's overlay hidden) to nothing but the allowed timers.
    ::testing::AssertionResult settlesToIdle()
    {
        if (testsupport::qtWaitUntil([this] { return unexpectedTimers(m_watch).isEmpty(); })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "running while idle:\n"
               << unexpectedTimers(m_watch).join(QLatin1Char('\n')).toStdString();
    }

    testsupport::TimerWatch m_watch; // first: it sees only what is made after it
    testsupport::TempDir m_dir;
    testsupport::ScopedCurrentDir m_cwd;
    std::unique_ptr<Show> m_room;
};

TEST_F(ShowIdleTimersTest, AnIdleRoomRunsOnlyTheAllowedTimers)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_room.get()));
    EXPECT_TRUE(settlesToIdle());
}

// No widget of a settled room renews its own layout or paint request: such
// a loop needs no timer, so only the events delivered show it. Each round
// delivers what the previous one posted; a self-renewing request comes back
// in every round.
TEST_F(ShowIdleTimersTest, ASettledRoomAsksForNoFurtherLayoutOrPaint)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_room.get()));
    ASSERT_TRUE(settlesToIdle());
    constexpr int kRounds = 50;
    testsupport::EventTally tally;
    tally.start();
    for (int round = 0; round < kRounds; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    tally.stop();
    const std::string busiest = tally.report(10).toStdString();
    EXPECT_LE(tally.count(QEvent::LayoutRequest), 5) << busiest;
    EXPECT_LE(tally.count(QEvent::UpdateRequest), 5) << busiest;
    EXPECT_LE(tally.count(QEvent::Paint), 5) << busiest;
}

// The emoticon panel animates its sixty pictures while it is open, and
// closing it ends that.
TEST_F(ShowIdleTimersTest, ClosingTheEmoticonPanelStopsItsAnimations)
{
    ASSERT_TRUE(settlesToIdle());
    FontandEmotionUI* panel =
        ChatInfoEditWidgetTestAccess::FontAndEmotion(*ShowTestAccess::chatInput(*m_room));
    panel->show();
    ASSERT_TRUE(panel->FontAndEmotionIsShow());
    EXPECT_EQ(testsupport::playingMovies(m_watch).size(), 60) << m_watch.report().toStdString();

    panel->hide();
    EXPECT_TRUE(settlesToIdle());
    EXPECT_TRUE(testsupport::playingMovies(m_watch).isEmpty());
}

} // namespace
