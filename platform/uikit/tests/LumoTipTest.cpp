// The tip label and the tip progress bar show their tip widget beside
// themselves while hovered, when switched on.

#include "LumoLabelTip.h"
#include "LumoProgressBar.h"
#include "UiKitTestHelpers.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using uikit_test::sendEnter;
using uikit_test::sendLeave;

// The calls both hosts share, so that each test runs on both.
struct Host
{
    const char* name;
    std::function<QWidget*(QWidget* parent)> create;
    std::function<void(QWidget*, bool, QWidget*, EDIRECTION, QPoint)> setTip;
    std::function<void(QWidget*, bool)> switchTip;
};

// The static_casts are valid only because create in the same entry made that very type. An entry
// that paired one type's create with another's calls would be undefined behaviour.
const Host kHosts[] = {
    {"label", [](QWidget* parent) { return new LumoLabelTip(parent); }, // owned by parent
     [](QWidget* w, bool show, QWidget* tip, EDIRECTION d, QPoint offset) {
         static_cast<LumoLabelTip*>(w)->SetTipWidget(show, tip, d, offset);
     },
     [](QWidget* w, bool on) { static_cast<LumoLabelTip*>(w)->SetShowTipWidget(on); }},
    {"progress bar", [](QWidget* parent) { return new LumoProgressBar(parent); }, // owned by parent
     [](QWidget* w, bool show, QWidget* tip, EDIRECTION d, QPoint offset) {
         static_cast<LumoProgressBar*>(w)->SetTipWidget(show, tip, d, offset);
     },
     [](QWidget* w, bool on) { static_cast<LumoProgressBar*>(w)->SetShowTipWidget(on); }},
};

