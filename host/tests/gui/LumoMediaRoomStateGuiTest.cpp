// Several desktop clients in one room with the media server behind the
// service, each on a screen of its own, checked on what the X servers show:
// every client draws the room's state the same way, and a client keeps or
// leaves a room only as its user does.
// - The first microphone's countdown after 增加一倍时间 and the status light
//   of its users (their audio and video open) are the same on the holder's
//   client, on one that was inside and on one that came in later, through
//   the video's start and a hand-over of the microphone.
// - The anchor, live, goes to the lobby and picks her own room from the
//   recent rooms: she is back in it, still on the microphone, her chat
//   kept, her viewer still seeing her.
// - A client whose user was put off-line by a login elsewhere plays the
//   room's video after its next log-in, as a fresh start would.
// Screenshots of the steps go to build/screenshots/gui-e2e/.

#include "LumoGuiSteps.h"
#include "ShownPictures.h"
#include "XServerPicture.h"
#include "testsupport/MediaServer.h"
#include "testsupport/TempDir.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

namespace hosttest {
namespace {

constexpr std::uint64_t kRoom = 1001;
constexpr std::uint64_t kCarol = 10003;
constexpr std::uint64_t kErin = 10005;
constexpr int kMicTime = 3600; // room 1001's, in the seed
const std::string kPlayArea = "m_showPanelWidget/AVPlayWnd";
const std::string kQueue = "m_micOrderWidget/m_micOrdlistWidget";
const std::string kRob = "m_micOrderWidget/m_robMicBtn";
const std::string kCountdown = "m_micOrderWidget/m_micStateLab";
const std::string kAudienceList = "m_sceneAudienceWidget/m_sceneAudineListWidget";
const std::string kPublicChat = "m_publicChatWidget";

// One person: a client on a screen of his own, so that what one client's
// windows show is never covered by another's, and a pointer of his own.
struct Person
{
    std::string name;
    std::unique_ptr<XvfbServer> screen;
    std::unique_ptr<LumoChild> lumo;

    const std::string& display() const { return screen->display(); }
};

class LumoMediaRoomStateGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        media = std::make_unique<testsupport::MediaServer>((dir.path() / "media").string());
        ASSERT_TRUE(media->start()) << "the media server did not start";
        service = std::make_unique<ServiceChild>(ServicePorts{}, media->address() + ":" +
                                                                     std::to_string(media->port()));
        ASSERT_TRUE(service->ready()) << service->process().tail();
    }

    void TearDown() override
    {
        for (const auto& person : people) {
            if (HasFailure() && person->lumo && person->lumo->hasProcess()) {
                std::cerr << person->name << "'s client's output ends with:\n"
                          << person->lumo->process().tail() << "\n";
            }
        }
    }

    // A client with the test devices, logged in as `user`, in the room.
    Person& inTheRoom(const std::string& user)
    {
        people.push_back(std::make_unique<Person>());
        Person* person = people.back().get();
        person->name = user;
        person->screen = std::make_unique<XvfbServer>();
        EXPECT_FALSE(person->display().empty()) << user << ": Xvfb did not start";
        person->lumo = std::make_unique<LumoChild>(
            (dir.path() / user).string(), service->ports(), person->display(), std::nullopt,
            std::vector<std::string>{"KORA_MEDIA_TEST_DEVICES=1"});
        EXPECT_TRUE(person->lumo->connected()) << user << ": no control socket";
        if (person->lumo->connected()) {
            logInAs(*person->lumo, user);
            enterByLink(*person->lumo, service->ports().web, kRoom);
        }
        return *person;
    }

