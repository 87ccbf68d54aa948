// The host program's own windows wear the host's one look (its style sheet,
// the product's icon and Chinese titles), and their dialog buttons carry
// words only, as the lobby's do.

#include "AvSettingsDialog.h"
#include "ChannelInfoWindow.h"
#include "HostLook.h"
#include "LoginWindow.h"
#include "LumoApp.h"
#include "UserCardWindow.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Builds each of the host's windows through a small factory and checks it without showing it: the
// shared look is applied, the title holds Chinese text, and the buttons in its dialog button boxes
// have text but no icon. The factories return the common base QWidget, so one loop serves windows
// of different classes. A new host window is covered by adding a row to the table.
struct WindowCase
{
    const char* name;
    // Called inside the loop, so each window is built under its own trace and destroyed before the
    // next one is made.
    std::function<std::unique_ptr<QWidget>()> make;
};

// True as soon as one character lies in the CJK Unified Ideographs block, U+4E00 to U+9FFF. Mixed
// text passes, while empty text or Chinese punctuation alone does not.
bool hasChinese(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) {
            return true;
        }
    }
    return false;
}

TEST(HostLookWindowsTest, EveryHostWindowWearsTheSharedLook)
{
    // Must outlive the table, because the settings window's factory captures it by reference.
    const lumo::DeviceLists devices{{QStringLiteral("Test Pattern Camera")},
                                    {QStringLiteral("Test Tone Microphone")},
                                    {QStringLiteral("Null Speaker")}};
    const WindowCase cases[] = {
        {"login", [] { return std::make_unique<lumo::LoginWindow>(); }},
        {"user card", [] { return std::make_unique<lumo::UserCardWindow>(); }},
        {"channel information", [] { return std::make_unique<lumo::ChannelInfoWindow>(); }},
        {"audio and video settings",
         [&devices] { return std::make_unique<lumo::AvSettingsDialog>(devices); }},
    };
    ASSERT_FALSE(HostLook::styleSheet().isEmpty());
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QWidget> window = c.make();
        EXPECT_TRUE(HostLook::isApplied(window.get()));
        EXPECT_TRUE(hasChinese(window->windowTitle())) << window->windowTitle().toStdString();
        // A window without a button box passes here, as the loop then has nothing to check.
        const auto boxes = window->findChildren<QDialogButtonBox*>();
        for (const QDialogButtonBox* box : boxes) {
            const auto buttons = box->buttons();
            for (const QAbstractButton* button : buttons) {
                EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
                EXPECT_FALSE(button->text().isEmpty());
            }
        }
    }
}

} // namespace
