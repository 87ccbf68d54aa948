#pragma once

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace chatinput::detail {

enum class Termination
{
    Zero, // text field: at most N - 1 bytes and a terminating zero
    None  // byte field with its own length: up to N bytes
};

// Copies bytes into a fixed array of a request record, never more than the
// array holds; the rest of the array is zero. Returns the bytes copied.
template <std::size_t N>
std::size_t copyBounded(char (&target)[N], const QByteArray& source, Termination termination)
{
    const std::size_t room = termination == Termination::Zero ? N - 1 : N;
    const std::size_t count = std::min(room, static_cast<std::size_t>(source.size()));
    std::memset(target, 0, N);
    std::memcpy(target, source.constData(), count);
    return count;
}

} // namespace chatinput::detail
