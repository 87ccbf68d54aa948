// The room's features as a manager uses them in the desktop client, through
// its real widgets, and what the other users in the room hear of them. The
// client logs in as erin (10005), a manager (level 4) of room 1001; two
// terminal hosts are in the room with her: the anchor and owner carol
// (10003) and bob (10002), a visitor, on whom erin acts. Every step checks
// what the client's windows show and what the hosts print, and leaves a
// screenshot under build/screenshots/gui-e2e/.

#include "LumoGuiFixture.h"
#include "store/ServiceStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <regex>
#include <testsupport/Wait.h>

namespace hosttest {
namespace {

constexpr std::uint64_t kRoom = 1001;
const std::string kAudience = "m_sceneAudienceWidget";
const std::string kQueue = "m_micOrderWidget/m_micOrdlistWidget";
const std::string kRob = "m_micOrderWidget/m_robMicBtn";
const std::string kPublicChat = "m_publicChatWidget";

class LumoRoomFeaturesGuiTest : public LumoGuiFixture
{
protected:
    // The entries of the menu that a right click on the text opens, in
    // their order; the menu stays open.
    std::string menuOn(const std::string& path, const std::string& text)
    {
        lumo->waitFor("menu-texts", [](const ControlReply& r) { return !r.ok; });
        okOnce("right-click-text " + path + " " + text);
        const ControlReply entries =
            lumo->waitFor("menu-texts", [](const ControlReply& r) { return r.ok; });
        EXPECT_TRUE(entries.ok) << entries.text;
        return entries.text;
    }

    // The entries of the menu that the command (a click) opens, once the
    // menu before it has gone.
    std::string menuFrom(const std::string& command)
    {
        lumo->waitFor("menu-texts", [](const ControlReply& r) { return !r.ok; });
        ok(command);
        const ControlReply entries =
            lumo->waitFor("menu-texts", [](const ControlReply& r) { return r.ok; });
        EXPECT_TRUE(entries.ok) << command << ": " << entries.text;
        return entries.text;
    }

    // Closes the open menu as a person does, with the escape key.
    void closeMenu() { ok("menu-close"); }

    // The menu that `open` opens comes to offer the entry (it follows state
    // that an answer of the service changes).
    void menuComesToOffer(const std::function<std::string()>& open, const std::string& entry)
    {
        std::string entries;
        const bool offered = testsupport::waitUntil(
            [&] {
                entries = open();
                closeMenu();
                return entries.find(entry) != std::string::npos;
            },
            kWait, 100ms);
        EXPECT_TRUE(offered) << entry << " not in " << entries;
    }

    // The rooms the service has stored in erin's collection.
    std::vector<std::uint64_t> storedCollection()
    {
        kora::localservice::ServiceStore store(serviceFolder() + "/localservice.db");
        std::vector<std::uint64_t> rooms;
        for (const auto& collected : store.collections(10005)) {
            rooms.push_back(collected.roomId);
        }
        return rooms;
    }

    void TearDown() override
    {
        LumoGuiFixture::TearDown();
        for (const auto* host : {&carol, &bob}) {
            if (HasFailure() && *host) {
                std::cerr << "a host's output ends with:\n" << (*host)->tail(80) << "\n";
            }
        }
    }

