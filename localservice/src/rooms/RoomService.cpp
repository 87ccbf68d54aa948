/*
 * Serves the room commands of logged-in clients. handle looks up the member function for a frame's
 * command id and calls it with the session; the function reads the request, checks it and answers
 * through answer. The shared ServiceState gives access to the seed, the live rooms and the
 * balances, while RightsTable decides what a manage level may do. Answers to entering, leaving and
 * giving a gift are posted before the notices about them go to the room, so the requester learns
 * the result first. Store failures are caught in one place, in handle.
 */
#include "rooms/RoomService.h"

#include "rooms/MicQueue.h"
#include "rooms/RoomProfiles.h"

#include "roomserver-v1.74.pb.h"

#include "store/ServiceStore.h"

#include <algorithm>

namespace kora::localservice {
namespace {

// Black-list parts hold at most this many entries, whatever a client asks.
constexpr std::uint64_t kMaxPartSize = 1000;
// Used when a client asks for a part size of 0, which also keeps partWindow from dividing by zero.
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
    // The index comes from the client, so it is bounded before the multiplication below, which
    // could overflow. With 450 entries and a size of 200 the bound is 450 / 200 + 1 = 3: index 2
    // gives {400, 50} and index 3 gives {450, 0}.
    if (index >= total / size + 1) {
        return {total, 0};
    }
    const std::size_t first = static_cast<std::size_t>(index * size);
    // Reached when the total is a multiple of the size: 400 entries at size 200 let index 2
    // through, but first is then 400, already the end. An empty list ends here for index 0.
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
    // A negative price marks a currency that gifts are not sold for. sendGift refuses a price
    // below 0, while a price of 0 passes its check.
    default:
        return -1;
    }
}

} // namespace

RoomService::RoomService(ServiceState& state)
    : m_state(state), m_rights(state.seed().controlTableJson())
{
    // Both handle and commands read this table, so a row here is what makes a command served. The
    // member functions share one signature, which lets handle call them all in the same way.
    m_handlers = {
        {0x3001, &RoomService::setChannelInfo},
        {0x3002, &RoomService::setUserInfo},
        {0x3004, &RoomService::setChannelBlackList},
        {0x3007, &RoomService::giveFlowers},
        {0x3008, &RoomService::enterChannel},
        {0x3009, &RoomService::setChannelNotice},
        {0x300a, &RoomService::userBlackList},
        {0x300d, &RoomService::sendGift},
        {0x300e, &RoomService::setLiveNotify},
        {0x3016, &RoomService::giveHeart},
        {0x3017, &RoomService::setManageLevel},
        {0x301e, &RoomService::setCollection},
        {0x3020, &RoomService::setBroadcast},
        {0x3022, &RoomService::collections},
        {0x3023, &RoomService::onlineUsers},
        {0x303e, &RoomService::vipUsers},
        {0x303f, &RoomService::accountBalance},
        {0x3040, &RoomService::kickUser},
        {0x3041, &RoomService::carConfig},
        {0x3043, &RoomService::freeVoiceUsers},
        {0x3044, &RoomService::requestFreeVoice},
        {0x3050, &RoomService::notifyLiveStart},
        {0x3051, &RoomService::shoutTrumpet},
        {0x3052, &RoomService::limitUsers},
        {0x3053, &RoomService::setLimitUser},
        {0x3054, &RoomService::writeLimit},
        {0x3055, &RoomService::setWriteLimit},
        {0x3056, &RoomService::giftConfig},
        {0x3057, &RoomService::giftInfo},
        {0x3058, &RoomService::vestLevel},
        {0x3059, &RoomService::vipLevel},
        {0x3062, &RoomService::nobleLevel},
        {0x3063, &RoomService::anchorLevel},
        {0x3101, &RoomService::channelManagers},
        {0x3102, &RoomService::showUserInfo},
        {0x3103, &RoomService::channelInfo},
        {0x3104, &RoomService::channelBlackList},
        {0x3107, &RoomService::amusementTask},
        {0x3108, &RoomService::exitChannel},
        {0x3109, &RoomService::channelNotice},
        {0x310c, &RoomService::micState},
        {0x310d, &RoomService::giftCatalogue},
        {0x3110, &RoomService::supportTeams},
        {0x3112, &RoomService::anchorInfo},
        {0x3119, &RoomService::controlTable},
        {0x311b, &RoomService::expendTopUsers},
        {0x311c, &RoomService::visitRecords},
        {0x311f, &RoomService::intimate},
        {0x3120, &RoomService::unionChannels},
        {0x3121, &RoomService::setUserBlackList},
        {0x3501, &RoomService::controlMenuMic},
        {0x3502, &RoomService::micQueue},
        {0x3503, &RoomService::controlMicQueue},
    };
}

std::vector<std::uint16_t> RoomService::commands() const
{
    // Taken from the handler table itself, so the list cannot name a command that handle does not
    // find.
    std::vector<std::uint16_t> served;
    for (const auto& entry : m_handlers) {
        served.push_back(entry.first);
    }
    return served;
}

