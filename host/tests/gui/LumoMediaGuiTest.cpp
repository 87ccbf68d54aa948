// Two desktop clients in one room, with the media server behind the service:
// the room's anchor goes on the microphone with the test camera and
// microphone (the colour bars and the tone of the engine's test devices); the
// other user sees the bars, and the picture changing, in the room's play
// window, the anchor sees them in her own preview, and the other user hears
// the tone on the speaker of a sound server of the test's own. The pictures
// are read from the X server, as the screen shows them. Screenshots of the
// steps go to build/screenshots/gui-e2e/.

#include "LumoGuiSteps.h"
#include "ProcessorTime.h"
#include "XServerPicture.h"
#include "testsupport/MediaServer.h"
#include "testsupport/SoundServer.h"
#include "testsupport/TempDir.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <regex>
#include <thread>

namespace hosttest {
namespace {

constexpr std::uint64_t kRoom = 1001;
const std::string kPlayArea = "m_showPanelWidget/AVPlayWnd";
const std::string kPublicChatView = "m_publicChatWidget";

// The upper two thirds of the test camera's picture: seven colour bars,
// white to blue (the top rows carry the picture's number instead).
const QColor kBars[7] = {QColor(255, 255, 255), QColor(255, 255, 0), QColor(0, 255, 255),
                         QColor(0, 255, 0),     QColor(255, 0, 255), QColor(255, 0, 0),
                         QColor(0, 0, 255)};
// What encoding, decoding and scaling may change in a colour channel.
constexpr int kTolerance = 60;

// The mean colour of a small square around (x, y).
QColor meanAround(const QImage& image, int x, int y)
{
    int r = 0, g = 0, b = 0, n = 0;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const QColor c = image.pixelColor(x + dx, y + dy);
            r += c.red();
            g += c.green();
            b += c.blue();
            ++n;
        }
    }
    return QColor(r / n, g / n, b / n);
}

bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= kTolerance &&
           std::abs(a.green() - b.green()) <= kTolerance &&
           std::abs(a.blue() - b.blue()) <= kTolerance;
}

// The bars the picture shows, left to right, as text for messages; empty
// when the picture is too small to hold them.
std::string barsOf(const QImage& image, int& matching)
{
    matching = 0;
    if (image.width() < 70 || image.height() < 30) {
        return {};
    }
    std::string text;
    const int y = image.height() * 2 / 5;
    for (int bar = 0; bar < 7; ++bar) {
        const QColor seen = meanAround(image, image.width() * (2 * bar + 1) / 14, y);
        matching += near(seen, kBars[bar]) ? 1 : 0;
        text += seen.name().toStdString() + " ";
    }
    return text;
}

// The camera's picture (640 x 360) in a play widget's image: the widget
// draws it as large as fits with its proportions kept, centred, black beside
// it. Null when the bands beside it are not black (the picture is stretched
// or misplaced); the row or column next to the picture may take some of its
// colour (smoothed scaling, rounding of the middle).
QImage pictureIn(const QImage& shown)
{
    if (shown.isNull()) {
        return {};
    }
    const QSize size = QSize(640, 360).scaled(shown.size(), Qt::KeepAspectRatio);
    const QRect area(
        QPoint((shown.width() - size.width()) / 2, (shown.height() - size.height()) / 2), size);
    const int w = shown.width();
    const int h = shown.height();
    const QRect bands[] = {
        QRect(0, 0, w, area.top() - 1), QRect(0, area.bottom() + 2, w, h - area.bottom() - 2),
        QRect(0, 0, area.left() - 1, h), QRect(area.right() + 2, 0, w - area.right() - 2, h)};
    for (const QRect& band : bands) {
        for (const QPoint& corner : {band.topLeft(), band.bottomRight()}) {
            if (!band.isEmpty() && shown.pixelColor(corner) != QColor(Qt::black)) {
                return {};
            }
        }
    }
    return shown.copy(area);
}

