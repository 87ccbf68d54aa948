// How replies are read: malformed documents, missing, null and wrong-typed
// fields, and the number-to-text and number conversions.

#include "../src/web/JsonReading.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace datahub::web::detail;

namespace {

// The value of "v" in a one-member document, or Undefined for "missing".
QJsonValue valueOf(const char* json)
{
    // JSON text cannot express a missing field: {"v":null} gives a Null value, which reads as the
    // text "null", while a missing field reads as empty text. A null pointer therefore stands for
    // the missing case.
    if (json == nullptr) {
        return QJsonValue(QJsonValue::Undefined);
    }
    // parseReply refuses bare scalars, so a value such as 12 is wrapped as {"v":12} and taken out
    // again.
    return member(parseReply(QStringLiteral("{\"v\":%1}").arg(QString::fromUtf8(json))), "v");
}

// A reply text and whether parseReply accepts it. Undefined is the mark of refusal, so the test
// looks at nothing else.
struct ReplyCase
{
    const char* text;
    bool valid;
};

TEST(WebJsonReadingTest, OnlyWholeObjectsAndArraysAreReplies)
{
    const ReplyCase cases[] = {
        {"{\"a\":1}", true},
        {"[1,2]", true},
        {"", false},
        {"   ", false},
        {"{\"a\":1", false},           // truncated
        {"{\"a\":1} trailing", false}, // garbage after the document
        {"123", false},                // a bare scalar
        {"\"text\"", false},
        {"null", false},
        {"function(){return 1}", false}, // script is never run, only refused
        {"{'a':1}", false},
    };
    for (const ReplyCase& c : cases) {
        const QJsonValue root = parseReply(QString::fromUtf8(c.text));
        EXPECT_EQ(!root.isUndefined(), c.valid) << c.text;
    }
}

TEST(WebJsonReadingTest, MemberOfAnythingButAnObjectIsMissing)
{
    // An array, a string and Undefined itself all give Undefined here, so look-ups can be chained
    // without checking each level first.
    EXPECT_TRUE(member(parseReply(QStringLiteral("[1]")), "a").isUndefined());
    EXPECT_TRUE(member(QJsonValue(QStringLiteral("x")), "a").isUndefined());
    EXPECT_TRUE(member(QJsonValue(QJsonValue::Undefined), "a").isUndefined());
    EXPECT_TRUE(elements(parseReply(QStringLiteral("{\"a\":1}"))).isEmpty());
    // Entries of mixed types are all kept; a caller that wants objects has to skip the number and
    // the string itself.
    EXPECT_EQ(elements(parseReply(QStringLiteral("[1,{},\"x\"]"))).size(), 3);
}

// One JSON value read in two ways, as text and as a decimal int. A 0 in the last column can be a
// real zero or a value that is no int.
struct TextCase
{
    const char* json; // null: the field is missing
    const char* text;
    int decimal;
};

TEST(WebJsonReadingTest, FieldsReadAsTextAndDecimalInt)
{
    // The int reading is strict: "1.5" gives 0 and not 1, and 2147483648, one above the largest
    // 32-bit value, gives 0 too. 200.0 counts as whole and reads as "200".
    const TextCase cases[] = {
        {nullptr, "", 0},
        {"null", "null", 0},
        {"true", "true", 0},
        {"false", "false", 0},
        {"\"abc\"", "abc", 0},
        {"\"12\"", "12", 12},
        {"\" 12 \"", " 12 ", 12},
        {"\"012\"", "012", 12},
        {"\"1.5\"", "1.5", 0},
        {"12", "12", 12},
        {"-7", "-7", -7},
        {"1.5", "1.5", 0},
        {"200.0", "200", 200},
        {"2147483647", "2147483647", 2147483647},
        {"2147483648", "2147483648", 0},             // beyond 32 bits: no int
        {"9007199254740993", "9007199254740993", 0}, // integral ids keep every digit
        {"1e21", "1e+21", 0},
        {"1.5e23", "1.5e+23", 0},
        {"0.000001", "0.000001", 0},
        {"0.0000001", "1e-7", 0},
        {"-0.0000015", "-0.0000015", 0},
        {"1.25e-10", "1.25e-10", 0},
        {"0.1", "0.1", 0},
        {"123.456", "123.456", 0},
        {"{\"x\":1}", "", 0},
        {"[1,2]", "", 0},
    };
    for (const TextCase& c : cases) {
        const QJsonValue value = valueOf(c.json);
        const char* label = c.json ? c.json : "(missing)";
        EXPECT_EQ(readText(value), QString::fromUtf8(c.text)) << label;
        EXPECT_EQ(readInt(value), c.decimal) << label;
    }
}

struct NumberTextCase
{
    double value;
    const char* text;
};

TEST(WebJsonReadingTest, NumbersUseTheShortestExactDecimalForm)
{
    // Plain digits are used from 0.000001 up to below 1e21, and exponents outside that range: 1e-7
    // stays "1e-7" and 1e21 becomes "1e+21". The digits must be enough to give the same double
    // back, hence the 17 digits for 0.1 + 0.2. Negative zero loses its sign.
    const NumberTextCase cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {-1.5, "-1.5"},
        {100.0, "100"},
        {1e20, "100000000000000000000"},
        {1e21, "1e+21"},
        {1.5e21, "1.5e+21"},
        {123e-20, "1.23e-18"},
        {1e-6, "0.000001"},
        {1e-7, "1e-7"},
        {0.3, "0.3"},
        {0.1 + 0.2, "0.30000000000000004"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const NumberTextCase& c : cases) {
        EXPECT_EQ(numberText(c.value), QString::fromLatin1(c.text)) << c.text;
    }
}

// One JSON value and what four conversions make of it. Unlike readInt, these cut off a fraction:
// 12.9 gives 12.
struct ConversionCase
{
    const char* json; // null: missing
    // The low 32 bits read as a signed number: 4294967295 gives -1, and 5000000001 - 4294967296
    // gives 705032705.
    qint32 int32;
    qint64 integer;
    // The low 16 bits: -12 gives 65536 - 12 = 65524, and 65537 gives 1.
    quint16 uint16;
    qint64 id; // readInt64
};

TEST(WebJsonReadingTest, NumberConversions)
{
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; the 1 expected in the 32-bit and
    // 16-bit columns shows that its last bit survives. The row for true separates the readings:
    // the first three give 1, readInt64 gives 0.
    const ConversionCase cases[] = {
        {"12", 12, 12, 12, 12},
        {"-12.9", -12, -12, 65524, -12},
        {"12.9", 12, 12, 12, 12},
        {"4294967296", 0, 4294967296LL, 0, 4294967296LL},
        {"4294967297", 1, 4294967297LL, 1, 4294967297LL},
        {"4294967295", -1, 4294967295LL, 65535, 4294967295LL},
        {"2147483648", -2147483648, 2147483648LL, 0, 2147483648LL},
        {"65537", 65537, 65537, 1, 65537},
        {"9007199254740993", 1, 9007199254740993LL, 1, 9007199254740993LL},
        {"1e300", 0, 0, 0, 0}, // beyond 64 bits
        {"-1e300", 0, 0, 0, 0},
        {"\"42\"", 42, 42, 42, 42},
        {"\" 42 \"", 42, 42, 42, 42},
        {"\"4.7\"", 4, 4, 4, 4},
        {"\"\"", 0, 0, 0, 0},
        {"\"abc\"", 0, 0, 0, 0},
        {"\"5000000001\"", 705032705, 5000000001LL, 61953, 5000000001LL},
        {"true", 1, 1, 1, 0},
        {"false", 0, 0, 0, 0},
        {"null", 0, 0, 0, 0},
        {"{}", 0, 0, 0, 0},
        {"[]", 0, 0, 0, 0},
        {nullptr, 0, 0, 0, 0},
    };
    for (const ConversionCase& c : cases) {
        const QJsonValue value = valueOf(c.json);
        const char* label = c.json ? c.json : "(missing)";
        EXPECT_EQ(toInt32(value), c.int32) << label;
        EXPECT_EQ(toInteger(value), c.integer) << label;
        EXPECT_EQ(toUInt16(value), c.uint16) << label;
        EXPECT_EQ(readInt64(value), c.id) << label;
    }
}

TEST(WebJsonReadingTest, ToNumberFollowsTheValueType)
{
    EXPECT_DOUBLE_EQ(toNumber(valueOf("2.5")), 2.5);
    EXPECT_DOUBLE_EQ(toNumber(valueOf("\"2.5\"")), 2.5);
    // Blank text and null count as zero, while unreadable text, a missing field and an object give
    // NaN. A caller can thus tell "empty" from "not a number".
    EXPECT_DOUBLE_EQ(toNumber(valueOf("\"  \"")), 0.0);
    EXPECT_DOUBLE_EQ(toNumber(valueOf("true")), 1.0);
    EXPECT_DOUBLE_EQ(toNumber(valueOf("null")), 0.0);
    // NaN is unequal even to itself, so it needs isnan and not a comparison.
    EXPECT_TRUE(std::isnan(toNumber(valueOf("\"x1\""))));
    EXPECT_TRUE(std::isnan(toNumber(valueOf(nullptr))));
    EXPECT_TRUE(std::isnan(toNumber(valueOf("{}"))));
}

TEST(WebJsonReadingTest, TruncationToInt64RefusesWhatDoesNotFit)
{
    EXPECT_EQ(truncateToInt64(-2.9), -2);
    EXPECT_EQ(truncateToInt64(9223372036854775808.0), 0); // 2^63
    // This double is exactly -2^63, the smallest qint64, and must pass, although its positive
    // counterpart on the line above is one too large and gives 0.
    EXPECT_EQ(truncateToInt64(-9.2233720368547758e18), std::numeric_limits<qint64>::min());
    EXPECT_EQ(truncateToInt64(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(truncateToInt64(std::numeric_limits<double>::infinity()), 0);
}

} // namespace
