#pragma once

// Reading request records: the few ways a record field becomes a message
// field, kept in one place so that every operation bounds its reads alike.

#include "util/TextCopy.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace kora::detail {

// The text of a fixed array: up to its first NUL, never past its end.
template <std::size_t N> std::string recordText(const char (&field)[N])
{
    return fixedText(field);
}

// Element `index` of a list that continues past the one element its record
// declares (the caller allocated the record for its count). Read bytewise:
// the records are packed, so their elements may sit at any address.
template <class T> T trailingElement(const T (&first)[1], std::size_t index)
{
    T value;
    const auto* base = reinterpret_cast<const unsigned char*>(&first[0]);
    std::memcpy(&value, base + index * sizeof(T), sizeof(T));
    return value;
}

// Element `index` of a caller-owned array addressed by a record pointer.
template <class T> T arrayElement(const T* array, std::size_t index)
{
    T value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(array) + index * sizeof(T),
                sizeof(T));
    return value;
}

template <class T> constexpr bool inRange(T value, T low, T high)
{
    return value >= low && value <= high;
}

} // namespace kora::detail
