// The service's configuration tables in the answers of their own requests:
// the gift order, effects and count presets, chosen gifts in full, and the
// rights of one manage level, VIP level, noble level or anchor type.

#include "rooms/RightsTable.h"
#include "rooms/RoomService.h"
#include "util/JsonText.h"

#include <json/json.h>

namespace kora::localservice {
namespace {

// Answers read-only requests about configuration: gift data comes from the typed seed in m_state,
// level rights from a JSON table held by the same seed. Each handler returns at once when
// readRequest fails; after that it echoes the request's ids into the reply and sends one answer on
// whichever path it takes. The four level handlers share a route: tableEntry finds the JSON entry,
// fillLevelEntry copies it into the reply and picks the status, and addRights appends the codes.
// No handler here uses the session.
void addRights(const Json::Value& entry, google::protobuf::RepeatedField<std::uint32_t>& rights)
{
    for (std::uint32_t code : RightsTable::codesOf(entry)) {
        rights.Add(code);
    }
}

// The entry of `section`/`list` of the rights table whose `key` is `value`.
Json::Value tableEntry(const std::string& tableJson, const char* section, const char* list,
                       const char* key, std::uint32_t value)
{
    Json::Value table;
    std::string errors;
    // A table that does not parse, or whose root is not an object, gives the same null as a value
    // that is not listed, so callers answer kNotFound in both cases. The isObject test must come
    // before the lookups by name below.
    if (!parseJson(tableJson, table, errors) || !table.isObject()) {
        return Json::Value();
    }
    // The table is not const, so a missing section or list is created as null by the lookup and
    // the loop simply runs zero times.
    for (const Json::Value& entry : table[section][list]) {
        // Ids are compared as text: the value 4 matches the string "4", but neither "04" nor a
        // bare JSON number 4. The first match wins if an id is listed twice.
        if (entry[key].isString() && entry[key].asString() == std::to_string(value)) {
            // Returned by value, since the table that holds the entry is local and gone after the
            // return.
            return entry;
        }
    }
    return Json::Value();
}

// Fills a level's answer with its entry of the rights table (the name and
// the codes); the status to answer with.
template <typename Reply>
std::uint16_t fillLevelEntry(const Json::Value& entry, Reply& reply)
{
    // Null is how tableEntry reports no match. Name and codes then stay unset, while the uid and
    // level the caller has already echoed still go out with the refusal.
    if (entry.isNull()) {
        return RoomService::kNotFound;
    }
    // A missing name reads as null, which asString turns into an empty string, so an entry without
    // a name still succeeds.
    reply.set__name(entry["name"].asString());
    addRights(entry, *reply.mutable__functionlist());
    return kStatusOk;
}

} // namespace

void RoomService::giftConfig(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::global_gift_conf_request request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::global_gift_conf_response reply;
    reply.set__uid(request._uid());
    reply.set__channel_id(request._channel_id());
    // The order is not stored in the seed: it is the gift's place in gifts() counted from 1, so
    // the third gift gets 3. giftInfo works out the same number another way, and the two must keep
    // the same base.
    std::uint32_t order = 1;
    for (const SeedGift& gift : m_state.seed().gifts()) {
        roomserver::global_gift_orderes_info* item = reply.add__gift_orderes();
        item->set__gift_id(gift.id);
        item->set__orderes(order++);
    }
    for (const SeedGiftEffect& effect : m_state.seed().giftEffects()) {
        roomserver::global_gift_effect_info* item = reply.add__gift_effects();
        item->set__id(effect.id);
        item->set__effectnum(std::to_string(effect.effectNum));
        item->set__effectname(effect.effectName);
    }
    for (const SeedGiftGroup& group : m_state.seed().giftGroups()) {
        roomserver::global_gift_group_info* item = reply.add__gift_groups();
        item->set__id(group.id);
        item->set__counts(group.counts);
        item->set__name(group.name);
        item->set__desc(group.desc);
    }
    answer(connection, frame, kStatusOk, reply);
}

void RoomService::giftInfo(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::global_gift_info_request request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::global_gift_info_response reply;
    reply.set__uid(request._uid());
    reply.set__channel_id(request._channel_id());
    // An empty id list is refused and does not mean "all gifts". A list holding only unknown ids,
    // by contrast, gets kStatusOk with no gifts in it.
    if (request._gift_id_size() == 0) {
        answer(connection, frame, kBadRequest, reply);
        return;
    }
    const auto& gifts = m_state.seed().gifts();
    // The reply follows the order of the request, and an id asked for twice is answered twice.
    for (std::uint32_t id : request._gift_id()) {
        const SeedGift* gift = m_state.seed().gift(id);
        if (!gift) {
            continue; // unknown gifts are left out
        }
        roomserver::global_gift_info* item = reply.add__gift_info();
        item->set__id(gift->id);
        item->set__pid(gift->pid);
        // The distance from the start of gifts() gives the index, so index 4 is sent as 5, as in
        // giftConfig. This needs gift to point into that very array, not at a copy of the element.
        item->set__orderes(static_cast<std::uint32_t>(gift - gifts.data()) + 1);
        item->set__lmoney(gift->priceCoin);
        item->set__lticket(static_cast<std::uint32_t>(gift->priceTicket));
        item->set__lmetacs(gift->metacs);
        item->set__pic(gift->pic);
        item->set__pic_gif(gift->picGif);
        for (std::uint32_t group : gift->groups) {
            item->add__group(group);
        }
        for (std::uint32_t effect : gift->effects) {
            item->add__effect(effect);
        }
        item->set__stype(gift->stype);
        item->set__name(gift->name);
        item->set__desc(gift->desc);
        item->set__mpicgif(gift->mpicGif);
        item->set__selectpic(gift->selectPic);
    }
    answer(connection, frame, kStatusOk, reply);
}

void RoomService::vestLevel(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::level_control_vest_request request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::level_control_vest_responce reply;
    reply.set__uid(request._uid());
    reply.set__manage_level(request._manage_level());
    // Vest entries are found by their "level" member; the other three tables are searched by "id".
    const Json::Value entry = tableEntry(m_state.seed().controlTableJson(), "AllVest", "Vest",
                                         "level", request._manage_level());
    // The icon is set here because fillLevelEntry serves all four reply types and fills only the
    // fields they share.
    if (!entry.isNull()) {
        reply.set__icon(entry["icon"].asString());
    }
    // fillLevelEntry fills the reply while the arguments are evaluated, before answer itself
    // starts to run.
    answer(connection, frame, fillLevelEntry(entry, reply), reply);
}

void RoomService::vipLevel(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::level_control_vip_request request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::level_control_vip_responce reply;
    reply.set__uid(request._uid());
    reply.set__vip_level(request._vip_level());
    const Json::Value entry = tableEntry(m_state.seed().controlTableJson(), "AllVip", "Vip", "id",
                                         request._vip_level());
    // For VIP level 3 this needs an entry whose id is the text "3"; without one the answer is
    // kNotFound with the level echoed and no codes.
    answer(connection, frame, fillLevelEntry(entry, reply), reply);
}

void RoomService::nobleLevel(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::level_control_noble_request request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::level_control_noble_responce reply;
    reply.set__uid(request._uid());
    reply.set__noble_level(request._noble_level());
    const Json::Value entry = tableEntry(m_state.seed().controlTableJson(), "AllNoble", "Noble",
                                         "id", request._noble_level());
    answer(connection, frame, fillLevelEntry(entry, reply), reply);
}

void RoomService::anchorLevel(Session&, FrameConnection& connection, const Frame& frame)
{
    roomserver::level_control_anchor_request request;
    if (!readRequest(connection, frame, request)) {
        return;
    }
    roomserver::level_control_anchor_responce reply;
    reply.set__uid(request._uid());
    reply.set__anchor_type(request._anchor_type());
    const Json::Value entry = tableEntry(m_state.seed().controlTableJson(), "AllAnchor", "Anchor",
                                         "id", request._anchor_type());
    answer(connection, frame, fillLevelEntry(entry, reply), reply);
}

} // namespace kora::localservice
