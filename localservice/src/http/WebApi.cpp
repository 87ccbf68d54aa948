/*
 * Answers the client's HTTP requests. A POST to a known bare path runs a method from the route
 * table and returns JSON, a POST to another address loads an HTML page, and GET or HEAD tries
 * update files, then pages, then pictures. Bodies are read and parsed before m_state.lock() is
 * taken; token checks, route methods, page building and tickets run under it, and replies go out
 * after its release. The channel administration page accepts a session token or a ticket, and its
 * page key carries that login on to the black list removal.
 */
#include "http/WebApi.h"

#include "http/WebReplies.h"
#include "rooms/RoomProfiles.h"

#include "roomserver-v1.74.pb.h"
#include "util/JsonText.h"

#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/URI.h>
#include <json/json.h>

#include <algorithm>
#include <charconv>
#include <istream>

namespace kora::localservice {
namespace {

std::string decodeComponent(std::string text)
{
    // A literal plus travels as %2B, so every '+' here stands for a space.
    for (char& c : text) {
        if (c == '+') {
            c = ' ';
        }
    }
    // Decoding must come after the plus signs are replaced: "a%2Bb+c" becomes "a%2Bb c" and then
    // "a+b c". The other way round, the decoded plus would be lost as a space.
    std::string decoded;
    try {
        Poco::URI::decode(text, decoded);
    } catch (const Poco::Exception&) {
        decoded.clear(); // a broken escape: the value reads as empty
    }
    return decoded;
}

std::uint64_t readUserId(const std::string& text)
{
    std::uint64_t value = 0;
    // The number must fill the whole text. Empty text, "12a", "-1" and values beyond 64 bits all
    // give 0, which the callers treat as no user.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() ? value : 0;
}

// Reads the whole body unless it grows beyond `limit`; false then.
bool readBody(Poco::Net::HTTPServerRequest& request, std::size_t limit, std::string& body)
{
    // A declared length over the limit is refused before anything is read. A body without a
    // declared length is caught by the check in the loop instead.
    if (request.hasContentLength()
        && request.getContentLength64() > static_cast<Poco::Int64>(limit)) {
        return false;
    }
    char buffer[16384];
    std::istream& in = request.stream();
    // The last block is usually short: read() then reports failure although gcount() still holds
    // bytes. A body of 20000 bytes arrives as 16384 and 3616, and the next pass ends the loop with
    // a count of 0.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        body.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (body.size() > limit) {
            return false;
        }
    }
    return true;
}

bool isChannelAdminPath(const Poco::URI& uri)
{
    return uri.getPath() == "/live/Channel/channelinfo";
}

bool isBlackListRemovalPath(const Poco::URI& uri)
{
    return uri.getPath() == "/live/Channel/blacklist";
}

} // namespace

// Splits a form body into decoded fields. "a=1&b&&c=x=y" gives a="1", an empty b and c="x=y"; the
// empty pair is skipped. When a key occurs twice, the later value wins.
FormFields parseForm(const std::string& body)
{
    FormFields fields;
    std::size_t start = 0;
    // The last pair sets start to size + 1, which ends the loop. An empty body makes one pass with
    // an empty pair and yields no fields.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) {
            end = body.size();
        }
        const std::string pair = body.substr(start, end - start);
        if (!pair.empty()) {
            // The pair is split before its parts are decoded, so an escaped "&" or "=" inside a
            // value stays part of that value.
            const std::size_t equals = pair.find('=');
            const std::string key = decodeComponent(pair.substr(0, equals));
            fields[key] = equals == std::string::npos ? std::string()
                                                      : decodeComponent(pair.substr(equals + 1));
        }
        start = end + 1;
    }
    return fields;
}