// The picture's top rows (where the camera writes each picture's number).
QImage topStrip(const QImage& image)
{
    return image.copy(0, 0, image.width(), std::max(1, image.height() / 15));
}

class LumoMediaGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
        media = std::make_unique<testsupport::MediaServer>((dir.path() / "media").string());
        ASSERT_TRUE(media->start()) << "the media server did not start";
        service = std::make_unique<ServiceChild>(ServicePorts{}, media->address() + ":" +
                                                                     std::to_string(media->port()));
        ASSERT_TRUE(service->ready()) << service->process().tail();
    }

    // A client with the test devices, logged in as `user` and in the room.
    std::unique_ptr<LumoChild> inTheRoom(const std::string& user,
                                         const std::vector<std::string>& environment = {
                                             "KORA_MEDIA_TEST_DEVICES=1"})
    {
        auto lumo = std::make_unique<LumoChild>((dir.path() / user).string(), service->ports(),
                                                xvfb.display(), std::nullopt, environment);
        EXPECT_TRUE(lumo->connected()) << user << ": the client did not open its control socket";
        if (!lumo->connected()) {
            return lumo;
        }
        shown(*lumo, "LoginWindow/m_userEdit");
        ok(*lumo, "type LoginWindow/m_userEdit " + user);
        ok(*lumo, "type LoginWindow/m_passwordEdit " + user + "-pw");
        ok(*lumo, "click LoginWindow/m_loginButton");
        shown(*lumo, "Hall", 20s);
        ok(*lumo, "link http://127.0.0.1:" + std::to_string(service->ports().web) + "/" +
                      std::to_string(kRoom));
        shown(*lumo, "Hall/m_showPage", 20s);
        shown(*lumo, "m_showPanelWidget");
        return lumo;
    }

    // The picture in the first player window of the play area as the X
    // server shows it (saved as NAME.png); a null image when there is none.
    QImage playWindow(LumoChild& lumo, const std::string& name)
    {
        const ControlReply reply = lumo.send("window-of " + kPlayArea + " PlayWidget 0");
        static const std::regex form(
            R"(^window=(\d+) x=(-?\d+) y=(-?\d+) width=(\d+) height=(\d+)$)");
        std::smatch match;
        if (!reply.ok || !std::regex_match(reply.text, match, form)) {
            return {};
        }
        const QImage shown = xServerPicture(xvfb.display(), std::uint32_t(std::stoul(match[1])),
                                            QRect(std::stoi(match[2]), std::stoi(match[3]),
                                                  std::stoi(match[4]), std::stoi(match[5])));
        shown.save(QString::fromStdString(
            (std::filesystem::path(screenshotFolder()) / (name + ".png")).string()));
        return pictureIn(shown);
    }

    // Waits up to 30 s for the play window of `lumo` to show the seven bars
    // of the test camera; the last picture read (null when none was).
    QImage barsShown(LumoChild& lumo, const std::string& name)
    {
        QImage picture;
        int matching = 0;
        std::string bars;
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            picture = playWindow(lumo, name);
            bars = barsOf(picture, matching);
            if (matching == 7) {
                break;
            }
            std::this_thread::sleep_for(200ms);
        }
        EXPECT_FALSE(picture.isNull()) << name << ": no picture in the play area";
        EXPECT_EQ(matching, 7) << name << ": the play window shows " << bars;
        return picture;
    }

    XvfbServer xvfb;
    testsupport::TempDir dir;
    std::unique_ptr<testsupport::MediaServer> media;
    std::unique_ptr<ServiceChild> service;
};

