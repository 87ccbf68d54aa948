#pragma once

// The service's web API: form-encoded POSTs, JSON replies. Every kind but
// the update check carries the session's user id and token in its form
// (token_userid, token); a request whose token is not the live token of that
// user gets {"resultcode": 401} and nothing else.

#include "http/HttpListener.h"
#include "state/ServiceState.h"

#include <json/value.h>

#include <cstdint>
#include <map>
#include <string>

namespace kora::localservice {

// The decoded fields of a form body (a key given twice keeps its last value).
using FormFields = std::map<std::string, std::string>;

// Decodes application/x-www-form-urlencoded text: '&' separates pairs, '='
// the key from the value, '+' is a space and %XX a byte.
FormFields parseForm(const std::string& body);

class WebApi
{
public:
    explicit WebApi(ServiceState& state);

    void handle(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response);

    // Largest form body accepted.
    static constexpr std::size_t kMaxBodyBytes = 1u << 20;

private:
    // A reply for the form; called with the state lock held and a checked
    // token (except where the route says otherwise).
    using Route = Json::Value (WebApi::*)(const FormFields& form, std::uint64_t userId);

    Json::Value userInfo(const FormFields& form, std::uint64_t userId);
    Json::Value channelInfo(const FormFields& form, std::uint64_t userId);
    Json::Value managerList(const FormFields& form, std::uint64_t userId);
    Json::Value channelList(const FormFields& form, std::uint64_t userId);
    Json::Value visitRecords(const FormFields& form, std::uint64_t userId);
    Json::Value collections(const FormFields& form, std::uint64_t userId);
    Json::Value categories(const FormFields& form, std::uint64_t userId);
    Json::Value anchorLevel(const FormFields& form, std::uint64_t userId);
    Json::Value anchorPictures(const FormFields& form, std::uint64_t userId);
    Json::Value videoBackground(const FormFields& form, std::uint64_t userId);
    Json::Value cityList(const FormFields& form, std::uint64_t userId);
    Json::Value updateInfo(const FormFields& form, std::uint64_t userId);
    Json::Value readOnly(const FormFields& form, std::uint64_t userId);
    Json::Value accepted(const FormFields& form, std::uint64_t userId);
    Json::Value report(const FormFields& form, std::uint64_t userId);
    Json::Value liveNotifyList(const FormFields& form, std::uint64_t userId);
    Json::Value searchChannels(const FormFields& form, std::uint64_t userId);

    struct RouteEntry
    {
        Route route;
        bool needsToken;
    };

    ServiceState& m_state;
    std::map<std::string, RouteEntry> m_routes;
};

} // namespace kora::localservice
