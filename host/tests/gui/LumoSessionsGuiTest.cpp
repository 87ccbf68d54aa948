// What one user leaves behind for the next, and what a room's sanctions do
// to the user they are aimed at, in real windows on a real X server:
// - bob logs out of a desktop client and erin logs in to the same one: her
//   friends window lists her own friend only, and a line from somebody who
//   is no friend of hers (frank, a terminal host) opens a window that names
//   him and says he is online;
// - the owner carol, in a second desktop client, puts bob on the room's
//   black list: bob is told why, his client leaves the room, and carol's
//   audience no longer lists him;
// - carol, holding the first microphone, takes herself off the queue: the
//   microphone passes to erin, next in it, in the other client; when it
//   comes back to carol her card wears her level's badge again; erin,
//   barred from typing, is marked in both lists, and a broadcast carol sends
//   to the senior levels is read once by each.
// Screenshots of the steps go to build/screenshots/gui-e2e/.

#include "LumoGuiFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>

namespace hosttest {
namespace {

constexpr std::uint64_t kRoom = 1001;
const std::string kAudience = "m_sceneAudienceWidget";
const std::string kPublicChat = "m_publicChatWidget";

class LumoSessionsGuiTest : public LumoGuiFixture
{
protected:
    void TearDown() override
    {
        LumoGuiFixture::TearDown();
        if (HasFailure() && frank) {
            std::cerr << "frank's output ends with:\n" << frank->tail(60) << "\n";
        }
        if (HasFailure() && carol && carol->hasProcess()) {
            std::cerr << "carol's client's output ends with:\n" << carol->process().tail() << "\n";
        }
    }

    // A second desktop client on the same screen, logged in as `user` and
    // inside the room.
    std::unique_ptr<LumoChild> clientInRoom(const std::string& user)
    {
        auto client = std::make_unique<LumoChild>(
            (dir.path() / user).string(), service->ports(), xvfb.display(), std::nullopt,
            std::vector<std::string>{"KORA_MEDIA_TEST_DEVICES=1"});
        EXPECT_TRUE(client->connected()) << user << ": no control socket";
        if (!client->connected()) {
            return client;
        }
        hosttest::shown(*client, "LoginWindow/m_userEdit");
        hosttest::ok(*client, "type LoginWindow/m_userEdit " + user);
        hosttest::ok(*client, "type LoginWindow/m_passwordEdit " + user + "-pw");
        hosttest::ok(*client, "click LoginWindow/m_loginButton");
        hosttest::shown(*client, "Hall", 20s);
        hosttest::ok(*client, "link http://127.0.0.1:" + std::to_string(service->ports().web) +
                                  "/" + std::to_string(kRoom));
        hosttest::shown(*client, "m_showPanelWidget", 20s);
        return client;
    }

    // Bob in this test's client, carol the owner in a second one; both in
    // the room, and carol's audience lists bob.
    void bobAndCarolInTheRoom()
    {
        startLumo("bob");
        logIn("bob");
        enterFromLobby(kRoom);
        carol = clientInRoom("carol");
        ASSERT_TRUE(carol->connected());
        hosttest::showsText(*carol, kAudience, "Bob", 20s);
    }

    // Ends both clients as a person closes them; each ends cleanly.
    void endBothClients()
    {
        for (LumoChild* client : {lumo.get(), carol.get()}) {
            client->process().signal(SIGTERM);
            EXPECT_EQ(client->process().waitExit(15s), std::optional<int>(0));
        }
    }

