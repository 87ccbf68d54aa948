#pragma once

#include <cstdint>
#include <string>

namespace kora {

// A server address received from the server is used only when it is a
// numeric IPv4 address (four dotted decimal parts) and the port lies in
// 1..65535.
bool isValidServerAddress(const std::string& ip, std::uint64_t port);

} // namespace kora
