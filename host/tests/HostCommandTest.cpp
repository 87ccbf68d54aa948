// The commands read from standard input.

#include "HostCommand.h"

#include <gtest/gtest.h>

#include <ostream>

namespace host {
namespace {

// One accepted line and the fields expected from it. Fields that a command does not use are listed
// as empty or zero and are compared too, so a value that lands in the wrong field fails the case.
struct CommandCase
{
    const char* name;
    QString line;
    CommandKind kind;
    QString text;
    quint64 id;
    int count;
    int currency;
};

// Test names and failure messages show the case by its name.
void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostCommandParse : public ::testing::TestWithParam<CommandCase>
{
};

TEST_P(HostCommandParse, ReadsTheLine)
{
    const CommandCase& c = GetParam();
    const HostCommand command = parseHostCommand(c.line);
    // A wrong kind prints the parser's own error text. The checks do not stop at the first
    // mismatch, so one run shows each field that differs.
    EXPECT_EQ(command.kind, c.kind) << command.error.toStdString();
    EXPECT_EQ(command.text, c.text);
    EXPECT_EQ(command.id, c.id);
    EXPECT_EQ(command.count, c.count);
    EXPECT_EQ(command.currency, c.currency);
}

// Blanks before the command and between it and its text are dropped, while those inside the text
// stay: "  say  two  spaces" gives "two  spaces". The id field serves several commands: the user
// for pm and im, the gift for gift, the room for enter. "gift 1 2" names no currency and so
// expects coins. The lambda turns the name into a part of the test's name, so names must be unique
// and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Lines, HostCommandParse,
    ::testing::Values(
        CommandCase{"Empty", "", CommandKind::None, {}, 0, 0, 0},
        CommandCase{"Blank", " \t ", CommandKind::None, {}, 0, 0, 0},
        CommandCase{"Say", "say hello there", CommandKind::Say, "hello there", 0, 0, 0},
        CommandCase{"SayKeepsInnerSpacing", "  say  two  spaces", CommandKind::Say, "two  spaces",
                    0, 0, 0},
        CommandCase{"SayUtf8", QString::fromUtf8("say 你好，世界"), CommandKind::Say,
                    QString::fromUtf8("你好，世界"), 0, 0, 0},
        CommandCase{"SayDropsTheLineEnd", "say end\r", CommandKind::Say, "end", 0, 0, 0},
        CommandCase{"Pm", "pm 10002 see you", CommandKind::Pm, "see you", 10002, 0, 0},
        CommandCase{"Im", "im 10003 <b>not bold</b>", CommandKind::Im, "<b>not bold</b>", 10003,
                    0, 0},
        CommandCase{"GiftInCoins", "gift 1 2", CommandKind::Gift, {}, 1, 2, kCurrencyCoin},
        CommandCase{"GiftInBonds", "gift 3 1 bond", CommandKind::Gift, {}, 3, 1, kCurrencyBond},
        CommandCase{
            "GiftNamedCoins", "gift 3 9999 coin", CommandKind::Gift, {}, 3, 9999, kCurrencyCoin},
        CommandCase{"Enter", "enter 1002", CommandKind::Enter, {}, 1002, 0, 0},
        CommandCase{"Leave", "leave", CommandKind::Leave, {}, 0, 0, 0},
        CommandCase{"Quit", " quit ", CommandKind::Quit, {}, 0, 0, 0}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

// A refused line and a fragment of its error. Only the fragment is compared, so the wording around
// it may change without breaking the case.
struct BadCommand
{
    const char* name;
    QString line;
    const char* errorPart;
};

// Test names and failure messages show the case by its name.
void PrintTo(const BadCommand& c, std::ostream* os)
{
    *os << c.name;
}

class HostCommandRefusal : public ::testing::TestWithParam<BadCommand>
{
};

TEST_P(HostCommandRefusal, SaysWhy)
{
    const BadCommand& c = GetParam();
    const HostCommand command = parseHostCommand(c.line);
    EXPECT_EQ(command.kind, CommandKind::Invalid);
    EXPECT_TRUE(command.error.contains(QLatin1String(c.errorPart))) << command.error.toStdString();
}

// The text limit counts UTF-8 bytes, not characters. U+4F60 takes three bytes, so with a limit of
// 10, for example, 10 / 3 + 1 = 4 characters make 12 bytes and are refused although four is below
// ten. The gift id 4294967296 is 2 to the power of 32, one more than an unsigned 32-bit number
// holds. The count 10000 is the first one refused, as 9999 is accepted above.
INSTANTIATE_TEST_SUITE_P(
    Lines, HostCommandRefusal,
    ::testing::Values(
        BadCommand{"Unknown", "dance", "unknown command"},
        BadCommand{"SayNothing", "say", "no text"}, BadCommand{"SayBlanks", "say    ", "no text"},
        BadCommand{"SayTooLong", "say " + QString(kMaxChatBytes + 1, 'x'), "longer than"},
        BadCommand{"SayTooLongInUtf8", "say " + QString(kMaxChatBytes / 3 + 1, QChar(0x4F60)),
                   "longer than"},
        BadCommand{"PmNoUser", "pm hello", "user id"},
        BadCommand{"PmUserZero", "pm 0 hello", "user id"},
        BadCommand{"PmNoText", "pm 10002", "no text"},
        BadCommand{"ImNoUser", "im hello", "im wants a user id"},
        BadCommand{"ImNoText", "im 10003", "no text"}, BadCommand{"GiftNoCount", "gift 1", "count"},
        BadCommand{"GiftCountZero", "gift 1 0", "count"},
        BadCommand{"GiftCountNegative", "gift 1 -5", "count"},
        BadCommand{"GiftCountTooBig", "gift 1 10000", "count"},
        BadCommand{"GiftIdZero", "gift 0 1", "gift id"},
        BadCommand{"GiftIdTooBig", "gift 4294967296 1", "gift id"},
        BadCommand{"GiftCurrency", "gift 1 1 gold", "coin or bond"},
        BadCommand{"GiftExtra", "gift 1 1 coin more", "at most three"},
        BadCommand{"EnterNoRoom", "enter", "room id"},
        BadCommand{"LeaveWithArgument", "leave now", "no argument"}),
    [](const ::testing::TestParamInfo<BadCommand>& info) { return std::string(info.param.name); });

// The other side of the SayTooLong case: a text of exactly kMaxChatBytes passes and comes back
// uncut. Each 'x' is one byte in UTF-8, so characters and bytes agree here.
TEST(HostCommandTest, TheLongestTextFitsTheMessageRecord)
{
    const HostCommand command = parseHostCommand("say " + QString(kMaxChatBytes, 'x'));
    EXPECT_EQ(command.kind, CommandKind::Say);
    EXPECT_EQ(command.text.toUtf8().size(), kMaxChatBytes);
}

} // namespace
} // namespace host
