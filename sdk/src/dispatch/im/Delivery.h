#pragma once

// The shapes that every instant-messaging handler takes: parse the body,
// build a block, acknowledge a push, call one operation of the receiver.
//
//     answerWith(context, frame, &IKoraCallBackNotify::RecvMsg_AddFriendResponse, &fillAddFriend);
//     pushWith(context, frame, &IKoraCallBackNotify::RecvMsg_AddFriendNotify, Ack::Access, &fill);
//     answerStatusOnly(context, frame, &IKoraCallBackNotify::RecvMsg_DeleteFrientResponse);
//
// A body that does not parse, or whose records would not fit the record
// budget, gives no acknowledgement and no callback (result 0).

#include "IKoraCallBackNotify.h"
#include "dispatch/FrameView.h"
#include "dispatch/HandlerRegistry.h"
#include "transport/NotifyGate.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace kora::dispatch::im {

using AnswerOp = void (IKoraCallBackNotify::*)(const char*, int);
using PushOp = void (IKoraCallBackNotify::*)(const char*);

// The connection on which a push is acknowledged.
enum class Ack : std::uint8_t
{
    None,
    Access,
    Transmit,
};

// At most this many bytes of records are built for one frame. A frame of up
// to 2 MiB can announce hundreds of thousands of list elements of several
// kilobytes each; a frame that would need more is treated as unparsable.
constexpr std::size_t kMaxRecordBytes = std::size_t{64} << 20;

// Zero bytes behind the last element of a list block, so that a reader that
// declares the list with one element stays inside the block when it is empty.
constexpr std::size_t kListTail = 32;

// Sends the push acknowledgement on the named connection (nothing for None).
void acknowledge(Ack ack, const PacketHeader& push);

// A list block: its head, `count` elements of `Element`, a zero tail, all in
// one zero-filled piece. Empty (ok() false) when it would pass the budget.
template <typename Element> class ListBlock
{
public:
    ListBlock(std::size_t headSize, std::size_t count) : m_headSize(headSize)
    {
        if (count > (kMaxRecordBytes - headSize - kListTail) / sizeof(Element)) {
            return;
        }
        m_size = headSize + count * sizeof(Element) + kListTail;
        m_bytes = std::make_unique<char[]>(m_size); // value-initialised: zero
    }

    bool ok() const { return m_bytes != nullptr; }
    const char* data() const { return m_bytes.get(); }
    std::size_t size() const { return m_size; }

    // Copies the head part of `record` (its bytes before the element array).
    template <typename Record> void setHead(const Record& record)
    {
        static_assert(sizeof(Record) >= sizeof(Element));
        std::memcpy(m_bytes.get(), &record, m_headSize);
    }

    void setElement(std::size_t index, const Element& element)
    {
        std::memcpy(m_bytes.get() + m_headSize + index * sizeof(Element), &element, sizeof element);
    }

private:
    std::size_t m_headSize;
    std::size_t m_size = 0;
    std::unique_ptr<char[]> m_bytes;
};

// A list block for the entries of `source`, a repeated field of the parsed
// message: the head record filled by `fillHead(head)`, then one element per
// entry, zero-initialised and filled by `fillElement(element, entry)`, in
// message order. `listOffset` is the offset of the element array in Head.
// Empty (ok() false) when it would pass the budget.
template <typename Head, typename Element, typename Repeated, typename FillHead,
          typename FillElement>
ListBlock<Element> makeListBlock(std::size_t listOffset, const Repeated& source, FillHead fillHead,
                                 FillElement fillElement)
{
    ListBlock<Element> list(listOffset, static_cast<std::size_t>(source.size()));
    if (!list.ok()) {
        return list;
    }
    Head head{};
    fillHead(head);
    list.setHead(head);
    for (int i = 0; i < source.size(); ++i) {
        Element element{};
        fillElement(element, source.Get(i));
        list.setElement(static_cast<std::size_t>(i), element);
    }
    return list;
}

// The element filler of a list of plain numbers.
inline void copyNumber(std::uint64_t& element, std::uint64_t entry)
{
    element = entry;
}

// A single block held for one call.
template <typename Block> struct SingleBlock
{
    Block block{};
    bool ok() const { return true; }
    const char* data() const { return reinterpret_cast<const char*>(&block); }
};

// Parses the body as Message, builds the payload with `build(message)` and
// passes it to `op` with the frame's sequence number.
template <typename Message, typename Build>
int deliverAnswer(const Context& context, const char* frame, AnswerOp op, Build build)
{
    const FrameView view(frame);
    Message message;
    if (!view.parse(message)) {
        return 0;
    }
    const auto payload = build(message);
    if (!payload.ok()) {
        return 0;
    }
    context.notify.call([&](IKoraCallBackNotify& n) { (n.*op)(payload.data(), view.seq()); });
    return 1;
}

struct NoTrace
{
    template <typename Payload> void operator()(const Payload&) const {}
};

// Parses the body as Message, builds the payload, acknowledges the push on
// the named connection, runs `trace(payload)` and then passes the payload to
// `op`.
template <typename Message, typename Build, typename Trace = NoTrace>
int deliverPush(const Context& context, const char* frame, PushOp op, Ack ack, Build build,
                Trace trace = Trace())
{
    const FrameView view(frame);
    Message message;
    if (!view.parse(message)) {
        return 0;
    }
    const auto payload = build(message);
    if (!payload.ok()) {
        return 0;
    }
    acknowledge(ack, view.header);
    trace(payload);
    context.notify.call([&](IKoraCallBackNotify& n) { (n.*op)(payload.data()); });
    return 1;
}

// An answer with a single block filled by `fill`.
template <typename Block, typename Message>
int answerWith(const Context& context, const char* frame, AnswerOp op,
               void (*fill)(Block&, const Message&))
{
    return deliverAnswer<Message>(context, frame, op, [fill](const Message& message) {
        SingleBlock<Block> payload;
        fill(payload.block, message);
        return payload;
    });
}

// A push with a single block filled by `fill`.
template <typename Block, typename Message>
int pushWith(const Context& context, const char* frame, PushOp op, Ack ack,
             void (*fill)(Block&, const Message&))
{
    return deliverPush<Message>(context, frame, op, ack, [fill](const Message& message) {
        SingleBlock<Block> payload;
        fill(payload.block, message);
        return payload;
    });
}

// An answer without a body of its own: code 0 and "ok" for status 200,
// otherwise the status and "unknow error". The body is never looked at.
int answerStatusOnly(const Context& context, const char* frame, AnswerOp op);

// Parses a serialised message held in `bytes` (all of them, zero bytes
// included) and passes the block that `fill` builds to `op`: no
// acknowledgement, no sequence number. 0 when the bytes do not parse.
template <typename Block, typename Message>
int replayWith(const Context& context, const std::string& bytes, PushOp op,
               void (*fill)(Block&, const Message&))
{
    Message message;
    if (bytes.size() > static_cast<std::size_t>(INT_MAX) ||
        !message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
        return 0;
    }
    Block block{};
    fill(block, message);
    context.notify.call(
        [&](IKoraCallBackNotify& n) { (n.*op)(reinterpret_cast<const char*>(&block)); });
    return 1;
}

} // namespace kora::dispatch::im
