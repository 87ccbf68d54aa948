// The desktop client as a person uses it, in a real window on a real X
// server: it logs in through its login window, exchanges messages with a
// friend in the instant-messaging windows, opens a room from the lobby's room
// list, meets a terminal host in the room (the seed's room anchor carol), chats in
// public and in private both ways, gives the anchor a gift, leaves and joins
// the microphone queue, lives through a
// restart of the service, goes back to the lobby and logs out. Every step leaves a
// screenshot under build/screenshots/gui-e2e/ and checks the widgets it
// shows.

#include "ClientWindows.h"
#include "LumoGuiFixture.h"
#include "XServerPicture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <testsupport/TempDir.h>
#include <testsupport/Wait.h>
#include <utility>

namespace hosttest {
namespace {

constexpr std::uint64_t kRoom = 1001;
// The seed: the terminal host is carol (10003, "主播Carol"), the anchor of
// room 1001; the desktop client logs in as erin (10005), a manager of the
// room.
const std::string kAnchorNick = "主播Carol";

// No file the client wrote below its folder (logs, settings, its standard
// error) holds the secret. The program's own copy is not read.
void noFileHolds(const std::filesystem::path& folder, const std::string& secret)
{
    namespace fs = std::filesystem;
    int files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().filename() == "Lumo") {
            continue;
        }
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(content.find(secret), std::string::npos) << entry.path() << " holds the password";
    }
    EXPECT_GT(files, 0) << "the client wrote nothing below " << folder;
}

class LumoGuiTest : public LumoGuiFixture
{
protected:
    // Every picture of the lobby's room list has loaded: none is missing
    // from the picture host or named wrongly.
    void lobbyPicturesLoaded()
    {
        const ControlReply reply = lumo->waitFor(
            "web-pictures Hall/m_hallWebView",
            [](const ControlReply& r) {
                return r.ok && r.text.rfind("count=0 ", 0) != 0 &&
                       r.text.find(" loading=0 ") != std::string::npos;
            },
            20s);
        std::smatch parts;
        ASSERT_TRUE(
            std::regex_match(reply.text, parts, std::regex(R"(count=(\d+) loading=0 broken=(.*))")))
            << reply.text;
        EXPECT_GE(std::stoi(parts[1].str()), 8) << "a picture for each of the seed's rooms";
        EXPECT_EQ(parts[2].str(), "") << "pictures that did not load";
    }

    // The anchor card shows the anchor's own head picture: it is fetched
    // from the picture host into the client's picture folder under its name.
    void anchorHeadFetched(const std::string& fileName)
    {
        const std::filesystem::path head =
            dir.path() / "lumo" / "bin" / "skin" / "image" / fileName;
        EXPECT_TRUE(testsupport::waitUntil(
            [&head] {
                std::error_code error;
                const auto size = std::filesystem::file_size(head, error);
                return !error && size > 0;
            },
            20s))
            << head << " was not fetched";
    }

    // The lobby's friends button opens the friends window with Carol in it;
    // a message typed into her chat window reaches her, and her answer comes
    // back into that window without taking the keyboard.
    void exchangeFriendMessages(ChildProcess& carol)
    {
        EXPECT_EQ(shown("Hall/m_friendsBtn").text, "好友");
        ok("click Hall/m_friendsBtn");
        shown("ImFriendsWindow");
        showsText("ImFriendsWindow/friendTree", "主播Carol", 20s);
        shot("02a-friends", "ImFriendsWindow");

        const std::size_t carolBefore = carol.lineCount();
        ok("dclick-item ImFriendsWindow/friendTree 主播Carol");
        shown("ImPrivateChat_10003");
        ok("type ImPrivateChat_10003/chatEditor hello carol from the friends window");
        ok("click ImPrivateChat_10003/sendButton");
        at(carol, R"(^host pm-received from=10005 text=".*hello carol from the friends window"$)",
           carolBefore);
        showsText("ImPrivateChat_10003/chatView", "hello carol from the friends window");

        // Closed, then opened again by Carol's answer, behind what has the
        // keyboard.
        ok("click ImPrivateChat_10003/closeButton");
        hidden("ImPrivateChat_10003");
        const std::string activeBefore = activeWindow();
        carol.writeLine("im 10005 你好，Erin，这是好友消息");
        at(carol, "^host im-sent to=10005 ", carolBefore);
        shown("ImPrivateChat_10003");
        showsText("ImPrivateChat_10003/chatView", "你好，Erin，这是好友消息");
        EXPECT_EQ(activeWindow(), activeBefore);
        EXPECT_NE(activeWindow(), "ImPrivateChat_10003");
        shot("02b-friend-message", "ImPrivateChat_10003");
        ok("click ImPrivateChat_10003/closeButton");
        hidden("ImPrivateChat_10003");
    }

