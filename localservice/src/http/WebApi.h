#pragma once

// The service's web API on one port, over HTTP and HTTPS alike:
//  - POST: the client's request kinds, form-encoded, with JSON replies.
//    Every kind but the update check and the log upload carries the
//    session's user id and token in its form (token_userid, token); a
//    request whose token is not the live token of that user gets
//    {"resultcode": 401} and nothing else.
//  - GET: the client's pages (WebPages), the offered update's files over
//    HTTPS (UpdateOffer) and the picture host (PictureHost).
//  - POST to a page's address (not a kind's bare path): the page, as a GET
//    would give it, told by the body's token who asks.
//  - The channel-management page, opened in the system's browser, knows its
//    user by a single-use ticket (PageTickets) that the kind
//    /Channelpc/pageticket hands out; its black-list removal is a POST to
//    /live/Channel/blacklist with the page's key in the body.

#include "http/HttpListener.h"
#include "http/PageTickets.h"
#include "http/PictureHost.h"
#include "http/UpdateOffer.h"
#include "http/Uploads.h"
#include "http/WebPages.h"
#include "http/WebStore.h"
#include "rooms/RightsTable.h"
#include "state/ServiceState.h"

#include <json/value.h>

#include <cstdint>
#include <map>
#include <string>

namespace kora::localservice {

// The decoded fields of a form body (a key given twice keeps its last value).
using FormFields = std::map<std::string, std::string>;

// Decodes application/x-www-form-urlencoded text: '&' separates pairs, '='
// the key from the value, '+' is a space and %XX a byte.
FormFields parseForm(const std::string& body);

// One web request as the kinds see it.
struct WebRequest
{
    const FormFields& form;
    const std::string& body;  // the raw body (a few kinds carry JSON after the form)
    std::uint64_t userId = 0; // the signed-in user (0 for the kinds without a session)
    std::string base;         // "scheme://host:port" of this service, as the client reached it
};

class WebApi
{
public:
    // `updateFolder`: the update offered to clients (UpdateOffer); empty:
    // none.
    WebApi(ServiceState& state, WebStore& store, const std::string& runFolder,
           const std::string& pictureRoot, const std::string& updateFolder = std::string());

    void handle(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response);

    // Largest form body accepted by most kinds, and by the upload kinds
    // (whose pictures travel percent-encoded: up to three bytes each).
    static constexpr std::size_t kMaxBodyBytes = 1u << 20;
    static constexpr std::size_t kMaxUploadBodyBytes = 3 * Uploads::kMaxFileBytes + 4096;
    // The body handle() reads of a request to `uri` at most (the listener
    // reads no more before it hands the request over).
    std::size_t maxBodyFor(const std::string& uri) const;

private:
    // A reply for a request; called with the state lock held and a checked
    // token (except where the route says otherwise).
    using Route = Json::Value (WebApi::*)(const WebRequest& request);

    struct RouteEntry
    {
        Route route;
        bool needsToken;
        std::size_t maxBody;
    };

    // ---- users (WebApi_Users.cpp) ----------------------------------------
    Json::Value userInfo(const WebRequest& request);
    Json::Value editUserInfo(const WebRequest& request);
    Json::Value cityList(const WebRequest& request);
    Json::Value uploadUserLogo(const WebRequest& request);
    Json::Value anchorLevel(const WebRequest& request);
    Json::Value anchorPictures(const WebRequest& request);

    // ---- channels (WebApi_Channels.cpp) ------------------------------------
    Json::Value channelInfo(const WebRequest& request);
    Json::Value managerList(const WebRequest& request);
    Json::Value channelList(const WebRequest& request);
    Json::Value channelRemark(const WebRequest& request);
    Json::Value visitRecords(const WebRequest& request);
    Json::Value collections(const WebRequest& request);
    Json::Value collect(const WebRequest& request);
    Json::Value channelSettings(const WebRequest& request);
    Json::Value channelIcon(const WebRequest& request);
    Json::Value channelPhoto(const WebRequest& request);
    Json::Value pageTicket(const WebRequest& request);

    // ---- lobby, reports, updates (WebApi_Lobby.cpp) --------------------------
    Json::Value categories(const WebRequest& request);
    Json::Value searchChannels(const WebRequest& request);
    Json::Value searchPage(const WebRequest& request);
    Json::Value liveNotifyList(const WebRequest& request);
    Json::Value videoBackground(const WebRequest& request);
    Json::Value report(const WebRequest& request);
    Json::Value groupHead(const WebRequest& request);
    Json::Value updateInfo(const WebRequest& request);
    Json::Value uploadLog(const WebRequest& request);

    void handleGet(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response);
    // A POST to a page: answered like a GET, the session token (if any) from
    // its form body telling the page who asks.
    void handlePagePost(const Poco::URI& uri, Poco::Net::HTTPServerRequest& request,
                        Poco::Net::HTTPServerResponse& response);
    // The channel-management page for `viewer` (nobody's: refused), who
    // must be the user the address names; its key belongs to the viewer's
    // login. Called with the state lock held.
    WebPages::Page channelAdminPage(const Poco::URI& uri, const std::string& base,
                                    const PageTickets::Holder& viewer,
                                    const std::string& note = {});
    // `holder` while the login it names lasts, else nobody's.
    PageTickets::Holder whileLoggedIn(PageTickets::Holder holder) const;
    // Takes a user off a room's black list for the page key's user.
    WebPages::Page removeFromBlackList(const FormFields& form, const std::string& base);
    // "scheme://host:port" of this service as the request reached it.
    static std::string baseOf(const Poco::Net::HTTPServerRequest& request);

    ServiceState& m_state;
    WebStore& m_store;
    Uploads m_uploads;
    PictureHost m_pictures;
    UpdateOffer m_updateOffer;
    WebPages m_pages;
    PageTickets m_tickets;
    const RightsTable m_rights;
    std::map<std::string, RouteEntry> m_routes;
};

} // namespace kora::localservice
