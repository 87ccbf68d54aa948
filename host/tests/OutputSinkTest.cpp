// Quoted values in the host's lines.

#include "OutputSink.h"

#include <gtest/gtest.h>

#include <ostream>

namespace host {
namespace {

// A text and the exact form expected for it, including the surrounding quotes.
struct QuoteCase
{
    const char* name;
    QString text;
    QString quotedText;
};

// Test names and failure messages show the case by its name.
void PrintTo(const QuoteCase& c, std::ostream* os)
{
    *os << c.name;
}

class OutputQuoting : public ::testing::TestWithParam<QuoteCase>
{
};

TEST_P(OutputQuoting, KeepsTheLineOnOneLine)
{
    EXPECT_EQ(quoted(GetParam().text), GetParam().quotedText);
}

// Both columns are C++ literals, so each backslash is written twice. The Backslash case is a, \,
// b, three characters, and becomes six: the two quotes, a, two backslashes and b. Control
// characters without a short form, and 0x7F, become \x and two hex digits, while Chinese text
// stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Texts, OutputQuoting,
    ::testing::Values(QuoteCase{"Plain", "hello", "\"hello\""}, QuoteCase{"Empty", "", "\"\""},
                      QuoteCase{"Quote", "say \"hi\"", "\"say \\\"hi\\\"\""},
                      QuoteCase{"Backslash", "a\\b", "\"a\\\\b\""},
                      QuoteCase{"LineEnds", "a\r\nb", "\"a\\r\\nb\""},
                      QuoteCase{"Tab", "a\tb", "\"a\\tb\""},
                      QuoteCase{"Control", QString(QChar(0x1B)) + "[0m", "\"\\x1b[0m\""},
                      QuoteCase{"Delete", QString(QChar(0x7F)), "\"\\x7f\""},
                      QuoteCase{"Chinese", QString::fromUtf8("你好"),
                                QString::fromUtf8("\"你好\"")}),
    [](const ::testing::TestParamInfo<QuoteCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace host