    // The anchor starts her video from her tool strip, shown while the
    // pointer is over her play window.
    void startVideo(Person& anchor)
    {
        shown(*anchor.lumo, kPlayArea, 20s);
        std::string offered;
        testsupport::waitUntil(
            [&] {
                anchor.lumo->send("hover " + kPlayArea);
                const WidgetState button = parseFind(anchor.lumo->send("find PlayTool/StartPlay"));
                offered = button.visible && button.width > 0 ? button.text : std::string();
                return offered == "开始视频";
            },
            20s, 200ms);
        ASSERT_EQ(offered, "开始视频") << anchor.name << "'s strip offers no start";
        ok(*anchor.lumo, "click PlayTool/StartPlay");
    }

    // Waits up to 30 s for the person's play window to show the test
    // camera's colours (as the X server holds them).
    bool seesTheCamera(Person& viewer, const std::string& shotName)
    {
        QImage picture;
        const bool seen = testsupport::waitUntil(
            [&] {
                picture = shownPicture(*viewer.lumo, viewer.display(),
                                       "window-of " + kPlayArea + " PlayWidget 0");
                return strongColourShare(picture) > 0.25;
            },
            30s, 200ms);
        picture.save(QString::fromStdString(
            (std::filesystem::path(screenshotFolder()) / (shotName + ".png")).string()));
        return seen;
    }

    // The light of `user`'s audience row on the person's screen.
    static Light lightOf(Person& person, std::uint64_t user)
    {
        return lightIn(shownPicture(*person.lumo, person.display(),
                                    "window-of-row " + kAudienceList + " " + std::to_string(user) +
                                        " QLabel 0"));
    }

    // Every client comes to show `user`'s light as `light`.
    void lightIsEverywhere(std::uint64_t user, Light light, const std::vector<Person*>& clients,
                           const std::string& step)
    {
        std::string seen;
        const bool agreed = testsupport::waitUntil(
            [&] {
                seen.clear();
                bool all = true;
                for (Person* person : clients) {
                    const Light shows = lightOf(*person, user);
                    seen += person->name + ": " + nameOf(shows) + "; ";
                    all = all && shows == light;
                }
                return all;
            },
            15s, 200ms);
        EXPECT_TRUE(agreed) << step << ": user " << user << " should be " << nameOf(light)
                            << " everywhere; " << seen;
    }

    // The first microphone's countdown a client shows, in seconds (-1 when
    // it shows none).
    static int countdownOf(Person& person)
    {
        const std::string text = parseFind(person.lumo->send("find " + kCountdown)).text;
        return text.size() > 1 && text.back() == 's' ? std::atoi(text.c_str()) : -1;
    }

    // The rob button comes to read `text`, enabled.
    static void robReads(Person& person, const std::string& text)
    {
        const WidgetState state =
            parseFind(person.lumo->waitFor("find " + kRob, [&text](const ControlReply& r) {
                return parseFind(r).text == text && parseFind(r).enabled;
            }));
        EXPECT_EQ(state.text, text) << person.name;
    }

    void shotOf(Person& person, const std::string& name)
    {
        const QImage screen = xScreenPicture(person.display());
        screen.save(QString::fromStdString(
            (std::filesystem::path(screenshotFolder()) / (name + ".png")).string()));
    }

    void quit(const std::vector<Person*>& clients)
    {
        for (Person* person : clients) {
            person->lumo->process().signal(SIGTERM);
        }
        for (Person* person : clients) {
            EXPECT_EQ(person->lumo->process().waitExit(15s), std::optional<int>(0)) << person->name;
        }
    }

    testsupport::TempDir dir;
    std::unique_ptr<testsupport::MediaServer> media;
    std::unique_ptr<ServiceChild> service;
    // Each person's client goes before his screen, and before the service.
    std::vector<std::unique_ptr<Person>> people;
};

