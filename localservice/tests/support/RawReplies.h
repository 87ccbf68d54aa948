#pragma once

// Reading a reply off a raw socket, for tests that speak to the service
// byte by byte (hostile or malformed requests an HTTP client would not send).

#include <Poco/Net/StreamSocket.h>

#include <string>

namespace kora::localservice::test {

// What the service sends on `socket` until it has sent `until` (or closes
// the connection, or the socket's receive time-out passes).
std::string receiveUntil(Poco::Net::StreamSocket& socket, const std::string& until);

} // namespace kora::localservice::test