// m_pictures is built with the folder of m_uploads, so m_uploads must stay declared before it in
// the class: members are initialised in the order of declaration, not of this list.
WebApi::WebApi(ServiceState& state, WebStore& store, const std::string& runFolder,
               const std::string& pictureRoot, const std::string& updateFolder)
    : m_state(state)
    , m_store(store)
    , m_uploads(runFolder)
    , m_pictures(pictureRoot, m_uploads.folder())
    , m_updateOffer(updateFolder)
    , m_pages(state, store)
    , m_rights(state.seed().controlTableJson())
{
    constexpr std::size_t kForm = kMaxBodyBytes;
    constexpr std::size_t kUpload = kMaxUploadBodyBytes;
    // Each entry holds the method, whether it needs a valid session token, and its body limit.
    // Both handle() and maxBodyFor() work from this table, so a new kind is added here alone.
    // Paths must match exactly, and both report paths share one method.
    m_routes = {
        {"/Showpc/getUserInfo", {&WebApi::userInfo, true, kForm}},
        {"/Showpc/edituserinfo", {&WebApi::editUserInfo, true, kForm}},
        {"/Showpc/getcitylist", {&WebApi::cityList, true, kForm}},
        {"/User/updateuserlogo", {&WebApi::uploadUserLogo, true, kUpload}},
        {"/Anchor/anchorLevelInfo", {&WebApi::anchorLevel, true, kForm}},
        {"/Anchor/starAnchorImg", {&WebApi::anchorPictures, true, kForm}},
        {"/Channelpc/channelInfo", {&WebApi::channelInfo, true, kForm}},
        {"/Channelpc/getadminchanneluserlist", {&WebApi::managerList, true, kForm}},
        {"/Channelpc/channelList", {&WebApi::channelList, true, kForm}},
        {"/Channelpc/channelmark", {&WebApi::channelRemark, true, kForm}},
        {"/Channelpc/history", {&WebApi::visitRecords, true, kForm}},
        {"/Channelpc/colllist", {&WebApi::collections, true, kForm}},
        {"/Channelpc/collection", {&WebApi::collect, true, kForm}},
        {"/Connector/queryapphomepage", {&WebApi::channelSettings, true, kForm}},
        {"/Channelpc/editchannelpic", {&WebApi::channelIcon, true, kForm}},
        {"/Channelpc/editchannelphoto", {&WebApi::channelPhoto, true, kUpload}},
        {"/Channelpc/pageticket", {&WebApi::pageTicket, true, kForm}},
        {"/Showpc/label", {&WebApi::categories, true, kForm}},
        {"/Indexroom/seekchannel", {&WebApi::searchPage, true, kForm}},
        {"/Searchgroup/searchgroupim", {&WebApi::searchChannels, true, kForm}},
        {"/Live/liveonlismgme", {&WebApi::liveNotifyList, true, kForm}},
        {"/Activity/queryactivity/unioninfoid/11111289", {&WebApi::videoBackground, true, kForm}},
        {"/ChannelReport/report", {&WebApi::report, true, kUpload}},
        {"/ChannelReport/reportmusc", {&WebApi::report, true, kUpload}},
        {"/Upload/allupload", {&WebApi::groupHead, true, kUpload}},
        // The update check and the log upload go out under the update
        // account, not a session.
        {"/Vms/v_http", {&WebApi::updateInfo, false, kForm}},
        {"/Vms/v_log", {&WebApi::uploadLog, false, kUpload}},
    };
}

std::string WebApi::baseOf(const Poco::Net::HTTPServerRequest& request)
{
    // The client's own Host header names this service as it reached it; a
    // header that is no loopback address is not reflected into a reply.
    const std::string scheme = request.secure() ? "https://" : "http://";
    // getHost() throws when the header is missing, hence the test with has().
    const std::string host = request.has("Host") ? request.getHost() : std::string();
    const std::string fallback = "127.0.0.1:" + std::to_string(request.serverAddress().port());
    const bool loopback = host.rfind("127.0.0.1:", 0) == 0 || host.rfind("localhost:", 0) == 0;
    // Everything after the first colon must be digits: "localhost:8080" is kept, while
    // "localhost:80/x" gives way to the fallback. Without a colon the search position wraps round
    // to 0, which does no harm because loopback is false then.
    const bool digits = host.find_first_not_of("0123456789", host.find(':') + 1) == std::string::npos;
    return scheme + (loopback && digits ? host : fallback);
}

