/*
 * Builds the lobby's HTML pages as strings from the seed, the live room members and the edits kept
 * in the web store. WebPages::page splits the address path and hands it to one method per kind of
 * page, while channelAdmin and refused are reached directly. Rooms pass through roomView, which
 * lays the edits over the seed, and lists of them through roomItems, which sorts and prints the
 * cards. Each method ends in document(), which adds the frame around the body. Rooms travel as
 * pointers into the seed, so the seed's rooms must stay put until the page is done.
 */
#include "http/WebPages.h"

#include "rooms/RoomProfiles.h"
#include "util/HtmlText.h"

#include <algorithm>
#include <charconv>

namespace kora::localservice {
namespace pagehtml {

// Reads the whole text or nothing: from_chars must succeed and stop exactly at the end. "12" gives
// 12, while "12a", "-1", " 12", an empty text and a value beyond 64 bits all give 0. A real "0"
// therefore looks the same as a bad number to the callers.
std::uint64_t number(const std::string& text)
{
    std::uint64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() ? value : 0;
}

std::string queryValue(const Poco::URI& uri, const std::string& key)
{
    // The query is split and decoded as a whole before the loop looks at a key, so one broken
    // escape makes every key read as empty, not just its own. Of a repeated key the first value
    // counts.
    try {
        for (const auto& parameter : uri.getQueryParameters()) {
            if (parameter.first == key) {
                return parameter.second;
            }
        }
    } catch (const Poco::Exception&) {
        // a broken escape reads as no value
    }
    return std::string();
}

// The title is escaped here, in both places it appears, so callers pass it raw; escaping it
// earlier would show the entities on the page. The body goes in as it is, so callers must have
// escaped each foreign text inside it.
std::string document(const std::string& title, const std::string& body)
{
    // One plain look for every page: the client's Chinese font first, room
    // cards with their picture, name, anchor and audience.
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + escapeHtml(title)
           + "</title>\n<style>"
             "body{font-family:'WenQuanYi Micro Hei','Noto Sans CJK SC',sans-serif;margin:0;"
             "padding:12px 16px;background:#f3f4f7;color:#2a2e39;font-size:13px;}"
             "h1{font-size:16px;margin:0 0 10px 0;}h2{font-size:14px;margin:6px 0;}"
             "ul.rooms{list-style:none;padding:0;margin:0;overflow:hidden;}"
             "ul.rooms li{float:left;width:196px;margin:0 12px 12px 0;background:#fff;"
             "border:1px solid #dde1e8;border-radius:6px;overflow:hidden;}"
             "ul.rooms img{display:block;width:196px;height:110px;}"
             // A card keeps one line for the room's name and one for its
             // anchor and audience, whatever their length: a long name ends
             // with "…" (whole in its title), never broken or run out.
             "ul.rooms .name{display:block;font-weight:bold;padding:6px 8px 2px 8px;"
             "white-space:nowrap;overflow:hidden;text-overflow:ellipsis;}"
             "ul.rooms .anchor{color:#5c6372;padding:0 8px 8px 8px;overflow:hidden;}"
             ".online{color:#f5943a;float:right;padding-left:6px;white-space:nowrap;}"
             ".who{display:block;white-space:nowrap;overflow:hidden;text-overflow:ellipsis;}"
             "a{color:#2a2e39;text-decoration:none;}"
             ".box{background:#fff;border:1px solid #dde1e8;border-radius:6px;padding:10px 14px;"
             "margin-bottom:12px;}.note{color:#5c6372;}"
             ".offers{overflow:hidden;}.offer{float:left;width:120px;margin:0 10px 10px 0;"
             "background:#fff;border:1px solid #dde1e8;border-radius:6px;text-align:center;"
             "padding:8px 0;}.offer b{display:block;margin:4px 0;}.price{color:#f5a300;}"
             "button{background:#f0437a;color:#fff;border:0;border-radius:3px;padding:3px 12px;"
             "margin-top:6px;font-family:inherit;}</style>\n"
             "</head><body>\n<h1>"
           + escapeHtml(title) + "</h1>\n" + body + "</body></html>\n";
}

} // namespace pagehtml

namespace {

using pagehtml::document;
using pagehtml::number;
using pagehtml::queryValue;

// Splits at slashes and drops empty elements, so "/index//roomlist/" gives "index" and "roomlist",
// the same as the plain address. The routes in page() count on this when they compare the number
// of elements.
std::vector<std::string> pathElements(const std::string& path)
{
    std::vector<std::string> elements;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (end > start) {
            elements.push_back(path.substr(start, end - start));
        }
        // Steps over the slash. After the last element end is path.size(), so start lands one
        // beyond it and the loop ends.
        start = end + 1;
    }
    return elements;
}

// The result points into the given list and lives no longer than it. roomList uses this for both
// levels: first the top categories, then the sons of the one found, so a sub-category is only
// found under its own parent.
const SeedCategory* findCategory(const std::vector<SeedCategory>& list, std::uint64_t id)
{
    for (const SeedCategory& category : list) {
        if (category.id == id) {
            return &category;
        }
    }
    return nullptr;
}

} // namespace

