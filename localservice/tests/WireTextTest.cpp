#include "util/WireText.h"

#include <gtest/gtest.h>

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

INSTANTIATE_TEST_SUITE_P(
    Cases, WireTextTest,
    ::testing::Values(WireCase{"empty", "", ""}, WireCase{"ascii", "Welcome 1001", "Welcome 1001"},
                      WireCase{"chinese", "\xE5\x85\xAC\xE5\x91\x8A", "\xB9\xAB\xB8\xE6"},
                      WireCase{"mixed", "A\xE5\x85\xAC" "B", "A\xB9\xAB" "B"},
                      WireCase{"no_gbk_form", "x\xF0\x9F\x98\x80y", "x?y"},
                      WireCase{"cut_sequence", "ok\xE5\x85", "ok\xE5\x85"}),
    [](const ::testing::TestParamInfo<WireCase>& info) { return std::string(info.param.name); });

} // namespace
