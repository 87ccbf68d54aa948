#pragma once

// The web pages the lobby shows and opens (GET, HTML):
//
//     /index/roomlist                      every room, most watched first
//     /index/roomlist/<category>           the rooms of a category
//     /index/roomlist/<category>/<sub>     the rooms of a sub-category
//     /Indexroom/seekchannel?keyes=<text>  rooms whose name or number holds the text
//     /Indexroom/seekchannel/.../keys/<text>   the same, the text in the path
//     /live/Channel/channelinfo?UserId=<id>    the channels the user manages
//
// A room's link is "<base>/<room id>", which the lobby turns into entering
// the room. Every text from the seed or from users is escaped; the pages
// carry no script.

#include "http/WebStore.h"
#include "state/ServiceState.h"

#include <Poco/URI.h>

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

    // The page at `uri`, or nothing when the path is no page. `base` is
    // "scheme://host:port" of this service. Called with the state lock held.
    std::optional<Page> page(const Poco::URI& uri, const std::string& base) const;

private:
    Page roomList(const std::vector<std::string>& path, const std::string& base) const;
    Page search(const std::string& text, const std::string& base) const;
    Page channelAdmin(std::uint64_t userId, const std::string& base) const;
    std::string roomItems(std::vector<const SeedRoom*> rooms, const std::string& base) const;

    ServiceState& m_state;
    WebStore& m_store;
};

} // namespace kora::localservice
