#pragma once

// The one helper of the data library's tests that fills a fixed text array of
// a network record (bounded, zero-filled). The room and instant-messaging
// test helpers both offer it under their own namespace; being one function,
// it stays unambiguous where a test file sees both.

#include <cstddef>
#include <cstring>

namespace recordtext {

template <std::size_t N> void setText(char (&target)[N], const char* text)
{
    std::memset(target, 0, N);
    std::strncpy(target, text, N - 1);
}

} // namespace recordtext