// Gives the body limit by the same rule that handle() uses to choose its road, so the two must
// change together. An upload path has its own limit when bare, but with a query it counts as a
// page address and gets kMaxBodyBytes.
std::size_t WebApi::maxBodyFor(const std::string& uri) const
{
    try {
        const Poco::URI parsed(uri);
        const auto route = m_routes.find(parsed.getPath());
        if (route != m_routes.end() && parsed.getRawQuery().empty()) {
            return route->second.maxBody;
        }
    } catch (const Poco::Exception&) {
        // Refused by handle() without a body.
    }
    return kMaxBodyBytes;
}

void WebApi::handle(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response)
{
    const std::string method = request.getMethod();
    if (method == Poco::Net::HTTPRequest::HTTP_GET || method == Poco::Net::HTTPRequest::HTTP_HEAD) {
        handleGet(request, response);
        return;
    }
    Poco::URI uri;
    try {
        uri = Poco::URI(request.getURI());
    } catch (const Poco::Exception&) {
        sendReply(response, 400, "text/plain", "bad address\n");
        return;
    }
    // A kind is posted to its bare path. A POST to a page's address (the
    // page's query, or a longer path) loads that page with the session token
    // in its body, the way the client's web views load the service's pages.
    const auto route = m_routes.find(uri.getPath());
    const bool kind = route != m_routes.end() && uri.getRawQuery().empty();
    if (!kind && method == Poco::Net::HTTPRequest::HTTP_POST) {
        handlePagePost(uri, request, response);
        return;
    }
    // Only methods other than GET, HEAD and POST can arrive here without a route. A PUT to an
    // unknown path therefore gets 404, and one to a known path 405.
    if (route == m_routes.end()) {
        sendReply(response, 404, "text/plain", "not found\n");
        return;
    }
    if (method != Poco::Net::HTTPRequest::HTTP_POST) {
        sendReply(response, 405, "text/plain", "only POST\n");
        return;
    }
    std::string body;
    // The body is read before the state is locked, so a slow sender does not hold up other
    // requests.
    if (!readBody(request, route->second.maxBody, body)) {
        sendReply(response, 413, "text/plain", "body too large\n");
        return;
    }
    const FormFields form = parseForm(body);
    Json::Value reply;
    {
        auto guard = m_state.lock();
        const auto userField = form.find("token_userid");
        const auto tokenField = form.find("token");
        const std::uint64_t userId = userField == form.end() ? 0 : readUserId(userField->second);
        const bool tokenOk =
            tokenField != form.end() && m_state.tokenValid(userId, tokenField->second);
        // A refused token is reported inside the JSON reply; the HTTP status below stays 200.
        if (route->second.needsToken && !tokenOk) {
            reply = webreply::status(401, "invalid token");
        } else {
            // A kind that needs no token still learns the user when a valid one was sent;
            // otherwise the user id is 0.
            const WebRequest web{form, body, tokenOk ? userId : 0, baseOf(request)};
            // The method runs with the state locked, so it must not take that lock again unless
            // the lock allows nesting, and should not wait on the network.
            reply = (this->*(route->second.route))(web);
        }
    }
    sendReply(response, 200, "application/json; charset=utf-8", compactJson(reply));
}

