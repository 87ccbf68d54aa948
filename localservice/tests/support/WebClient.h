#pragma once

// A small web client for tests: requests to the service's web port over
// HTTP or HTTPS, form bodies with a user's session fields, JSON replies.

#include "ServiceHarness.h"

#include <Poco/Net/Context.h>

#include <json/value.h>

#include <cstdint>
#include <string>

namespace kora::localservice::test {

struct HttpReply
{
    int status = 0;
    std::string contentType;
    std::string body;
};

// One request to 127.0.0.1:port; `tls` (a client context) makes it HTTPS.
HttpReply httpRequest(std::uint16_t port, const std::string& method, const std::string& path,
                      const std::string& body = std::string(),
                      Poco::Net::Context::Ptr tls = nullptr);

// A client context that trusts exactly the given CA file and verifies the
// server's certificate and name.
Poco::Net::Context::Ptr trustingContext(const std::string& caFile);

Json::Value parseJson(const std::string& text);

// A form value percent-encoded (every byte but letters, digits and -._~).
std::string encodeValue(const std::string& value);

// The standard fields of a web request in front of the kind's own fields
// (which the caller encodes).
std::string form(const TestUser& user, const std::string& fields);

// POSTs a kind with the user's session fields and returns its JSON reply
// (the HTTP status must be 200).
Json::Value webCall(LocalService& service, const TestUser& user, const std::string& path,
                    const std::string& fields);

// A small valid PNG picture (a few bytes of pixels), and `size` bytes that
// begin like one.
std::string pngPicture();
std::string pngOfSize(std::size_t size);

} // namespace kora::localservice::test
