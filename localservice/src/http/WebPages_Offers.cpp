// The pages the room opens besides the lobby's room lists: the noble and
// guard offer, recharging, sharing a room and the anchor contract.

#include "http/WebPages.h"

#include "util/HtmlText.h"
#include "util/JsonText.h"

#include <json/json.h>

#include <cstdio>
#include <iterator>
#include <memory>
#include <sstream>

namespace kora::localservice {
namespace {

using pagehtml::document;
using pagehtml::number;
using pagehtml::queryValue;

// The level is not a field but follows from the row's position in the table below: index 0 is
// level 1. Moving a row changes the title a user is shown and the badge beside the offer.
struct NobleRank
{
    const char* title;
    int monthlyPrice; // L币
};

// The seven noble titles, level 1 to 7.
constexpr NobleRank kNobleRanks[] = {{"勋爵", 30},   {"男爵", 100},   {"子爵", 500},  {"伯爵", 1500},
                                     {"侯爵", 5000}, {"公爵", 15000}, {"国王", 50000}};

// The price is for the whole term the title names, so it is shown without "/月". The row's position
// picks the badge: the first row shows badge/guard/1.png.
struct GuardOffer
{
    const char* title;
    int price;
};

constexpr GuardOffer kGuardOffers[] = {{"月守护", 3000}, {"季守护", 8000}, {"年守护", 30000}};

// Both amounts are written out, so each row must keep the rate the recharge page states, 100 coins
// for 1 yuan: 10 gives 1000 and 500 gives 50000.
struct RechargeOffer
{
    int yuan;
    int coins;
};

constexpr RechargeOffer kRechargeOffers[] = {{10, 1000}, {50, 5000}, {100, 10000}, {500, 50000}};

// The currency the gift catalogue prices in.
constexpr std::uint32_t kCoinCurrency = 1;

// Must keep the four elements that WebPages::page expects of the recharge page; the last one is
// not compared there.
std::string rechargeAddress(const std::string& base)
{
    return base + "/index/pay/originate/IMpersonalcomputer";
}

// A button of the noble page that calls its window's script object. The
// address is this service's own (scheme, loopback host and port digits) and
// carries nothing that could end the string or the attribute.
std::string bridgeButton(const std::string& label, const std::string& call)
{
    // Without the window's script object a click does nothing instead of raising a script error.
    // The browser decodes the attribute before running it, so the call reaches the script as it
    // was written.
    return "<button type=\"button\" onclick=\"if(window.NobleAndWardWidget)NobleAndWardWidget."
           + escapeHtml(call) + "\">" + escapeHtml(label) + "</button>";
}

// The data object of a noble page address (an empty object when it is none).
Json::Value nobleData(const Poco::URI& uri)
{
    const std::string text = queryValue(uri, "data");
    Json::Value data;
    std::string errors;
    // An array or a bare value is valid JSON too, but textOf looks members up by name, which
    // JsonCpp allows only on an object or null. Hence the check for an object.
    if (text.empty() || !parseJson(text, data, errors) || !data.isObject()) {
        return Json::Value(Json::objectValue);
    }
    return data;
}

// Accepts a number as well as a string, so a ChannelID of 1001 and one of "1001" both give "1001".
// A missing key reads as null and, like a list or an object, gives an empty text.
std::string textOf(const Json::Value& data, const char* key)
{
    const Json::Value& value = data[key];
    if (value.isString()) {
        return value.asString();
    }
    return value.isIntegral() ? value.asString() : std::string();
}

// Rounds to whole coins for display, so 12.7 shows as "13". The buffer bounds the text at 31
// characters.
std::string coins(double amount)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", amount);
    return text;
}

} // namespace

