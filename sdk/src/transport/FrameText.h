#pragma once

// The text that names a frame in the SDK log and in OnLog:
// "<verb> command_id=0x<hex> request_id=<n> size=<body length>." (the verb is
// "send" or "recv"). Built for every frame, so without printf.

#include "transport/PacketHeader.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace kora {

struct FrameText
{
    char text[96];
    std::size_t length = 0;

    FrameText(std::string_view verb, const PacketHeader& header)
    {
        char* out = text;
        char* const end = text + sizeof text - 1;
        auto put = [&](std::string_view part) {
            std::memcpy(out, part.data(), part.size());
            out += part.size();
        };
        put(verb);
        put(" command_id=0x");
        out = std::to_chars(out, end, static_cast<unsigned>(header.commandId), 16).ptr;
        put(" request_id=");
        out = std::to_chars(out, end, static_cast<unsigned>(header.sequence)).ptr;
        put(" size=");
        out = std::to_chars(out, end, static_cast<unsigned>(header.bodyLength)).ptr;
        put(".");
        *out = '\0';
        length = static_cast<std::size_t>(out - text);
    }

    std::string_view view() const { return std::string_view(text, length); }
};

} // namespace kora