// True means that the frame has been dealt with, even if by a refusal. False means that the
// command has no handler here and nothing was posted, so the caller can still act on the frame.
bool RoomService::handle(Session* session, FrameConnection& connection, const Frame& frame)
{
    const auto it = m_handlers.find(frame.header.commandId);
    if (it == m_handlers.end()) {
        return false;
    }
    // Handlers take the session by reference, so a connection without one has to stop here.
    if (!session) {
        refuse(connection, frame, kNotLoggedIn);
        return true;
    }
    // A handler that saves must do so before it posts its answer. If a StoreError came afterwards,
    // the catch below would post a second answer to the same request.
    try {
        (this->*(it->second))(*session, connection, frame);
    } catch (const StoreError& e) {
        // Nothing was acknowledged: the change did not happen.
        noteStoreFailure(connection.log(), e);
        answerCommand(connection, frame, kStoreFailed, session->userId, session->roomId);
    }
    return true;
}

void RoomService::answerCommand(FrameConnection& connection, const Frame& request,
                                std::uint16_t status, std::uint64_t uid, std::uint64_t channelId,
                                std::uint64_t anchorId)
{
    roomserver::cmd_resp reply;
    reply.set__uid(uid);
    reply.set__channel_id(channelId);
    reply.set__ancher_uid(anchorId);
    // The body repeats the outcome of the frame's status: 0 for success, otherwise the status
    // itself.
    reply.set__process_flag(status == kStatusOk ? 0 : status);
    answer(connection, request, status, reply);
}

// Looks at the user's own level alone; mayManage adds the comparison with a target.
bool RoomService::mayUse(std::uint64_t roomId, std::uint64_t userId, Right right) const
{
    return m_rights.grants(m_state.manageLevel(roomId, userId), right);
}

bool RoomService::mayManage(std::uint64_t roomId, std::uint64_t operatorId, std::uint64_t targetId,
                            Right right) const
{
    const std::uint32_t own = m_state.manageLevel(roomId, operatorId);
    const std::uint32_t target = m_state.manageLevel(roomId, targetId);
    // The operator's level must be strictly higher, so two managers of level 2 cannot act on each
    // other. manage_level_ow is excluded separately, so even an operator with a higher number
    // cannot act on a user of that level.
    return m_rights.grants(own, right) && operatorId != targetId && own > target &&
           target != roomserver::manage_level_ow;
}

std::uint16_t RoomService::sanctionStatus(const Session& session, std::uint64_t roomId,
                                          std::uint64_t operatorId, std::uint64_t targetId,
                                          Right right) const
{
    // Checked before the rights, so an unknown room or target gives kNotFound whatever the
    // operator's level is.
    if (!m_state.seed().room(roomId) || !m_state.seed().user(targetId)) {
        return kNotFound;
    }
    // The operator passed in must be the session's own user; nobody can act under the id of a
    // manager.
    if (operatorId != session.userId || !mayManage(roomId, session.userId, targetId, right)) {
        return kForbidden;
    }
    return kStatusOk;
}

