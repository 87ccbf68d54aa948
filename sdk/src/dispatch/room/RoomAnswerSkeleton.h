#pragma once

// The one decoding path of every room-server answer: parse the body
// completely as the answer's message, fill the record, call the receiver's
// operation with the record, the frame's sequence number, the error flag (0
// for status 200, otherwise -1) and the text "error code <status>", then free
// the lists. A body that does not parse (or whose lists would exceed the
// frame's budget) reaches only OnCmdResponseError with "can not parse
// response". Each answer only supplies its message, record, fill and
// operation, and registers its decoder for its command id in the room table.

#include "IKoraCallBackNotify.h"
#include "RoomAnswerRecords.h"
#include "dispatch/FrameView.h"
#include "dispatch/HandlerRegistry.h"
#include "dispatch/room/ListStore.h"
#include "dispatch/room/MessageArena.h"
#include "transport/NotifyGate.h"

#include <cstring>

namespace kora::dispatch::room {

inline constexpr const char kAnswerUnparsable[] = "can not parse response";

// "error code <status>" as a zero-terminated text of at most 127 bytes.
struct StatusText
{
    explicit StatusText(std::uint16_t status);
    char text[128];
};

// The error flag of an answer: 0 for status 200, otherwise -1.
inline int errorFlag(std::uint16_t status)
{
    return status == kStatusOk ? 0 : -1;
}

void reportAnswerError(const Context& context, const PacketHeader& header);

template <typename Record>
using AnswerOperation = void (IKoraCallBackNotify::*)(const Record&, int, int, const char*);

template <typename Message, typename Record>
using AnswerFill = void (*)(const Message&, Record&, ListStore&);

// Decodes one answer whose body is a `Message` into a `Record`.
template <typename Message, typename Record, AnswerFill<Message, Record> Fill,
          AnswerOperation<Record> Operation>
int decodeAnswer(const Context& context, const char* frame)
{
    const FrameView view(frame);
    MessageArena arena;
    const Message* message = arena.parse<Message>(view.body, view.header.bodyLength);
    if (message == nullptr) {
        reportAnswerError(context, view.header);
        return 0;
    }
    ListStore lists;
    Record record;
    std::memset(&record, 0, sizeof record);
    Fill(*message, record, lists);
    if (lists.exceeded()) {
        reportAnswerError(context, view.header);
        return 0;
    }
    const StatusText status(view.header.status);
    const int flag = errorFlag(view.header.status);
    context.notify.call([&](IKoraCallBackNotify& receiver) {
        (receiver.*Operation)(record, view.seq(), flag, status.text);
    });
    return 1;
}

// Decodes an answer told by its status alone: the body is not read and the
// empty record goes out whatever the body holds.
template <typename Record, AnswerOperation<Record> Operation>
int decodeStatusAnswer(const Context& context, const char* frame)
{
    const FrameView view(frame);
    Record record;
    std::memset(&record, 0, sizeof record);
    const StatusText status(view.header.status);
    const int flag = errorFlag(view.header.status);
    context.notify.call([&](IKoraCallBackNotify& receiver) {
        (receiver.*Operation)(record, view.seq(), flag, status.text);
    });
    return 1;
}

} // namespace kora::dispatch::room