// An edited field wins over the seed whenever it is set, even when it was set to an empty text;
// only an unset one falls back. The view keeps a pointer to the caller's room, so that room must
// outlive it, while the texts are the view's own.
RoomView roomView(const ServiceState& state, const WebStore& store, const SeedRoom& room)
{
    const ChannelEdit edit = store.channel(room.id);
    RoomView view;
    view.room = &room;
    view.name = edit.name.value_or(room.name);
    view.introduce = edit.introduce.value_or(room.introduce);
    view.pic = edit.pic.value_or(room.pic);
    view.iconId = edit.iconId.value_or(room.iconId);
    // The audience is counted at the moment of the call and does not follow later entries or
    // exits.
    view.online = state.roomMembers(room.id).size();
    return view;
}

std::vector<const SeedRoom*> findRooms(const ServiceState& state, const WebStore& store,
                                       const std::string& text)
{
    std::vector<const SeedRoom*> found;
    // Without this an empty text would list every room, because find() locates an empty string at
    // position 0 of each name.
    if (text.empty()) {
        return found;
    }
    for (const SeedRoom& room : state.seed().rooms()) {
        // The number must match as a whole, so "12" finds room 12 but not room 123, while the name
        // may hold the text anywhere. The name compared is the edited one, byte for byte, so case
        // matters. The number is tried first, which spares building a view when it matches.
        if (std::to_string(room.id) == text
            || roomView(state, store, room).name.find(text) != std::string::npos) {
            found.push_back(&room);
        }
    }
    return found;
}

// Both are kept as references, so the state and the store must outlive this object.
WebPages::WebPages(ServiceState& state, WebStore& store)
    : m_state(state)
    , m_store(store)
{
}

std::optional<WebPages::Page> WebPages::page(const Poco::URI& uri, const std::string& base,
                                             std::uint64_t viewer) const
{
    const std::vector<std::string> path = pathElements(uri.getPath());
    // Longer paths pass too, because roomList reads the category and sub-category itself and
    // answers 404 for what it does not know.
    if (path.size() >= 2 && path[0] == "index" && path[1] == "roomlist") {
        return roomList(path, base);
    }
    if (path.size() >= 2 && path[0] == "Indexroom" && path[1] == "seekchannel") {
        // The keys come in the query or as the path element after "keys".
        std::string text = queryValue(uri, "keyes");
        // A text in the path replaces the one from the query. When "keys" is the last element
        // there is nothing after it, and the query's text stays.
        const auto keys = std::find(path.begin(), path.end(), "keys");
        if (keys != path.end() && keys + 1 != path.end()) {
            text = *(keys + 1);
        }
        return search(text, base);
    }
    if (path.size() == 2 && path[0] == "Noble" && (path[1] == "index" || path[1] == "detail")) {
        return noble(uri, base, viewer);
    }
    // The fourth element, the client's name, must be there but may be anything.
    if (path.size() == 4 && path[0] == "index" && path[1] == "pay" && path[2] == "originate") {
        return recharge(base, viewer);
    }
    if (path.size() == 2 && path[0] == "Showpc" && path[1] == "showshare") {
        return share(uri, base);
    }
    if (path.size() == 3 && path[0] == "live" && path[1] == "Anchor" && path[2] == "channellist") {
        return contract(base);
    }
    // Nothing means that the path belongs to no page here. A known page whose category or room is
    // missing returns a Page with status 404 instead, so the caller can tell the two apart.
    return std::nullopt;
}