    std::unique_ptr<ChildProcess> frank;
    std::unique_ptr<LumoChild> carol;
};

TEST_F(LumoSessionsGuiTest, TheNextUserOfTheClientSeesOnlyHisOwnFriendsAndChats)
{
    startLumo("lumo");
    logIn("bob");
    ok("click Hall/m_friendsBtn");
    showsText("ImFriendsWindow/friendTree", "Alice", 20s);
    shot("60-sessions-bobs-friends", "ImFriendsWindow");

    // Bob logs out with the lobby's close button; erin logs in.
    ok("click Hall/m_closeBtn");
    shown("LoginWindow", 20s);
    showsText("LoginWindow/m_promptLabel", "您已退出登录");
    hidden("ImFriendsWindow");
    // Typed over what the window keeps of bob's log-in.
    ok("key LoginWindow/m_userEdit select-all");
    ok("type LoginWindow/m_userEdit erin");
    ok("key LoginWindow/m_passwordEdit select-all");
    ok("type LoginWindow/m_passwordEdit erin-pw");
    ok("click LoginWindow/m_loginButton");
    shown("Hall", 20s);
    ok("click Hall/m_friendsBtn");
    const std::string friends = showsText("ImFriendsWindow/friendTree", "主播Carol", 20s);
    EXPECT_EQ(friends.find("Alice"), std::string::npos) << "bob's friend is listed: " << friends;
    EXPECT_NE(lumo->send("texts ImFriendsWindow/ownLabel").text.find("10005"), std::string::npos);
    shot("61-sessions-erins-friends", "ImFriendsWindow");

    // frank, no friend of erin's, writes to her: the window names him and
    // tells that he is online.
    frank = hostInRoom("frank", kRoom);
    const std::size_t from = frank->lineCount();
    frank->writeLine("im 10005 你好，我是Frank");
    at(*frank, "^host im-sent to=10005 ", from);
    shown("ImPrivateChat_10006", 20s);
    showsText("ImPrivateChat_10006/chatView", "你好，我是Frank", 20s);
    const std::string header =
        showsText("ImPrivateChat_10006/peerLabel", "吉他手Frank (880006) 在线", 20s);
    EXPECT_EQ(header.find("10006 "), std::string::npos) << header;
    shot("62-sessions-stranger-chat", "ImPrivateChat_10006");

    frank->writeLine("quit");
    lumo->process().signal(SIGTERM);
    EXPECT_EQ(lumo->process().waitExit(15s), std::optional<int>(0));
}

TEST_F(LumoSessionsGuiTest, ABlackListedUserIsToldWhyAndHisClientLeavesTheRoom)
{
    bobAndCarolInTheRoom();
    if (HasFatalFailure()) {
        return;
    }

    // The owner black-lists bob from his row, with the dialog's reason.
    hosttest::ok(*carol, "user-menu 10002 封入黑名单");
    hosttest::shown(*carol, "m_closeUserWidget");
    hosttest::ok(*carol, "click m_closeUserWidget/m_okBtn");

    // Bob is told by whom, and leaves the room for the lobby.
    shown("m_roomPrompt", 20s);
    const std::string told = showsText("m_roomPrompt", "您被管理员[主播Carol]请出了频道,并封了ID");
    EXPECT_NE(told.find("理由："), std::string::npos) << told;
    shot("63-sessions-black-listed-bob", "m_roomPrompt");
    shown("Hall/m_hallPage", 20s);
    shot("64-sessions-bob-back-in-the-lobby", "Hall");

    // Carol's chat tells it, and her audience no longer lists him.
    hosttest::showsText(*carol, kPublicChat, "通知：用户[Bob]被管理员[主播Carol]请出[星光大厅]频道,并封了ID",
                        20s);
    const ControlReply audience = carol->waitFor("texts " + kAudience, [](const ControlReply& r) {
        return r.ok && r.text.find("Bob") == std::string::npos;
    });
    EXPECT_EQ(audience.text.find("Bob"), std::string::npos) << audience.text;
    hosttest::shot(*carol, "65-sessions-carol-after-the-black-list", "Hall");

    endBothClients();
}

// The owner carol holds the first microphone; erin, in another client,
// is next. Carol takes herself off the queue from her row's menu: the
// microphone passes to erin as when carol leaves it with 下麦, and both
// clients show erin as the anchor.
TEST_F(LumoSessionsGuiTest, RemovingTheHolderFromTheQueueHandsTheMicrophoneOn)
{
    const std::string queue = "m_micOrderWidget/m_micOrdlistWidget";
    const std::string card = "m_anchorInfoWidget";
    startLumo("erin");
    logIn("erin");
    enterFromLobby(kRoom);
    carol = clientInRoom("carol");
    ASSERT_TRUE(carol->connected());
    hosttest::showsText(*carol, card, "主播Carol", 20s);
    showsText(card, "主播Carol", 20s);

    hosttest::ok(*carol, "user-menu 10005 添加到麦序");
    showsText(queue, "Erin");
    hosttest::showsText(*carol, queue, "Erin");

    // Carol's own row, the first: taken off the queue.
    carol->waitFor("menu-texts", [](const ControlReply& r) { return !r.ok; });
    hosttest::ok(*carol, "right-click-text " + queue + " 主播Carol");
    const ControlReply entries =
        carol->waitFor("menu-texts", [](const ControlReply& r) { return r.ok; });
    ASSERT_NE(entries.text.find("从麦序中移除"), std::string::npos) << entries.text;
    hosttest::ok(*carol, "menu-choose 从麦序中移除");

    // Erin is the anchor now, on both screens.
    showsText(card, "Erin", 20s);
    hosttest::showsText(*carol, card, "Erin", 20s);
    const ControlReply carolQueue = carol->waitFor("texts " + queue, [](const ControlReply& r) {
        return r.ok && r.text.find("主播Carol") == std::string::npos;
    });
    EXPECT_EQ(carolQueue.text.find("主播Carol"), std::string::npos) << carolQueue.text;
    const std::string erinQueue = showsText(queue, "1.");
    EXPECT_NE(erinQueue.find("Erin"), std::string::npos) << erinQueue;
    shot("66-sessions-holder-removed-erin", "Hall");
    hosttest::shot(*carol, "67-sessions-holder-removed-carol", "Hall");
    // The new anchor's card wears her own level's badge.
    EXPECT_GT(shown(card + "/m_levPicBtn").width, 0);

    // Carol takes a place again and erin leaves the microphone: it comes
    // back to carol, and her card wears her badge again on both screens.
    const std::string rob = "m_micOrderWidget/m_robMicBtn";
    hosttest::ok(*carol, "click " + rob);
    showsText(queue, "主播Carol");
    ok("click " + rob);
    showsText(card, "主播Carol", 20s);
    hosttest::showsText(*carol, card, "主播Carol", 20s);
    shown(card + "/m_levPicBtn");
    hosttest::shown(*carol, card + "/m_levPicBtn");
    shot("68-sessions-microphone-back-to-carol-erin", "Hall");
    hosttest::shot(*carol, "69-sessions-microphone-back-to-carol", "Hall");

    // Erin barred from typing: her row in the audience wears the mark.
    hosttest::ok(*carol, "user-menu 10005 禁止打字");
    hosttest::showsText(*carol, "m_publicChatWidget", "通知：你禁止[Erin]使用文字聊天", 20s);
    showsText("m_publicChatWidget", "禁止你使用文字聊天", 20s);
    hosttest::shot(*carol, "69a-sessions-erin-barred-from-typing-carol", "Hall");
    shot("69b-sessions-erin-barred-from-typing-erin", "Hall");

    // A broadcast from carol to the senior levels (hers and erin's): each
    // reads it once.
    carol->waitFor("menu-texts", [](const ControlReply& r) { return !r.ok; });
    hosttest::ok(*carol, "right-click " + kAudience + "/m_chnWidget");
    carol->waitFor("menu-texts", [](const ControlReply& r) { return r.ok; });
    hosttest::ok(*carol, "menu-choose 发送频道广播");
    hosttest::shown(*carol, "BroadcastEidtWidgetClass");
    hosttest::ok(*carol, "click BroadcastEidtWidgetClass/m_checkboxSenior");
    hosttest::ok(*carol, "type BroadcastEidtWidgetClass/textEdit 今晚九点加场");
    hosttest::ok(*carol, "click BroadcastEidtWidgetClass/m_sendBtn");
    const std::string told = "频道广播：主播Carol说：今晚九点加场";
    showsText(kPublicChat, told, 20s);
    hosttest::showsText(*carol, kPublicChat, told, 20s);
    // A second copy would come before a line carol says after it, on the
    // same connection (erin may not type).
    hosttest::ok(*carol, "type m_chatInfoEditWidget/m_chatTextEdit 收到");
    hosttest::ok(*carol, "key m_chatInfoEditWidget/m_chatTextEdit return");
    hosttest::showsText(*carol, kPublicChat, "收到", 20s);
    showsText(kPublicChat, "收到", 20s);
    EXPECT_EQ(occurrences(lumo->send("texts " + kPublicChat).text, told), 1);
    EXPECT_EQ(occurrences(carol->send("texts " + kPublicChat).text, told), 1)
        << "the sender reads his broadcast twice";
    hosttest::shot(*carol, "69c-sessions-broadcast-carol", "Hall");

    endBothClients();
}


// Bob, a visitor, in this test's client; the owner carol in a second one.
// Carol bars visitors from typing: the lines bob writes anyway are refused
// by the service, stand in nobody's chat, and bob is told the one reason.
// In the fans' group that both are in, carol, who is no friend of bob's,
// is named in his group window, not numbered.
TEST_F(LumoSessionsGuiTest, ARefusedLineStandsNowhereAndAGroupNamesItsMembers)
{
    bobAndCarolInTheRoom();
    if (HasFatalFailure()) {
        return;
    }

    // The channel menu's typing setting, as a person chooses it.
    carol->waitFor("menu-texts", [](const ControlReply& r) { return !r.ok; });
    hosttest::ok(*carol, "right-click " + kAudience + "/m_chnWidget");
    carol->waitFor("menu-texts", [](const ControlReply& r) { return r.ok; });
    hosttest::ok(*carol, "menu-choose 设置打字");
    const ControlReply barred = carol->waitFor(
        "menu-choose 禁止游客打字", [](const ControlReply& r) { return r.ok; });
    ASSERT_TRUE(barred.ok) << barred.text;
    showsText(kPublicChat, "开启了禁止游客打字", 20s);

    for (const char* line : {"游客的第一句", "游客的第二句"}) {
        ok(std::string("type m_chatInfoEditWidget/m_chatTextEdit ") + line);
        ok("key m_chatInfoEditWidget/m_chatTextEdit return");
        const std::string told = showsText("m_chatPromptWidget", "公屏消息没有发出，");
        showsText("m_chatPromptWidget", "当前频道禁止游客打字。");
        EXPECT_EQ(told.find("不在频道中"), std::string::npos) << told;
    }
    shot("66-sessions-visitor-refused", "Hall");
    // A line carol may write goes through behind bob's: by then both chats
    // would show his, had they gone out.
    hosttest::ok(*carol, "type m_chatInfoEditWidget/m_chatTextEdit 主播的话");
    hosttest::ok(*carol, "key m_chatInfoEditWidget/m_chatTextEdit return");
    showsText(kPublicChat, "主播的话", 20s);
    hosttest::showsText(*carol, kPublicChat, "主播的话", 20s);
    for (const char* line : {"游客的第一句", "游客的第二句"}) {
        noLongerShows(kPublicChat, line);
        const ControlReply carols = carol->send("texts " + kPublicChat);
        EXPECT_EQ(carols.text.find(line), std::string::npos) << carols.text;
    }

    // The fans' group, from both friends windows.
    for (LumoChild* client : {lumo.get(), carol.get()}) {
        hosttest::ok(*client, "click Hall/m_friendsBtn");
        hosttest::shown(*client, "ImFriendsWindow");
        hosttest::ok(*client, "choose ImFriendsWindow/tabs 群");
        hosttest::showsText(*client, "ImFriendsWindow/groupTree", "星光粉丝团", 20s);
        hosttest::ok(*client, "dclick-item ImFriendsWindow/groupTree 星光粉丝团");
        hosttest::shown(*client, "ImGroupChat_90001");
    }
    hosttest::ok(*carol, "type ImGroupChat_90001/chatEditor 粉丝们晚上好");
    hosttest::ok(*carol, "click ImGroupChat_90001/sendButton");
    hosttest::showsText(*carol, "ImGroupChat_90001/chatView", "粉丝们晚上好", 20s);
    showsText("ImGroupChat_90001/chatView", "粉丝们晚上好", 20s);
    showsText("ImGroupChat_90001/chatView", "主播Carol", 20s);
    noLongerShows("ImGroupChat_90001/chatView", "10003");
    shot("67-sessions-group-names-carol", "ImGroupChat_90001");

    endBothClients();
}

} // namespace
} // namespace hosttest
