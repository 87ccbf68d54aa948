#pragma once

// Frames as the service writes them: the client's 24-byte header followed by
// a protobuf body. Answers copy the request's sequence number; pushes carry
// the service's own counter.

#include "transport/PacketHeader.h"

#include <cstdint>
#include <string>

namespace google::protobuf {
class MessageLite;
}

namespace kora::localservice {

// One received frame: the header as read from the wire and exactly
// header.bodyLength body bytes.
struct Frame
{
    PacketHeader header{};
    std::string body;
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
bool parseBody(const Frame& frame, google::protobuf::MessageLite& message);

} // namespace kora::localservice
