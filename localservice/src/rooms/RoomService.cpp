#include "rooms/RoomService.h"

#include "rooms/RoomProfiles.h"

#include "roomserver-v1.74.pb.h"

#include <algorithm>

namespace kora::localservice {
namespace {

// Black-list parts hold at most this many entries, whatever a client asks.
constexpr std::uint64_t kMaxPartSize = 1000;
constexpr std::uint64_t kDefaultPartSize = 200;

bool isBlackListed(const SeedRoom& room, std::uint64_t userId)
{
    return std::any_of(room.blackList.begin(), room.blackList.end(),
                       [userId](const SeedBlackListEntry& entry) { return entry.userId == userId; });
}

// The first entry and the size of part `index` of a list of `total` entries.
std::pair<std::size_t, std::size_t> partWindow(std::uint64_t index, std::uint64_t partSize,
                                               std::size_t total)
{
    const std::uint64_t size = partSize == 0 ? kDefaultPartSize : std::min(partSize, kMaxPartSize);
    if (index >= total / size + 1) {
        return {total, 0};
    }
    const std::size_t first = static_cast<std::size_t>(index * size);
    if (first >= total) {
        return {total, 0};
    }
    return {first, std::min<std::size_t>(static_cast<std::size_t>(size), total - first)};
}

double giftPrice(const SeedGift& gift, std::uint32_t currency)
{
    switch (currency) {
    case roomserver::currency_L_coin:
        return gift.priceCoin;
    case roomserver::currency_L_bond:
        return gift.priceTicket;
    default:
        return -1;
    }
}

} // namespace

RoomService::RoomService(ServiceState& state)
    : m_state(state)
{
    m_handlers = {
        {0x3008, &RoomService::enterChannel},
        {0x3108, &RoomService::exitChannel},
        {0x3104, &RoomService::channelBlackList},
        {0x300d, &RoomService::sendGift},
        {0x303f, &RoomService::accountBalance},
        {0x3102, &RoomService::showUserInfo},
        {0x3023, &RoomService::onlineUsers},
        {0x310d, &RoomService::giftCatalogue},
        {0x310c, &RoomService::micState},
        {0x3502, &RoomService::micQueue},
        {0x3103, &RoomService::channelInfo},
        {0x3109, &RoomService::channelNotice},
        {0x3101, &RoomService::channelManagers},
        {0x3112, &RoomService::anchorInfo},
        {0x3119, &RoomService::controlTable},
        {0x3054, &RoomService::writeLimit},
        {0x3052, &RoomService::limitUsers},
        {0x303e, &RoomService::vipUsers},
        {0x311b, &RoomService::expendTopUsers},
        {0x3041, &RoomService::carConfig},
        {0x3107, &RoomService::amusementTask},
        {0x3110, &RoomService::supportTeams},
        {0x311f, &RoomService::intimate},
        {0x300a, &RoomService::userBlackList},
        {0x3022, &RoomService::collections},
        {0x311c, &RoomService::visitRecords},
        {0x3120, &RoomService::unionChannels},
        // Settings, profiles, black lists, subscriptions and collections stay
        // as the seed has them: these are answered, and refused.
        {0x3001, &RoomService::refuseChange},
        {0x3002, &RoomService::refuseChange},
        {0x3004, &RoomService::refuseChange},
        {0x3009, &RoomService::refuseChange},
        {0x300e, &RoomService::refuseChange},
        {0x3017, &RoomService::refuseChange},
        {0x301e, &RoomService::refuseChange},
        {0x3121, &RoomService::refuseChange},
    };
}

bool RoomService::handle(Session* session, FrameConnection& connection, const Frame& frame)
{
    const auto it = m_handlers.find(frame.header.commandId);
    if (it == m_handlers.end()) {
        return false;
    }
    if (!session) {
        refuse(connection, frame, kNotLoggedIn);
        return true;
    }
    (this->*(it->second))(*session, connection, frame);
    return true;
}

void RoomService::answer(FrameConnection& connection, const Frame& request, std::uint16_t status,
                         const google::protobuf::MessageLite& body)
{
    connection.post(encodeAnswer(request, status, body));
}

void RoomService::refuse(FrameConnection& connection, const Frame& request, std::uint16_t status)
{
    // No body: the client reports the status as an answer it cannot read.
    connection.post(encodeAnswer(request, status));
}

void RoomService::enterChannel(Session& session, FrameConnection& connection, const Frame& frame)
{
    roomserver::enter_info request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::enter_info_resp reply;
    reply.set__uid(request._uid());
    reply.set__channel_id(request._channel_id());
    reply.set__sys_timer(ServiceState::now());
    auto refuseEntry = [&](std::uint16_t status) {
        reply.set__errno(status);
        answer(connection, frame, status, reply);
    };
    if (request._uid() != session.userId) {
        refuseEntry(kForbidden);
        return;
    }
    const SeedRoom* room = m_state.seed().room(request._channel_id());
    if (!room) {
        refuseEntry(kNotFound);
        return;
    }
    if (isBlackListed(*room, session.userId)) {
        refuseEntry(kBlackListed);
        return;
    }
    const bool alreadyInside = session.roomId == room->id;
    if (!alreadyInside) {
        leaveRoom(m_state, session, session.userId, roomserver::close_default);
        m_state.addToRoom(session, room->id);
    }
    reply.set__errno(0);
    answer(connection, frame, kStatusOk, reply);
    if (!alreadyInside) {
        announceEntry(m_state, *room, *m_state.seed().user(session.userId));
    }
}

void RoomService::exitChannel(Session& session, FrameConnection& connection, const Frame& frame)
{
    roomserver::user_close request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::user_close_resp reply;
    reply.set__operator_uid(request._operator_uid());
    reply.set__channel_id(request._channel_id());
    reply.set__by_operator_uid(request._by_operator_uid());
    reply.set__close_type_(request._close_type_());
    if (request._operator_uid() != session.userId) {
        answer(connection, frame, kForbidden, reply);
        return;
    }
    if (session.roomId != request._channel_id()) {
        answer(connection, frame, kNotFound, reply);
        return;
    }
    answer(connection, frame, kStatusOk, reply);
    leaveRoom(m_state, session, session.userId, request._close_type_());
}

void RoomService::channelBlackList(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::cmd_req request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::hacker_user_list reply;
    reply.set__channel_id(request._channel_id());
    const SeedRoom* room = m_state.seed().room(request._channel_id());
    if (!room) {
        answer(connection, frame, kNotFound, reply);
        return;
    }
    const auto window = partWindow(request._index(), request._singlepack_count(),
                                   room->blackList.size());
    for (std::size_t i = window.first; i < window.first + window.second; ++i) {
        const SeedBlackListEntry& entry = room->blackList[i];
        const SeedUser* listed = m_state.seed().user(entry.userId);
        const SeedUser* owner = m_state.seed().user(room->anchor);
        roomserver::hacker_user* item = reply.add__hacker_u();
        item->set__uid(room->anchor);
        item->set__calias(owner ? owner->nickName : std::string());
        item->set__lumoid(owner ? owner->lumoid : 0);
        item->set__channel_id(room->id);
        item->set__hacker_u(entry.userId);
        item->set__hacker_calias(listed ? listed->nickName : std::string());
        item->set__hacker_lumoid(listed ? listed->lumoid : 0);
        item->set__set_opt(1);
        item->set__why(entry.why);
    }
    answer(connection, frame, kStatusOk, reply);
}

void RoomService::sendGift(Session& session, FrameConnection& connection, const Frame& frame)
{
    roomserver::gift_expand_req request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::gift_expand_rsp reply;
    reply.set__uid(request._uid());
    reply.set__currency(request._currency());
    reply.set__remain(m_state.balance(session.userId, request._currency()));
    auto refuseGift = [&](std::uint16_t status) { answer(connection, frame, status, reply); };

    if (request._uid() != session.userId) {
        refuseGift(kForbidden);
        return;
    }
    const SeedRoom* room = m_state.seed().room(request._channel_id());
    if (!room || session.roomId != room->id) {
        refuseGift(kNotFound);
        return;
    }
    const SeedGift* gift = m_state.seed().gift(request._gift_id());
    const SeedUser* anchor = m_state.seed().user(request._ancher_uid());
    const double price = gift ? giftPrice(*gift, request._currency()) : -1;
    if (!gift || !anchor || anchor->id == session.userId || price < 0 || request._count() == 0) {
        refuseGift(kBadRequest);
        return;
    }
    if (!m_state.spend(session.userId, request._currency(), price * request._count())) {
        refuseGift(kPaymentRequired);
        return;
    }
    reply.set__remain(m_state.balance(session.userId, request._currency()));
    answer(connection, frame, kStatusOk, reply);

    const SeedUser& giver = *m_state.seed().user(session.userId);
    roomserver::purchase_action_broadcast notice;
    notice.set__uid(giver.id);
    notice.set__calias(giver.nickName);
    notice.set__lumoid(giver.lumoid);
    notice.set__usr_noble_level(roomUserInfo(giver, room)._noble_level());
    notice.set__ancher_uid(anchor->id);
    notice.set__ancher_calias(anchor->nickName);
    notice.set__ancher_lumoid(anchor->lumoid);
    notice.set__gift_id(gift->id);
    notice.set__count(request._count());
    notice.set__channel_id(room->id);
    notice.set__continus_pay(false);
    notice.set__continue_count(request._count());
    // The giver sees its own gift in the room's gift area too.
    m_state.notifyRoom(room->id, giver.id, RoomNotice::SendGift, notice);
}

void RoomService::refuseChange(Session& session, FrameConnection& connection, const Frame& frame)
{
    roomserver::cmd_resp reply;
    reply.set__uid(session.userId);
    reply.set__channel_id(session.roomId);
    reply.set__process_flag(0);
    answer(connection, frame, kForbidden, reply);
}

void RoomService::accountBalance(Session& session, FrameConnection& connection, const Frame& frame)
{
    roomserver::usr_account_query_req request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::usr_account_query_resp reply;
    reply.set__uid(request._uid());
    if (request._uid() != session.userId) {
        answer(connection, frame, kForbidden, reply);
        return;
    }
    for (const auto& account : m_state.balances(session.userId)) {
        if (request._currency() == 0 || request._currency() == account.first) {
            roomserver::account_info* info = reply.add__info();
            info->set__remain(account.second);
            info->set__currency(account.first);
        }
    }
    answer(connection, frame, kStatusOk, reply);
}

} // namespace kora::localservice