void WebApi::handlePagePost(const Poco::URI& uri, Poco::Net::HTTPServerRequest& request,
                            Poco::Net::HTTPServerResponse& response)
{
    std::string body;
    if (!readBody(request, kMaxBodyBytes, body)) {
        sendReply(response, 413, "text/plain", "body too large\n");
        return;
    }
    // The token travels in the body only; the user id it belongs to may be
    // in the body or among the page address's sign-in items.
    const FormFields form = parseForm(body);
    const auto userField = form.find("token_userid");
    // The body's user id wins over the one in the address. Neither is believed by itself: it
    // counts only if the token belongs to it.
    const std::string userText =
        userField != form.end() ? userField->second : pagehtml::queryValue(uri, "token_userid");
    const auto tokenField = form.find("token");
    std::optional<WebPages::Page> page;
    {
        auto guard = m_state.lock();
        const std::uint64_t userId = readUserId(userText);
        const bool tokenOk =
            tokenField != form.end() && m_state.tokenValid(userId, tokenField->second);
        // The removal is tested first and passes neither user id nor token on: the key in its form
        // says who is asking.
        if (isBlackListRemovalPath(uri)) {
            page = removeFromBlackList(form, baseOf(request));
        } else if (isChannelAdminPath(uri)) {
            // The client's own web view knows the user by the token.
            const auto ticket = form.find("ticket");
            // Only one side of this choice is evaluated, so a request with a valid token does not
            // redeem its ticket.
            const PageTickets::Holder viewer =
                tokenOk ? PageTickets::Holder{userId, tokenField->second}
                        : whileLoggedIn(m_tickets.redeem(
                              ticket != form.end() ? ticket->second
                                                   : pagehtml::queryValue(uri, "ticket")));
            page = channelAdminPage(uri, baseOf(request), viewer);
        } else {
            page = m_pages.page(uri, baseOf(request), tokenOk ? userId : 0);
        }
    }
    if (!page) {
        sendReply(response, 404, "text/plain", "not found\n");
        return;
    }
    sendReply(response, page->status, "text/html; charset=utf-8", page->html);
}

void WebApi::handleGet(Poco::Net::HTTPServerRequest& request,
                       Poco::Net::HTTPServerResponse& response)
{
    Poco::URI uri;
    try {
        uri = Poco::URI(request.getURI());
    } catch (const Poco::Exception&) {
        sendReply(response, 400, "text/plain", "bad address\n");
        return;
    }
    // Update files are served before the lock is taken, as a long download would otherwise block
    // all work on the state.
    if (UpdateOffer::isFilePath(uri.getPath())) {
        m_updateOffer.serve(uri.getPath(), request, response);
        return;
    }
    std::optional<WebPages::Page> page;
    {
        auto guard = m_state.lock();
        if (isChannelAdminPath(uri)) {
            // Opened in the system's browser: the ticket in the address says
            // who, once.
            page = channelAdminPage(
                uri, baseOf(request),
                whileLoggedIn(m_tickets.redeem(pagehtml::queryValue(uri, "ticket"))));
        } else {
            page = m_pages.page(uri, baseOf(request));
        }
    }
    if (page) {
        sendReply(response, page->status, "text/html; charset=utf-8", page->html);
        return;
    }
    // Whatever neither the update offer nor the pages claimed ends here, so the picture host also
    // has to answer unknown paths.
    m_pictures.serve(uri.getPath(), request, response);
}

Json::Value WebApi::pageTicket(const WebRequest& request)
{
    Json::Value reply = webreply::ok();
    // Good only while this login lasts (a signed-in kind: the token is there).
    const auto token = request.form.find("token");
    // The ticket stands in for the login in an address opened by the system's browser, which keeps
    // the token itself out of that address. User id and token are stored together so that
    // whileLoggedIn() can test them again on redemption.
    reply["ticket"] = m_tickets.issue(
        {request.userId, token != request.form.end() ? token->second : std::string()});
    reply["expires"] = Json::Int64(PageTickets::kTicketLife.count());
    return reply;
}

// Passes a holder on only while its token is still valid, and otherwise returns a blank one, which
// callers recognise by user id 0. Tickets and page keys both go through here, because either may
// outlast the login it came from. The holder is moved only after the test has read it.
PageTickets::Holder WebApi::whileLoggedIn(PageTickets::Holder holder) const
{
    return m_state.tokenValid(holder.userId, holder.token) ? std::move(holder)
                                                           : PageTickets::Holder{};
}

WebPages::Page WebApi::channelAdminPage(const Poco::URI& uri, const std::string& base,
                                        const PageTickets::Holder& viewer, const std::string& note)
{
    // The user id in the address is merely compared and never grants anything. For viewer 42,
    // UserId=42 or a value read as 0 passes, while UserId=43 is refused.
    const std::uint64_t userId = pagehtml::number(pagehtml::queryValue(uri, "UserId"));
    if (viewer.userId == 0 || (userId != 0 && userId != viewer.userId)) {
        return WebPages::refused("这个频道管理地址已用过或已过期，请在客户端中重新打开频道管理。");
    }
    const std::uint64_t viewerId = viewer.userId;
    // The page key ties the page's removal form to this login; removeFromBlackList() turns it back
    // into a holder. The function passed along decides for each room it is given whether this
    // viewer may edit the black list, and it reads shared state, so it belongs under the lock.
    return m_pages.channelAdmin(
        viewerId, base, m_tickets.pageKey(viewer),
        [this, viewerId](const SeedRoom& room) {
            return m_rights.grants(manageLevel(room, viewerId), Right::BlackList);
        },
        note);
}

