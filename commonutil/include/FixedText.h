#pragma once

// The one way the program copies a text into a fixed character array of a
// record (the network records, the stored device choices): never more than
// the array holds, never strcpy. A text field keeps at most N - 1 bytes and
// is always zero-terminated; a byte field with a length of its own may use
// all N bytes. The rest of the array is zeroed. Cutting may split a
// multi-byte character; readers tolerate it.

#include <QByteArray>

#include <cstddef>
#include <cstring>

namespace kora {

// Copies at most `length` bytes of `source` (never past its NUL) into the
// `size` bytes at `target` as a zero-terminated text. Returns the bytes
// copied (without the terminator).
inline std::size_t copyBounded(char* target, std::size_t size, const char* source,
                               std::size_t length)
{
    if (!target || size == 0) {
        return 0;
    }
    std::size_t n = 0;
    if (source) {
        const std::size_t limit = length < size - 1 ? length : size - 1;
        while (n < limit && source[n] != '\0') {
            ++n;
        }
        std::memcpy(target, source, n);
    }
    std::memset(target + n, 0, size - n);
    return n;
}

template <std::size_t N>
std::size_t copyBounded(char (&target)[N], const char* source, std::size_t length)
{
    static_assert(N > 0, "a text array holds at least its NUL");
    return copyBounded(target, N, source, length);
}

template <std::size_t N> std::size_t copyBounded(char (&target)[N], const char* source)
{
    return copyBounded(target, source, N - 1);
}

template <std::size_t N> std::size_t copyBounded(char (&target)[N], const QByteArray& source)
{
    return copyBounded(target, source.constData(), static_cast<std::size_t>(source.size()));
}

// A byte field whose length travels beside it: up to N bytes, zero bytes
// included, the rest zeroed. Returns the bytes copied.
template <std::size_t N> std::size_t copyBytesBounded(char (&target)[N], const QByteArray& source)
{
    const std::size_t count =
        static_cast<std::size_t>(source.size()) < N ? static_cast<std::size_t>(source.size()) : N;
    std::memset(target, 0, N);
    std::memcpy(target, source.constData(), count);
    return count;
}

} // namespace kora
