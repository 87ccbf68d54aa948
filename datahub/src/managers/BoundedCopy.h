#pragma once

// The one way the data library copies a text into a fixed character array:
// at most N-1 bytes, always zero-terminated, the rest of the array zeroed.
// Cutting may split a multi-byte character; readers tolerate that.

#include <cstddef>
#include <cstring>

namespace detail {

// Copies at most `length` bytes of `source` (and never past its NUL).
template <std::size_t N>
void copyBounded(char (&target)[N], const char* source, std::size_t length)
{
    static_assert(N > 0, "a text array holds at least its NUL");
    std::size_t n = 0;
    if (source) {
        const std::size_t limit = length < N - 1 ? length : N - 1;
        while (n < limit && source[n] != '\0') {
            ++n;
        }
        std::memcpy(target, source, n);
    }
    std::memset(target + n, 0, N - n);
}

template <std::size_t N>
void copyBounded(char (&target)[N], const char* source)
{
    copyBounded(target, source, N - 1);
}

} // namespace detail