    // Carol's host hears that Erin took (0) or left (1) her place in the
    // room's microphone queue.
    void carolHearsTheQueue(ChildProcess& carol, std::size_t from, int action)
    {
        at(carol, "^room MicControlOp\\(10005, " + std::to_string(action) + "\\)$", from);
    }

    // The advanced audio/video settings, reached from the tool bar's sound
    // settings.
    void openAvSettings()
    {
        // The sound settings may still be open from the last visit: the
        // button would close them again.
        if (!parseFind(lumo->send("find m_seniorLabel")).visible) {
            ok("click m_showToolbarwidget1/m_toningBtn");
        }
        shown("m_seniorLabel");
        ok("click m_seniorLabel");
        shown("m_avSettingsDialog");
        showsText("m_avSettingsDialog", "确定");
    }

    // The microphone queue (Carol on the microphone: the seed lines her up
    // when she comes in; nobody who is not in the room is ever in it):
    // joining from the queue panel's rob button needs a camera
    // and a microphone. The test devices, the only ones here, are chosen
    // from the start; Erin turns the camera off in the advanced settings,
    // is told what is missing, chooses the devices again, joins, and leaves
    // again.
    void microphoneQueue(ChildProcess& carol)
    {
        const std::string list = "m_micOrderWidget/m_micOrdlistWidget";
        const std::string rob = "m_micOrderWidget/m_robMicBtn";
        shown(list);
        showsText(list, "主播Carol");
        noLongerShows(list, "Bob");
        noLongerShows(list, "Erin");
        robButtonReads("抢麦");

        openAvSettings();
        const std::string chosen = lumo->send("texts m_avSettingsDialog").text;
        EXPECT_NE(chosen.find("Test Pattern Camera"), std::string::npos) << chosen;
        EXPECT_NE(chosen.find("Test Tone Microphone"), std::string::npos) << chosen;
        ok("choose m_avSettingsDialog/m_cameraBox 禁止使用");
        ok("key m_avSettingsDialog return");
        hidden("m_avSettingsDialog");

        // Nothing is sent without the devices; the room says what is missing.
        ok("click " + rob);
        const std::string said = showsText("m_publicChatWidget", "请检测您的视频设备设置");
        EXPECT_EQ(occurrences(said, "请检测您的视频设备设置"), 1) << said;
        EXPECT_EQ(said.find("请检测您的音频设备设置"), std::string::npos) << said;
        // The private chat tells the room's notices too, once.
        const std::string privateChat =
            showsText("m_privateChatWidget", "请检测您的视频设备设置");
        EXPECT_EQ(occurrences(privateChat, "请检测您的视频设备设置"), 1) << privateChat;
        openAvSettings();
        ok("choose m_avSettingsDialog/m_cameraBox Test Pattern Camera");
        ok("choose m_avSettingsDialog/m_micBox Test Tone Microphone");
        shot("06a-av-settings", "m_avSettingsDialog");
        ok("key m_avSettingsDialog return");
        hidden("m_avSettingsDialog");

        std::size_t carolBefore = carol.lineCount();
        okOnce("click " + rob);
        showsText(list, "Erin");
        robButtonReads("下麦");
        carolHearsTheQueue(carol, carolBefore, 0);
        shot("06b-mic-queue", "Hall");

        // Out again once the rob button's pause is over.
        carolBefore = carol.lineCount();
        okOnce("click " + rob, 20s);
        noLongerShows(list, "Erin");
        robButtonReads("抢麦");
        carolHearsTheQueue(carol, carolBefore, 1);
    }
};