TEST_F(LumoMediaRoomStateGuiTest, EveryClientShowsTheMicrophonesTimeAndLightsAsTheRoomHoldsThem)
{
    Person& carol = inTheRoom("carol");
    ASSERT_TRUE(carol.lumo->connected());
    robReads(carol, "下麦"); // the seed lines her up first
    Person& erin = inTheRoom("erin");
    ASSERT_TRUE(erin.lumo->connected());
    showsText(*erin.lumo, "m_anchorInfoWidget", "主播Carol", 20s);

    // Carol doubles her time from her own row: her countdown and erin's
    // agree, the room's time once more on top of what was left.
    carol.lumo->waitFor("menu-texts", [](const ControlReply& r) { return !r.ok; });
    ok(*carol.lumo, "right-click-text " + kQueue + " 主播Carol");
    carol.lumo->waitFor("menu-texts", [](const ControlReply& r) { return r.ok; });
    ok(*carol.lumo, "menu-choose 增加一倍时间");
    const auto doubled = [](int seconds) { return seconds > kMicTime + 60; };
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return doubled(countdownOf(carol)) && doubled(countdownOf(erin)); }, 15s, 200ms))
        << "carol " << countdownOf(carol) << " s, erin " << countdownOf(erin) << " s";
    // Both count down once a second: read one after the other, a second or
    // two apart at most.
    const int carols = countdownOf(carol);
    const int erins = countdownOf(erin);
    EXPECT_LE(std::abs(carols - erins), 2) << "carol " << carols << " s, erin " << erins << " s";
    EXPECT_LE(carols, 2 * kMicTime);
    EXPECT_GT(carols, 2 * kMicTime - 120);
    shotOf(carol, "70-room-state-doubled-time-carol");

    // Frank comes in later: the same countdown, from the room's state.
    Person& frank = inTheRoom("frank");
    ASSERT_TRUE(frank.lumo->connected());
    ASSERT_TRUE(testsupport::waitUntil([&] { return doubled(countdownOf(frank)); }, 15s, 200ms))
        << "frank " << countdownOf(frank) << " s";
    EXPECT_LE(std::abs(countdownOf(frank) - countdownOf(erin)), 2)
        << "frank " << countdownOf(frank) << " s, erin " << countdownOf(erin) << " s";

    // Carol holds the microphone without her video: grey everywhere, also
    // for frank, whose client made her player as it came in.
    const std::vector<Person*> all = {&carol, &erin, &frank};
    lightIsEverywhere(kCarol, Light::Grey, all, "on the microphone, video off");
    shotOf(frank, "71-room-state-late-viewer-grey");

    // Her video started: green everywhere.
    startVideo(carol);
    lightIsEverywhere(kCarol, Light::Green, all, "live");
    shotOf(erin, "72-room-state-live-green");

    // Erin takes a place behind her; carol leaves the microphone, which
    // passes to erin, and takes a place again: both grey everywhere (erin
    // has not opened her media, carol's went with her turn).
    ok(*erin.lumo, "click " + kRob);
    showsText(*carol.lumo, kQueue, "Erin");
    ok(*carol.lumo, "click " + kRob);
    showsText(*frank.lumo, "m_anchorInfoWidget", "Erin", 20s);
    robReads(carol, "抢麦");
    ok(*carol.lumo, "click " + kRob);
    robReads(carol, "下麦");
    showsText(*erin.lumo, kQueue, "主播Carol");
    lightIsEverywhere(kCarol, Light::Grey, all, "after leaving and taking a place again");
    lightIsEverywhere(kErin, Light::Grey, all, "the new holder, her media closed");
    shotOf(carol, "73-room-state-after-hand-over-carol");
    // Erin's turn is the room's time, without what carol added to hers.
    std::string times;
    const bool sameTurn = testsupport::waitUntil(
        [&] {
            times.clear();
            bool same = true;
            for (Person* person : all) {
                const int seconds = countdownOf(*person);
                times += person->name + " " + std::to_string(seconds) + " s; ";
                same = same && seconds <= kMicTime && seconds > kMicTime - 120;
            }
            return same;
        },
        15s, 200ms);
    EXPECT_TRUE(sameTurn) << times;

    quit(all);
}