TEST_F(LumoMediaGuiTest, TheAnchorsTestPatternIsSeenInTheOtherUsersPlayWindow)
{
    // erin's client plays through a sound server of the test's own (her
    // devices are the server's: a null speaker and a null microphone). She
    // comes in first, while nobody is on the microphone: her speaker is quiet.
    testsupport::SoundServer sound((dir.path() / "sound").string());
    ASSERT_TRUE(sound.start()) << sound.error();
    const std::string speakerMonitor = std::string(testsupport::SoundServer::kSpeaker) + ".monitor";
    auto erin = inTheRoom("erin", {"PULSE_SERVER=" + sound.address()});
    ASSERT_TRUE(erin->connected());
    shot(*erin, "30-media-before-mic", "Hall");
    const std::optional<double> quiet = sound.peakLevel(speakerMonitor, 500);
    ASSERT_TRUE(quiet) << "the speaker could not be recorded";
    EXPECT_LT(*quiet, 0.01) << "the speaker plays before anyone is on the microphone";

    // The seed lines the room's anchor carol (10003) up for its microphones:
    // coming in for the first time she finds herself on the first one, and
    // goes live with the test devices, the only devices there are, without
    // choosing them or taking the microphone.
    auto carol = inTheRoom("carol");
    ASSERT_TRUE(carol->connected());
    const WidgetState rob =
        parseFind(carol->waitFor("find m_micOrderWidget/m_robMicBtn", [](const ControlReply& r) {
            return parseFind(r).text == "下麦";
        }));
    EXPECT_EQ(rob.text, "下麦") << "the queue holds her: the button offers to leave";

    // Her own picture shows in the play area, whose tool opens it to the
    // room.
    shown(*carol, kPlayArea, 20s);
    bool startOffered = false;
    const auto startShown = std::chrono::steady_clock::now() + 20s;
    while (!startOffered && std::chrono::steady_clock::now() < startShown) {
        ok(*carol, "hover " + kPlayArea);
        startOffered = parseFind(carol->send("find StartPlay")).width > 0;
        if (!startOffered) {
            std::this_thread::sleep_for(200ms);
        }
    }
    ASSERT_TRUE(startOffered) << "the play area's tool offers no start";
    ok(*carol, "click StartPlay");
    shot(*carol, "31-media-anchor-on-the-microphone", "Hall");
    const std::string chat = carol->send("texts " + kPublicChatView).text;
    EXPECT_EQ(chat.find("请检测您的"), std::string::npos) << chat;
    EXPECT_EQ(chat.find("超时"), std::string::npos) << chat;
    // The pointer leaves the play area, and the tool windows over it go.
    ok(*carol, "hover m_micOrderWidget");
    hidden(*carol, "StartPlay");

    // The anchor sees her own camera in her play window.
    barsShown(*carol, "32-media-anchor-preview");

    // The other user's play window shows the bars.
    const QImage first = barsShown(*erin, "33-media-play-window");
    shot(*erin, "34-media-anchor-seen", "Hall");
    ASSERT_FALSE(first.isNull()) << "no player window in the other user's play area";
    int matching = 0;

    // The picture moves: the camera numbers each picture in its top rows.
    QImage later;
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(200ms);
        later = playWindow(*erin, "35-media-play-window-later");
        if (!later.isNull() && later.size() == first.size() && topStrip(later) != topStrip(first)) {
            break;
        }
    }
    ASSERT_FALSE(later.isNull());
    EXPECT_NE(topStrip(later), topStrip(first)) << "the picture did not change";
    const std::string laterBars = barsOf(later, matching);
    EXPECT_EQ(matching, 7) << "the later picture shows " << laterBars;

    // And hears the test tone: the speaker of her sound server plays it.
    std::optional<double> level;
    const auto heardBy = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < heardBy) {
        level = sound.peakLevel(speakerMonitor, 500);
        if (level && *level > 0.05) {
            break;
        }
    }
    ASSERT_TRUE(level) << "the speaker could not be recorded";
    EXPECT_GT(*level, 0.05) << "the other user hears nothing";

    for (LumoChild* lumo : {erin.get(), carol.get()}) {
        lumo->process().signal(SIGTERM);
        EXPECT_EQ(lumo->process().waitExit(15s), std::optional<int>(0));
    }
}

