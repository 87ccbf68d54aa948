#pragma once

// Readers of the seed document's fields, shared by the parts of SeedStore.
// Each throws std::runtime_error ("seed: ...") naming what is wrong.

#include <json/value.h>

#include <cstdint>
#include <string>

namespace kora::localservice::seedfields {

[[noreturn]] void fail(const std::string& what);

// A positive integer under `key`; `where` names the object in the message.
std::uint64_t readId(const Json::Value& object, const char* key, const std::string& where);
// A non-negative integer, `fallback` when the key is absent.
std::uint32_t readUInt(const Json::Value& object, const char* key, std::uint32_t fallback = 0);
// A text, empty when the key is absent.
std::string readText(const Json::Value& object, const char* key);
// A number of 0 or more.
double readAmount(const Json::Value& value, const std::string& where);
// An array under `key` (null when absent).
const Json::Value& readArray(const Json::Value& root, const char* key);

} // namespace kora::localservice::seedfields
