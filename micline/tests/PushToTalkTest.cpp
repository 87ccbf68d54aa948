// Push-to-talk: the application-wide filter reports the configured key (or
// mouse button) held and released through the room hub, passes every event
// on, and is installed by the first panel that is shown.

#include "MicOrderWidget.h"
#include "PushToTalkFilter.h"
#include "RoomTestSupport.h"
#include "PushToTalkFilterTestAccess.h"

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
    std::vector<int> pressed;

protected:
    void keyPressEvent(QKeyEvent* event) override { pressed.push_back(event->key()); }
};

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
    ~PushToTalkTest() override { qApp->removeEventFilter(m_filter.get()); }

    std::vector<bool> reports()
    {
        std::vector<bool> states;
        for (int i = 0; i < m_log.count("MicUpF2State"); ++i) {
            states.push_back(m_log.args("MicUpF2State", i).at(0).toBool());
        }
        return states;
    }
    QWindow* window() { return m_sink.windowHandle(); }

    roomtest::HubSignalLog m_log;
    std::unique_ptr<PushToTalkFilter> m_filter;
    KeySink m_sink;
};

TEST_F(PushToTalkTest, KeyDownTalksKeyUpStopsAndTheKeyGoesOn)
{
    QTest::keyPress(window(), Qt::Key_F2);
    QTest::keyRelease(window(), Qt::Key_F2);
    EXPECT_EQ(reports(), (std::vector<bool>{true, false}));
    EXPECT_EQ(m_sink.pressed, std::vector<int>{Qt::Key_F2}) << "the key reaches the widget";
}

TEST_F(PushToTalkTest, OtherKeysAndAltReportNothing)
{
    QTest::keyClick(window(), Qt::Key_F3);
    QTest::keyClick(window(), Qt::Key_A);
    QTest::keyPress(window(), Qt::Key_F2, Qt::AltModifier);
    QTest::keyRelease(window(), Qt::Key_F2, Qt::AltModifier);
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(m_sink.pressed, (std::vector<int>{Qt::Key_F3, Qt::Key_A, Qt::Key_Alt, Qt::Key_F2}));
}

TEST_F(PushToTalkTest, HeldKeyReportsEachRepeat)
{
    QTest::keyPress(window(), Qt::Key_F2);
    QTest::keyPress(window(), Qt::Key_F2);
    QTest::keyRelease(window(), Qt::Key_F2);
    EXPECT_EQ(reports(), (std::vector<bool>{true, true, false}));
}

TEST_F(PushToTalkTest, ConfiguredKeyAndMouseButton)
{
    PushToTalkFilterTestAccess::setKey(*m_filter, Qt::Key_Control);
    PushToTalkFilterTestAccess::setMouseButton(*m_filter, Qt::XButton1);
    QTest::keyClick(window(), Qt::Key_F2);
    EXPECT_TRUE(reports().empty());
    QTest::keyPress(window(), Qt::Key_Control);
    QTest::keyRelease(window(), Qt::Key_Control);
    QTest::mousePress(window(), Qt::XButton1, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(window(), Qt::XButton1, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(reports(), (std::vector<bool>{true, false, true, false}));
}

TEST_F(PushToTalkTest, FirstShownPanelInstallsTheFilterOnce)
{
    EXPECT_EQ(PushToTalkFilter::installed(), nullptr);
    {
        MicOrderWidget panel;
        panel.show();
        ASSERT_NE(PushToTalkFilter::installed(), nullptr);
    }
    PushToTalkFilter* first = PushToTalkFilter::installed();
    MicOrderWidget second;
    second.show();
    EXPECT_EQ(PushToTalkFilter::installed(), first);
    // Now two filters watch: ours and the application's.
    QTest::keyPress(window(), Qt::Key_F2);
    EXPECT_EQ(reports(), (std::vector<bool>{true, true}));
    PushToTalkFilter::removeFromApplication();
    EXPECT_EQ(PushToTalkFilter::installed(), nullptr);
}

} // namespace