// The total size of the files under a folder (a client's logs and settings).
std::uintmax_t folderBytes(const std::filesystem::path& folder)
{
    std::uintmax_t bytes = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        if (entry.is_regular_file(error)) {
            bytes += entry.file_size(error);
        }
    }
    return bytes;
}

// The anchor carol on the first microphone hands it to erin, second in the
// queue, by leaving it. The clients and the service then settle: erin goes
// up onto the first microphone, both screens show her as the anchor, and for
// half a minute nobody keeps the processor or the logs busy (a notice that
// made a client send the request whose answer brought the same notice kept
// both clients and the service at full load). The room's microphone state
// is the same on both screens, the anchor's card follows the first
// microphone and is gone when nobody is on it, and erin can leave the queue
// herself.
TEST_F(LumoMediaGuiTest, TheAnchorLeavingHandsTheMicrophoneOnAndTheRoomSettles)
{
    const std::string queue = "m_micOrderWidget/m_micOrdlistWidget";
    const std::string rob = "m_micOrderWidget/m_robMicBtn";
    const std::string forbid = "m_micOrderWidget/m_disableMicBtn";
    const std::string card = "m_anchorInfoWidget";
    // The whole screen as the X server shows it (both clients share it).
    const auto screen = [this](const std::string& name) {
        const std::string file =
            (std::filesystem::path(screenshotFolder()) / (name + ".png")).string();
        EXPECT_EQ(
            std::system(("import -display " + xvfb.display() + " -window root " + file).c_str()),
            0);
    };
    const auto robReads = [&](LumoChild& lumo, const std::string& text) {
        return parseFind(lumo.waitFor("find " + rob, [&text](const ControlReply& r) {
            return parseFind(r).text == text && parseFind(r).enabled;
        }));
    };

    auto carol = inTheRoom("carol");
    ASSERT_TRUE(carol->connected());
    EXPECT_EQ(robReads(*carol, "下麦").text, "下麦") << "the seed lines her up first";
    auto erin = inTheRoom("erin");
    ASSERT_TRUE(erin->connected());
    showsText(*erin, card, "主播Carol");

    // The anchor puts erin into the queue from the user menu.
    ok(*carol, "user-menu 10005 添加到麦序");
    showsText(*carol, queue, "Erin");
    showsText(*erin, queue, "Erin");
    // Her own place: the button offers to leave and may be pressed.
    const WidgetState erinRob = robReads(*erin, "下麦");
    EXPECT_EQ(erinRob.text, "下麦");
    EXPECT_TRUE(erinRob.enabled) << "erin cannot leave the queue herself";
    // Erin is no star anchor: the anchor is not offered to link her.
    carol->waitFor("menu-texts", [](const ControlReply& r) { return !r.ok; });
    ok(*carol, "right-click-text " + queue + " Erin");
    const ControlReply rowMenu =
        carol->waitFor("menu-texts", [](const ControlReply& r) { return r.ok; });
    EXPECT_TRUE(rowMenu.ok) << rowMenu.text;
    EXPECT_EQ(rowMenu.text.find("和1号连麦"), std::string::npos) << rowMenu.text;
    ok(*carol, "menu-close");
    shot(*erin, "36-handover-erin-second", "Hall");

    // Forbidding and opening the microphone a moment apart: both screens
    // show the room's state.
    for (const char* shown : {"开麦", "禁麦"}) {
        ok(*carol, "click " + forbid);
        for (LumoChild* lumo : {carol.get(), erin.get()}) {
            const WidgetState state =
                parseFind(lumo->waitFor("find " + forbid, [shown](const ControlReply& r) {
                    return parseFind(r).text == shown;
                }));
            EXPECT_EQ(state.text, shown);
        }
    }

    // Carol leaves the first microphone.
    ok(*carol, "click " + rob);
    robReads(*carol, "抢麦");
    showsText(*erin, card, "Erin", 20s);
    showsText(*carol, card, "Erin", 20s);
    const ControlReply carolQueue = carol->waitFor("texts " + queue, [](const ControlReply& r) {
        return r.ok && r.text.find("主播Carol") == std::string::npos;
    });
    EXPECT_EQ(carolQueue.text.find("主播Carol"), std::string::npos) << carolQueue.text;
    EXPECT_EQ(robReads(*erin, "下麦").text, "下麦");
    shot(*erin, "37-handover-erin-on-the-microphone", "Hall");
    shot(*carol, "38-handover-carol-after-leaving", "Hall");
    screen("38a-handover-screen");

    // Half a minute of quiet: what the three programs spend, and what the
    // clients write.
    const std::vector<std::pair<std::string, pid_t>> programs = {
        {"carol", carol->process().pid()},
        {"erin", erin->process().pid()},
        {"service", service->process().pid()}};
    std::vector<double> before;
    for (const auto& program : programs) {
        before.push_back(processorSeconds(program.second).value_or(0));
    }
    const std::uintmax_t carolBytes = folderBytes(dir.path() / "carol");
    const std::uintmax_t erinBytes = folderBytes(dir.path() / "erin");
    const auto watchStart = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(30s); // the measurement itself
    const double watched =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - watchStart).count();
    for (std::size_t i = 0; i < programs.size(); ++i) {
        const std::optional<double> after = processorSeconds(programs[i].second);
        ASSERT_TRUE(after) << programs[i].first << " ended";
        const double percent = 100.0 * (*after - before[i]) / watched;
        std::cout << programs[i].first << ": " << percent << " % of one core after the hand-over\n";
        EXPECT_LT(percent, 15.0) << programs[i].first << " stays busy after the hand-over";
    }
    const std::uintmax_t carolGrowth = folderBytes(dir.path() / "carol") - carolBytes;
    const std::uintmax_t erinGrowth = folderBytes(dir.path() / "erin") - erinBytes;
    std::cout << "log growth: carol " << carolGrowth << " bytes, erin " << erinGrowth << " bytes\n";
    EXPECT_LT(carolGrowth, 1u << 20);
    EXPECT_LT(erinGrowth, 1u << 20);

    // Erin still holds the first microphone, and leaves it herself: nobody
    // is on it, and neither screen shows an anchor's card.
    showsText(*carol, card, "Erin");
    ok(*erin, "click " + rob);
    robReads(*erin, "抢麦");
    hidden(*erin, card);
    hidden(*carol, card);
    shot(*erin, "39-handover-nobody-on-the-microphone", "Hall");

    // Kicked out, erin asks to come back: she is refused, and the lobby
    // comes back, not the waiting page.
    ok(*carol, "user-menu 10005 踢出频道");
    shown(*carol, "m_tickOutChannelWidget");
    ok(*carol, "click m_tickOutChannelWidget/m_okBtn");
    shown(*erin, "m_roomPrompt", 20s);
    ok(*erin, "click m_roomPrompt/m_okBtn");
    shown(*erin, "Hall/m_hallPage", 20s);
    ok(*erin, "link http://127.0.0.1:" + std::to_string(service->ports().web) + "/" +
                  std::to_string(kRoom));
    showsText(*erin, "PromptWidget", "您被踢出此频道，暂时不能进入，请联系频道管理员！", 20s);
    shown(*erin, "Hall/m_hallPage");
    shot(*erin, "40-refused-entry", "Hall");
    screen("40a-refused-entry-screen");
    ok(*erin, "click PromptWidget/m_okBtn");
    hidden(*erin, "Hall/m_waitWidget");
    shown(*erin, "Hall/m_hallPage");
    shot(*erin, "41-refused-entry-lobby", "Hall");
    screen("41a-refused-entry-lobby-screen");

    for (LumoChild* lumo : {erin.get(), carol.get()}) {
        lumo->process().signal(SIGTERM);
        EXPECT_EQ(lumo->process().waitExit(15s), std::optional<int>(0));
    }
}

} // namespace
} // namespace hosttest