// Nothing is bought here: the offer buttons all lead to the recharge page through the window's
// script object. The address only changes the wording, with "action" choosing between opening and
// renewing and "data" naming the anchor and the room.
WebPages::Page WebPages::noble(const Poco::URI& uri, const std::string& base,
                               std::uint64_t viewer) const
{
    const std::string title = "贵族与守护者";
    const SeedUser* user = m_state.seed().user(viewer);
    if (!user) {
        // What the page offers depends on who asks: the session token must
        // come with it.
        return Page{401, document(title, "<p class=\"note\">请先登录，再开通贵族或守护主播。</p>\n")};
    }
    const Json::Value data = nobleData(uri);
    const bool renewal = queryValue(uri, "action") == "renewal";
    const std::string anchorNick = textOf(data, "AnchorNick");
    // A missing or malformed ChannelID is looked up as 0. When no room is found the page still
    // works and just leaves out the room's name.
    const SeedRoom* room = m_state.seed().room(number(textOf(data, "ChannelID")));

    std::string body = "<div class=\"box\"><p>" + escapeHtml(user->nickName) + "，";
    // Both bounds guard the index: level 0 would reach before the table and level 8 past its end.
    // Level 3 reads index 2, "子爵".
    if (user->nobleLevel >= 1 && user->nobleLevel <= std::size(kNobleRanks)) {
        body += "您现在是<b>" + std::string(kNobleRanks[user->nobleLevel - 1].title) + "</b>。";
    } else {
        body += "您还没有贵族头衔。";
    }
    body += "</p>";
    // The room's name is part of this sentence, so without an anchor's name it is not shown even
    // when the room was found.
    if (!anchorNick.empty()) {
        body += "<p class=\"note\">为主播 <b class=\"anchor\">" + escapeHtml(anchorNick) + "</b>";
        if (room) {
            body += "（" + escapeHtml(roomView(m_state, m_store, *room).name) + "）";
        }
        body += " 开通，主播同享荣耀。</p>";
    }
    body += bridgeButton("关闭", "CloseWidget()") + "</div>\n";

    // The address stands in single quotes because the onclick attribute around it is in double
    // quotes.
    const std::string pay = "Recharge('" + rechargeAddress(base) + "')";
    body += "<h2>" + std::string(renewal ? "续费贵族" : "开通贵族") + "</h2>\n<div class=\"offers\">\n";
    for (std::size_t i = 0; i < std::size(kNobleRanks); ++i) {
        // The badge files count from 1 like the levels, so index 0 shows badge/noble/1.png.
        body += "<div class=\"offer noble\"><img src=\"" + escapeHtml(base) + "/badge/noble/"
                + std::to_string(i + 1) + ".png\" alt=\"\"><b>" + kNobleRanks[i].title
                + "</b><div class=\"price\">" + std::to_string(kNobleRanks[i].monthlyPrice)
                + " L币/月</div>" + bridgeButton(renewal ? "续费" : "开通", pay) + "</div>\n";
    }
    body += "</div>\n<h2>守护主播</h2>\n<div class=\"offers\">\n";
    for (std::size_t i = 0; i < std::size(kGuardOffers); ++i) {
        body += "<div class=\"offer guard\"><img src=\"" + escapeHtml(base) + "/badge/guard/"
                + std::to_string(i + 1) + ".png\" alt=\"\"><b>" + kGuardOffers[i].title
                + "</b><div class=\"price\">" + std::to_string(kGuardOffers[i].price)
                + " L币</div>" + bridgeButton("守护", pay) + "</div>\n";
    }
    body += "</div>\n<p class=\"note\">余额不足时按钮会打开充值页面。</p>\n";
    return Page{200, document(title, body)};
}

// Works without a session too: a viewer who is not in the seed gets the same offers, only without
// the balance box.
WebPages::Page WebPages::recharge(const std::string& base, std::uint64_t viewer) const
{
    std::string body;
    if (const SeedUser* user = m_state.seed().user(viewer)) {
        body += "<div class=\"box\"><p>" + escapeHtml(user->nickName) + " 的余额：<b class=\"balance\">"
                + coins(m_state.balance(viewer, kCoinCurrency)) + "</b> L币</p></div>\n";
    }
    body += "<div class=\"box\"><p>选择充值金额（1 元 = 100 L币）：</p>\n<div class=\"offers\">\n";
    for (const RechargeOffer& offer : kRechargeOffers) {
        body += "<div class=\"offer recharge\"><b>" + std::to_string(offer.yuan)
                + " 元</b><div class=\"price\">" + std::to_string(offer.coins) + " L币</div></div>\n";
    }
    body += "</div>\n<p class=\"note\">到账后回到 <a href=\"" + escapeHtml(base + "/index/roomlist")
            + "\">直播大厅</a> 继续送礼。</p></div>\n";
    return Page{200, document("充值中心", body)};
}

WebPages::Page WebPages::share(const Poco::URI& uri, const std::string& base) const
{
    // The mode changes only the heading. An unknown or missing one keeps the plain wording, and
    // the rest of the page is the same for each.
    const std::string mode = queryValue(uri, "Mode");
    std::string where = "分享";
    if (mode == "qzone") {
        where = "分享到QQ空间";
    } else if (mode == "qqt") {
        where = "分享到腾讯微博";
    } else if (mode == "weibo") {
        where = "分享到新浪微博";
    }
    const SeedRoom* room = m_state.seed().room(number(queryValue(uri, "ChannelId")));
    if (!room) {
        return Page{404, document(where, "<p class=\"note\">没有这个频道。</p>\n")};
    }
    // This name comes from the address and is not compared with the room's own anchor. It is
    // escaped below like the room's texts, and when it is empty the whole sentence is dropped.
    const std::string anchorName = queryValue(uri, "AnchorName");
    const RoomView view = roomView(m_state, m_store, *room);
    std::string body = "<div class=\"box share\">";
    if (!view.pic.empty()) {
        body += "<img src=\"" + escapeHtml(base + "/" + view.pic) + "\" alt=\"\">";
    }
    body += "<h2>" + escapeHtml(view.name) + "（" + std::to_string(room->id) + "）</h2>";
    if (!anchorName.empty()) {
        body += "<p>主播 <b class=\"anchor\">" + escapeHtml(anchorName) + "</b> 正在直播，快来看看！</p>";
    }
    body += "<p class=\"note\">" + escapeHtml(view.introduce) + "</p><p>频道地址：<a href=\""
            + escapeHtml(base + "/" + std::to_string(room->id)) + "\">"
            + escapeHtml(base + "/" + std::to_string(room->id)) + "</a></p></div>\n";
    return Page{200, document(where, body)};
}

// Lists every room without a filter and leaves the order, the cards and the text for an empty list
// to roomItems, so it looks like the lobby.
WebPages::Page WebPages::contract(const std::string& base) const
{
    std::vector<const SeedRoom*> rooms;
    for (const SeedRoom& room : m_state.seed().rooms()) {
        rooms.push_back(&room);
    }
    const std::string body =
        "<p class=\"note\">选择一个频道，向频道管理员申请签约成为主播。</p>\n" + roomItems(rooms, base);
    return Page{200, document("主播签约", body)};
}

} // namespace kora::localservice
