/*
 * Lays a 24-byte header in front of a body to make one frame, and reads a body back into a
 * protobuf message. The encoders all end in the string overload of encodeFrame(), which builds the
 * header. An answer takes its number from the request, while a push draws from one counter shared
 * by the whole process, either as it is encoded or when a copy of a template is stamped.
 */
#include "net/FrameCodec.h"

#include "transport/CPacketBuilder.h"

#include <google/protobuf/message_lite.h>

#include <atomic>
#include <cstddef>
#include <cstring>

namespace kora::localservice {
namespace {

// Numbers start at 1, and 0 is left out: when the 32-bit counter wraps after 4294967295 the sum is
// 0, so the loop draws again and returns 1.
std::uint32_t nextPushSequence()
{
    static std::atomic<std::uint32_t> counter{0};
    for (;;) {
        const std::uint32_t value = counter.fetch_add(1, std::memory_order_relaxed) + 1;
        if (value != 0) {
            return value;
        }
    }
}

} // namespace

std::string encodeFrame(std::uint16_t commandId, std::uint8_t kind, std::uint32_t sequence,
                        std::uint16_t status, const std::string& body)
{
    PacketHeader header{};
    // The builder writes the magic and the constant bytes exactly as the
    // client does; the number it draws is replaced by ours.
    CPacketBuilder().MakeHeader(&header, static_cast<std::uint32_t>(body.size()), commandId, kind);
    header.sequence = sequence;
    header.status = status;
    std::string frame(reinterpret_cast<const char*>(&header), kHeaderSize);
    frame += body;
    return frame;
}

std::string encodeFrame(std::uint16_t commandId, std::uint8_t kind, std::uint32_t sequence,
                        std::uint16_t status, const google::protobuf::MessageLite& body)
{
    return encodeFrame(commandId, kind, sequence, status, body.SerializeAsString());
}

std::string encodeAnswer(const Frame& request, std::uint16_t status,
                         const google::protobuf::MessageLite& body)
{
    return encodeFrame(request.header.commandId, FrameKind::Answer, request.header.sequence,
                       status, body);
}

std::string encodeAnswer(const Frame& request, std::uint16_t status, const std::string& body)
{
    return encodeFrame(request.header.commandId, FrameKind::Answer, request.header.sequence,
                       status, body);
}

std::string encodePush(std::uint16_t commandId, const google::protobuf::MessageLite& body)
{
    return encodeFrame(commandId, FrameKind::Push, nextPushSequence(), kStatusOk, body);
}

std::string encodePushTemplate(std::uint16_t commandId, const std::string& body)
{
    return encodeFrame(commandId, FrameKind::Push, 0, kStatusOk, body);
}

void appendPush(std::string& frames, const std::string& pushTemplate)
{
    // Taken before the append, because it is where the new copy's header starts: behind one frame
    // with a 10-byte body that is 34.
    const std::size_t at = frames.size();
    frames += pushTemplate;
    const std::uint32_t sequence = nextPushSequence();
    // Copied bytewise, since `at` can be any offset and the field need not be aligned there. The
    // template must hold at least a whole header.
    std::memcpy(frames.data() + at + offsetof(PacketHeader, sequence), &sequence, sizeof sequence);
}

std::string stampPush(const std::string& pushTemplate)
{
    std::string frame;
    appendPush(frame, pushTemplate);
    return frame;
}

bool parseBodyNow(const Frame& frame, google::protobuf::MessageLite& message)
{
    // ParseFromString would also parse, but writes a line to the log for
    // every body without its required fields: one per frame a peer sends.
    return message.ParsePartialFromString(frame.body) && message.IsInitialized();
}

} // namespace kora::localservice
