// Push-to-talk: the application-wide filter reports the configured key (or
// mouse button) held and released through the room hub, passes every event
// on, and is installed by the first panel that is shown.

#include "MicOrderWidget.h"
#include "PushToTalkFilter.h"
#include "PushToTalkFilterTestAccess.h"
#include "RoomTestSupport.h"
#include "testsupport/qt/QtWait.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A focused widget that records the keys it receives.
class KeySink : public QWidget
{
public:
    // Keys in order of arrival. Releases are not recorded, so an expected list holds one entry per
    // press that reached the widget.
    std::vector<int> pressed;

protected:
    void keyPressEvent(QKeyEvent* event) override { pressed.push_back(event->key()); }
};

// Puts a filter of its own on the application, beside any that a panel installs, and sends keys to
// a real focused window. The signal log is built first, so it already listens to the hub when the
// filter starts to work.
class PushToTalkTest : public ::testing::Test
{
protected:
    PushToTalkTest() : m_log(DataIntActGlobalSignal::instance())
    {
        m_filter.reset(new PushToTalkFilter);
        qApp->installEventFilter(m_filter.get());
        m_sink.resize(100, 100);
        m_sink.show();
        m_sink.activateWindow();
        m_sink.setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_sink));
    }
    // The filter leaves the application before the members are destroyed, so no event of the
    // closing window can reach it half torn down.
    ~PushToTalkTest() override { qApp->removeEventFilter(m_filter.get()); }

    // Rebuilds the list from the log at each call, oldest first: true for talking, false for
    // stopped. A wait can therefore poll it until the expected number is there.
    std::vector<bool> reports()
    {
        std::vector<bool> states;
        for (int i = 0; i < m_log.count("MicUpF2State"); ++i) {
            states.push_back(m_log.args("MicUpF2State", i).at(0).toBool());
        }
        return states;
    }
    // Events go to the native window, and Qt forwards them to the focused widget. The handle
    // exists only once the widget has been shown.
    QWindow* window() { return m_sink.windowHandle(); }

    roomtest::HubSignalLog m_log;
    std::unique_ptr<PushToTalkFilter> m_filter;
    KeySink m_sink;
};

TEST_F(PushToTalkTest, KeyDownTalksKeyUpStopsAndTheKeyGoesOn)
{
    QTest::keyPress(window(), Qt::Key_F2);
    QTest::keyRelease(window(), Qt::Key_F2);
    // The release is not reported at once: right after it only the true is there, and the false
    // follows while the event loop runs.
    EXPECT_EQ(reports(), (std::vector<bool>{true}));
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return reports().size() == 2; }));
    EXPECT_EQ(reports(), (std::vector<bool>{true, false}));
    EXPECT_EQ(m_sink.pressed, std::vector<int>{Qt::Key_F2}) << "the key reaches the widget";
}

TEST_F(PushToTalkTest, OtherKeysAndAltReportNothing)
{
    QTest::keyClick(window(), Qt::Key_F3);
    QTest::keyClick(window(), Qt::Key_A);
    // QTest sends a press of Alt itself before the F2, which is why Key_Alt stands in the widget's
    // list below.
    QTest::keyPress(window(), Qt::Key_F2, Qt::AltModifier);
    QTest::keyRelease(window(), Qt::Key_F2, Qt::AltModifier);
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(m_sink.pressed, (std::vector<int>{Qt::Key_F3, Qt::Key_A, Qt::Key_Alt, Qt::Key_F2}));
}

