#pragma once

// The web pages the client shows and opens (HTML; a GET, or a POST whose
// body carries the session token, which is answered alike):
//
//     /index/roomlist                      every room, most watched first
//     /index/roomlist/<category>           the rooms of a category
//     /index/roomlist/<category>/<sub>     the rooms of a sub-category
//     /Indexroom/seekchannel?keyes=<text>  rooms whose name or number holds the text
//     /Indexroom/seekchannel/.../keys/<text>   the same, the text in the path
//     /live/Channel/channelinfo?UserId=<id>&ticket=<ticket>   the channels the
//                                          user manages, their black lists (WebApi:
//                                          only for the ticket's own user)
//     /Noble/index?info=1|2&data=<json>    the noble and guard offer (signed in only)
//     /Noble/detail?info=1&data=<json>     the same
//     /index/pay/originate/<client>        the recharge page
//     /Showpc/showshare?ChannelId=..&AnchorName=..&Mode=..   a room to share
//     /live/Anchor/channellist             the channels an anchor may sign with
//
// A room's link is "<base>/<room id>", which the lobby turns into entering
// the room. Every text from the seed, from users or from the address is
// escaped; only the noble page carries script: the two calls its window
// offers (NobleAndWardWidget.Recharge and .CloseWidget).

#include "http/WebStore.h"
#include "state/ServiceState.h"

#include <Poco/URI.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kora::localservice {

// The name and the other shown fields of a room, with the web edits applied.
struct RoomView
{
    const SeedRoom* room = nullptr;
    std::string name;
    std::string introduce;
    std::string pic;
    std::uint32_t iconId = 0;
    std::size_t online = 0;
};

RoomView roomView(const ServiceState& state, const WebStore& store, const SeedRoom& room);

namespace pagehtml {
// A whole page: title, the pages' one style sheet, the body.
std::string document(const std::string& title, const std::string& body);
// The value of a query key ("" when absent or badly escaped).
std::string queryValue(const Poco::URI& uri, const std::string& key);
// A decimal number, 0 when the text is none.
std::uint64_t number(const std::string& text);
} // namespace pagehtml

// The rooms whose name holds `text` or whose number is `text`.
std::vector<const SeedRoom*> findRooms(const ServiceState& state, const WebStore& store,
                                       const std::string& text);

class WebPages
{
public:
    struct Page
    {
        int status = 200;
        std::string html;
    };

    WebPages(ServiceState& state, WebStore& store);

    // The channels a user manages with their managers and black lists.
    // `pageKey` goes into the page's own forms (their bodies), which remove
    // a user from a black list where `mayRemove` allows it; `note` is said
    // at the top (the outcome of the last removal).
    Page channelAdmin(std::uint64_t userId, const std::string& base, const std::string& pageKey,
                      const std::function<bool(const SeedRoom&)>& mayRemove,
                      const std::string& note = std::string()) const;
    // The page a person gets where the address cannot tell who he is.
    static Page refused(const std::string& why);

    // The page at `uri`, or nothing when the path is no page. `base` is
    // "scheme://host:port" of this service; `viewer` the user whose session
    // token came with the request (0: none). Called with the state lock held.
    std::optional<Page> page(const Poco::URI& uri, const std::string& base,
                             std::uint64_t viewer = 0) const;

private:
    Page roomList(const std::vector<std::string>& path, const std::string& base) const;
    Page search(const std::string& text, const std::string& base) const;
    std::string roomItems(std::vector<const SeedRoom*> rooms, const std::string& base) const;
    // WebPages_Offers.cpp
    Page noble(const Poco::URI& uri, const std::string& base, std::uint64_t viewer) const;
    Page recharge(const std::string& base, std::uint64_t viewer) const;
    Page share(const Poco::URI& uri, const std::string& base) const;
    Page contract(const std::string& base) const;

    ServiceState& m_state;
    WebStore& m_store;
};

} // namespace kora::localservice
