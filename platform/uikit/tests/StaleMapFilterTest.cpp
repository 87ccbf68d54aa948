// A modal box, which Qt asks to make the active window as it shows it,
// answered before the X server's report of its map is read: with the filter
// installed it must not be given the input focus unmapped (the server
// refuses that with BadMatch), and shown again, at once or later, it must
// be mapped, exposed and made the active window as usual.
//
// Only a real X server shows the refusal: each case starts Xvfb and runs
// itself again in a process of its own on it.

#include "StaleMapFilter.h"

#include "testsupport/qt/QtWait.h"
#include "testsupport/qt/XServerCase.h"

#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

enum class ShownAgain
{
    Never,
    // In the same turn of the event loop as the answer, before the server
    // reports the first map.
    AtOnce,
    // Once the unmap that followed the answer has been read.
    Later,
};

struct ModalCase
{
    const char* name;
    // Answered in the same turn of the event loop as it was shown.
    bool answeredAtOnce;
    ShownAgain shownAgain;
};

void PrintTo(const ModalCase& c, std::ostream* out)
{
    *out << c.name;
}

const ModalCase kModalCases[] = {
    {"AnsweredAtOnce", true, ShownAgain::Never},
    {"AnsweredAndShownAgainAtOnce", true, ShownAgain::AtOnce},
    {"AnsweredAndShownAgainLater", true, ShownAgain::Later},
    {"LeftShown", false, ShownAgain::Never},
};

class StaleMapFilterTest : public ::testing::TestWithParam<ModalCase>
{
protected:
    void runOnTheXServer();
};

void StaleMapFilterTest::runOnTheXServer()
{
    const ModalCase& c = GetParam();
    WindowActivation::StaleMapFilter filter;
    // As QMessageBox::question() and the like show their box.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Leave"), QStringLiteral("Leave?"),
                    QMessageBox::Yes | QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    xservercase::XcbWatch watch(static_cast<xcb_window_t>(box.winId()));
    const auto answer = [&box] { box.button(QMessageBox::Yes)->click(); };

    box.show();
    if (c.answeredAtOnce) {
        answer();
        ASSERT_FALSE(box.isVisible());
    }
    if (c.shownAgain == ShownAgain::AtOnce) {
        box.show();
    }
    if (c.shownAgain == ShownAgain::Later) {
        ASSERT_TRUE(testsupport::qtWaitUntil([&] { return watch.unmaps > 0; }, 20000));
        box.show();
    }

    if (c.answeredAtOnce && c.shownAgain == ShownAgain::Never) {
        // Everything Qt did on the map has reached the server once the
        // unmap has been read.
        ASSERT_TRUE(testsupport::qtWaitUntil([&] { return watch.unmaps > 0; }, 20000));
        EXPECT_GE(watch.maps, 1);
        EXPECT_FALSE(box.isActiveWindow());
        EXPECT_FALSE(box.windowHandle()->isExposed());
    } else {
        EXPECT_TRUE(testsupport::qtWaitUntil(
            [&] { return box.isActiveWindow() && box.windowHandle()->isExposed(); }, 20000));
        answer();
    }
    xservercase::expectNoXErrorsSoFar(watch, static_cast<xcb_window_t>(box.winId()));
}

TEST_P(StaleMapFilterTest, AModalBoxIsGivenTheKeyboardOnlyWhileItIsMapped)
{
    if (xservercase::onTheXServer()) {
        runOnTheXServer();
    } else {
        xservercase::runThisCaseUnderXvfb();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StaleMapFilterTest, ::testing::ValuesIn(kModalCases),
                         [](const ::testing::TestParamInfo<ModalCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
