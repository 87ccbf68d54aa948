// Room notifications that replace a service-wide configuration document:
// gifts, the rights table, cars and the client update configuration.

#include "dispatch/room/RoomFill.h"
#include "dispatch/room/RoomNotifyHandlers.h"
#include "dispatch/room/RoomNotifySkeleton.h"

namespace kora::dispatch::room {
namespace {

using namespace roomserver;

// The whole message goes to fillGiftDocument, which sets the record's gift fields. The unnamed
// ListStore parameter stays because decodeNotify takes the fill as a template argument of type
// NotifyFill, so the signature must match even when no list is built.
void fillSetGift(const global_gift_conf& m, SetGiftNotify_s& r, ListStore&)
{
    fillGiftDocument(m, r);
}

void fillSetControlGlobal(const level_control& m, SetControlGlobalNotify_s& r, ListStore&)
{
    // Text and length must be read from the same message field; pairing one document's text with
    // another's length would mislead the receiver.
    r.json = openText(m._json());
    r.json_length = openLength(m._json());
}

void fillUpdateCarConfig(const global_car_config& m, UpdateCarConfigNotify_s& r, ListStore&)
{
    r.json = openText(m._json());
    r.json_length = openLength(m._json());
}

void fillSetUpdateConfig(const global_update_conf& m, SetUpdateConfigNotify_s& r, ListStore&)
{
    // This message carries its document in _update_json, not in _json as the two fills above do.
    // The two assignments are independent, so their order does not matter.
    r.json_length = openLength(m._update_json());
    r.json = openText(m._update_json());
}

} // namespace

// Returns 1 once the receiver has been called and 0 when decodeNotify has reported the message as
// unparsable.
int HandleNotifySetGift(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<global_gift_conf, SetGiftNotify_s, &fillSetGift,
                        &IKoraCallBackNotify::OnNotifySetGift>(context, envelope);
}

int HandleNotifySetControlGlobal(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<level_control, SetControlGlobalNotify_s, &fillSetControlGlobal,
                        &IKoraCallBackNotify::OnNotifySetControlGlobal>(context, envelope);
}

int HandleNotifyUpdateCarConfig(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<global_car_config, UpdateCarConfigNotify_s, &fillUpdateCarConfig,
                        &IKoraCallBackNotify::OnNotifyUpdateCarConfig>(context, envelope);
}

// The last type in the table, 2100; a later type also needs a new row and a wider range in
// IsRoomNotifyType.
int HandleNotifySetUpdateConfig(const Context& context, const RoomNotifyEnvelope& envelope)
{
    return decodeNotify<global_update_conf, SetUpdateConfigNotify_s, &fillSetUpdateConfig,
                        &IKoraCallBackNotify::OnNotifySetUpdateConfig>(context, envelope);
}

} // namespace kora::dispatch::room
