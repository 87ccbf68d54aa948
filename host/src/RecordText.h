#pragma once

// Copies into the fixed character arrays of the network library's request
// records: the one place where the host writes into them.

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace host {

// A text field: at most N - 1 bytes, the rest zero (always terminated).
template <std::size_t N> void copyText(char (&field)[N], const QByteArray& text)
{
    const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(text.size()), N - 1);
    std::memset(field, 0, N);
    std::memcpy(field, text.constData(), length);
}

// A message field with its length: at most N bytes, no terminator needed.
// Returns the number of bytes copied.
template <std::size_t N> std::uint32_t copyMessage(char (&field)[N], const QByteArray& text)
{
    const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(text.size()), N);
    std::memset(field, 0, N);
    std::memcpy(field, text.constData(), length);
    return static_cast<std::uint32_t>(length);
}

} // namespace host