void RoomService::saveRoom(std::uint64_t roomId)
{
    // An id without a room is passed over silently, so the caller cannot tell from this call that
    // nothing was saved.
    if (const SeedRoom* room = m_state.seed().room(roomId)) {
        m_state.store().saveRoom(*room);
    }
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
    // Holds `reply` by reference, so a refusal carries the ids and the time filled in above. The
    // status goes into the body as well as into the frame.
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
    // A kicked user stays out until the kick's time is over; the client
    // reads status 451 as "kicked out of this channel".
    RoomLive& live = m_state.live(room->id);
    const auto kicked = live.kickedUntil.find(session.userId);
    // A kick whose time has come is erased, so the test below finds just those still running. A
    // kick until 1000 keeps the user out at 999 and no longer at 1000.
    if (kicked != live.kickedUntil.end() && kicked->second <= ServiceState::now()) {
        live.kickedUntil.erase(kicked);
    }
    // Both reasons give the same status. The refusal comes before leaveRoom, so the user stays in
    // the room he was in.
    if (isBlackListed(*room, session.userId) || live.kickedUntil.count(session.userId)) {
        refuseEntry(kBlackListed);
        return;
    }
    // Entering the room one is already in succeeds without a change: no leaving, no entry notice
    // and no second turn at the seeded queue.
    const bool alreadyInside = session.roomId == room->id;
    if (!alreadyInside) {
        // A user is in one room at a time, so the old room is left, with its own notices, before
        // the new one is joined.
        leaveRoom(m_state, session, session.userId, roomserver::close_default);
        m_state.addToRoom(session, room->id);
    }
    reply.set__errno(0);
    answer(connection, frame, kStatusOk, reply);
    if (!alreadyInside) {
        // Follows addToRoom, so the count includes the newcomer. The queue comes after the entry
        // notice, so the room hears of the user before it sees him queued.
        announceEntry(m_state, *room, *m_state.seed().user(session.userId));
        joinSeededQueue(m_state, room->id, session.userId);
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
    // Echoed to the client but not used to choose who leaves: that is the session's own user.
    reply.set__by_operator_uid(request._by_operator_uid());
    reply.set__close_type_(request._close_type_());
    if (request._operator_uid() != session.userId) {
        answer(connection, frame, kForbidden, reply);
        return;
    }
    // The room named must be the present one, so an exit for a room already left does not take the
    // user out of the next one.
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
    // A part past the end has size 0, so the client gets an empty list with a success status.
    const auto window = partWindow(request._index(), request._singlepack_count(),
                                   room->blackList.size());
    for (std::size_t i = window.first; i < window.first + window.second; ++i) {
        const SeedBlackListEntry& entry = room->blackList[i];
        const SeedUser* listed = m_state.seed().user(entry.userId);
        const SeedUser* owner = m_state.seed().user(room->anchor);
        roomserver::hacker_user* item = reply.add__hacker_u();
        // A row names the room's anchor as the one whose list this is. If the seed does not know
        // the anchor or the listed user, the row is still sent, with an empty name and a lumoid of
        // 0 for that user.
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
    // Set before the checks, so that a refusal also tells the client its current balance.
    reply.set__remain(m_state.balance(session.userId, request._currency()));
    auto refuseGift = [&](std::uint16_t status) { answer(connection, frame, status, reply); };

    if (request._uid() != session.userId) {
        refuseGift(kForbidden);
        return;
    }
    if (!m_state.budgets().allow(session.userId, Budget::Gifts)) {
        refuseGift(kTooMany);
        return;
    }
    const SeedRoom* room = m_state.seed().room(request._channel_id());
    // The giver must be inside the room the gift is meant for, not merely name one that exists.
    if (!room || session.roomId != room->id) {
        refuseGift(kNotFound);
        return;
    }
    const SeedGift* gift = m_state.seed().gift(request._gift_id());
    const SeedUser* anchor = m_state.seed().user(request._ancher_uid());
    // An unknown gift and a currency without a price both end up as -1, and the check below turns
    // them away together with a gift to oneself and a count of 0.
    const double price = gift ? giftPrice(*gift, request._currency()) : -1;
    if (!gift || !anchor || anchor->id == session.userId || price < 0 || request._count() == 0) {
        refuseGift(kBadRequest);
        return;
    }
    // Stands last among the checks because it takes the payment: from here on the gift is not
    // refused any more. A price of 2.5 and a count of 4 ask for 10.
    if (!m_state.spend(session.userId, request._currency(), price * request._count())) {
        refuseGift(kPaymentRequired);
        return;
    }
    // Read again, because the value set at the top dates from before the payment.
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

    // The gift counts towards the giver's place in the room's ranking.
    RoomLive& live = m_state.live(room->id);
    // A reference into the live room, so the addition is kept there and both notices below carry
    // the total with this gift included.
    std::uint64_t& sum = live.spending[giver.id];
    // The cast drops a fraction: 3 gifts at 2.5 cost 7.5 and add 7.
    sum += static_cast<std::uint64_t>(price * request._count());
    roomserver::expend_top_user place;
    place.set__uid(giver.id);
    place.set__channel_id(room->id);
    place.set__ancher_uid(anchor->id);
    place.set__expend_kb_sum(sum);
    place.set__noble_level(roomUserInfo(giver, room)._noble_level());
    place.set__guard_level(0);
    place.set__calias(giver.nickName);
    place.set__lumoid(giver.lumoid);
    place.set__ancher_calias(anchor->nickName);
    place.set__ancher_lumoid(anchor->lumoid);
    m_state.notifyRoom(room->id, giver.id, RoomNotice::ExpendTopUserChange, place);
    roomserver::change_supporting_team team;
    team.set__ancher_uid(anchor->id);
    team.set__user_id(giver.id);
    team.set__calias(giver.nickName);
    team.set__lumoid(giver.lumoid);
    // Levels start at 1 and rise with each full 100 of the total: 99 gives level 1, 100 gives
    // level 2 and 250 gives level 3.
    team.set__intimate_level(static_cast<std::uint32_t>(1 + sum / 100));
    team.set__intimate_value(static_cast<std::uint32_t>(sum));
    m_state.notifyRoom(room->id, giver.id, RoomNotice::ChangeSupportingTeam, team);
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
        // Currency 0 asks for all accounts. A currency the user has no account in leaves the list
        // empty, which is still answered as a success.
        if (request._currency() == 0 || request._currency() == account.first) {
            roomserver::account_info* info = reply.add__info();
            info->set__remain(account.second);
            info->set__currency(account.first);
        }
    }
    answer(connection, frame, kStatusOk, reply);
}

} // namespace kora::localservice