// Takes the list by value because it sorts its own copy; the caller's order stays as it was.
std::string WebPages::roomItems(std::vector<const SeedRoom*> rooms, const std::string& base) const
{
    // Rooms with equal audiences keep the order they came in, which for all callers here is the
    // seed's. The members are counted anew in each comparison, so they must not change during the
    // sort, or the comparisons would contradict each other.
    std::stable_sort(rooms.begin(), rooms.end(), [this](const SeedRoom* a, const SeedRoom* b) {
        return m_state.roomMembers(a->id).size() > m_state.roomMembers(b->id).size();
    });
    if (rooms.empty()) {
        return "<p class=\"empty\">暂无房间</p>\n";
    }
    std::string html = "<ul class=\"rooms\">\n";
    for (const SeedRoom* room : rooms) {
        const RoomView view = roomView(m_state, m_store, *room);
        const SeedUser* anchor = m_state.seed().user(room->anchor);
        const std::string link = escapeHtml(base + "/" + std::to_string(room->id));
        html += "<li class=\"room\" data-room=\"" + std::to_string(room->id) + "\"><a href=\"" + link
                + "\">";
        // A room without a picture gets no img element, since the address would then be just the
        // base and a slash.
        if (!view.pic.empty()) {
            html += "<img src=\"" + escapeHtml(base + "/" + view.pic) + "\" alt=\"\">";
        }
        // Escaped once here and then used twice, in the title attribute and as the shown text, so
        // it must not be escaped again below. An anchor who is not in the seed leaves the name
        // empty.
        const std::string who = "主播：" + escapeHtml(anchor ? anchor->nickName : std::string());
        html += "<span class=\"name\" title=\"" + escapeHtml(view.name) + "\">"
                + escapeHtml(view.name) + "</span></a>" + "<div class=\"anchor\"><span class=\"online\">"
                + std::to_string(view.online) + " 人在看</span><span class=\"who\" title=\"" + who
                + "\">" + who + "</span></div></li>\n";
    }
    return html + "</ul>\n";
}

WebPages::Page WebPages::roomList(const std::vector<std::string>& path,
                                  const std::string& base) const
{
    const std::vector<SeedCategory>& categories = m_state.seed().categories();
    std::vector<const SeedRoom*> rooms;
    std::string title = "热门推荐";
    const SeedCategory* category = nullptr;
    const SeedCategory* sub = nullptr;
    if (path.size() >= 3) {
        category = findCategory(categories, number(path[2]));
        if (!category) {
            return Page{404, document("没有这个分类", std::string())};
        }
        title = category->name;
    }
    // The category cannot be null here: four elements imply three, and an unknown category has
    // already returned above.
    if (path.size() >= 4) {
        sub = findCategory(category->sons, number(path[3]));
        // A fifth element makes the address unknown even when the sub-category exists.
        if (!sub || path.size() > 4) {
            return Page{404, document("没有这个分类", std::string())};
        }
        title += " - " + sub->name;
    }
    for (const SeedRoom& room : m_state.seed().rooms()) {
        // A null category or sub-category filters nothing, so the bare address lists every room.
        if ((!category || room.categoryId == category->id)
            && (!sub || room.subCategoryId == sub->id)) {
            rooms.push_back(&room);
        }
    }
    return Page{200, document(title, roomItems(rooms, base))};
}