TEST_F(LumoGuiTest, LogsInMeetsAHostInARoomAndComesBackAfterARestart)
{
    const std::filesystem::path hostFolder = dir.path() / "carol";
    std::filesystem::create_directories(hostFolder);
    auto carol = startHost({"carol", "carol-pw", kRoom}, service->ports().lb,
                           service->ports().web, hostFolder.string());
    const std::size_t carolIn = at(*carol, "^host entered room=1001 user=10003$");

    // The media engine's test camera and microphone stand in for devices.
    startLumo("lumo");

    // 1. The login window, with its fields and button.
    shown("LoginWindow");
    shown("LoginWindow/m_userEdit");
    shown("LoginWindow/m_passwordEdit");
    EXPECT_EQ(shown("LoginWindow/m_loginButton").text, "登录");
    shot("01-login-window", "LoginWindow");
    // In the middle of the screen (not at its corner, where it stood
    // without a window manager), and after the log-out where it was.
    const auto loginWindowAt = [this] {
        std::optional<QRect> place;
        testsupport::waitUntil(
            [&] {
                const std::optional<WindowPlace> window = windowOf(*lumo, "LoginWindow QWidget 0");
                place = window ? xWindowOnScreen(xvfb.display(), window->window) : std::nullopt;
                return place.has_value();
            },
            kWait, 100ms);
        return place;
    };
    const std::optional<QRect> firstPlace = loginWindowAt();
    ASSERT_TRUE(firstPlace) << "the login window is not on the screen";
    EXPECT_LE((firstPlace->center() - QPoint(640, 512)).manhattanLength(), 2)
        << "the login window is at " << firstPlace->x() << "," << firstPlace->y();

    // 2. Typed name and password; the lobby replaces the login window.
    ok("type LoginWindow/m_userEdit erin");
    ok("type LoginWindow/m_passwordEdit erin-pw");
    ok("click LoginWindow/m_loginButton");
    shown("Hall", 20s);
    shown("Hall/m_hallPage");
    hidden("LoginWindow");
    shot("02-lobby", "Hall");

    // 2a. The friends window and a message each way with Carol.
    exchangeFriendMessages(*carol);

    // 3. The room's entry in the lobby's room list, clicked where it is
    // shown, opens the room page.
    showsText("Hall/m_hallWebView", "星光大厅", 20s);
    lobbyPicturesLoaded();
    okOnce(R"(click-web Hall/m_hallWebView li.room[data-room="1001"] a .name)");
    shown("Hall/m_showPage", 20s);
    shown("m_showPanelWidget");
    shown("m_sceneAudienceWidget");
    // The audience counts both and shows a row for each.
    showsText("m_sceneAudienceWidget", "(2)");
    showsText("m_sceneAudienceWidget", "Erin");
    showsText("m_sceneAudienceWidget", kAnchorNick);
    showsText("m_anchorInfoWidget", kAnchorNick);
    shown("m_showToolbarwidget1");
    anchorHeadFetched("10003-carol.png");
    // Her own head picture (an uploaded one) is fetched by the program and
    // shown on her card in the room.
    const WidgetState ownHead = parseFind(lumo->waitFor(
        "find m_actUserPicLabel",
        [](const ControlReply& r) { return parseFind(r).picture.first > 0; }));
    EXPECT_EQ(ownHead.picture, std::make_pair(48, 48)) << "no head picture on the user's card";
    // Carol is on the microphone, but this service has no media server:
    // once the queue is in, the play area shows its picture, not an empty
    // player window.
    showsText("m_micOrderWidget/m_micOrdlistWidget", kAnchorNick);
    const std::pair<std::string, std::string> playArea[] = {
        {"m_showPanelWidget/videoWidget", "visible=1 "},
        {"m_showPanelWidget/AVPlayWnd", "visible=0 "}};
    for (const auto& [path, visible] : playArea) {
        const ControlReply found = lumo->send("find " + path);
        EXPECT_TRUE(found.ok && found.text.rfind(visible, 0) == 0) << path << ": " << found.text;
    }
    shot("03-room", "Hall");

    // 4. Public lines both ways. Carol's first line shows that the client's
    // message connection has joined the room's group.
    const std::size_t carolReady = carol->lineCount();
    carol->writeLine("say (ready)");
    showsText("m_publicChatWidget", "(ready)");
    ok("type m_chatInfoEditWidget/m_chatTextEdit hello from lumo");
    ok("key m_chatInfoEditWidget/m_chatTextEdit return");
    at(*carol, R"(^room UpDataUI_RecvPublicChatMsg_signle\(10005, ".*hello from lumo.*"\)$)", carolReady);
    carol->writeLine("say 你好，Erin！");
    showsText("m_publicChatWidget", "你好，Erin！");
    showsText("m_publicChatWidget", "hello from lumo"); // the own echo
    shot("04-public-chat", "Hall");

    // 5. Private lines both ways: the user menu's private chat on Carol.
    ok("user-menu 10003 发送私聊");
    shown("m_privateChatWidget");
    ok("type m_chatInfoEditWidget/m_chatTextEdit just for carol");
    ok("key m_chatInfoEditWidget/m_chatTextEdit return");
    at(*carol, R"(^room UpDataUI_RecvPrivateChatMsg_signle\(10005, 10003, ".*just for carol.*"\)$)",
       carolReady);
    carol->writeLine("pm 10005 just for erin");
    showsText("m_privateChatWidget", "just for erin");
    // The private line is shown once, as a line of the private chat. The
    // gift area's whisper from the anchor is the noble invitation of the
    // room's entry, with its box; the private line adds none.
    const std::string privateChat = lumo->send("texts m_privateChatWidget").text;
    EXPECT_EQ(occurrences(privateChat, "just for erin"), 1) << privateChat;
    EXPECT_EQ(privateChat.find("悄悄的说"), std::string::npos) << privateChat;
    const std::string giftArea = lumo->send("texts m_showPanelWidget/giftWebWidget").text;
    EXPECT_EQ(occurrences(giftArea, "悄悄的说"), 1) << giftArea;
    EXPECT_NE(giftArea.find("奢华贵族"), std::string::npos) << giftArea;
    shot("05-private-chat", "Hall");

    // 6. A gift from the gift bar to the anchor: both see it.
    at(*carol, "^host anchor room=1001 id=10003 ", carolIn);
    ok("click-child m_showPanelWidget GiftLabel 0");
    ok("click m_showPanelWidget/sendBtn");
    at(*carol, R"(^host gift-received from=10005 anchor=10003 gift=\d+ count=\d+$)", carolReady);
    showsText("m_showPanelWidget/giftWebWidget", "Erin");
    shot("06-gift", "Hall");

    // 6a. Out of the microphone queue and into it again.
    microphoneQueue(*carol);

    // 7. The service dies and comes back on the same ports: the window says
    // it is reconnecting, then it is back in the room with Carol.
    const ServicePorts ports = service->ports();
    const std::size_t carolBefore = carol->lineCount();
    service->kill();
    const WidgetState banner = shown("Hall/m_connectionBanner");
    EXPECT_NE(banner.text.find("正在重新连接"), std::string::npos) << banner.text;
    shot("07-reconnecting", "Hall");
    service = std::make_unique<ServiceChild>(ports, std::string(), serviceFolder());
    ASSERT_TRUE(service->ready()) << service->process().tail();
    at(*carol, "^host entered room=1001 user=10003$", carolBefore, 30s);
    showsText("Hall/m_connectionBanner", "已重新连接", 30s);
    shown("Hall/m_showPage", 30s);
    showsText("m_sceneAudienceWidget", "(2)", 30s);
    // The list agrees with the count, whoever came back first.
    showsText("m_sceneAudienceWidget", "Erin");
    showsText("m_sceneAudienceWidget", kAnchorNick);
    showsText("m_anchorInfoWidget", kAnchorNick);
    // This service has no media server: nothing about the media failed.
    // The lost connection to the service itself is said once.
    const std::string chat = lumo->send("texts m_publicChatWidget").text;
    EXPECT_EQ(chat.find("退出房间失败"), std::string::npos) << chat;
    EXPECT_EQ(chat.find("音视频启动失败"), std::string::npos) << chat;
    EXPECT_LE(occurrences(chat, "连接媒体服务器失败"), 1) << chat;
    shot("08-back-in-room", "Hall");

    // 8. Back to the lobby with the room kept, then the lobby's close
    // button: the room is left, the user logged out, the login window back.
    ok("click Hall/m_retBackBtn");
    shown("Hall/m_hallPage");
    shot("09-lobby-again", "Hall");
    const std::size_t carolBeforeLeave = carol->lineCount();
    ok("click Hall/m_closeBtn");
    shown("LoginWindow", 20s);
    showsText("LoginWindow/m_promptLabel", "您已退出登录");
    hidden("Hall");
    hidden("ImFriendsWindow"); // the instant-messaging windows went with the session
    shot("10-logged-out", "LoginWindow");
    const std::optional<QRect> placeAgain = loginWindowAt();
    ASSERT_TRUE(placeAgain);
    EXPECT_EQ(placeAgain->topLeft(), firstPlace->topLeft()) << "the login window moved";
    at(*carol, "^host users room=1001 count=1 ids=10003$", carolBeforeLeave);

    // The program ends cleanly on a stop request, and its logs never held
    // the typed password.
    lumo->process().signal(SIGTERM);
    EXPECT_EQ(lumo->process().waitExit(15s), std::optional<int>(0));
    noFileHolds(dir.path() / "lumo", "erin-pw");
    carol->writeLine("quit");
    EXPECT_EQ(carol->waitExit(15s), std::optional<int>(0));
}

