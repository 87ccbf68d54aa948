#pragma once

// Pieces shared by the web API's replies.

#include "http/WebApi.h"

#include <json/value.h>

#include <cstdint>
#include <optional>
#include <string>

namespace kora::localservice::webreply {

// A form field as a decimal number; 0 when absent or no number.
std::uint64_t number(const FormFields& form, const char* key);
// A form field as a signed decimal number, or nothing when absent or no number.
std::optional<std::int64_t> signedNumber(const FormFields& form, const char* key);
// A form field's text, or nothing when absent.
std::optional<std::string> text(const FormFields& form, const char* key);
// The JSON object that a few kinds send behind the form's standard fields
// (from the body's first "{"), or nothing when there is none.
std::optional<Json::Value> objectAfterForm(const std::string& body);

// {"resultcode": 200, "errormsg": ""}
Json::Value ok();
// {"resultcode": code, "errormsg": message}
Json::Value status(int code, const std::string& message);
Json::Value notFound(const std::string& what);
// The refusal of a picture upload that was not saved (413 too large, 500 not
// stored, 415 no picture), or nothing when it was.
std::optional<Json::Value> pictureRefusal(const Uploads::Result& saved);

} // namespace kora::localservice::webreply