// Takes one user off a room's black list and draws the administration page again with a note on
// the result. The caller must hold the state lock, since the room is looked up, changed and
// announced as one step.
WebPages::Page WebApi::removeFromBlackList(const FormFields& form, const std::string& base)
{
    auto field = [&form](const char* key) {
        const auto found = form.find(key);
        return found == form.end() ? std::string() : found->second;
    };
    // A key ends with the login its page was opened under.
    const PageTickets::Holder holder = whileLoggedIn(m_tickets.keyHolder(field("key")));
    const std::uint64_t viewer = holder.userId;
    if (viewer == 0) {
        return WebPages::refused("这个页面已过期，请在客户端中重新打开频道管理。");
    }
    const std::uint64_t roomId = pagehtml::number(field("room"));
    const std::uint64_t targetId = pagehtml::number(field("user"));
    SeedRoom* room = m_state.world().mutableRoom(roomId);
    // The address is rebuilt with the viewer's own id, so the user check in channelAdminPage()
    // passes when the page is drawn again.
    const std::string self = "/live/Channel/channelinfo?UserId=" + std::to_string(viewer);
    if (!room) {
        return channelAdminPage(Poco::URI(self), base, holder, "没有这个频道");
    }
    // The right is tested again at the moment of removal: the room number comes from the form, and
    // the viewer's level may have changed since the page was drawn.
    if (!m_rights.grants(manageLevel(*room, viewer), Right::BlackList)) {
        return channelAdminPage(Poco::URI(self), base, holder, "你没有移出黑名单的权限");
    }
    const auto listed = std::find_if(room->blackList.begin(), room->blackList.end(),
                                     [&](const SeedBlackListEntry& e) { return e.userId == targetId; });
    // This also covers a form sent twice: the second time the entry is gone, and nothing is saved
    // or announced.
    if (listed == room->blackList.end()) {
        return channelAdminPage(Poco::URI(self), base, holder, "这个用户不在黑名单中");
    }
    // The change is made on a copy and saved first, so an exception from saving leaves the room in
    // memory as it was.
    SeedRoom changed = *room;
    // The iterator belongs to the original list and cannot be used on the copy, so its offset is
    // carried over: the third entry has offset 2 in both lists.
    changed.blackList.erase(changed.blackList.begin() + (listed - room->blackList.begin()));
    m_state.store().saveRoom(changed);
    *room = changed;

    // The room hears it as it hears a removal made inside it.
    const SeedUser* by = m_state.seed().user(viewer);
    // Either user may be unknown to the seed data. The notice then carries an empty name and a 0,
    // and the page's note shows the target's number instead of a name.
    const SeedUser* target = m_state.seed().user(targetId);
    roomserver::hacker_user notice;
    notice.set__uid(viewer);
    notice.set__calias(by ? by->nickName : std::string());
    notice.set__lumoid(by ? by->lumoid : 0);
    notice.set__channel_id(roomId);
    notice.set__hacker_u(targetId);
    notice.set__hacker_calias(target ? target->nickName : std::string());
    notice.set__hacker_lumoid(target ? target->lumoid : 0);
    notice.set__set_opt(0);
    notice.set__why(std::string());
    m_state.notifyRoom(roomId, viewer, RoomNotice::SetChannelBlackUser, notice);
    // Drawn after the room was updated, so the new page no longer lists the removed user.
    return channelAdminPage(Poco::URI(self), base, holder,
                            "已将" + (target ? target->nickName : std::to_string(targetId))
                                + "移出黑名单");
}

} // namespace kora::localservice
