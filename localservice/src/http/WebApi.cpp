#include "http/WebApi.h"

#include "util/JsonText.h"

#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/URI.h>

#include <json/json.h>

#include <charconv>
#include <istream>

namespace kora::localservice {
namespace {

std::string decodeComponent(std::string text)
{
    // A literal plus travels as %2B, so every '+' here stands for a space.
    for (char& c : text) {
        if (c == '+') {
            c = ' ';
        }
    }
    std::string decoded;
    try {
        Poco::URI::decode(text, decoded);
    } catch (const Poco::Exception&) {
        decoded.clear(); // a broken escape: the value reads as empty
    }
    return decoded;
}

std::uint64_t readUserId(const std::string& text)
{
    std::uint64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() ? value : 0;
}

Json::Value status(int code, const std::string& message)
{
    Json::Value reply(Json::objectValue);
    reply["resultcode"] = code;
    reply["errormsg"] = message;
    return reply;
}

} // namespace

FormFields parseForm(const std::string& body)
{
    FormFields fields;
    std::size_t start = 0;
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) {
            end = body.size();
        }
        const std::string pair = body.substr(start, end - start);
        if (!pair.empty()) {
            const std::size_t equals = pair.find('=');
            const std::string key = decodeComponent(pair.substr(0, equals));
            fields[key] = equals == std::string::npos ? std::string()
                                                      : decodeComponent(pair.substr(equals + 1));
        }
        start = end + 1;
    }
    return fields;
}

WebApi::WebApi(ServiceState& state)
    : m_state(state)
{
    m_routes = {
        {"/Showpc/getUserInfo", {&WebApi::userInfo, true}},
        {"/Channelpc/channelInfo", {&WebApi::channelInfo, true}},
        {"/Channelpc/getadminchanneluserlist", {&WebApi::managerList, true}},
        {"/Channelpc/channelList", {&WebApi::channelList, true}},
        {"/Channelpc/history", {&WebApi::visitRecords, true}},
        {"/Channelpc/colllist", {&WebApi::collections, true}},
        {"/Channelpc/collection", {&WebApi::accepted, true}},
        {"/Channelpc/channelmark", {&WebApi::accepted, true}},
        {"/Showpc/label", {&WebApi::categories, true}},
        {"/Anchor/anchorLevelInfo", {&WebApi::anchorLevel, true}},
        {"/Anchor/starAnchorImg", {&WebApi::anchorPictures, true}},
        {"/Activity/queryactivity/unioninfoid/11111289", {&WebApi::videoBackground, true}},
        {"/Showpc/getcitylist", {&WebApi::cityList, true}},
        {"/Showpc/edituserinfo", {&WebApi::readOnly, true}},
        {"/User/updateuserlogo", {&WebApi::readOnly, true}},
        {"/ChannelReport/report", {&WebApi::report, true}},
        {"/ChannelReport/reportmusc", {&WebApi::report, true}},
        {"/Live/liveonlismgme", {&WebApi::liveNotifyList, true}},
        {"/Searchgroup/searchgroupim", {&WebApi::searchChannels, true}},
        // The update check goes out under the update account, not a session.
        {"/Vms/v_http", {&WebApi::updateInfo, false}},
    };
}

void WebApi::handle(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response)
{
    const auto route = m_routes.find(Poco::URI(request.getURI()).getPath());
    if (route == m_routes.end()) {
        sendReply(response, 404, "text/plain", "not found\n");
        return;
    }
    if (request.getMethod() != Poco::Net::HTTPRequest::HTTP_POST) {
        sendReply(response, 405, "text/plain", "only POST\n");
        return;
    }
    if (request.hasContentLength() && request.getContentLength64() > static_cast<Poco::Int64>(kMaxBodyBytes)) {
        sendReply(response, 413, "text/plain", "body too large\n");
        return;
    }
    std::string body;
    char buffer[4096];
    std::istream& in = request.stream();
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        body.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (body.size() > kMaxBodyBytes) {
            sendReply(response, 413, "text/plain", "body too large\n");
            return;
        }
    }
    const FormFields form = parseForm(body);
    Json::Value reply;
    {
        auto guard = m_state.lock();
        const auto userField = form.find("token_userid");
        const auto tokenField = form.find("token");
        const std::uint64_t userId = userField == form.end() ? 0 : readUserId(userField->second);
        const bool tokenOk = tokenField != form.end() && m_state.tokenValid(userId, tokenField->second);
        if (route->second.needsToken && !tokenOk) {
            reply = status(401, "invalid token");
        } else {
            reply = (this->*(route->second.route))(form, tokenOk ? userId : 0);
        }
    }
    sendReply(response, 200, "application/json; charset=utf-8", compactJson(reply));
}

} // namespace kora::localservice
