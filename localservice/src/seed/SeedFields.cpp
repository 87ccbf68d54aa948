/*
 * Turns JSON values into checked C++ values for the seed loader. Each reader looks up or takes one
 * value, tests its type and range, and calls fail() on a mismatch, which ends the load by
 * exception. Ids and amounts are required, while the other readers accept a missing key.
 */
#include "seed/SeedFields.h"

#include <stdexcept>

namespace kora::localservice::seedfields {

void fail(const std::string& what)
{
    throw std::runtime_error("seed: " + what);
}

std::uint64_t readId(const Json::Value& object, const char* key, const std::string& where)
{
    // A missing key reads as null, which is not an integer, so it is refused just like 0.
    const Json::Value& value = object[key];
    if (!value.isUInt64() || value.asUInt64() == 0) {
        fail(where + ": \"" + key + "\" must be a positive integer");
    }
    return value.asUInt64();
}

std::uint32_t readUInt(const Json::Value& object, const char* key, std::uint32_t fallback)
{
    const Json::Value& value = object[key];
    // An explicit null counts as absent too.
    if (value.isNull()) {
        return fallback;
    }
    if (!value.isUInt()) {
        fail(std::string("\"") + key + "\" must be a non-negative integer");
    }
    return value.asUInt();
}

std::string readText(const Json::Value& object, const char* key)
{
    const Json::Value& value = object[key];
    if (value.isNull()) {
        return std::string();
    }
    if (!value.isString()) {
        fail(std::string("\"") + key + "\" must be a text");
    }
    return value.asString();
}

double readAmount(const Json::Value& value, const std::string& where)
{
    if (!value.isNumeric() || value.asDouble() < 0) {
        fail(where + " must be a number of 0 or more");
    }
    return value.asDouble();
}

const Json::Value& readArray(const Json::Value& root, const char* key)
{
    // The result refers into root, which must outlive it. Looping over a null value runs zero
    // times.
    const Json::Value& value = root[key];
    if (!value.isNull() && !value.isArray()) {
        fail(std::string("\"") + key + "\" must be an array");
    }
    return value;
}

} // namespace kora::localservice::seedfields