class TipHostTest : public ::testing::TestWithParam<Host>
{
protected:
    void SetUp() override
    {
        window.resize(400, 400);
        host = GetParam().create(&window);
        host->setGeometry(100, 150, 60, 20);
        tip.resize(40, 30);
        window.show();
        // The tests compare screen positions, so the window has to be shown and placed before a
        // host is hovered.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Worked out afresh at each call, so it stays right if the window manager moves the window
    // between two checks.
    QRect hostOnScreen() const { return QRect(host->mapToGlobal(QPoint(0, 0)), host->size()); }

    QWidget window;
    // Owned by window, which deletes it as its child.
    QWidget* host = nullptr;
    // Has no parent, so its pos() is in screen coordinates and can be compared with
    // hostOnScreen().
    QWidget tip{nullptr, Qt::ToolTip};
};

TEST_P(TipHostTest, ShowsTheTipWhileHoveredAndHidesItOnLeave)
{
    GetParam().setTip(host, true, &tip, EDIRECTION_BOTTOM, QPoint(0, 0));
    EXPECT_FALSE(tip.isVisible());
    sendEnter(host);
    ASSERT_TRUE(tip.isVisible());
    // QRect's bottom() is top + height - 1, hence the extra 1: a host 20 high at screen y 150 has
    // its bottom at 169, and the tip starts at 170.
    EXPECT_EQ(tip.pos(), hostOnScreen().bottomLeft() + QPoint(0, 1));
    sendLeave(host);
    EXPECT_FALSE(tip.isVisible());
}

TEST_P(TipHostTest, EachDirectionPlacesTheTipOnItsSide)
{
    struct Case
    {
        EDIRECTION direction;
        QPoint offset;
        std::function<QPoint(const QRect&, const QSize&)> expected;
    };
    // With the host at (100, 150) on screen, 60 by 20, and the tip 40 by 30, the expected places
    // are (103, 174) for bottom, (100, 120) for top, (58, 150) for left and (160, 155) for right.
    // The offset is added as it stands, so -2 on the left moves the tip further from the host.
    const Case cases[] = {
        {EDIRECTION_BOTTOM, QPoint(3, 4),
         [](const QRect& h, const QSize&) { return QPoint(h.left() + 3, h.bottom() + 1 + 4); }},
        {EDIRECTION_TOP, QPoint(0, 0),
         [](const QRect& h, const QSize& t) { return QPoint(h.left(), h.top() - t.height()); }},
        {EDIRECTION_LEFT, QPoint(-2, 0),
         [](const QRect& h, const QSize& t) { return QPoint(h.left() - t.width() - 2, h.top()); }},
        {EDIRECTION_RIGHT, QPoint(0, 5),
         [](const QRect& h, const QSize&) { return QPoint(h.right() + 1, h.top() + 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        GetParam().setTip(host, true, &tip, c.direction, c.offset);
        sendEnter(host);
        EXPECT_EQ(tip.pos(), c.expected(hostOnScreen(), tip.size()));
        // Hides the tip again, so that the next direction is placed by a new enter and not left
        // over from this one.
        sendLeave(host);
    }
}

TEST_P(TipHostTest, ATipSetWithFalseOrSwitchedOffStaysHidden)
{
    GetParam().setTip(host, false, &tip, EDIRECTION_TOP, QPoint());
    sendEnter(host);
    EXPECT_FALSE(tip.isVisible());
    sendLeave(host);

    GetParam().setTip(host, true, &tip, EDIRECTION_TOP, QPoint());
    // The later call wins over the true passed to setTip just before.
    GetParam().switchTip(host, false);
    sendEnter(host);
    EXPECT_FALSE(tip.isVisible());
    sendLeave(host);

    // The tip is not set again: switching off must keep the widget, so that switching on is enough
    // to bring it back.
    GetParam().switchTip(host, true);
    sendEnter(host);
    EXPECT_TRUE(tip.isVisible());
    // Switching off while shown hides it at once.
    GetParam().switchTip(host, false);
    EXPECT_FALSE(tip.isVisible());
}

TEST_P(TipHostTest, ADeletedTipIsForgotten)
{
    auto gone = std::make_unique<QWidget>();
    GetParam().setTip(host, true, gone.get(), EDIRECTION_BOTTOM, QPoint());
    // Deletes the tip while the host still has it set. The enter and leave that follow check
    // nothing by themselves; they must simply not touch the deleted widget.
    gone.reset();
    sendEnter(host);
    sendLeave(host);
    // A later tip still works.
    GetParam().setTip(host, true, &tip, EDIRECTION_BOTTOM, QPoint());
    sendEnter(host);
    EXPECT_TRUE(tip.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Hosts, TipHostTest, ::testing::ValuesIn(kHosts),
                         [](const ::testing::TestParamInfo<Host>& info) {
                             // The names in the table cannot be used directly, since gtest allows
                             // no space in a test name. The std::string makes this compare text
                             // and not pointers.
                             return std::string(info.param.name) == "label" ? "Label"
                                                                            : "ProgressBar";
                         });

TEST(LumoLabelTipTest, ReportsEnterAndLeaveOnlyWhenAsked)
{
    LumoLabelTip label;
    QSignalSpy card(&label, &LumoLabelTip::ShowUserInfoCard);
    sendEnter(&label);
    sendLeave(&label);
    EXPECT_EQ(card.count(), 0);

    label.SetSendSinalToParentWidget(true);
    sendEnter(&label);
    sendLeave(&label);
    // Fatal on purpose, as at(0) and at(1) below would be out of range with fewer signals. The
    // signal's argument is true for enter and false for leave.
    ASSERT_EQ(card.count(), 2);
    EXPECT_TRUE(card.at(0).at(0).toBool());
    EXPECT_FALSE(card.at(1).at(0).toBool());
}

TEST(LumoLabelTipTest, ColoursAndTypeShapeTheLabel)
{
    LumoLabelTip label;
    label.SetTextColor(QColor(0x66, 0x66, 0x66));
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0x66, 0x66, 0x66));
    label.SetBgColor(Qt::yellow);
    EXPECT_TRUE(label.autoFillBackground());
    EXPECT_EQ(label.palette().color(QPalette::Window), QColor(Qt::yellow));
    // An invalid colour means no background: the fill is switched off again.
    label.SetBgColor(QColor());
    EXPECT_FALSE(label.autoFillBackground());
    label.SetLabelType(1);
    EXPECT_EQ(label.LabelType(), 1);
    EXPECT_EQ(label.alignment(), Qt::AlignCenter);
}

} // namespace