TEST_F(LumoMediaRoomStateGuiTest, AClientLeavesItsRoomOnlyWhenItsUserDoes)
{
    Person& carol = inTheRoom("carol");
    ASSERT_TRUE(carol.lumo->connected());
    robReads(carol, "下麦");
    startVideo(carol);
    ok(*carol.lumo, "type m_chatInfoEditWidget/m_chatTextEdit 大家好");
    ok(*carol.lumo, "key m_chatInfoEditWidget/m_chatTextEdit return");
    showsText(*carol.lumo, kPublicChat, "大家好", 20s);
    Person& erin = inTheRoom("erin");
    ASSERT_TRUE(erin.lumo->connected());
    EXPECT_TRUE(seesTheCamera(erin, "74-room-state-erin-watches"));

    // Carol goes to the lobby, the room live behind her, and picks her own
    // room from the recent rooms.
    ok(*carol.lumo, "click Hall/m_retBackBtn");
    shown(*carol.lumo, "Hall/m_hallPage");
    ok(*carol.lumo, "click Hall/m_recentBtn");
    const std::string rows = showsText(*carol.lumo, "RecentWidgetClass", "ID:1001", 20s);
    // Rows are counted as the control counts them, in the order they show
    // their texts.
    const int row = occurrences(rows.substr(0, rows.find("ID:1001")), "ID:");
    shotOf(carol, "75-room-state-recent-rooms");
    ok(*carol.lumo, "click-child RecentWidgetClass RecentItemWidget " + std::to_string(row));

    // She is back in the room as she left it: her chat, her place, and her
    // viewer still sees her.
    shown(*carol.lumo, "Hall/m_showPage");
    const ControlReply chat = carol.lumo->send("texts " + kPublicChat);
    EXPECT_NE(chat.text.find("大家好"), std::string::npos) << "her chat was emptied";
    robReads(carol, "下麦");
    ok(*carol.lumo, "type m_chatInfoEditWidget/m_chatTextEdit 还在");
    ok(*carol.lumo, "key m_chatInfoEditWidget/m_chatTextEdit return");
    showsText(*erin.lumo, kPublicChat, "还在", 20s);
    showsText(*erin.lumo, "m_anchorInfoWidget", "主播Carol");
    EXPECT_TRUE(seesTheCamera(erin, "76-room-state-erin-still-watches"))
        << "the anchor's viewer lost her picture";
    shotOf(carol, "77-room-state-carol-back-in-her-room");

    // Alice watches in a third client, and logs in elsewhere: the client is
    // put off-line. Bob logs in there and comes in: he sees carol live, and
    // her light green, as a fresh start would show them.
    Person& third = inTheRoom("alice");
    ASSERT_TRUE(third.lumo->connected());
    EXPECT_TRUE(seesTheCamera(third, "78-room-state-alice-watches"));
    const std::filesystem::path elsewhereFolder = dir.path() / "alice-elsewhere";
    std::filesystem::create_directories(elsewhereFolder);
    auto elsewhere = startHost({"alice", "alice-pw", kRoom}, service->ports().lb,
                               service->ports().web, elsewhereFolder.string());
    at(*elsewhere, "^host login ok user=10001 ");
    shown(*third.lumo, "LoginWindow", 20s);
    showsText(*third.lumo, "LoginWindow/m_promptLabel", "其他地方登录");
    third.name = "bob";
    logInAs(*third.lumo, "bob");
    enterByLink(*third.lumo, service->ports().web, kRoom);
    EXPECT_TRUE(seesTheCamera(third, "79-room-state-bob-after-alice-was-put-off-line"))
        << "the client put off-line plays nothing after its next log-in";
    lightIsEverywhere(kCarol, Light::Green, {&carol, &erin, &third},
                      "live, for a client that came in later");
    shotOf(third, "79a-room-state-bob-screen");

    elsewhere->writeLine("quit");
    quit({&carol, &erin, &third});
}

} // namespace
} // namespace hosttest
