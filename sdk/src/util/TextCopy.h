#pragma once

// The one way text goes into a fixed char array of a record.

#include <cstddef>
#include <cstring>
#include <string>

namespace kora {

// Copies at most N-1 bytes of `text` (stopping at its first zero byte) into
// `dest`, then zero-fills the rest of the array, so the result is always
// terminated. Cutting may split a multi-byte character; readers tolerate it.
// Returns the number of text bytes copied.
inline std::size_t copyText(char* dest, std::size_t destSize, const char* text, std::size_t length)
{
    if (destSize == 0) {
        return 0;
    }
    std::size_t count = 0;
    if (text != nullptr) {
        const std::size_t limit = length < destSize - 1 ? length : destSize - 1;
        const void* zero = std::memchr(text, '\0', limit);
        count = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text) : limit;
        std::memcpy(dest, text, count);
    }
    std::memset(dest + count, 0, destSize - count);
    return count;
}

template <std::size_t N> std::size_t copyText(char (&dest)[N], const std::string& text)
{
    return copyText(dest, N, text.data(), text.size());
}

template <std::size_t N> std::size_t copyText(char (&dest)[N], const char* text)
{
    return copyText(dest, N, text, text ? std::strlen(text) : 0);
}

// Reads a fixed char array that may lack its terminating zero: the text up to
// the first zero byte, never past the end of the array.
template <std::size_t N> std::string fixedText(const char (&source)[N])
{
    const void* zero = std::memchr(source, '\0', N);
    return std::string(
        source, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - source) : N);
}

} // namespace kora