TEST_F(LumoGuiTest, FailuresAreShownInWordsInTheLoginWindow)
{
    // A settings file with a wrong value: the login window says which, and
    // offers no login.
    lumo = std::make_unique<LumoChild>(
        (dir.path() / "bad-settings").string(), service->ports(), xvfb.display(),
        "[webapi]\nhost=127.0.0.1:1\nlookupHost=127.0.0.1\nlookupPort=abc\n");
    ASSERT_TRUE(lumo->connected());
    shown("LoginWindow");
    showsText("LoginWindow/m_promptLabel", "lookupPort");
    EXPECT_FALSE(parseFind(lumo->send("find LoginWindow/m_loginButton")).enabled);
    shot("20-bad-settings", "LoginWindow");
    lumo->process().signal(SIGTERM);
    EXPECT_EQ(lumo->process().waitExit(15s), std::optional<int>(0));

    lumo = std::make_unique<LumoChild>((dir.path() / "client").string(), service->ports(),
                                       xvfb.display());
    ASSERT_TRUE(lumo->connected());
    shown("LoginWindow");

    // A wrong password.
    ok("type LoginWindow/m_userEdit alice");
    ok("type LoginWindow/m_passwordEdit not-her-password");
    ok("click LoginWindow/m_loginButton");
    showsText("LoginWindow/m_promptLabel", "账号或密码错误");
    shot("21-wrong-password", "LoginWindow");

    // Logged in, then the same account logs in elsewhere.
    ok("type LoginWindow/m_passwordEdit alice-pw");
    ok("click LoginWindow/m_loginButton");
    shown("Hall", 20s);
    const std::filesystem::path other = dir.path() / "alice-elsewhere";
    std::filesystem::create_directories(other);
    auto elsewhere = startHost({"alice", "alice-pw", kRoom}, service->ports().lb,
                               service->ports().web, other.string());
    at(*elsewhere, "^host login ok user=10001 ");
    shown("LoginWindow", 20s);
    showsText("LoginWindow/m_promptLabel", "其他地方登录");
    hidden("Hall");
    shot("22-logged-in-elsewhere", "LoginWindow");
    elsewhere->writeLine("quit");
    elsewhere->waitExit(15s);

    // The service is gone: the server cannot be reached.
    service->kill();
    ok("type LoginWindow/m_passwordEdit alice-pw");
    ok("click LoginWindow/m_loginButton");
    showsText("LoginWindow/m_promptLabel", "无法连接服务器", 30s);
    EXPECT_TRUE(parseFind(lumo->send("find LoginWindow/m_loginButton")).enabled);
    shot("23-server-unreachable", "LoginWindow");
    lumo->process().signal(SIGTERM);
    EXPECT_EQ(lumo->process().waitExit(15s), std::optional<int>(0));
    noFileHolds(dir.path() / "client", "not-her-password");
    noFileHolds(dir.path() / "client", "alice-pw");
}

