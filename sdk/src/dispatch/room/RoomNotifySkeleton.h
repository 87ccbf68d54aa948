#pragma once

// The one decoding path of every room notification: parse the message bytes
// completely, fill the head from the group message, fill the rest, call the
// receiver's operation with the record, 0 and a null text, then free the
// lists. Each notification only supplies its message, record, fill and
// operation.

#include "IKoraCallBackNotify.h"
#include "RoomNotifyRecords.h"
#include "dispatch/room/ListStore.h"
#include "dispatch/room/MessageArena.h"
#include "dispatch/room/RoomNotifyDecoder.h"
#include "transport/NotifyGate.h"

#include <cstring>

namespace kora::dispatch::room {

inline constexpr const char kNotifyNoHandler[] = "do not find notify handler";
inline constexpr const char kNotifyUnparsable[] = "can not parse notify message";

void reportNotifyError(const Context& context, const RoomNotifyEnvelope& envelope,
                       const char* text);

template <typename Record>
using NotifyOperation = void (IKoraCallBackNotify::*)(const Record&, int, const char*);

template <typename Message, typename Record>
using NotifyFill = void (*)(const Message&, Record&, ListStore&);

// Decodes one notification whose message is `Message` into a `Record`.
template <typename Message, typename Record, NotifyFill<Message, Record> Fill,
          NotifyOperation<Record> Operation>
int decodeNotify(const Context& context, const RoomNotifyEnvelope& envelope)
{
    MessageArena arena;
    const Message* message = arena.parse<Message>(envelope.payload, envelope.payload_length);
    if (message == nullptr) {
        reportNotifyError(context, envelope, kNotifyUnparsable);
        return 0;
    }
    ListStore lists;
    Record record;
    std::memset(&record, 0, sizeof record);
    record.group_id = envelope.group_id;
    record.from_user_id = envelope.from_user_id;
    record.message_pts = envelope.message_pts;
    Fill(*message, record, lists);
    if (lists.exceeded()) {
        reportNotifyError(context, envelope, kNotifyUnparsable);
        return 0;
    }
    context.notify.call(
        [&](IKoraCallBackNotify& receiver) { (receiver.*Operation)(record, 0, nullptr); });
    return 1;
}

using NotifyDecoder = int (*)(const Context& context, const RoomNotifyEnvelope& envelope);

} // namespace kora::dispatch::room
