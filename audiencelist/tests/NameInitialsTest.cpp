// Nickname initials for the audience search: GBK codes of first-level
// characters to their pinyin initials, the byte limit and the cut cases.

#include "NameInitials.h"

#include <QTextCodec>

#include <gtest/gtest.h>

#include <cstring>

using namespace audiencelist::detail;

namespace {

// Checks how a nickname becomes its pinyin initials, from a single GBK code up to a whole text.
// The text is encoded and cut to the byte limit, then walked: ASCII bytes pass unchanged, and a
// two-byte code gives its letter or 0. The functions are called directly and share no state.
TEST(NameInitials, RangeEdgesGiveTheirLetters)
{
    struct CodeCase
    {
        quint16 code;
        char letter;
    };
    // Neighbouring codes pin the borders: 0xB0C4 is still 'a', 0xB0C5 already 'b'. After 'h' comes
    // 'j', as no pinyin syllable starts with i.
    const CodeCase cases[] = {
        {0xB0A1, 'a'}, {0xB0C4, 'a'}, {0xB0C5, 'b'}, {0xB9FE, 'h'},
        {0xBBF6, 'h'}, {0xBBF7, 'j'}, {0xC5B6, 'o'}, {0xCDDA, 'w'},
        {0xD7F9, 'z'}, {0xD7FA, 0},   {0xB0A0, 0},   {0xD8A1, 0}, // second-level character
        {0xA1A1, 0},                                              // symbol
    };
    for (const CodeCase& c : cases) {
        EXPECT_EQ(initialOfCode(c.code), c.letter) << std::hex << c.code;
    }
    EXPECT_TRUE(codeInRange(0xB0A1, 0xB0C4, 0xB0A1));
    EXPECT_TRUE(codeInRange(0xB0A1, 0xB0C4, 0xB0C4));
    EXPECT_FALSE(codeInRange(0xB0A1, 0xB0C4, 0xB0C5));
}

TEST(NameInitials, TextsBecomeTheirInitials)
{
    struct TextCase
    {
        const char* text;
        const char* initials;
    };
    // A code without a letter ends the result instead of being skipped: 王丨五 gives "w", not "ww".
    const TextCase cases[] = {
        {"张三", "zs"}, {"张", "z"}, {"Lumo张三88", "Lumozs88"},
        {"李四", "ls"}, {"", ""},    {"王丨五", "w"}, // 丨 is second-level
        {"a b", "a b"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(initialsOf(QString::fromUtf8(c.text)), QByteArray(c.initials)) << c.text;
    }
}

TEST(NameInitials, KnownCodesOfZhangSan)
{
    const QByteArray gbk = limitedGbk(QStringLiteral("张三"));
    ASSERT_EQ(gbk.size(), 4);
    // The casts matter where char is signed, since 0xD5 would otherwise count as negative.
    EXPECT_EQ(static_cast<unsigned char>(gbk[0]) * 256 + static_cast<unsigned char>(gbk[1]),
              0xD5C5);
    EXPECT_EQ(static_cast<unsigned char>(gbk[2]) * 256 + static_cast<unsigned char>(gbk[3]),
              0xC8FD);
}

TEST(NameInitials, TextsAreLimitedTo99BytesWithoutHalfCharacters)
{
    // 98 ASCII bytes then a Chinese character: the character would end at
    // byte 100 and is dropped.
    const QString text = QString(98, QLatin1Char('x')) + QStringLiteral("张");
    EXPECT_EQ(limitedGbk(text).size(), 98);
    EXPECT_EQ(initialsOf(text), QByteArray(98, 'x'));

    const QString longer = QString(97, QLatin1Char('x')) + QStringLiteral("张三");
    // 97 + 2 bytes fill the limit exactly, so 张 stays and 三 is dropped.
    EXPECT_EQ(limitedGbk(longer).size(), 99);
    EXPECT_EQ(initialsOf(longer), QByteArray(97, 'x') + 'z');

    EXPECT_EQ(limitedGbk(QString(300, QLatin1Char('y'))).size(), kMaxTextBytes);
}

TEST(NameInitials, UnencodableCharactersPassAsTheCodecsReplacement)
{
    const QString text =
        QStringLiteral("a") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("b");
    const QByteArray initials = initialsOf(text);
    ASSERT_FALSE(initials.isEmpty());
    // Only the ends are checked, leaving open what the codec puts between them.
    EXPECT_EQ(initials.front(), 'a');
    EXPECT_EQ(initials.back(), 'b');
}

TEST(NameInitials, ALoneLeadByteEndsTheWalk)
{
    // Taking 0xD5 and the zero as a pair would step over the terminator and reach 'q'.
    const char input[] = {'a', static_cast<char>(0xD5), 0, 'q', 0};
    char out[8] = {};
    writeInitials(input, out);
    EXPECT_STREQ(out, "a");
    EXPECT_EQ(out[2], 0) << "nothing written past the input's end";
}

} // namespace