    std::unique_ptr<ChildProcess> carol;
    std::unique_ptr<ChildProcess> bob;
};

TEST_F(LumoRoomFeaturesGuiTest, AManagerUsesTheRoomsFeaturesAndTheOthersSeeThem)
{
    carol = hostInRoom("carol", kRoom);
    bob = hostInRoom("bob", kRoom);
    // The anchor the gifts and flowers go to, by name.
    at(*bob, R"(^host anchor room=1001 id=10003 nick="主播Carol"$)");
    startLumo("erin");
    logIn("erin");
    enterFromLobby(kRoom);
    showsText(kAudience, "(3)");
    showsText(kAudience, "Bob");
    showsText(kAudience, "主播Carol");

    // A public line reaches both hosts: their message connections are in
    // the room's group, so that they hear what the room hears.
    std::size_t carolFrom = carol->lineCount();
    std::size_t bobFrom = bob->lineCount();
    ok("type m_chatInfoEditWidget/m_chatTextEdit 大家好");
    ok("key m_chatInfoEditWidget/m_chatTextEdit return");
    at(*carol, R"(^room UpDataUI_RecvPublicChatMsg_signle\(10005, ".*大家好.*"\)$)", carolFrom);
    at(*bob, R"(^room UpDataUI_RecvPublicChatMsg_signle\(10005, ".*大家好.*"\)$)", bobFrom);
    shot("40-features-room", "Hall");

    // No flower in hand yet: the room says how long it takes to get one.
    ok("click m_chatInfoEditWidget/m_flowerBtn");
    const std::string noFlower = showsText(kPublicChat, "鲜花数量不足");
    std::smatch wait;
    ASSERT_TRUE(std::regex_search(noFlower, wait, std::regex(u8"你还有(\\d+)秒"))) << noFlower;
    EXPECT_LE(std::stoi(wait[1].str()), 30);
    const auto flowerDue =
        std::chrono::steady_clock::now() + std::chrono::seconds(std::stoi(wait[1].str()) + 1);

    // 1. The microphone queue: erin takes a place with the rob button (with
    // the test devices chosen), and both hosts hear it.
    chooseTestDevices(*lumo);
    carolFrom = carol->lineCount();
    bobFrom = bob->lineCount();
    okOnce("click " + kRob);
    showsText(kQueue, "Erin");
    robButtonReads("下麦");
    at(*carol, "^host queue room=1001 ids=10003,10005$", carolFrom);
    at(*bob, "^host queue room=1001 ids=10003,10005$", bobFrom);
    shot("41-queue-joined", "Hall");

    // A manager puts bob into the queue from his row of the audience list.
    const std::string bobMenu = menuOn(kAudience, "Bob");
    for (const char* entry : {"个人信息", "添加到麦序", "禁止打字", "踢出频道", "封入黑名单"}) {
        EXPECT_NE(bobMenu.find(entry), std::string::npos) << entry << " not in " << bobMenu;
    }
    shot("42-user-menu", "Hall");
    bobFrom = bob->lineCount();
    ok("menu-choose 添加到麦序");
    showsText(kQueue, "Bob");
    at(*bob, "^host queue-action by=10005 user=10002 action=8$", bobFrom);
    at(*bob, "^host queue room=1001 ids=10003,10005,10002$", bobFrom);

    // The queue row's menu: bob one place up, then out of the queue again.
    struct QueueMove
    {
        const char* entry;
        int action;
        const char* queue;
    };
    const QueueMove moves[] = {
        {"麦序上移", 4, "10003,10002,10005"},
        {"从麦序中移除", 6, "10003,10005"},
    };
    for (const QueueMove& move : moves) {
        const std::string rowMenu = menuOn(kQueue, "Bob");
        EXPECT_NE(rowMenu.find(move.entry), std::string::npos) << rowMenu;
        shot(std::string("43-queue-row-menu-") + std::to_string(move.action), "Hall");
        bobFrom = bob->lineCount();
        ok(std::string("menu-choose ") + move.entry);
        at(*bob,
           "^host queue-action by=10005 user=10002 action=" + std::to_string(move.action) + "$",
           bobFrom);
        at(*bob, std::string("^host queue room=1001 ids=") + move.queue + "$", bobFrom);
    }
    noLongerShows(kQueue, "Bob");

    // 2. A heart and a gift for the anchor.
    carolFrom = carol->lineCount();
    bobFrom = bob->lineCount();
    okOnce("click heartButton");
    at(*bob, R"(^room UpDataUI_SetAmusementTaskHeart_signle\(10005, "Erin"\)$)", bobFrom);
    ok("click-child m_showPanelWidget GiftLabel 0");
    ok("click m_showPanelWidget/sendBtn");
    at(*carol, R"(^host gift-received from=10005 anchor=10003 gift=\d+ count=\d+$)", carolFrom);
    at(*bob, R"(^host gift-received from=10005 anchor=10003 gift=\d+ count=\d+$)", bobFrom);
    showsText("m_showPanelWidget/giftWebWidget", "Erin");
    shot("44-heart-and-gift", "Hall");

    // 3. The channel notice: the queue panel's menu turns it to the notice
    // page, whose editor a manager may open.
    EXPECT_NE(menuFrom("click-async m_micOrderWidget/m_micMenuBtn").find("公告"),
              std::string::npos);
    ok("menu-choose 公告");
    showsText("m_micOrderWidget", "欢迎来到星光大厅");
    ok("click m_micOrderWidget/m_editNoticeBtn");
    shown("NoticeEditWidgetClass");
    // The editor opens empty (the notice shown is not put into it); the
    // manager types the new one.
    EXPECT_EQ(lumo->send("texts NoticeEditWidgetClass/m_noticeEdit").text.find("欢迎来到星光大厅"),
              std::string::npos);
    ok("type NoticeEditWidgetClass/m_noticeEdit 今晚九点加场");
    shot("45-notice-editor", "NoticeEditWidgetClass");
    bobFrom = bob->lineCount();
    ok("click NoticeEditWidgetClass/m_saveBtn");
    hidden("NoticeEditWidgetClass");
    // The room's window is active again: the program left without an active
    // window would close the menu opened below as its deactivation came.
    EXPECT_TRUE(testsupport::waitUntil([this] { return activeWindow() == "Hall"; }, kWait, 100ms))
        << activeWindow();
    at(*bob, R"(^room UpDataUI_GetChannelNotice_signle\("今晚九点加场"\)$)", bobFrom);
    showsText("m_micOrderWidget", "今晚九点加场");
    shot("45a-notice-shown", "Hall");
    // Back to the queue page.
    EXPECT_NE(menuFrom("click-async m_micOrderWidget/m_micMenuBtn").find("麦序"),
              std::string::npos);
    ok("menu-choose 麦序");
    shown(kRob);

    // The channel broadcast from the audience panel's channel menu, to the
    // visitors.
    const std::string channelMenu = menuFrom("right-click " + kAudience + "/m_chnWidget");
    EXPECT_NE(channelMenu.find("发送频道广播"), std::string::npos) << channelMenu;
    ok("menu-choose 发送频道广播");
    shown("BroadcastEidtWidgetClass");
    ok("click BroadcastEidtWidgetClass/m_checkboxLower");
    ok("type BroadcastEidtWidgetClass/textEdit 请大家文明发言");
    shot("46-broadcast-editor", "BroadcastEidtWidgetClass");
    bobFrom = bob->lineCount();
    ok("click BroadcastEidtWidgetClass/m_sendBtn");
    hidden("BroadcastEidtWidgetClass");
    at(*bob, R"(^room UpdataUI_SetChannelBroadcast\("Erin", ".*请大家文明发言"\)$)", bobFrom);

    // The typing limit from the same menu's submenu: nobody may type, then
    // everyone again.
    struct WriteLimit
    {
        const char* entry;
        int limit;
    };
    for (const WriteLimit& limit :
         {WriteLimit{"禁止所有人打字", 1}, WriteLimit{"容许所有人打字", 0}}) {
        menuFrom("right-click " + kAudience + "/m_chnWidget");
        ok("menu-choose 设置打字");
        bobFrom = bob->lineCount();
        okOnce(std::string("menu-choose ") + limit.entry);
        at(*bob,
           R"(^room UpdataUI_NotifySetChannelWriteLimit_signle\(10005, )" +
               std::to_string(limit.limit) + R"(\)$)",
           bobFrom);
    }

    // 4. The room's collection, from the title bar's menu: the window says
    // so, and the service keeps it (the client forgets it at the end, after
    // a restart).
    const std::string more = menuFrom("click Hall/m_moreBtn");
    EXPECT_NE(more.find("收藏"), std::string::npos) << more;
    shot("47-more-menu", "Hall");
    ok("menu-choose 收藏");
    showsText("Hall/m_connectionBanner", "已收藏此频道");
    EXPECT_TRUE(testsupport::waitUntil(
        [this] { return storedCollection() == std::vector<std::uint64_t>{kRoom}; }, kWait, 100ms));
    const std::string moreAgain = menuFrom("click Hall/m_moreBtn");
    EXPECT_NE(moreAgain.find("取消收藏"), std::string::npos) << moreAgain;
    closeMenu();

    // The channel's information, from the same menu, as the service has it.
    menuFrom("click Hall/m_moreBtn");
    ok("menu-choose 频道信息");
    shown("m_channelInfoWindow");
    showsText("m_channelInfoWindow/m_nameLabel", "星光大厅");
    showsText("m_channelInfoWindow/m_noticeLabel", "今晚九点加场");
    showsText("m_channelInfoWindow/m_anchorLabel", "主播Carol");
    shot("47a-channel-info", "m_channelInfoWindow");
    ok("click-child m_channelInfoWindow/m_buttons QPushButton 0");
    hidden("m_channelInfoWindow");

    // 5. Sanctions on bob from his row's menu: no more typing, a member's
    // level, then out of the room.
    menuOn(kAudience, "Bob");
    bobFrom = bob->lineCount();
    ok("menu-choose 禁止打字");
    at(*bob, R"(^room UpdataUI_NotifySetChannelLimitUser_signle\(10005, 10002, 2, 1\)$)", bobFrom);
    // The manager is told in her public chat.
    showsText(kPublicChat, "通知：你禁止[Bob]使用文字聊天");
    menuComesToOffer([this] { return menuOn(kAudience, "Bob"); }, "允许打字");
    menuOn(kAudience, "Bob");
    ok("menu-choose 设置权限");
    bobFrom = bob->lineCount();
    okOnce("menu-choose 会员（R)");
    at(*bob, R"(^room UpdataUI_ChannelManageUserInfo_signal\("Bob", "Erin", 0, 2\)$)", bobFrom);
    showsText(kPublicChat, "通知：[Bob]的权限被[Erin]从[游客]变成[会员（R)]。");
    shot("48a-sanction-notices", "Hall");
    // His row stays in erin's list (the change reaches her twice: as the
    // answer and as the room's notice); the kick below is chosen from it.

    // The owner is above erin: her row offers no sanction.
    const std::string carolMenu = menuOn(kAudience, "主播Carol");
    for (const char* entry : {"禁止打字", "踢出频道", "封入黑名单"}) {
        EXPECT_EQ(carolMenu.find(entry), std::string::npos) << entry << " in " << carolMenu;
    }
    shot("48-owner-menu", "Hall");
    closeMenu();

    // 6. A flower for the anchor, once one is in hand.
    bobFrom = bob->lineCount();
    carolFrom = carol->lineCount();
    bool flowerSent = false;
    while (!flowerSent && std::chrono::steady_clock::now() < flowerDue + 10s) {
        ok("click m_chatInfoEditWidget/m_flowerBtn");
        flowerSent =
            bob->waitForLine(
                   std::regex(
                       R"(^room UpDataUI_SetAmusementTaskFlower_signle\(10005, 10003, 1\)$)"),
                   bobFrom, 1s)
                .has_value();
    }
    EXPECT_TRUE(flowerSent);
    at(*carol, R"(^room UpDataUI_AnchorFlowerTotalNum_signle\(1\)$)", carolFrom);
    showsText("m_showPanelWidget/flowerCountLab", "1");

    // 7. Out of the room: the kick dialog names bob; he hears it and the
    // audience no longer shows him.
    menuOn(kAudience, "Bob");
    ok("menu-choose 踢出频道");
    showsText("m_tickOutChannelWidget", "Bob");
    // The box holds its prompt: it is typed over.
    ok("key m_tickOutChannelWidget/m_tickoutReasonTextEdit select-all");
    ok("type m_tickOutChannelWidget/m_tickoutReasonTextEdit 刷屏");
    shot("49-kick-dialog", "m_tickOutChannelWidget");
    bobFrom = bob->lineCount();
    ok("click m_tickOutChannelWidget/m_okBtn");
    at(*bob, "^host kicked-from-room room=1001$", bobFrom);
    // Bob hears why; the room's chat says who put him out.
    at(*bob, R"(^room UpdataUI_KickChannelUserReason_signal\(true, "Erin", "Bob", 12, "刷屏"\)$)",
       bobFrom);
    noLongerShows(kAudience, "Bob");
    showsText(kAudience, "(2)");
    // The room's leaving notice came before the new count: it took bob off
    // the list, nobody else.
    const std::string audience = lumo->send("texts " + kAudience).text;
    for (const char* stays : {"Erin", "主播Carol"}) {
        EXPECT_NE(audience.find(stays), std::string::npos) << stays << " not in " << audience;
    }
    showsText(kPublicChat, "通知：用户[Bob]被管理员[Erin]请出[星光大厅]频道。");
    shot("49a-kick-notice", "Hall");

    // 8. Erin gives her place in the queue up again.
    carolFrom = carol->lineCount();
    okOnce("click " + kRob, 20s);
    noLongerShows(kQueue, "Erin");
    robButtonReads("抢麦");
    at(*carol, "^host queue room=1001 ids=10003$", carolFrom);
    // Long after both the answer to her flower and the room's notice of it
    // came, her own chat shows the giving once.
    const std::string chat = lumo->send("texts " + kPublicChat).text;
    EXPECT_EQ(occurrences(chat, "送给"), 1) << chat;
    // So do the sanctions, though the answer and the room's notice both
    // reported each of them.
    for (const char* notice : {"禁止[Bob]", "的权限被", "请出"}) {
        EXPECT_EQ(occurrences(chat, notice), 1) << notice << " in " << chat;
    }
    shot("50-features-done", "Hall");

    // 9. The collection outlives the client: started again, it knows the
    // room is collected and offers to take it out, which the service does.
    lumo->process().signal(SIGTERM);
    EXPECT_EQ(lumo->process().waitExit(15s), std::optional<int>(0));
    startLumo("erin");
    logIn("erin");
    enterFromLobby(kRoom);
    // The list comes from the service after the sign-in.
    menuComesToOffer([this] { return menuFrom("click Hall/m_moreBtn"); }, "取消收藏");
    menuFrom("click Hall/m_moreBtn");
    shot("51-more-menu-after-restart", "Hall");
    ok("menu-choose 取消收藏");
    showsText("Hall/m_connectionBanner", "已取消收藏此频道");
    EXPECT_TRUE(
        testsupport::waitUntil([this] { return storedCollection().empty(); }, kWait, 100ms));

    for (ChildProcess* host : {carol.get(), bob.get()}) {
        host->writeLine("quit");
        EXPECT_EQ(host->waitExit(15s), std::optional<int>(0));
    }
}

} // namespace
} // namespace hosttest