TEST_F(PushToTalkTest, AHeldKeyTalksOnceWhicheverWayItRepeats)
{
    // How a key held for a while arrives: X11 sends each repeat as a
    // release and a press at once, Qt marking some of them as repeats;
    // other systems send presses alone. Repeats come some 30 ms apart.
    enum Step
    {
        Press,
        Release,
        RepeatPress,
        RepeatRelease
    };
    const struct
    {
        const char* name;
        std::vector<Step> repeat;
    } holds[] = {
        {"X11 release and press", {Release, Press}},
        {"X11 pair marked as a repeat", {RepeatRelease, RepeatPress}},
        {"presses alone", {RepeatPress}},
    };
    for (const auto& hold : holds) {
        SCOPED_TRACE(hold.name);
        // Each hold starts with an empty log and, through the wait at the end of the loop, with a
        // filter that no longer talks.
        m_log.clear();
        QTest::keyPress(window(), Qt::Key_F2);
        for (int i = 0; i < 10; ++i) {
            // Runs the event loop between repeats, so a pending stop gets its chance to fire. The
            // steps of one repeat follow each other without such a pause.
            QTest::qWait(30);
            for (Step step : hold.repeat) {
                const bool repeat = step == RepeatPress || step == RepeatRelease;
                // Built by hand because QTest's key functions take no repeat flag. For the first
                // hold the flag stays false, so its events look just like a real release and
                // press.
                QKeyEvent event(step == Press || step == RepeatPress ? QEvent::KeyPress
                                                                     : QEvent::KeyRelease,
                                Qt::Key_F2, Qt::NoModifier, QString(), repeat);
                QCoreApplication::sendEvent(window(), &event);
            }
            ASSERT_EQ(reports(), (std::vector<bool>{true}));
        }
        QTest::keyRelease(window(), Qt::Key_F2);
        EXPECT_TRUE(m_filter->isTalking()) << "a repeat's press may still come";
        ASSERT_TRUE(testsupport::qtWaitUntil([&] { return !m_filter->isTalking(); }));
        EXPECT_EQ(reports(), (std::vector<bool>{true, false}));
    }
}

TEST_F(PushToTalkTest, TalkingEndsWhenTheApplicationLosesTheFocus)
{
    // The key's release then goes to another program and is never seen.
    QTest::keyPress(window(), Qt::Key_F2);
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &deactivate);
    // No wait here: losing the focus ends the talking at once, unlike a key release, since no
    // repeat can follow.
    EXPECT_EQ(reports(), (std::vector<bool>{true, false}));
    EXPECT_FALSE(m_filter->isTalking());
    // Losing the focus while not talking reports nothing.
    QCoreApplication::sendEvent(qApp, &deactivate);
    EXPECT_EQ(reports(), (std::vector<bool>{true, false}));
}

TEST_F(PushToTalkTest, ConfiguredKeyAndMouseButton)
{
    PushToTalkFilterTestAccess::setKey(*m_filter, Qt::Key_Control);
    PushToTalkFilterTestAccess::setMouseButton(*m_filter, Qt::XButton1);
    QTest::keyClick(window(), Qt::Key_F2);
    EXPECT_TRUE(reports().empty());
    QTest::keyPress(window(), Qt::Key_Control);
    QTest::keyRelease(window(), Qt::Key_Control);
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return reports().size() == 2; }));
    QTest::mousePress(window(), Qt::XButton1, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(window(), Qt::XButton1, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // The last false is expected without a wait, so a mouse button's release counts at once. The
    // left click adds nothing.
    EXPECT_EQ(reports(), (std::vector<bool>{true, false, true, false}));
}

TEST_F(PushToTalkTest, FirstShownPanelInstallsTheFilterOnce)
{
    // The fixture's own filter does not count as installed, because it went to the application
    // directly. The test needs a process where no earlier panel has left a filter behind.
    EXPECT_EQ(PushToTalkFilter::installed(), nullptr);
    {
        MicOrderWidget panel;
        panel.show();
        ASSERT_NE(PushToTalkFilter::installed(), nullptr);
    }
    // Read after the first panel is gone. Had the filter gone with it, this would be null and the
    // comparison after the second panel would fail.
    PushToTalkFilter* first = PushToTalkFilter::installed();
    MicOrderWidget second;
    second.show();
    EXPECT_EQ(PushToTalkFilter::installed(), first);
    // Now two filters watch: ours and the application's.
    QTest::keyPress(window(), Qt::Key_F2);
    EXPECT_EQ(reports(), (std::vector<bool>{true, true}));
    // Takes the shared filter out again, so that later tests see reports from the fixture's filter
    // only.
    PushToTalkFilter::removeFromApplication();
    EXPECT_EQ(PushToTalkFilter::installed(), nullptr);
}

} // namespace