WebPages::Page WebPages::search(const std::string& text, const std::string& base) const
{
    const std::vector<const SeedRoom*> found = findRooms(m_state, m_store, text);
    std::string body = "<p class=\"query\">搜索：" + escapeHtml(text) + "</p>\n";
    body += roomItems(found, base);
    return Page{200, document("频道搜索", body)};
}

// Needs neither state nor store, which lets it be static and answer before any user is known.
WebPages::Page WebPages::refused(const std::string& why)
{
    return Page{403, document("频道管理", "<p class=\"empty\">" + escapeHtml(why) + "</p>\n")};
}

// Takes userId as given, so the caller must have settled who is asking. It goes through all rooms
// and prints a section for each one where manageLevel gives the user a level other than 0.
WebPages::Page WebPages::channelAdmin(std::uint64_t userId, const std::string& base,
                                      const std::string& pageKey,
                                      const std::function<bool(const SeedRoom&)>& mayRemove,
                                      const std::string& note) const
{
    const SeedUser* user = m_state.seed().user(userId);
    if (!user) {
        return Page{404, document("没有这个用户", std::string())};
    }
    std::string body;
    if (!note.empty()) {
        body += "<p class=\"note\" id=\"note\">" + escapeHtml(note) + "</p>\n";
    }
    bool any = false;
    for (const SeedRoom& room : m_state.seed().rooms()) {
        const std::uint32_t level = manageLevel(room, userId);
        if (level == 0) {
            continue;
        }
        any = true;
        const RoomView view = roomView(m_state, m_store, room);
        body += "<section class=\"channel\" data-room=\"" + std::to_string(room.id) + "\"><h2><a href=\""
                + escapeHtml(base + "/" + std::to_string(room.id)) + "\">" + escapeHtml(view.name)
                + "</a> (" + std::to_string(room.id) + ")</h2>\n<p>管理等级 "
                + std::to_string(level) + "</p>\n<p>" + escapeHtml(view.introduce) + "</p>\n"
                + "<p>公告：" + escapeHtml(room.notice) + "</p>\n<ul class=\"managers\">\n";
        for (const SeedManager& manager : room.managers) {
            const SeedUser* who = m_state.seed().user(manager.userId);
            body += "<li>" + escapeHtml(who ? who->nickName : std::to_string(manager.userId))
                    + " (" + std::to_string(manager.level) + ")</li>\n";
        }
        body += "</ul>\n<h2>黑名单</h2>\n";
        if (room.blackList.empty()) {
            body += "<p class=\"empty\">黑名单中没有用户</p>\n";
        } else {
            // Asked once per room and only when its black list has entries. The function must be
            // set, because calling an empty std::function throws.
            const bool removable = mayRemove(room);
            body += "<ul class=\"blacklist\">\n";
            for (const SeedBlackListEntry& entry : room.blackList) {
                const SeedUser* who = m_state.seed().user(entry.userId);
                // data-user carries the user id that the form below sends back, while the number
                // in brackets is the lumoid. For a user missing from the seed the id stands in for
                // both the name and that number.
                body += "<li data-user=\"" + std::to_string(entry.userId) + "\">"
                        + escapeHtml(who ? who->nickName : std::to_string(entry.userId)) + " ("
                        + std::to_string(who ? who->lumoid : entry.userId) + ")：" + escapeHtml(entry.why);
                if (removable) {
                    // The key travels in the form's body, never in an address.
                    body += "<form method=\"post\" action=\"" + escapeHtml(base)
                            + "/live/Channel/blacklist\"><input type=\"hidden\" name=\"key\" value=\""
                            + escapeHtml(pageKey) + "\"><input type=\"hidden\" name=\"room\" value=\""
                            + std::to_string(room.id) + "\"><input type=\"hidden\" name=\"user\" value=\""
                            + std::to_string(entry.userId) + "\"><button type=\"submit\">移出黑名单</button></form>";
                }
                body += "</li>\n";
            }
            body += "</ul>\n";
        }
        body += "</section>\n";
    }
    if (!any) {
        body += "<p class=\"empty\">没有管理的频道</p>\n";
    }
    return Page{200, document(user->nickName + " 的频道", body)};
}

} // namespace kora::localservice
