/*
 * Checks the conversion of text between UTF-8 and the GBK of the wire, in both directions.
 * Outgoing text is converted by toWireGbk, which gives a string for every case here, even for text
 * that GBK cannot carry. Incoming text goes through acceptableGbkText, which either decodes it or
 * refuses it with an empty optional. Each direction has its own table of cases, and one test body
 * runs over it.
 */
#include "util/WireText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct WireCase
{
    const char* name;
    std::string utf8;
    std::string gbk;
};

class WireTextTest : public ::testing::TestWithParam<WireCase>
{
};

TEST_P(WireTextTest, NoticeTextTravelsAsGbk)
{
    EXPECT_EQ(kora::localservice::toWireGbk(GetParam().utf8), GetParam().gbk);
}

// The six UTF-8 bytes of "chinese" become four in GBK. A character without a GBK form turns into
// one question mark, not one for each of its four bytes, while a sequence cut short passes
// unchanged. "mixed" splits its literals because B is a hex digit and would be read as part of the
// escape before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, WireTextTest,
    ::testing::Values(WireCase{"empty", "", ""}, WireCase{"ascii", "Welcome 1001", "Welcome 1001"},
                      WireCase{"chinese", "\xE5\x85\xAC\xE5\x91\x8A", "\xB9\xAB\xB8\xE6"},
                      WireCase{"mixed", "A\xE5\x85\xAC" "B", "A\xB9\xAB" "B"},
                      WireCase{"no_gbk_form", "x\xF0\x9F\x98\x80y", "x?y"},
                      WireCase{"cut_sequence", "ok\xE5\x85", "ok\xE5\x85"}),
    [](const ::testing::TestParamInfo<WireCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

struct PeerGbkCase
{
    const char* name;
    std::string gbk;
    // Counts GBK bytes, not decoded ones: four bytes pass a limit of 4 although their UTF-8 takes
    // six.
    std::size_t maxWireBytes;
    bool mayBeEmpty;
    std::optional<std::string> utf8; // nothing: refused
};

// Found by GoogleTest through the argument's namespace, so a failure shows the case's name instead
// of a dump of the struct.
void PrintTo(const PeerGbkCase& c, std::ostream* os)
{
    *os << c.name;
}

class PeerGbkTextTest : public ::testing::TestWithParam<PeerGbkCase>
{
};

TEST_P(PeerGbkTextTest, IsDecodedOrRefused)
{
    const PeerGbkCase& c = GetParam();
    // Compares optionals, so an accepted empty text and a refusal are different results.
    EXPECT_EQ(kora::localservice::acceptableGbkText(c.gbk, c.maxWireBytes, c.mayBeEmpty), c.utf8);
}

// "Nul" gives its length of 3, as the literal alone would end at the zero byte and test just "a".
INSTANTIATE_TEST_SUITE_P(
    Cases, PeerGbkTextTest,
    ::testing::Values(
        PeerGbkCase{"Chinese", "\xB9\xAB\xB8\xE6", 64, true, std::string("\xE5\x85\xAC\xE5\x91\x8A")},
        PeerGbkCase{"Ascii", "Welcome 1001", 64, false, std::string("Welcome 1001")},
        PeerGbkCase{"Empty", "", 64, true, std::string()},
        PeerGbkCase{"EmptyWhereTextIsNeeded", "", 64, false, std::nullopt},
        PeerGbkCase{"NoLeadByte", "a\xFF\xFE", 64, true, std::nullopt},
        PeerGbkCase{"CutAtEnd", "\xB9\xAB\xB8", 64, true, std::nullopt},
        PeerGbkCase{"Nul", std::string("a\0b", 3), 64, true, std::nullopt},
        PeerGbkCase{"LongestOnTheWire", "\xB9\xAB\xB8\xE6", 4, true,
                    std::string("\xE5\x85\xAC\xE5\x91\x8A")},
        PeerGbkCase{"LongerOnTheWire", "\xB9\xAB\xB8\xE6", 3, true, std::nullopt}),
    [](const ::testing::TestParamInfo<PeerGbkCase>& info) { return std::string(info.param.name); });

} // namespace
