// Two desktop clients in one room, with the media server behind the service:
// the room's anchor goes on the microphone with the test camera and
// microphone (the colour bars and the tone of the engine's test devices); the
// other user sees the bars, and the picture changing, in the room's play
// window, the anchor sees them in her own preview, and the other user hears
// the tone on the speaker of a sound server of the test's own. The pictures
// are read from the X server, as the screen shows them. Screenshots of the
// steps go to build/screenshots/gui-e2e/.

#include "ClientWindows.h"
#include "LumoGuiSteps.h"
#include "ProcessorTime.h"
#include "WindowManager.h"
#include "XServerPicture.h"
#include "testsupport/MediaServer.h"
#include "testsupport/SoundServer.h"
#include "testsupport/TempDir.h"
#include "testsupport/Wait.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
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

    // A window manager on the test's X server, for a case whose windows
    // must be stacked as on a person's desktop; started before the clients.
    void startWindowManager()
    {
        windowManager = std::make_unique<WindowManager>(xvfb.display(),
                                                        (dir.path() / "window-manager").string());
        ASSERT_TRUE(windowManager->running()) << "the window manager did not start";
    }

    // A client with the test devices, logged in as `user` and in the room.
    std::unique_ptr<LumoChild>
    inTheRoom(const std::string& user,
              const std::vector<std::string>& environment = {"KORA_MEDIA_TEST_DEVICES=1"},
              const std::string& display = {})
    {
        auto lumo = std::make_unique<LumoChild>((dir.path() / user).string(), service->ports(),
                                                display.empty() ? xvfb.display() : display,
                                                std::nullopt, environment);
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

    // Carol, the room's anchor, in the room and on its first microphone (her
    // rob button reads 下麦), with her play area shown.
    std::unique_ptr<LumoChild> anchorOnTheMicrophone()
    {
        auto carol = inTheRoom("carol");
        if (!carol->connected()) {
            return carol;
        }
        const ControlReply onTheMicrophone =
            carol->waitFor("find m_micOrderWidget/m_robMicBtn",
                           [](const ControlReply& r) { return parseFind(r).text == "下麦"; });
        EXPECT_EQ(parseFind(onTheMicrophone).text, "下麦");
        shown(*carol, kPlayArea, 20s);
        return carol;
    }

    // Where a widget of the client is on the screen (this test's unless
    // `display` names another), as the X server places its window; nullopt
    // while it is not shown.
    std::optional<QRect> onScreen(LumoChild& lumo, const std::string& widget,
                                  const std::string& display = {})
    {
        return hosttest::onScreen(lumo, widget, display.empty() ? xvfb.display() : display);
    }

    // The whole screen as the X server shows it, saved as NAME.png.
    QImage screenShot(const std::string& name, const std::string& display = {})
    {
        const QImage screen = xScreenPicture(display.empty() ? xvfb.display() : display);
        EXPECT_FALSE(screen.isNull()) << name << ": the screen could not be read";
        screen.save(QString::fromStdString(
            (std::filesystem::path(screenshotFolder()) / (name + ".png")).string()));
        return screen;
    }

    // The picture in the first player window of the play area as the X
    // server shows it (saved as NAME.png); a null image when there is none.
    QImage playWindow(LumoChild& lumo, const std::string& name, const std::string& display = {})
    {
        const std::optional<WindowPlace> place = windowOf(lumo, kPlayArea + " PlayWidget 0");
        if (!place) {
            return {};
        }
        const QImage shown = xServerPicture(display.empty() ? xvfb.display() : display,
                                            place->window, place->area);
        shown.save(QString::fromStdString(
            (std::filesystem::path(screenshotFolder()) / (name + ".png")).string()));
        return pictureIn(shown);
    }

    // Waits up to 30 s for the play window of `lumo` to show the seven bars
    // of the test camera; the last picture read (null when none was).
    QImage barsShown(LumoChild& lumo, const std::string& name, const std::string& display = {})
    {
        QImage picture;
        int matching = 0;
        std::string bars;
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            picture = playWindow(lumo, name, display);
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

    // What the anchor's strip offers, with the pointer over her play window:
    // the caption of its start/stop button once it reads `caption` (empty
    // while it offers none).
    std::string stripOffers(LumoChild& anchor, const std::string& caption)
    {
        std::string offered;
        testsupport::waitUntil(
            [&] {
                anchor.send("hover " + kPlayArea);
                const WidgetState button = parseFind(anchor.send("find PlayTool/StartPlay"));
                offered = button.visible && button.width > 0 ? button.text : std::string();
                return offered == caption;
            },
            15s, 200ms);
        return offered;
    }

    // The strip's first button as the X server shows it on the screen: its
    // picture is a light pill, over the dark band of the strip and the
    // preview. The share of light pixels where it lies (0 when it is not on
    // the screen).
    double stripButtonOnScreen(LumoChild& anchor)
    {
        const std::optional<QRect> button = onScreen(anchor, "PlayTool playview::AVButton 0");
        const QImage screen = xScreenPicture(xvfb.display());
        if (!button || screen.isNull() || !screen.rect().contains(*button)) {
            return 0.0;
        }
        int light = 0;
        for (int y = button->top(); y <= button->bottom(); ++y) {
            for (int x = button->left(); x <= button->right(); ++x) {
                const QColor c = screen.pixelColor(x, y);
                light += c.red() > 200 && c.green() > 200 && c.blue() > 200 ? 1 : 0;
            }
        }
        return double(light) / (button->width() * button->height());
    }

    XvfbServer xvfb;
    testsupport::TempDir dir;
    // Outlives the clients: their windows stay managed until they have ended.
    std::unique_ptr<WindowManager> windowManager;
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

    // She chooses free speech on her tool bar, and erin hears the test tone:
    // the speaker of her sound server plays it. (The room's answers about its
    // microphones set the talk mode back to the key: she chooses free speech
    // again whenever her tool bar no longer shows it.)
    const std::string talkMode = "Hall/m_showToolbarwidget1/m_talkTextLabel";
    std::optional<double> level;
    const auto heardBy = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < heardBy) {
        if (parseFind(carol->send("find " + talkMode)).text != "自由发言") {
            ok(*carol, "click Hall/m_showToolbarwidget1/m_talkWidget");
            showsText(*carol, talkMode, "自由发言");
        }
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

// What is wrong with the place of the anchor's tool strip on the screen: it
// lies along the whole bottom edge of her play window, beside her preview
// rather than over it, with two buttons wide enough for their captions side
// by side. Empty when nothing is.
std::string stripMisplaced(const std::optional<QRect>& strip, const std::optional<QRect>& play,
                           const std::optional<QRect>& preview,
                           const std::optional<QRect>& firstButton,
                           const std::optional<QRect>& secondButton)
{
    if (!strip || !play || !preview || !firstButton || !secondButton) {
        return std::string("not shown:") + (strip ? "" : " strip") + (play ? "" : " play window") +
               (preview ? "" : " preview") + (firstButton && secondButton ? "" : " buttons");
    }
    std::ostringstream wrong;
    const auto rect = [](const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
               std::to_string(r.width()) + "x" + std::to_string(r.height());
    };
    if (strip->left() != play->left() || strip->width() != play->width() ||
        strip->bottom() != play->bottom()) {
        wrong << "the strip at " << rect(*strip)
              << " is not along the bottom of the play window at " << rect(*play) << "; ";
    }
    if (strip->intersects(*preview)) {
        wrong << "the strip at " << rect(*strip) << " covers the preview at " << rect(*preview)
              << "; ";
    }
    // Four characters of a caption need some 50 pixels.
    for (const QRect& button : {*firstButton, *secondButton}) {
        if (button.width() < 56 || !strip->contains(button)) {
            wrong << "a button at " << rect(button)
                  << " is too narrow for its caption or not on the strip; ";
        }
    }
    if (firstButton->intersects(*secondButton)) {
        wrong << "the buttons overlap; ";
    }
    return wrong.str();
}

TEST_F(LumoMediaGuiTest, TheAnchorsToolStripFollowsHerPlayWindowAndLeavesTheScreenWithIt)
{
    auto carol = inTheRoom("carol");
    ASSERT_TRUE(carol->connected());
    const std::string strip = "PlayTool playview::AVButton ";
    // Her play area shows once she is on the microphone.
    shown(*carol, kPlayArea, 20s);
    std::optional<WindowPlace> stripPlace;
    testsupport::waitUntil(
        [&] {
            carol->send("hover " + kPlayArea);
            stripPlace = windowOf(*carol, strip + "0");
            return stripPlace.has_value();
        },
        20s, 200ms);
    ASSERT_TRUE(stripPlace) << "the play area offers the anchor no tool strip";
    // The strip is a window of its own: the X server places it.
    const std::uint32_t stripWindow = stripPlace->window;
    ok(*carol, "hover m_micOrderWidget");

    // Waits until the strip lies where it belongs, beside a play window
    // larger than its least 480 pixels when `bigger` (a maximised room).
    const auto stripFollows = [&](const std::string& step, bool bigger) {
        std::string wrong = "not read";
        std::optional<QRect> play;
        testsupport::waitUntil(
            [&] {
                play = onScreen(*carol, "m_showPanelWidget PlayView 0");
                wrong =
                    stripMisplaced(xWindowOnScreen(xvfb.display(), stripWindow), play,
                                   onScreen(*carol, kPlayArea + " PlayWidget 0"),
                                   onScreen(*carol, strip + "0"), onScreen(*carol, strip + "1"));
                return wrong.empty() && play && (play->width() > 480) == bigger;
            },
            15s, 100ms);
        EXPECT_EQ(wrong, "") << step;
        ASSERT_TRUE(play) << step;
        EXPECT_EQ(play->width() > 480, bigger)
            << step << ": the play window is " << play->width() << " wide";
    };
    stripFollows("in the room", false);
    screenShot("36-media-strip-beside-the-preview");

    ok(*carol, "click Hall/m_maxBtn");
    stripFollows("maximised", true);
    screenShot("37-media-strip-maximised");
    ok(*carol, "click Hall/m_maxBtn");
    stripFollows("restored", false);

    // The lobby's page: the play window is off the screen, and so is its
    // strip.
    ok(*carol, "click Hall/m_retBackBtn");
    shown(*carol, "Hall/m_hallPage");
    const bool gone = testsupport::waitUntil(
        [&] { return !xWindowOnScreen(xvfb.display(), stripWindow); }, 10s, 100ms);
    EXPECT_TRUE(gone) << "the tool strip stays on the screen over the lobby";
    screenShot("38-media-strip-gone-in-the-lobby");

    // Back in the room the strip is back where it belongs.
    ok(*carol, "link http://127.0.0.1:" + std::to_string(service->ports().web) + "/" +
                   std::to_string(kRoom));
    shown(*carol, "Hall/m_showPage", 20s);
    stripFollows("back in the room", false);

    carol->process().signal(SIGTERM);
    EXPECT_EQ(carol->process().waitExit(15s), std::optional<int>(0));
}

// The anchor on the first microphone and her tool strip, with a viewer who
// joins while her video is off: nothing of her camera reaches the viewer's
// screen until she starts her video, the viewer's screen follows every start
// and stop within seconds, the strip offers the start again after each stop
// and keeps its buttons after the room window was maximised and restored,
// and her own preview holds one picture of her camera, in its proportions.
TEST_F(LumoMediaGuiTest, TheAnchorsCameraGoesOutOnlyWhileHerStripSaysSo)
{
    auto carol = anchorOnTheMicrophone();
    ASSERT_TRUE(carol && carol->connected());
    if (HasFatalFailure()) {
        return;
    }

    const auto stripOffers = [&](const std::string& caption) {
        return this->stripOffers(*carol, caption);
    };
    ASSERT_EQ(stripOffers("开始视频"), "开始视频") << "the strip offers no start";
    shot(*carol, "50-camera-anchor-before-her-start", "Hall");
    const auto buttonOnScreen = [&] { return stripButtonOnScreen(*carol); };
    EXPECT_GT(buttonOnScreen(), 0.4) << "the strip's button is not on the screen";

    // erin watches on a screen of her own, so that carol's pointer stays
    // over carol's play window.
    XvfbServer erinsScreen;
    ASSERT_FALSE(erinsScreen.display().empty()) << "the second Xvfb did not start";
    // How many of the camera's seven bars the first player window of erin's
    // play area shows (0 without one).
    const auto barsSeen = [&](LumoChild& lumo, const std::string& name) {
        int matching = 0;
        barsOf(playWindow(lumo, name, erinsScreen.display()), matching);
        return matching;
    };
    // Waits until erin's screen shows the bars (`shown`) or shows none of
    // them for two seconds on end.
    const auto erinSees = [&](LumoChild& erin, bool shownNow, const std::string& name) {
        if (shownNow) {
            return !barsShown(erin, name, erinsScreen.display()).isNull();
        }
        auto quietSince = std::chrono::steady_clock::now();
        return testsupport::waitUntil(
            [&] {
                if (barsSeen(erin, name) >= 3) {
                    quietSince = std::chrono::steady_clock::now();
                }
                return std::chrono::steady_clock::now() - quietSince > 2s;
            },
            20s, 200ms);
    };

    // erin comes in while carol is on the microphone with her video off:
    // for five seconds her screen shows nothing of carol's camera.
    auto erin = inTheRoom("erin", {"KORA_MEDIA_TEST_DEVICES=1"}, erinsScreen.display());
    ASSERT_TRUE(erin->connected());
    showsText(*erin, "m_anchorInfoWidget", "主播Carol", 20s);
    int mostBars = 0;
    testsupport::waitUntil(
        [&] {
            mostBars = std::max(mostBars, barsSeen(*erin, "51-camera-late-viewer-before"));
            return false;
        },
        5s, 250ms);
    EXPECT_LT(mostBars, 3) << "the viewer who came later sees the camera before its start";
    screenShot("51a-camera-late-viewer-before", erinsScreen.display());

    // Started, stopped, started again: erin's screen follows each, and the
    // strip offers the other one each time.
    const struct
    {
        const char* click;
        bool shows;
        const char* offersThen;
        const char* shot;
    } steps[] = {{"开始视频", true, "结束视频", "52-camera-started"},
                 {"结束视频", false, "开始视频", "53-camera-stopped"},
                 {"开始视频", true, "结束视频", "54-camera-started-again"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string("after ") + step.click);
        ASSERT_EQ(stripOffers(step.click), step.click);
        ok(*carol, "click PlayTool/StartPlay");
        EXPECT_TRUE(erinSees(*erin, step.shows, std::string(step.shot) + "-viewer"))
            << (step.shows ? "the viewer does not see the camera"
                           : "the viewer still sees the camera");
        EXPECT_EQ(stripOffers(step.offersThen), step.offersThen);
        screenShot(step.shot);
        screenShot(std::string(step.shot) + "-viewer-screen", erinsScreen.display());
    }

    // Her own preview: one player window, the whole play area wide, showing
    // the camera's bars in their proportions (black above and below).
    const std::optional<WindowPlace> second = windowOf(*carol, kPlayArea + " PlayWidget 1");
    EXPECT_FALSE(second) << "her play window shows more than one picture";
    const std::optional<QRect> play = onScreen(*carol, "m_showPanelWidget PlayView 0");
    const std::optional<QRect> preview = onScreen(*carol, kPlayArea + " PlayWidget 0");
    ASSERT_TRUE(play && preview) << "her play window shows no preview";
    EXPECT_EQ(preview->width(), play->width()) << "her preview does not fill her play window";
    barsShown(*carol, "55-camera-anchor-preview");

    // The room window maximised and restored: the strip still offers its
    // buttons, and its stop still reaches erin's screen.
    ok(*carol, "click Hall/m_maxBtn");
    testsupport::waitUntil(
        [&] {
            const std::optional<QRect> area = onScreen(*carol, "m_showPanelWidget PlayView 0");
            return area && area->width() > 480;
        },
        15s, 100ms);
    EXPECT_EQ(stripOffers("结束视频"), "结束视频") << "maximised";
    EXPECT_GT(buttonOnScreen(), 0.4) << "maximised: the strip's button is not on the screen";
    screenShot("56-camera-strip-maximised");
    ok(*carol, "click Hall/m_maxBtn");
    testsupport::waitUntil(
        [&] {
            const std::optional<QRect> area = onScreen(*carol, "m_showPanelWidget PlayView 0");
            return area && area->width() == 480;
        },
        15s, 100ms);
    ASSERT_EQ(stripOffers("结束视频"), "结束视频") << "restored";
    EXPECT_GT(buttonOnScreen(), 0.4) << "restored: the strip's button is not on the screen";
    const WidgetState preview2 = parseFind(carol->send("find PlayTool/PreView"));
    EXPECT_FALSE(preview2.visible) << "the preview button shows beside a started video";
    screenShot("57-camera-strip-restored");
    ok(*carol, "click PlayTool/StartPlay");
    EXPECT_TRUE(erinSees(*erin, false, "58-camera-stopped-after-restore-viewer"));
    EXPECT_EQ(stripOffers("开始视频"), "开始视频") << "restored, after the stop";
    const WidgetState previewButton = parseFind(carol->send("find PlayTool/PreView"));
    EXPECT_TRUE(previewButton.visible && previewButton.width > 0)
        << "the strip offers no preview after the stop";
    screenShot("58-camera-stopped-after-restore");

    for (LumoChild* lumo : {erin.get(), carol.get()}) {
        lumo->process().signal(SIGTERM);
        EXPECT_EQ(lumo->process().waitExit(15s), std::optional<int>(0));
    }
}

// The anchor's room under a window manager, as on a person's desktop. Her
// tool strip is a tool window of the room: while her video is off it keeps
// offering 开始视频 on the screen whatever she clicks in the room window (the
// chat, the band under the play window, the left column) and when a task bar
// raises the room, each time after another program's window was in front.
// The room's dialogs (a menu action's notice, the channel information, the
// noble page) open over the room window, in front of it and inside the
// screen, the notice and the channel information centred over it.
TEST_F(LumoMediaGuiTest, UnderAWindowManagerTheStripAndTheRoomsDialogsStayInFrontOfTheRoom)
{
    startWindowManager();
    auto carol = anchorOnTheMicrophone();
    ASSERT_TRUE(carol && carol->connected());
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_EQ(stripOffers(*carol, "开始视频"), "开始视频") << "the strip offers no start";
    const std::optional<WindowPlace> room = windowOf(*carol, "Hall QWidget 0");
    const std::optional<WindowPlace> strip = windowOf(*carol, "PlayTool playview::AVButton 0");
    ASSERT_TRUE(room && strip);
    ASSERT_NE(room->window, strip->window) << "the strip is no window of its own";
    const std::string& display = xvfb.display();

    // Where a person clicks: the middle of a widget of the room, or a point
    // a little under the play window.
    const auto middleOf = [&](const std::string& widget) {
        const std::optional<QRect> area = onScreen(*carol, widget);
        return area ? area->center() : QPoint(-1, -1);
    };
    const auto underThePlayWindow = [&] {
        const std::optional<QRect> play = onScreen(*carol, "m_showPanelWidget PlayView 0");
        return play ? QPoint(play->center().x(), play->bottom() + 60) : QPoint(-1, -1);
    };
    const auto clickInTheChat = [&] {
        return xClick(display, middleOf(kPublicChatView + " QWidget 0"));
    };
    // Another program's window in front first, then `act` brings the room
    // to the front: the window manager has raised it when this returns.
    OtherProgramWindow other(display, 1100, 900, 160, 100);
    ASSERT_NE(other.id(), 0u);
    const auto raiseTheRoom = [&](const std::function<bool()>& act) {
        ASSERT_TRUE(xActivate(display, other.id()));
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return xStackedAbove(display, other.id(), room->window) == true; }, 10s, 50ms))
            << "the other program's window did not come to the front";
        ASSERT_TRUE(act());
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return xStackedAbove(display, room->window, other.id()) == true; }, 10s, 50ms))
            << "the room did not come to the front";
    };
    const struct
    {
        const char* what;
        std::function<bool()> act;
    } steps[] = {
        {"a click in the chat", clickInTheChat},
        {"a click under the play window", [&] { return xClick(display, underThePlayWindow()); }},
        {"a click in the left column",
         [&] { return xClick(display, middleOf("m_micOrderWidget MacListWidget 0")); }},
        {"the room raised by a task bar", [&] { return xActivate(display, room->window); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        raiseTheRoom(step.act);
        EXPECT_TRUE(testsupport::waitUntil(
            [&] { return xStackedAbove(display, strip->window, room->window) == true; }, 5s, 50ms))
            << "the room window lies over its tool strip";
        EXPECT_GT(stripButtonOnScreen(*carol), 0.4) << "the strip's button is not on the screen";
        EXPECT_EQ(stripOffers(*carol, "开始视频"), "开始视频");
    }
    screenShot("59-strip-in-front-under-a-window-manager");

    // A dialog of the room: shown over the room window, in front of it,
    // inside the screen; centred over it when `centred`.
    const auto overTheRoom = [&](const std::string& inside, bool centred, const std::string& name) {
        std::optional<QRect> dialog;
        std::optional<QRect> roomArea;
        std::optional<bool> inFront;
        testsupport::waitUntil(
            [&] {
                const std::optional<WindowPlace> window = windowOf(*carol, inside);
                dialog = window ? xWindowOnScreen(display, window->window) : std::nullopt;
                roomArea = xWindowOnScreen(display, room->window);
                inFront =
                    window ? xStackedAbove(display, window->window, room->window) : std::nullopt;
                return dialog && roomArea && inFront == true &&
                       (!centred || (dialog->center() - roomArea->center()).manhattanLength() <= 4);
            },
            15s, 100ms);
        ASSERT_TRUE(dialog && roomArea) << name << " is not on the screen";
        EXPECT_EQ(inFront, std::optional<bool>(true)) << name << " opens behind the room";
        EXPECT_TRUE(QRect(0, 0, 1280, 1024).contains(*dialog))
            << name << " is not inside the screen: " << dialog->x() << "," << dialog->y() << " "
            << dialog->width() << "x" << dialog->height();
        if (centred) {
            EXPECT_LE((dialog->center() - roomArea->center()).manhattanLength(), 4)
                << name << " is not centred over the room";
        }
        screenShot("59-" + name);
        // A click in the room leaves it in front.
        raiseTheRoom(clickInTheChat);
        const std::optional<WindowPlace> window = windowOf(*carol, inside);
        ASSERT_TRUE(window) << name << " closed";
        EXPECT_EQ(xStackedAbove(display, window->window, room->window), std::optional<bool>(true))
            << name << " went behind the room at a click in it";
    };

    // 添加到麦序 on a user who is not in the room: the notice says so.
    ok(*carol, "user-menu 10002 添加到麦序");
    showsText(*carol, "MicLineNoticeBox", "用户列表中无此用户");
    overTheRoom("MicLineNoticeBox QLabel 0", true, "notice-over-the-room");
    ok(*carol, "click-child MicLineNoticeBox QPushButton 0");
    hidden(*carol, "MicLineNoticeBox");

    ok(*carol, "click Hall/m_moreBtn");
    ASSERT_TRUE(carol->waitFor("menu-texts", [](const ControlReply& r) { return r.ok; }).ok);
    ok(*carol, "menu-choose 频道信息");
    shown(*carol, "m_channelInfoWindow");
    overTheRoom("m_channelInfoWindow QLabel 0", true, "channel-information-over-the-room");
    ok(*carol, "click-child m_channelInfoWindow QPushButton 0");
    hidden(*carol, "m_channelInfoWindow");

    ok(*carol, "click m_anchorInfoWidget/m_nobleSysBtn");
    shown(*carol, "NobleAndWardWidget");
    overTheRoom("NobleAndWardWidget QWidget 0", true, "noble-page-over-the-room");

    carol->process().signal(SIGTERM);
    EXPECT_EQ(carol->process().waitExit(15s), std::optional<int>(0));
}

// Two people on two screens: carol live in her room, erin watching. A
// whisper from carol reaches erin with her private chat closed; a gift that
// erin sends at the count its tip names plays its effect for both; the
// room's invitation card sits in erin's gift area.
TEST_F(LumoMediaGuiTest, AWhisperIsSeenAndAGiftAtItsTipsCountPlaysItsEffectForBoth)
{
    XvfbServer erinsScreen;
    ASSERT_FALSE(erinsScreen.display().empty()) << "the second Xvfb did not start";
    auto carol = inTheRoom("carol");
    ASSERT_TRUE(carol->connected());
    auto erin = inTheRoom("erin", {}, erinsScreen.display());
    ASSERT_TRUE(erin->connected());
    showsText(*erin, "m_sceneAudienceWidget", "Carol");
    hidden(*erin, "m_privateChatWidget");

    // The whisper.
    ok(*carol, "user-menu 10005 发送私聊");
    shown(*carol, "m_privateChatWidget");
    ok(*carol, "type m_chatInfoEditWidget/m_chatTextEdit 只对你说");
    ok(*carol, "key m_chatInfoEditWidget/m_chatTextEdit return");
    shown(*erin, "m_privateChatWidget");
    showsText(*erin, "m_privateChatWidget", "只对你说");
    screenShot("39-media-whisper-sent", xvfb.display());
    screenShot("40-media-whisper-seen", erinsScreen.display());

    // The first gift's tip, where erin's pointer rests on the gift, names
    // the count that triggers the effect.
    const std::optional<QRect> gift =
        onScreen(*erin, "m_showPanelWidget GiftLabel 0", erinsScreen.display());
    ASSERT_TRUE(gift) << "erin's gift bar shows no gift";
    ASSERT_TRUE(xMovePointer(erinsScreen.display(), gift->center()));
    const ControlReply count =
        erin->waitFor("find GiftInfoTipUI/GiftNum", [](const ControlReply& r) {
            return r.ok && parseFind(r).visible && !parseFind(r).text.empty();
        });
    ASSERT_TRUE(count.ok) << count.text;
    const std::string tipCount = parseFind(count).text;
    const std::string effect = parseFind(erin->send("find GiftInfoTipUI/label_3")).text;
    screenShot("41-media-gift-tip", erinsScreen.display());
    ASSERT_FALSE(effect.empty()) << "the tip names no effect";

    // Sent at that count, the gift plays its effect on both screens.
    // The count box holds "1": erin clicks behind it and types the rest of
    // the count.
    ok(*erin, "choose m_showPanelWidget/comboBox 1");
    ASSERT_EQ(tipCount.substr(0, 1), "1") << tipCount;
    ok(*erin, "click m_showPanelWidget/comboBox/m_countEdit");
    ok(*erin, "type m_showPanelWidget/comboBox/m_countEdit " + tipCount.substr(1));
    EXPECT_EQ(parseFind(erin->send("find m_showPanelWidget/comboBox")).text, tipCount);
    ok(*erin, "click m_showPanelWidget/sendBtn");
    // The banner plays for a second or two on each screen: both are watched
    // at once, and each screen is taken while its banner shows.
    struct Screen
    {
        LumoChild* lumo;
        std::string display;
        const char* shot;
        bool seen;
    };
    Screen screens[] = {{erin.get(), erinsScreen.display(), "42-media-gift-effect-sender", false},
                        {carol.get(), xvfb.display(), "43-media-gift-effect-anchor", false}};
    testsupport::waitUntil(
        [&] {
            for (Screen& screen : screens) {
                const ControlReply label =
                    screen.lumo->send("find m_firstFlashWidget/m_giftNumLabel");
                if (!screen.seen && label.ok && parseFind(label).visible &&
                    parseFind(label).text == tipCount) {
                    screen.seen = true;
                    screenShot(screen.shot, screen.display);
                }
            }
            return screens[0].seen && screens[1].seen;
        },
        15s, 20ms);
    EXPECT_TRUE(screens[0].seen) << "the sender sees no effect";
    EXPECT_TRUE(screens[1].seen) << "the anchor sees no effect";

    // The invitation card of erin's gift area.
    showsText(*erin, "m_showPanelWidget/giftWebWidget", "奢华贵族");
    screenShot("44-media-invitation-card", erinsScreen.display());

    for (LumoChild* lumo : {erin.get(), carol.get()}) {
        lumo->process().signal(SIGTERM);
        EXPECT_EQ(lumo->process().waitExit(15s), std::optional<int>(0));
    }
}

// Two people in one room, on two screens: erin asks frank, who has said
// something in the public chat, to be her friend from his name's menu there.
// frank is asked about every request: a prompt over his main window offers
// to accept or refuse; he accepts, erin reads that they are friends, and each
// one's friends window lists the other.
TEST_F(LumoMediaGuiTest, AFriendRequestFromTheChatIsAcceptedAtThePromptAndBothListsShowIt)
{
    XvfbServer franksScreen;
    ASSERT_FALSE(franksScreen.display().empty()) << "the second Xvfb did not start";
    auto erin = inTheRoom("erin");
    ASSERT_TRUE(erin->connected());
    auto frank = inTheRoom("frank", {}, franksScreen.display());
    ASSERT_TRUE(frank->connected());

    // frank says hello; his name in erin's public chat opens the user menu.
    ok(*frank, "type m_chatInfoEditWidget/m_chatTextEdit 大家好");
    ok(*frank, "key m_chatInfoEditWidget/m_chatTextEdit return");
    showsText(*erin, kPublicChatView, "大家好", 20s);
    const std::string franksName = R"(a[href="userid:10006"])";
    const ControlReply opened =
        erin->waitFor("right-click-web " + kPublicChatView + "/m_webView " + franksName,
                      [](const ControlReply& r) { return r.ok; });
    ASSERT_TRUE(opened.ok) << opened.text;
    const ControlReply entries =
        erin->waitFor("menu-texts", [](const ControlReply& r) { return r.ok; });
    EXPECT_NE(entries.text.find("加为好友"), std::string::npos) << entries.text;
    ok(*erin, "menu-choose 加为好友");
    showsText(*erin, "m_friendNoticePrompt", "已向吉他手Frank发出好友请求，请等待对方确认。");
    ok(*erin, "click m_friendNoticePrompt/m_okBtn");

    // frank's prompt, over his main window.
    showsText(*frank, "m_friendRequestPrompt", "Erin请求加您为好友。");
    showsText(*frank, "m_friendRequestPrompt/m_okBtn", "同意");
    showsText(*frank, "m_friendRequestPrompt/m_cancelBtn", "拒绝");
    std::optional<QRect> prompt;
    std::optional<QRect> main;
    testsupport::waitUntil(
        [&] {
            const auto promptWindow = windowOf(*frank, "m_friendRequestPrompt QPushButton 0");
            const auto mainWindow = windowOf(*frank, "Hall QWidget 0");
            prompt = promptWindow ? xWindowOnScreen(franksScreen.display(), promptWindow->window)
                                  : std::nullopt;
            main = mainWindow ? xWindowOnScreen(franksScreen.display(), mainWindow->window)
                              : std::nullopt;
            return prompt && main;
        },
        10s, 100ms);
    ASSERT_TRUE(prompt && main) << "the prompt or the main window is not on the screen";
    EXPECT_TRUE(main->contains(*prompt)) << "the prompt lies outside the main window";
    EXPECT_LE((prompt->center() - main->center()).manhattanLength(), 4)
        << "the prompt is not centred over the main window";
    screenShot("45-friend-request-prompt", franksScreen.display());

    ok(*frank, "click m_friendRequestPrompt/m_okBtn");
    hidden(*frank, "m_friendRequestPrompt");
    showsText(*erin, "m_friendNoticePrompt", "吉他手Frank已成为您的好友。", 20s);
    screenShot("46-friend-request-accepted", xvfb.display());

    // Each one's friends window lists the other, by name once the profile
    // has come.
    ok(*erin, "click Hall/m_friendsBtn");
    showsText(*erin, "ImFriendsWindow/friendTree", "吉他手Frank", 20s);
    ok(*frank, "click Hall/m_friendsBtn");
    showsText(*frank, "ImFriendsWindow/friendTree", "Erin", 20s);
    screenShot("47-friends-lists-frank", franksScreen.display());

    for (LumoChild* lumo : {erin.get(), frank.get()}) {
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
    const auto screen = [this](const std::string& name) { screenShot(name); };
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
    // The anchor is offered to link erin's row, which is not linked (that
    // erin is no star anchor is the service's answer to tell).
    carol->waitFor("menu-texts", [](const ControlReply& r) { return !r.ok; });
    ok(*carol, "right-click-text " + queue + " Erin");
    const ControlReply rowMenu =
        carol->waitFor("menu-texts", [](const ControlReply& r) { return r.ok; });
    EXPECT_TRUE(rowMenu.ok) << rowMenu.text;
    EXPECT_NE(rowMenu.text.find("和1号连麦"), std::string::npos) << rowMenu.text;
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

    // The owner's sanctions on erin, as both screens tell them: no more
    // typing for her, then a member's level instead of a manager's.
    ok(*carol, "user-menu 10005 禁止打字");
    showsText(*carol, kPublicChatView, "通知：你禁止[Erin]使用文字聊天", 20s);
    showsText(*erin, kPublicChatView, "通知：管理员[主播Carol]禁止你使用文字聊天", 20s);
    ok(*carol, "user-menu 10005 会员（R)");
    const std::string levelNotice =
        "通知：[Erin]的权限被[主播Carol]从[全频道总管理（MA）]变成[会员（R)]。";
    showsText(*carol, kPublicChatView, levelNotice, 20s);
    showsText(*erin, kPublicChatView, levelNotice, 20s);
    shot(*erin, "39a-sanctions-erin", "Hall");
    shot(*carol, "39b-sanctions-carol", "Hall");

    // Kicked out with a reason: erin is told who and why, carol's chat
    // says it. Asking to come back, erin is refused, and the lobby comes
    // back, not the waiting page.
    ok(*carol, "user-menu 10005 踢出频道");
    shown(*carol, "m_tickOutChannelWidget");
    // The box holds its prompt: it is typed over.
    ok(*carol, "key m_tickOutChannelWidget/m_tickoutReasonTextEdit select-all");
    ok(*carol, "type m_tickOutChannelWidget/m_tickoutReasonTextEdit 刷屏");
    ok(*carol, "click m_tickOutChannelWidget/m_okBtn");
    shown(*erin, "m_roomPrompt", 20s);
    showsText(*erin, "m_roomPrompt", "您被管理员[主播Carol]踢出了频道，理由：[刷屏]");
    showsText(*carol, kPublicChatView, "通知：用户[Erin]被管理员[主播Carol]请出[星光大厅]频道。",
              20s);
    shot(*erin, "39c-kicked-erin", "m_roomPrompt");
    shot(*carol, "39d-kicked-carol", "Hall");
    screen("39e-kicked-screen");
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
