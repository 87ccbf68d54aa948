#pragma once

// What the instant-messaging handlers share: the bounds of the texts they
// keep and the result part of their answers and notices.

#include "terminal_protocol.pb.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kora::localservice::im {

// Longest names (branches, groups, remarks) and texts (introductions,
// notices, verification messages) kept, in bytes of UTF-8.
constexpr std::size_t kMaxNameBytes = 63;
constexpr std::size_t kMaxTextBytes = 255;

inline void addResult(TerminalProtocol::Result* result, std::uint32_t code, const std::string& msg)
{
    result->set_code(code);
    result->set_msg(msg);
}

} // namespace kora::localservice::im
