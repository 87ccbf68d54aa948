#pragma once

// Frames as the service writes them: the client's 24-byte header followed by
// a protobuf body. Answers copy the request's sequence number; pushes carry
// the service's own counter.

#include "transport/PacketHeader.h"

#include <google/protobuf/message_lite.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace kora::localservice {

// One received frame: the header as read from the wire and exactly
// header.bodyLength body bytes.
struct Frame
{
    PacketHeader header{};
    std::string body;
    // The body read as the request of its command before the handler takes
    // the state lock (see readRequestBody): set when it parsed and its lists
    // are within their bounds; `refused` when it did not or they are not.
    // Neither for a command whose body is not read there.
    std::shared_ptr<google::protobuf::MessageLite> request{};
    bool refused = false;
};

// A whole frame: header (constant bytes as the client writes them) + body.
std::string encodeFrame(std::uint16_t commandId, std::uint8_t kind, std::uint32_t sequence,
                        std::uint16_t status, const std::string& body = std::string());
std::string encodeFrame(std::uint16_t commandId, std::uint8_t kind, std::uint32_t sequence,
                        std::uint16_t status, const google::protobuf::MessageLite& body);

// The answer to `request`: same command id and sequence number, kind 2.
std::string encodeAnswer(const Frame& request, std::uint16_t status,
                         const google::protobuf::MessageLite& body);
std::string encodeAnswer(const Frame& request, std::uint16_t status,
                         const std::string& body = std::string());

// A server push (kind 9) with the next number of the service's own counter.
std::string encodePush(std::uint16_t commandId, const google::protobuf::MessageLite& body);

// A push frame of `body` bytes already serialised, numbered 0: for one
// message going to many peers, each copy then numbered by stampPush().
std::string encodePushTemplate(std::uint16_t commandId, const std::string& body);
// A copy of `pushTemplate` with the next number of the service's counter.
std::string stampPush(const std::string& pushTemplate);
// The same copy appended to `frames`.
void appendPush(std::string& frames, const std::string& pushTemplate);

// Parses `frame.body` into `message` (every required field present),
// quietly: a body that does not parse is the peer's fault, answered by the
// caller, and no line of the protobuf library's.
bool parseBodyNow(const Frame& frame, google::protobuf::MessageLite& message);

// The frame's request into `message`: the one read before the state lock
// was taken (moved out, so once per frame), or, for a frame that was not
// read that way, parsed now. False when the body does not parse or was
// refused for its lists.
template <typename Message>
bool parseBody(const Frame& frame, Message& message)
{
    if (frame.refused) {
        return false;
    }
    if (!frame.request) {
        return parseBodyNow(frame, message);
    }
    auto* read = dynamic_cast<Message*>(frame.request.get());
    if (!read) {
        // The request table names another message for this command than its
        // handler reads: a fault of the service, not of the peer.
        throw std::logic_error("the body of command " + std::to_string(frame.header.commandId)
                               + " was read as " + frame.request->GetTypeName() + ", not as "
                               + message.GetTypeName());
    }
    message.Swap(read);
    return true;
}

} // namespace kora::localservice
