/*
 * Reads values out of a parsed web form and builds the JSON replies of the web API. The readers
 * turn bad input into 0 or nothing instead of throwing, so a caller decides what a missing field
 * means. Every reply goes through one builder, so all share the same two keys, and the code
 * travels in the JSON itself.
 */
#include "http/WebReplies.h"

#include "util/JsonText.h"

#include <json/json.h>

#include <charconv>

namespace kora::localservice::webreply {

std::uint64_t number(const FormFields& form, const char* key)
{
    const auto it = form.find(key);
    if (it == form.end()) {
        return 0;
    }
    std::uint64_t value = 0;
    const std::string& text = it->second;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits: "12x" stops at the x and gives 0, as do "-5", an empty text
    // and a value beyond 64 bits. A caller cannot tell these from a sent "0".
    return result.ec == std::errc() && result.ptr == text.data() + text.size() ? value : 0;
}

std::optional<Json::Value> objectAfterForm(const std::string& body)
{
    const std::size_t open = body.find('{');
    Json::Value object;
    std::string errors;
    // The npos test must come first, since substr(npos) would throw.
    if (open == std::string::npos || !parseJson(body.substr(open), object, errors) ||
        !object.isObject()) {
        return std::nullopt;
    }
    return object;
}

std::optional<std::int64_t> signedNumber(const FormFields& form, const char* key)
{
    const auto it = form.find(key);
    if (it == form.end()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const std::string& text = it->second;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> text(const FormFields& form, const char* key)
{
    const auto it = form.find(key);
    // A field sent empty gives "", not nothing.
    return it == form.end() ? std::nullopt : std::optional<std::string>(it->second);
}

Json::Value status(int code, const std::string& message)
{
    Json::Value reply(Json::objectValue);
    reply["resultcode"] = code;
    reply["errormsg"] = message;
    return reply;
}

Json::Value ok()
{
    return status(200, "");
}

Json::Value notFound(const std::string& what)
{
    return status(404, what + " not found");
}

std::optional<Json::Value> pictureRefusal(const Uploads::Result& saved)
{
    switch (saved.outcome) {
    case Uploads::Outcome::Saved:
        return std::nullopt;
    case Uploads::Outcome::TooLarge:
        return status(413, "the picture is too large");
    case Uploads::Outcome::Failed:
        return status(500, "the picture could not be stored");
    // Any outcome not named above is answered as no picture.
    default:
        return status(415, "no picture");
    }
}

} // namespace kora::localservice::webreply
