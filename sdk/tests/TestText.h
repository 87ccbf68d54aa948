#pragma once

// Text helpers shared by the library's tests: byte strings written as hex and
// readable names for parameterized cases.

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstring>
#include <string>

namespace test_text {

// "08 ac 02" -> the three bytes; blanks are ignored, either case is accepted.
inline std::string fromHex(const std::string& hex)
{
    std::string out;
    int high = -1;
    for (char c : hex) {
        if (c == ' ')
            continue;
        const int lower = std::tolower(static_cast<unsigned char>(c));
        int digit = -1;
        if (lower >= '0' && lower <= '9')
            digit = lower - '0';
        else if (lower >= 'a' && lower <= 'f')
            digit = lower - 'a' + 10;
        if (digit < 0) {
            ADD_FAILURE() << "not a hex digit in \"" << hex << "\"";
            return {};
        }
        if (high < 0) {
            high = digit;
        } else {
            out.push_back(static_cast<char>(high * 16 + digit));
            high = -1;
        }
    }
    if (high >= 0)
        ADD_FAILURE() << "odd number of hex digits in \"" << hex << "\"";
    return out;
}

// Bytes as upper-case hex pairs separated by one blank ("08 E9 07"), the form
// fromHex reads.
inline std::string toHex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        if (!out.empty())
            out.push_back(' ');
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0x0F]);
    }
    return out;
}

// The same bytes in the form toHex writes, so that tables may use either case.
inline std::string normalHex(const std::string& hex)
{
    return toHex(fromHex(hex));
}

// A name for a parameterized case: letters, digits and '_' only.
inline std::string testName(const std::string& text)
{
    std::string out;
    for (char c : text)
        out.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    return out;
}

// Writes a test's text into a record's fixed array, zero-filling the rest;
// the text must fit with its terminating zero.
template <std::size_t N> void setText(char (&field)[N], const std::string& text)
{
    ASSERT_LT(text.size(), N) << "test text too long for its array";
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size());
}

} // namespace test_text
