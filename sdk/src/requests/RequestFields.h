#pragma once

// Reading request records: the few ways a record field becomes a message
// field, kept in one place so that every operation bounds its reads alike.
// Texts of fixed arrays are read with fixedText (up to the first NUL, never
// past the array).

#include "util/TextCopy.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kora::detail {

// Element `index` of a list that continues past the one element its record
// declares (the caller allocated the record for its count); `offset` is the
// list's offset in the record. Read bytewise and never through a reference to
// the member: the records are packed, so elements may sit at any address.
template <class T, class Record>
T trailingElement(const Record& record, std::size_t offset, std::size_t index)
{
    T value;
    const auto* base = reinterpret_cast<const unsigned char*>(&record) + offset;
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
