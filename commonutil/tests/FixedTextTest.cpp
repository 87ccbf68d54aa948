// The one bounded copy into fixed character arrays: what fits, what is cut,
// and that the rest of the array is always zero.
#include "FixedText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Fills arrays with 'x', copies into them and compares the whole array, so a byte the copy failed
// to overwrite shows up. copyBounded treats the source as text: it stops at a zero byte and keeps
// one place for the terminator. copyBytesBounded treats zero bytes as data and may fill the array
// to its end. Both return the number of bytes copied, without padding.
template <std::size_t N> std::string bytesOf(const char (&array)[N])
{
    return std::string(array, N);
}

TEST(FixedTextTest, TextFieldsKeepAtMostNMinusOneBytesAndATerminator)
{
    const struct
    {
        const char* source;
        std::size_t length; // bytes offered
        std::size_t copied;
        std::string expected; // all 6 bytes of the array
    } cases[] = {
        {"", 0, 0, std::string(6, '\0')},
        {"abc", 3, 3, std::string("abc\0\0\0", 6)},
        {"abcde", 5, 5, std::string("abcde\0", 6)},
        {"abcdef", 6, 5, std::string("abcde\0", 6)},      // cut, still terminated
        {"abcdefghij", 10, 5, std::string("abcde\0", 6)}, // longer than the array
        {"ab\0cd", 5, 2, std::string("ab\0\0\0\0", 6)},   // stops at the source's NUL
        {"abcdef", 2, 2, std::string("ab\0\0\0\0", 6)},   // only the bytes offered
        {nullptr, 4, 0, std::string(6, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        char field[6];
        std::memset(field, 'x', sizeof field);
        EXPECT_EQ(kora::copyBounded(field, c.source, c.length), c.copied);
        EXPECT_EQ(bytesOf(field), c.expected);
    }
}

TEST(FixedTextTest, WholeTextsAndByteArrays)
{
    char field[4];
    std::memset(field, 'x', sizeof field);
    // Four places leave room for three characters and the terminator, so "longer" becomes "lon".
    EXPECT_EQ(kora::copyBounded(field, "longer"), 3u);
    EXPECT_EQ(bytesOf(field), std::string("lon\0", 4));
    EXPECT_EQ(kora::copyBounded(field, QByteArray("hi")), 2u);
    // The array still held "lon" before this copy, so the old 'n' must have been overwritten with
    // zero.
    EXPECT_EQ(bytesOf(field), std::string("hi\0\0", 4));

    char raw[3];
    // A size of 0 leaves no place even for the terminator.
    EXPECT_EQ(kora::copyBounded(raw, 0, "abc", 3), 0u) << "no room at all";
    EXPECT_EQ(kora::copyBounded(nullptr, 3, "abc", 3), 0u);
    EXPECT_EQ(kora::copyBounded(raw, sizeof raw, "abc", 3), 2u);
    EXPECT_EQ(bytesOf(raw), std::string("ab\0", 3));
}

TEST(FixedTextTest, ByteFieldsUseEveryByteAndKeepZeroBytes)
{
    // "abcd" fills the array with no terminator after it, so a reader of such a field must go by
    // its size.
    const struct
    {
        QByteArray source;
        std::size_t copied;
        std::string expected;
    } cases[] = {
        {QByteArray(), 0, std::string(4, '\0')},
        {QByteArray("a\0b", 3), 3, std::string("a\0b\0", 4)},
        {QByteArray("abcd"), 4, std::string("abcd", 4)},
        {QByteArray("abcdef"), 4, std::string("abcd", 4)},
    };
    for (const auto& c : cases) {
        char field[4];
        std::memset(field, 'x', sizeof field);
        EXPECT_EQ(kora::copyBytesBounded(field, c.source), c.copied);
        EXPECT_EQ(bytesOf(field), c.expected);
    }
}

} // namespace
