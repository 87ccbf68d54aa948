// Room answers about gifts and money: sending a gift, account balances, the
// gift document, the gift tables and catalogue, and the car configuration.

#include "dispatch/room/RoomAnswerSkeleton.h"
#include "dispatch/room/RoomFill.h"

namespace kora::dispatch::room {
namespace {

using namespace roomserver;

void fillSendGift(const gift_expand_rsp& m, SendGiftResponse_s& r, ListStore&)
{
    r.uid = m._uid();
    r.remain = m._remain();
    r.currency = m._currency();
}

void fillAccountBalance(const account_info& m, AccountBalance_s& r, ListStore&)
{
    r.remain = m._remain();
    r.currency = m._currency();
}

void fillQueryAccountBalance(const usr_account_query_resp& m, QueryAccountBalanceResponse_s& r,
                             ListStore& lists)
{
    r.uid = m._uid();
    r.account_count = m._info_size();
    // An answer with two balances gives account_count 2 and an array of two remain and currency
    // pairs, each written by fillAccountBalance.
    r.accounts = copyList<AccountBalance_s>(lists, m._info(), fillAccountBalance);
}

// Gives fillGiftDocument the store parameter that decodeAnswer passes to its fill.
void fillGetGift(const global_gift_conf& m, GetGiftResponse_s& r, ListStore&)
{
    fillGiftDocument(m, r);
}

void fillGiftOrder(const global_gift_orderes_info& m, GiftOrderInfo_s& r, ListStore&)
{
    r.gift_id = m._gift_id();
    r.orderes = m._orderes();
}

// copyText is not given the store, so an effect costs the frame's budget no more than its slot in
// the effects array.
void fillGiftEffect(const global_gift_effect_info& m, GiftEffectInfo_s& r, ListStore&)
{
    r.id = m._id();
    copyText(r.effectnum, m._effectnum());
    copyText(r.effectname, m._effectname());
}

void fillGiftGroup(const global_gift_group_info& m, GiftGroupInfo_s& r, ListStore&)
{
    r.id = m._id();
    r.counts = m._counts();
    copyText(r.name, m._name());
    copyText(r.desc, m._desc());
}

void fillGetGlobalGiftConf(const global_gift_conf_response& m, GetGlobalGiftConfResponse_s& r,
                           ListStore& lists)
{
    r.uid = m._uid();
    r.channel_id = m._channel_id();
    // The three lists draw on one budget of 64 MiB for the frame. Once the store has refused one
    // array it refuses the later ones too, and decodeAnswer reports an error instead of delivering
    // a partly filled record.
    r.order_count = m._gift_orderes_size();
    r.orders = copyList<GiftOrderInfo_s>(lists, m._gift_orderes(), fillGiftOrder);
    r.effect_count = m._gift_effects_size();
    r.effects = copyList<GiftEffectInfo_s>(lists, m._gift_effects(), fillGiftEffect);
    r.group_count = m._gift_groups_size();
    r.groups = copyList<GiftGroupInfo_s>(lists, m._gift_groups(), fillGiftGroup);
}

// A catalogue entry holds two lists of its own, taken from the same store.
void fillGlobalGift(const global_gift_info& m, GlobalGiftInfo_s& r, ListStore& lists)
{
    r.id = m._id();
    copyText(r.pid, m._pid());
    r.orderes = m._orderes();
    r.lmoney = m._lmoney();
    r.lticket = m._lticket();
    r.lmetacs = m._lmetacs();
    copyText(r.pic, m._pic());
    copyText(r.pic_gif, m._pic_gif());
    // These arrays are requested while the outer gifts array is being filled, so they are newer in
    // the store and its destructor frees them first. An entry with three groups and two effects
    // adds five 32-bit numbers, 20 bytes, to the frame's total.
    r.group_count = m._group_size();
    r.groups = copyNumbers<std::uint32_t>(lists, m._group());
    r.effect_count = m._effect_size();
    r.effects = copyNumbers<std::uint32_t>(lists, m._effect());
    r.stype = m._stype();
    copyText(r.name, m._name());
    copyText(r.desc, m._desc());
    copyText(r.mpicgif, m._mpicgif());
    copyText(r.selectpic, m._selectpic());
}

void fillGetGlobalGiftInfo(const global_gift_info_response& m, GetGlobalGiftInfoResponse_s& r,
                           ListStore& lists)
{
    r.uid = m._uid();
    r.channel_id = m._channel_id();
    r.gift_count = m._gift_info_size();
    // The same store is passed down to fillGlobalGift, so the budget covers the gift records plus
    // the numbers of every entry. Many gifts can exhaust it even when no single list is large.
    r.gifts = copyList<GlobalGiftInfo_s>(lists, m._gift_info(), fillGlobalGift);
}

void fillGetCarConfig(const global_car_config& m, GetCarConfigResponse_s& r, ListStore&)
{
    // The parsed message lives in decodeAnswer's arena, which lasts through the callback and is
    // released on return. A receiver that needs the text later should copy it.
    r.json = openText(m._json());
}

// A status other than 200 does not stop delivery as long as the body parses. With status 500 the
// receiver gets the record together with flag -1 and the text "error code 500", so it must check
// the flag before relying on the balance.
int HandleSendGift(const Context& context, const char* frame)
{
    return decodeAnswer<gift_expand_rsp, SendGiftResponse_s, &fillSendGift,
                        &IKoraCallBackNotify::OnSendGift>(context, frame);
}

int HandleQueryAccountBalance(const Context& context, const char* frame)
{
    return decodeAnswer<usr_account_query_resp, QueryAccountBalanceResponse_s,
                        &fillQueryAccountBalance, &IKoraCallBackNotify::OnQueryAccountBalance>(
        context, frame);
}

int HandleGetGift(const Context& context, const char* frame)
{
    return decodeAnswer<global_gift_conf, GetGiftResponse_s, &fillGetGift,
                        &IKoraCallBackNotify::OnGetGift>(context, frame);
}

int HandleGetGlobalGiftConf(const Context& context, const char* frame)
{
    return decodeAnswer<global_gift_conf_response, GetGlobalGiftConfResponse_s,
                        &fillGetGlobalGiftConf, &IKoraCallBackNotify::OnGetGlobalGiftConf>(context,
                                                                                           frame);
}

// One exceeded() check after the fill covers the outer array and all inner ones, so the fills need
// no error result of their own.
int HandleGetGlobalGiftInfo(const Context& context, const char* frame)
{
    return decodeAnswer<global_gift_info_response, GetGlobalGiftInfoResponse_s,
                        &fillGetGlobalGiftInfo, &IKoraCallBackNotify::OnGetGlobalGiftInfo>(context,
                                                                                           frame);
}

int HandleGetCarConfig(const Context& context, const char* frame)
{
    return decodeAnswer<global_car_config, GetCarConfigResponse_s, &fillGetCarConfig,
                        &IKoraCallBackNotify::OnGetCarConfig>(context, frame);
}

// A new gift answer needs its fill, its handler and a row here; without the row the handler
// compiles but no frame reaches it.
const Registration kRoomAnswersGiftsRows{
    {Table::Room, 0x300d, &HandleSendGift},
    {Table::Room, 0x303f, &HandleQueryAccountBalance},
    {Table::Room, 0x310d, &HandleGetGift},
    {Table::Room, 0x3056, &HandleGetGlobalGiftConf},
    {Table::Room, 0x3057, &HandleGetGlobalGiftInfo},
    {Table::Room, 0x3041, &HandleGetCarConfig},
};

} // namespace
} // namespace kora::dispatch::room
