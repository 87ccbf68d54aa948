#pragma once

// JSON text in and out, the one way the service writes and reads it.

#include <json/value.h>

#include <string>

namespace kora::localservice {

// One line, no spaces, UTF-8 kept as it is (not escaped).
std::string compactJson(const Json::Value& value);

// Parses `text` into `value`; on failure (a text nested deeper than the
// reader's limit included) returns false and says why in `errors`.
bool parseJson(const std::string& text, Json::Value& value, std::string& errors);

} // namespace kora::localservice
