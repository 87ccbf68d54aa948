#include "util/JsonText.h"

#include <json/json.h>

#include <memory>

namespace kora::localservice {

std::string compactJson(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

bool parseJson(const std::string& text, Json::Value& value, std::string& errors)
{
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    try {
        return reader->parse(text.data(), text.data() + text.size(), &value, &errors);
    } catch (const Json::Exception& e) {
        // The reader throws instead of failing on a text nested deeper than
        // its limit: to a peer that is one more text that does not parse.
        value = Json::Value();
        errors = e.what();
        return false;
    }
}

} // namespace kora::localservice
