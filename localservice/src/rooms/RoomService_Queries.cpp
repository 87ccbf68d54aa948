// The room queries that change nothing: profiles, the audience, the gift
// catalogue, the microphone, the channel's settings, notice and managers,
// the rights table and the lists a client asks for after entering.

#include "rooms/RoomProfiles.h"
#include "rooms/RoomService.h"
#include "util/WireText.h"

#include "roomserver-v1.74.pb.h"

#include <algorithm>
#include <map>

namespace kora::localservice {
namespace {

// Page size for a request that gives a _singlepack_count of 0.
constexpr std::uint64_t kDefaultOnlinePart = 50;
// Upper bound on a page, whatever the client asks for: a request for 2000 users gets at most 500.
constexpr std::uint64_t kMaxOnlinePart = 500;
// Caps the lists of expendTopUsers and supportTeams. Places are counted by entries already written
// to the reply, so a spender missing from the seed does not use one up.
constexpr std::size_t kMaxRankingPlaces = 20;

} // namespace

// The room only adds context to the profile: an unknown channel id passes a null room to
// roomUserInfo and still gets kStatusOk. An unknown user is what makes this answer kNotFound.
void RoomService::showUserInfo(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::cmd_req request;
    // After a failed read the handler leaves without an answer of its own. The other handlers here
    // that read a request do the same.
    if (!readRequest(connection, frame, request)) {
        return;
    }
    const SeedUser* user = m_state.seed().user(request._uid());
    if (!user) {
        roomserver::user_info unknown;
        // The failure reply still carries the asked id, so the client can tell which lookup
        // failed.
        unknown.set__uid(request._uid());
        answer(connection, frame, kNotFound, unknown);
        return;
    }
    answer(connection, frame, kStatusOk,
           roomUserInfo(*user, m_state.seed().room(request._channel_id())));
}

// Sends one page of the room's members. The checks run in a fixed order: the room must exist
// before mayUse can take its id, and the right is checked before any member is read.
void RoomService::onlineUsers(Session& session, FrameConnection& connection, const Frame& frame)
{
    roomserver::cmd_req request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::online_user_info reply;
    // Channel and index are filled in before the checks, so the kNotFound and kForbidden replies
    // carry them too.
    reply.set__channel_id(request._channel_id());
    reply.set__index(request._index());
    const SeedRoom* room = m_state.seed().room(request._channel_id());
    if (!room) {
        answer(connection, frame, kNotFound, reply);
        return;
    }
    // The right belongs to the logged-in user of the session, not to a uid taken from the request.
    if (!mayUse(room->id, session.userId, Right::OnlineUsers)) {
        answer(connection, frame, kForbidden, reply);
        return;
    }
    const std::vector<std::uint64_t>& members = m_state.roomMembers(room->id);
    // The result lies between 1 and 500. It must not become 0, because the next step divides by
    // it.
    const std::uint64_t partSize = request._singlepack_count() == 0
                                       ? kDefaultOnlinePart
                                       : std::min(request._singlepack_count(), kMaxOnlinePart);
    // The index is compared before it is multiplied, so a huge index cannot overflow the product.
    // With 120 members and pages of 50, 120 / 50 + 1 = 3, so indexes 0, 1 and 2 start at 0, 50 and
    // 100. Index 3 starts at 120, the end, and gives an empty page with kStatusOk.
    const std::uint64_t first = request._index() < members.size() / partSize + 1
                                    ? request._index() * partSize
                                    : members.size();
    // Pages are cut by position in the member list. A member unknown to the seed is skipped and
    // not replaced, so a page can hold fewer users than its size without being the last one.
    for (std::uint64_t i = first; i < members.size() && i < first + partSize; ++i) {
        if (const SeedUser* user = m_state.seed().user(members[i])) {
            *reply.add__online_user_info() = roomUserInfo(*user, room);
        }
    }
    // This is the number of users really sent, not the page size asked for. The online count below
    // is the whole member list, including members the loop skipped.
    reply.set__singlepack_count(static_cast<std::uint64_t>(reply._online_user_info_size()));
    reply.set__online_count(static_cast<std::uint32_t>(members.size()));
    answer(connection, frame, kStatusOk, reply);
}

// Sends the text that SeedStore::index() wrote while loading. The request body is not read, since
// the answer depends on neither user nor room.
void RoomService::giftCatalogue(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::global_gift_conf reply;
    reply.set__gift_json(m_state.seed().giftCatalogueJson());
    answer(connection, frame, kStatusOk, reply);
}

void RoomService::channelInfo(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::channel_master_req request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::channel_master_info reply;
    reply.set__channel_id(request._channel_id());
    const SeedRoom* room = m_state.seed().room(request._channel_id());
    if (!room) {
        answer(connection, frame, kNotFound, reply);
        return;
    }
    // The settings text has two sources: the room as the seed describes it and the value stored
    // for that room under "setup".
    reply.set__channel_set_msg(
        channelSettingsJson(*room, m_state.store().roomValues(room->id)["setup"]));
    answer(connection, frame, kStatusOk, reply);
}

// Known and unknown rooms share one answer at the end. For an unknown room the notice stays unset
// and the status becomes kNotFound.
void RoomService::channelNotice(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::cmd_req request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::channel_base_info reply;
    reply.set__uid(request._uid());
    reply.set__channel_id(request._channel_id());
    const SeedRoom* room = m_state.seed().room(request._channel_id());
    if (room) {
        // The notice is converted for the wire here, while the handlers in this file that send
        // nicknames or room names directly pass them on as they are.
        reply.set__channel_noitce(toWireGbk(room->notice));
    }
    answer(connection, frame, room ? kStatusOk : kNotFound, reply);
}

void RoomService::channelManagers(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::channel_manage_req request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::channel_manage_list reply;
    reply.set__channel_id(request._channel_id());
    const SeedRoom* room = m_state.seed().room(request._channel_id());
    if (!room) {
        answer(connection, frame, kNotFound, reply);
        return;
    }
    // The list follows the seed's order. SeedStore::index() checks a room's anchor against the
    // users but not its managers, so the user lookup may give null. Such a manager is still
    // listed, with an empty nickname and zeros for the missing numbers.
    for (const SeedManager& manager : room->managers) {
        const SeedUser* user = m_state.seed().user(manager.userId);
        roomserver::channel_manage_user_info* item = reply.add__manage_list();
        item->set__uid(manager.userId);
        item->set__vip_lvl(user ? user->vipLevel : 0);
        item->set__channel_id(room->id);
        // The value 1 gives man_type. Any other value, and a manager without a user record, gives
        // woman_type.
        item->set__gender(user && user->sex == 1 ? roomserver::man_type : roomserver::woman_type);
        item->set__channel_manage_level(manager.level);
        item->set__calias(user ? user->nickName : std::string());
        item->set__lumoid(user ? user->lumoid : 0);
    }
    answer(connection, frame, kStatusOk, reply);
}

// The request carries two users: _uid2 is the anchor asked about, and _uid is the one whose
// subscription to that anchor is looked up. The anchor is searched among the users, not the rooms,
// so no room is needed for an answer.
void RoomService::anchorInfo(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::cmd_req request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::anchor_info reply;
    reply.set__user_id(request._uid2());
    const SeedUser* anchor = m_state.seed().user(request._uid2());
    if (!anchor) {
        answer(connection, frame, kNotFound, reply);
        return;
    }
    // Built without a room, because this answer is not tied to one. The icon and the anchor type
    // are taken from it, so they follow the same rules as in the other profiles.
    const roomserver::user_info profile = roomUserInfo(*anchor, nullptr);
    reply.set__anchor_calias(anchor->nickName);
    reply.set__anchor_rear_light_icon(profile._rear_light_icon());
    reply.set__anchor_type(profile._anchor_type());
    reply.set__anchor_grow_level(anchor->anchorLevel);
    reply.set__anchor_header_pic_id(anchor->avatar);
    reply.set__person_explanation(anchor->sign);
    reply.set__lumoid(anchor->lumoid);
    // The total is counted from the store's current subscribers on each request, so it needs no
    // counter of its own.
    reply.set__anchor_live_notify_total(m_state.store().subscribers(anchor->id).size());
    reply.set__live_notify_me(m_state.store().subscribed(request._uid(), anchor->id) ? 1 : 0);
    answer(connection, frame, kStatusOk, reply);
}

void RoomService::controlTable(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::level_control_list reply;
    // The whole table travels as the JSON text of a single list entry. It is an empty object when
    // the seed has no "level_control".
    reply.add__manage_function_list()->set__json(m_state.seed().controlTableJson());
    answer(connection, frame, kStatusOk, reply);
}

void RoomService::writeLimit(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::cmd_req request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::channel_typewriting_info reply;
    reply.set__channelid(request._channel_id());
    // Live state is read after the seed has confirmed the room. limitUsers keeps the same order.
    if (!m_state.seed().room(request._channel_id())) {
        answer(connection, frame, kNotFound, reply);
        return;
    }
    reply.set__type(m_state.live(request._channel_id()).writeLimit);
    answer(connection, frame, kStatusOk, reply);
}

void RoomService::limitUsers(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::cmd_req request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::channel_limit_user_list reply;
    reply.set__channelid(request._channel_id());
    if (!m_state.seed().room(request._channel_id())) {
        answer(connection, frame, kNotFound, reply);
        return;
    }
    const RoomLive& live = m_state.live(request._channel_id());
    // The two limits are kept apart, so a user under both appears in both lists.
    for (std::uint64_t id : live.typingLimited) {
        reply.add__limit_msg_u(id);
    }
    for (std::uint64_t id : live.voiceLimited) {
        reply.add__limit_voice_u(id);
    }
    answer(connection, frame, kStatusOk, reply);
}

// Lists the members with a noble level above 0, in member order and without a cap. The seed room
// may be null here: the loop still runs, each use of the room allows for null, and the status at
// the end tells the client.
void RoomService::vipUsers(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::cmd_req request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::vip_top_user_list reply;
    reply.set__channel_id(request._channel_id());
    const SeedRoom* room = m_state.seed().room(request._channel_id());
    for (std::uint64_t member : m_state.roomMembers(request._channel_id())) {
        const SeedUser* user = m_state.seed().user(member);
        // The filter uses the seed's own level, while the level sent below is the one roomUserInfo
        // works out for this room.
        if (!user || user->nobleLevel == 0) {
            continue;
        }
        roomserver::vip_top_user* item = reply.add__vip_user();
        item->set__uid(user->id);
        item->set__channel_id(request._channel_id());
        item->set__ancher_uid(room ? room->anchor : 0);
        item->set__noble_level(roomUserInfo(*user, room)._noble_level());
        item->set__guard_level(0);
        item->set__calias(user->nickName);
        item->set__lumoid(user->lumoid);
    }
    answer(connection, frame, room ? kStatusOk : kNotFound, reply);
}

// Ranks the spenders of one room, highest amount first, and sends at most 20 of them.
void RoomService::expendTopUsers(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::cmd_req request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::expend_top_user_list reply;
    reply.set__channel_id(request._channel_id());
    const SeedRoom* room = m_state.seed().room(request._channel_id());
    if (!room) {
        answer(connection, frame, kNotFound, reply);
        return;
    }
    // The pairs are user id and amount, copied so that sorting leaves the live state alone. Both
    // iterators must come from the same container, so live() has to return a reference to one
    // lasting object, not a copy.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> places(
        m_state.live(room->id).spending.begin(), m_state.live(room->id).spending.end());
    // The stable sort keeps equal amounts in the order they had in the live state, so ties do not
    // change places between two requests for unchanged data.
    std::stable_sort(places.begin(), places.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    const SeedUser* anchor = m_state.seed().user(room->anchor);
    for (const auto& place : places) {
        const SeedUser* user = m_state.seed().user(place.first);
        // Unknown users are passed over and the next spender moves up. Once 20 entries are
        // written, the rest of the loop adds nothing.
        if (!user || reply._calias_size() >= static_cast<int>(kMaxRankingPlaces)) {
            continue;
        }
        roomserver::expend_top_user* item = reply.add__calias();
        item->set__uid(user->id);
        item->set__channel_id(room->id);
        item->set__ancher_uid(room->anchor);
        item->set__expend_kb_sum(place.second);
        item->set__noble_level(roomUserInfo(*user, room)._noble_level());
        item->set__guard_level(0);
        item->set__calias(user->nickName);
        item->set__lumoid(user->lumoid);
        item->set__ancher_calias(anchor ? anchor->nickName : std::string());
        item->set__ancher_lumoid(anchor ? anchor->lumoid : 0);
    }
    answer(connection, frame, kStatusOk, reply);
}

// Sends the text prepared at load time. readCarConfig makes sure that it holds a "carconfig"
// array, which is empty when the seed lists no cars.
void RoomService::carConfig(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::global_car_config reply;
    reply.set__json(m_state.seed().carConfigJson());
    answer(connection, frame, kStatusOk, reply);
}

void RoomService::amusementTask(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::cmd_req request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::amusement_task reply;
    reply.set__uid(request._uid());
    // The time is the service's clock at the moment of the answer. Apart from it the reply carries
    // just the user id from the request.
    reply.set__time(ServiceState::now());
    answer(connection, frame, kStatusOk, reply);
}

// Adds up spending per user over the rooms of one anchor, then ranks it as expendTopUsers does for
// a single room. An id that anchors no room gets an empty list with kStatusOk.
void RoomService::supportTeams(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::cmd_req request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::supporting_team_list reply;
    reply.set__ancher_uid(request._uid2());
    // The anchor's supporters: who spent most in the anchor's rooms.
    std::map<std::uint64_t, std::uint64_t> sums;
    for (const SeedRoom& room : m_state.seed().rooms()) {
        if (room.anchor == request._uid2()) {
            for (const auto& place : m_state.live(room.id).spending) {
                // A new key starts at 0, so the first amount needs no special case. A user who
                // spent 120 in one room and 80 in another ends up with 200.
                sums[place.first] += place.second;
            }
        }
    }
    std::vector<std::pair<std::uint64_t, std::uint64_t>> places(sums.begin(), sums.end());
    // The map hands the pairs over in ascending id order and the stable sort keeps that order for
    // ties. Sums of 50 for user 3, 200 for user 5 and 50 for user 9 give the order 5, 3, 9.
    std::stable_sort(places.begin(), places.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& place : places) {
        const SeedUser* user = m_state.seed().user(place.first);
        if (!user || reply._supporting_team_list_size() >= static_cast<int>(kMaxRankingPlaces)) {
            continue;
        }
        roomserver::supporting_team* member = reply.add__supporting_team_list();
        member->set__user_id(user->id);
        member->set__calias(user->nickName);
        member->set__lumoid(user->lumoid);
        // Whole-number division makes each full 100 spent worth one level, starting from 1: 99
        // gives level 1, 100 gives level 2 and 200 gives level 3.
        member->set__intimate_level(static_cast<std::uint32_t>(1 + place.second / 100));
        member->set__intimate_value(static_cast<std::uint32_t>(place.second));
    }
    answer(connection, frame, kStatusOk, reply);
}

// Echoes the two ids with zero level, value and rank. It looks nothing up, so unknown ids also get
// kStatusOk.
void RoomService::intimate(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::cmd_req request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::anchor_intimate reply;
    reply.set__user_id(request._uid());
    reply.set__ancher_uid(request._uid2());
    reply.set__intimate_level(0);
    reply.set__intimate_value(0);
    reply.set__rank(0);
    answer(connection, frame, kStatusOk, reply);
}

void RoomService::userBlackList(Session& session, FrameConnection& connection, const Frame& frame)
{
    roomserver::user_hacker_user_list reply;
    reply.set__uid(session.userId);
    // The second argument picks the list: 0 for blocked messages, and 1 in the next loop for
    // blocked voice. Swapping them would exchange the two lists in the reply.
    for (std::uint64_t id : m_state.store().userBlackList(session.userId, 0)) {
        reply.add__hacker_msg_u(id);
    }
    for (std::uint64_t id : m_state.store().userBlackList(session.userId, 1)) {
        reply.add__hacker_voice_u(id);
    }
    reply.set__operator_opt(0);
    answer(connection, frame, kStatusOk, reply);
}

void RoomService::collections(Session& session, FrameConnection& connection, const Frame& frame)
{
    roomserver::user_collection_channel reply;
    reply.set__uid(session.userId);
    // Room ids go out as stored, without a lookup in the seed.
    for (const StoredCollection& collected : m_state.store().collections(session.userId)) {
        reply.add__channel_id(collected.roomId);
    }
    answer(connection, frame, kStatusOk, reply);
}

void RoomService::visitRecords(Session& session, FrameConnection& connection, const Frame& frame)
{
    roomserver::user_visit_record_list reply;
    reply.set__uid(session.userId);
    for (const Visit& visit : m_state.visits(session.userId)) {
        const SeedRoom* room = m_state.seed().room(visit.roomId);
        // The record needs the room's name, which comes from the seed, so a visit to a room the
        // seed does not know is left out.
        if (!room) {
            continue;
        }
        roomserver::user_visit_record* record = reply.add__visit_record();
        record->set__uid(session.userId);
        record->set__channel_id(visit.roomId);
        record->set__live_b(true);
        record->set__channel_name(room->name);
        record->set__visit_time(visit.time);
    }
    answer(connection, frame, kStatusOk, reply);
}

void RoomService::unionChannels(Session& session, FrameConnection& connection, const Frame& frame)
{
    // The seed knows no unions.
    roomserver::union_channel_list reply;
    // The empty list goes out with kStatusOk, so having no unions is not reported as a failure.
    reply.set__uid(session.userId);
    answer(connection, frame, kStatusOk, reply);
}

} // namespace kora::localservice