TEST_F(LumoGuiTest, AClientStoppedAsSoonAsItsLoginWindowShowsEndsCleanly)
{
    // The rest of the start follows the login window's first paint: the
    // data services, the media engine with its device lists on a thread of
    // their own, the update check. A stop right then (the lists perhaps
    // still being read) ends the program as any other stop does.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("start " + std::to_string(run));
        startLumo("stopped-" + std::to_string(run));
        ASSERT_TRUE(
            lumo->waitFor("stamp login-window", [](const ControlReply& r) { return r.ok; }).ok);
        lumo->process().signal(SIGTERM);
        EXPECT_EQ(lumo->process().waitExit(15s), std::optional<int>(0));
    }
}

// The anchor carol (a manager of her room) on the desktop, erin as a
// terminal host in the room: carol's own audience list shows a row for each
// of them, herself included, at her first entry, when erin leaves and comes
// back, and when carol leaves the room and enters it again.
TEST_F(LumoGuiTest, TheAnchorsOwnAudienceListShowsHerselfAndTheOthers)
{
    const std::string kAudience = "m_sceneAudienceWidget";
    auto erin = hostInRoom("erin", kRoom);
    startLumo("carol");
    logIn("carol");
    enterFromLobby(kRoom);
    shown(kAudience);
    showsText(kAudience, "(2)");
    showsText(kAudience, kAnchorNick);
    showsText(kAudience, "Erin");
    shot("30-anchor-audience", "Hall");

    // Erin leaves and comes back: her row goes and comes back, carol's stays.
    erin->writeLine("quit");
    EXPECT_EQ(erin->waitExit(15s), std::optional<int>(0));
    noLongerShows(kAudience, "Erin");
    showsText(kAudience, "(1)");
    showsText(kAudience, kAnchorNick);
    erin = hostInRoom("erin", kRoom);
    showsText(kAudience, "Erin");
    showsText(kAudience, kAnchorNick);
    showsText(kAudience, "(2)");

    // Carol leaves the room for the lobby (she is asked first, being on the
    // microphone) and enters it again.
    ok("click-async Hall/m_closeBtn");
    okOnce("click-child qt_msgbox_buttonbox QPushButton 0");
    shown("Hall/m_hallPage");
    enterFromLobby(kRoom);
    showsText(kAudience, "(2)");
    showsText(kAudience, kAnchorNick);
    showsText(kAudience, "Erin");
    shot("31-anchor-audience-again", "Hall");

    lumo->process().signal(SIGTERM);
    EXPECT_EQ(lumo->process().waitExit(15s), std::optional<int>(0));
    erin->writeLine("quit");
    EXPECT_EQ(erin->waitExit(15s), std::optional<int>(0));
}

} // namespace
} // namespace hosttest
