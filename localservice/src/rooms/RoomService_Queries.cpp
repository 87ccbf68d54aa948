// The room queries that change nothing: profiles, the audience, the gift
// catalogue, the microphone, the channel's settings, notice and managers,
// the rights table and the lists a client asks for after entering.

#include "rooms/RoomProfiles.h"
#include "rooms/RoomService.h"
#include "util/WireText.h"

#include "roomserver-v1.74.pb.h"

#include <algorithm>

namespace kora::localservice {
namespace {

constexpr std::uint64_t kDefaultOnlinePart = 50;
constexpr std::uint64_t kMaxOnlinePart = 500;

} // namespace

void RoomService::showUserInfo(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::cmd_req request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    const SeedUser* user = m_state.seed().user(request._uid());
    if (!user) {
        roomserver::user_info unknown;
        unknown.set__uid(request._uid());
        answer(connection, frame, kNotFound, unknown);
        return;
    }
    answer(connection, frame, kStatusOk,
           roomUserInfo(*user, m_state.seed().room(request._channel_id())));
}

void RoomService::onlineUsers(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::cmd_req request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::online_user_info reply;
    reply.set__channel_id(request._channel_id());
    reply.set__index(request._index());
    const SeedRoom* room = m_state.seed().room(request._channel_id());
    if (!room) {
        answer(connection, frame, kNotFound, reply);
        return;
    }
    const std::vector<std::uint64_t>& members = m_state.roomMembers(room->id);
    const std::uint64_t partSize = request._singlepack_count() == 0
                                       ? kDefaultOnlinePart
                                       : std::min(request._singlepack_count(), kMaxOnlinePart);
    const std::uint64_t first = request._index() < members.size() / partSize + 1
                                    ? request._index() * partSize
                                    : members.size();
    for (std::uint64_t i = first; i < members.size() && i < first + partSize; ++i) {
        if (const SeedUser* user = m_state.seed().user(members[i])) {
            *reply.add__online_user_info() = roomUserInfo(*user, room);
        }
    }
    reply.set__singlepack_count(static_cast<std::uint64_t>(reply._online_user_info_size()));
    reply.set__online_count(static_cast<std::uint32_t>(members.size()));
    answer(connection, frame, kStatusOk, reply);
}

void RoomService::giftCatalogue(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::global_gift_conf reply;
    reply.set__gift_json(m_state.seed().giftCatalogueJson());
    answer(connection, frame, kStatusOk, reply);
}

void RoomService::micState(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::cmd_req_by_channel request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::mic_state_info reply;
    reply.set__channel_id(request._channel_id());
    const SeedRoom* room = m_state.seed().room(request._channel_id());
    if (!room) {
        answer(connection, frame, kNotFound, reply);
        return;
    }
    // The room's anchor is always on the first microphone here.
    reply.set__current_mic_mode(roomserver::queue_mic_mode);
    reply.set__current_link_mic_mode(false);
    reply.set__control_mic_state(false);
    reply.set__forbid_mic_state(false);
    reply.set__anchor_up_mic_time(0);
    reply.set__anchor_remain_mic_time(room->micTime);
    reply.set__current_first_up_mic_id(room->anchor);
    reply.set__first_id_media_state(0);
    reply.set__current_link_mic_id(0);
    reply.set__link_id_media_state(0);
    answer(connection, frame, kStatusOk, reply);
}

void RoomService::micQueue(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::cmd_req_by_channel request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::queue_mic_user_list reply;
    reply.set__channel_id(request._channel_id());
    answer(connection, frame, m_state.seed().room(request._channel_id()) ? kStatusOk : kNotFound,
           reply);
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
    reply.set__channel_set_msg(channelSettingsJson(*room));
    answer(connection, frame, kStatusOk, reply);
}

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
    for (const SeedManager& manager : room->managers) {
        const SeedUser* user = m_state.seed().user(manager.userId);
        roomserver::channel_manage_user_info* item = reply.add__manage_list();
        item->set__uid(manager.userId);
        item->set__vip_lvl(user ? user->vipLevel : 0);
        item->set__channel_id(room->id);
        item->set__gender(user && user->sex == 1 ? roomserver::man_type : roomserver::woman_type);
        item->set__channel_manage_level(manager.level);
        item->set__calias(user ? user->nickName : std::string());
        item->set__lumoid(user ? user->lumoid : 0);
    }
    answer(connection, frame, kStatusOk, reply);
}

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
    const roomserver::user_info profile = roomUserInfo(*anchor, nullptr);
    reply.set__anchor_calias(anchor->nickName);
    reply.set__anchor_rear_light_icon(profile._rear_light_icon());
    reply.set__anchor_type(profile._anchor_type());
    reply.set__anchor_grow_level(anchor->anchorLevel);
    reply.set__anchor_header_pic_id(anchor->avatar);
    reply.set__person_explanation(anchor->sign);
    reply.set__lumoid(anchor->lumoid);
    answer(connection, frame, kStatusOk, reply);
}

void RoomService::controlTable(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::level_control_list reply;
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
    reply.set__type(0);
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
    answer(connection, frame, kStatusOk, reply);
}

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

void RoomService::expendTopUsers(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::cmd_req request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::expend_top_user_list reply;
    reply.set__channel_id(request._channel_id());
    answer(connection, frame, kStatusOk, reply);
}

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
    reply.set__time(ServiceState::now());
    answer(connection, frame, kStatusOk, reply);
}

void RoomService::supportTeams(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::cmd_req request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::supporting_team_list reply;
    reply.set__ancher_uid(request._uid2());
    answer(connection, frame, kStatusOk, reply);
}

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
    answer(connection, frame, kStatusOk, reply);
}

void RoomService::collections(Session& session, FrameConnection& connection, const Frame& frame)
{
    roomserver::user_collection_channel reply;
    reply.set__uid(session.userId);
    answer(connection, frame, kStatusOk, reply);
}

void RoomService::visitRecords(Session& session, FrameConnection& connection, const Frame& frame)
{
    roomserver::user_visit_record_list reply;
    reply.set__uid(session.userId);
    for (const Visit& visit : m_state.visits(session.userId)) {
        const SeedRoom* room = m_state.seed().room(visit.roomId);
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
    reply.set__uid(session.userId);
    answer(connection, frame, kStatusOk, reply);
}

} // namespace kora::localservice
