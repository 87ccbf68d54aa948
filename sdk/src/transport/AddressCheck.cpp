#include "transport/AddressCheck.h"

#include <arpa/inet.h>

namespace kora {

bool isValidServerAddress(const std::string& ip, std::uint64_t port)
{
    if (port < 1 || port > 65535 || ip.empty() || ip.size() > 15 ||
        ip.find('\0') != std::string::npos) {
        return false;
    }
    in_addr address{};
    // inet_pton takes exactly the dotted-quad form: no host names, no octal
    // or hexadecimal parts, no shortened forms.
    return inet_pton(AF_INET, ip.c_str(), &address) == 1;
}

} // namespace kora
