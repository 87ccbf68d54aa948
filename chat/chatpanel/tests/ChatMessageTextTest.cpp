// Reading the chat message text: header, body, fallbacks per kind, the font
// span, emoticon codes, and hostile or broken input that must show as text.

#include "ChatMessageText.h"

#include "ChatEmotion.h"
#include "ChatHtml.h"
#include "testsupport/qt/Utf8.h"

#include <QString>

#include <gtest/gtest.h>

using ChatMessageText::Kind;

namespace {

using testsupport::u;

// One message and what read must make of it. The fields after kind are the expected font and body,
// in the order the test compares them.
struct ReadCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold only letters and
    // digits.
    const char* name;
    const char* text;
    Kind kind;
    bool hasFont;
    const char* family;
    const char* color;
    int size;
    // Expected from the header's "b" string, one digit each in this order: "011" means not bold,
    // but italic and underlined.
    bool bold, italic, underline;
    const char* body;
};

// The header candidate starts at the first opening brace and the body after the first closing one.
// For ManyBraces the candidate is the first five characters, which do not parse, and the last
// three braces are the body. A broken candidate gives empty style values, while a public text
// without any candidate gets the default family and colour. An absent, wrongly typed or
// out-of-range size falls back to 12.
const ReadCase kReadCases[] = {
    {"FullHeader",
     R"({"b":"100","c":"#ff0000","f":"微软雅黑","nickname":"abc","nmanagelel":4,"noblelel":0,"s":15}hello)",
     Kind::Public, true, "微软雅黑", "#ff0000", 15, true, false, false, "hello"},
    {"ItalicUnderline", R"({"b":"011","c":"#00ff00","f":"Arial","s":9}x)", Kind::Public, true,
     "Arial", "#00ff00", 9, false, true, true, "x"},
    {"PublicWithoutHeaderUsesDefault", "plain words", Kind::Public, true, "微软雅黑", "#000000", 12,
     false, false, false, "plain words"},
    {"PrivateWithoutHeaderHasNoSpan", "a < b", Kind::Private, false, "", "", 12, false, false,
     false, "a &lt; b"},
    {"BroadcastWithoutHeaderIsEmptyStyle", "notice", Kind::Broadcast, true, "", "", 12, false,
     false, false, "notice"},
    {"SizeZeroIsTwelve", R"({"b":"000","c":"#000000","f":"Arial","s":0}z)", Kind::Public, true,
     "Arial", "#000000", 12, false, false, false, "z"},
    {"AbsentKeysReadAsEmpty", R"({}z)", Kind::Public, true, "", "", 12, false, false, false, "z"},
    // A nick name with "}" ends the header early: the candidate does not
    // parse and the rest of the header shows as body.
    {"BraceInNickname", R"({"b":"100","c":"#ff0000","f":"Arial","nickname":"a}b","s":15}hi)",
     Kind::Public, true, "", "", 12, false, false, false, R"(b","s":15}hi)"},
    // A "}" before the first "{": the candidate runs from "{" to the end.
    {"CloseBeforeOpen", R"(x}{"b":"111"})", Kind::Public, true, "", "", 12, true, true, true,
     R"({"b":"111"})"},
    // Style values that would leave the attribute are dropped.
    {"HostileColour", R"~({"b":"000","c":"red;background:url(http://x)","f":"Arial","s":12}t)~",
     Kind::Public, true, "Arial", "", 12, false, false, false, "t"},
    {"HostileFamily", R"({"b":"000","c":"#123456","f":"x';color:red;'","s":12}t)", Kind::Public,
     true, "", "#123456", 12, false, false, false, "t"},
    {"HugeSize", R"({"b":"000","c":"#123456","f":"Arial","s":100000}t)", Kind::Public, true,
     "Arial", "#123456", 12, false, false, false, "t"},
    {"WrongTypes", R"({"b":1,"c":5,"f":[1],"s":"15"}t)", Kind::Public, true, "", "", 12, false,
     false, false, "t"},
    {"ShortFlags", R"({"b":"1","s":13}t)", Kind::Public, true, "", "", 13, true, false, false, "t"},
    {"MarkupInBodyIsEscaped", R"({"s":12}<script>alert(1)</script>)", Kind::Public, true, "", "",
     12, false, false, false, "&lt;script&gt;alert(1)&lt;/script&gt;"},
    {"EntitiesPassUnchanged", R"({"s":12}&lt; & "q")", Kind::Public, true, "", "", 12, false, false,
     false, R"(&lt; & "q")"},
    {"PublicCodesBecomePictures", R"({"s":12}[微笑][大笑])", Kind::Public, true, "", "", 12, false,
     false, false, R"(<img src="qrc:/exp/exp/10.gif"/><img src="qrc:/exp/exp/01.gif"/>)"},
    {"BroadcastCodesStayText", R"({"s":12}[微笑])", Kind::Broadcast, true, "", "", 12, false, false,
     false, "[微笑]"},
    {"PrivateCodesWaitForTheFragment", R"({"s":12}[微笑])", Kind::Private, true, "", "", 12, false,
     false, false, "[微笑]"},
    {"Empty", "", Kind::Public, true, "微软雅黑", "#000000", 12, false, false, false, ""},
    {"OnlyOpenBrace", "{", Kind::Public, true, "微软雅黑", "#000000", 12, false, false, false, "{"},
    {"ManyBraces", "{{{{}}}}", Kind::Public, true, "", "", 12, false, false, false, "}}}"},
};

class ReadTest : public ::testing::TestWithParam<ReadCase>
{
};

// Compares each part by itself with EXPECT, so one run of a case shows every field that is off.
TEST_P(ReadTest, SplitsFontAndBody)
{
    const ReadCase& c = GetParam();
    const ChatMessageText::Parsed parsed = ChatMessageText::read(u(c.text), c.kind);
    EXPECT_EQ(parsed.hasFont, c.hasFont);
    EXPECT_EQ(parsed.font.family, u(c.family));
    EXPECT_EQ(parsed.font.color, u(c.color));
    EXPECT_EQ(parsed.font.size, c.size);
    EXPECT_EQ(parsed.font.bold, c.bold);
    EXPECT_EQ(parsed.font.italic, c.italic);
    EXPECT_EQ(parsed.font.underline, c.underline);
    EXPECT_EQ(parsed.body, u(c.body));
}

// Names each case after its table row, so a failure points at the message and not at an index.
INSTANTIATE_TEST_SUITE_P(Cases, ReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Pins the exact string: em outside strong outside u, the space in the closing span tag, and the
// size unit, which is pt for a public message and px for a private one.
TEST(ChatMessageTextTest, FontSpanHasTheFixedPiecesInOrder)
{
    ChatMessageText::FontStyle font;
    font.family = u("微软雅黑");
    font.color = QStringLiteral("#ff0000");
    font.size = 15;
    font.bold = true;
    font.italic = true;
    font.underline = true;
    EXPECT_EQ(ChatMessageText::fontSpan(font, QStringLiteral("B"), Kind::Public),
              u("<span style=\"font-family:'微软雅黑'; font-size:15pt; color:#ff0000;\">"
                "<em><strong><u>B</u></strong></em></span >"));
    // With the three flags off, no empty style tags may remain around the body.
    font.bold = font.italic = font.underline = false;
    EXPECT_EQ(
        ChatMessageText::fontSpan(font, QStringLiteral("B"), Kind::Private),
        u("<span style=\"font-family:'微软雅黑'; font-size:15px; color:#ff0000;\">B</span >"));
}

// Fills the font by hand, past the checks of read. A bad family or colour is dropped whole and not
// trimmed, so the colour with a stray quote becomes empty, and size -3 becomes 12.
TEST(ChatMessageTextTest, FontSpanChecksStyleValuesItself)
{
    ChatMessageText::FontStyle font;
    font.family = QStringLiteral("a'\"><script>");
    font.color = QStringLiteral("#ff0000\"");
    font.size = -3;
    EXPECT_EQ(ChatMessageText::fontSpan(font, QStringLiteral("B"), Kind::Broadcast),
              QStringLiteral("<span style=\"font-family:''; font-size:12pt; color:;\">B</span >"));
}

// One text with emoticon codes and the markup expected for it; name is only printed on failure.
struct CodeCase
{
    const char* name;
    const char* text;
    const char* html;
};

// A picture's number is the place of the name in the shared list, counted from one and written
// with two digits: 微笑 is at index 9 and gives 10.gif. With a doubled opening bracket the code runs
// from the first bracket, so its name is "[微笑", which is unknown, and the text stays as it was.
const CodeCase kCodeCases[] = {
    {"One", "a[微笑]b", R"(a<img src="qrc:/exp/exp/10.gif"/>b)"},
    {"FirstAndLast", "[大笑][粑粑]",
     R"(<img src="qrc:/exp/exp/01.gif"/><img src="qrc:/exp/exp/60.gif"/>)"},
    {"OkIsCaseSensitive", "[OK][ok]", R"(<img src="qrc:/exp/exp/46.gif"/>[ok])"},
    {"ExtraOpeningBracket", "[[微笑]", "[[微笑]"},
    {"UnknownThenKnown", "[x][微笑]", R"([x]<img src="qrc:/exp/exp/10.gif"/>)"},
    {"CloseBeforeOpen", "][微笑]", R"(]<img src="qrc:/exp/exp/10.gif"/>)"},
    {"Unclosed", "[微笑", "[微笑"},
    {"Empty", "", ""},
};

TEST(ChatMessageTextTest, EmoticonCodesBecomePictures)
{
    for (const CodeCase& c : kCodeCases) {
        EXPECT_EQ(ChatEmotion::codesToPictures(u(c.text)), u(c.html)) << c.name;
    }
}

// The picture numbers follow from the order of this list, so the test fixes its length and a few
// places, the first and last among them.
TEST(ChatMessageTextTest, EmotionNamesAreTheSharedList)
{
    const QStringList& names = ChatEmotion::names();
    // Stops the test on a wrong length, since the fixed indexes below could otherwise run past the
    // end.
    ASSERT_EQ(names.size(), 60);
    EXPECT_EQ(names.at(0), u("大笑"));
    EXPECT_EQ(names.at(9), u("微笑"));
    EXPECT_EQ(names.at(45), QStringLiteral("OK"));
    EXPECT_EQ(names.at(59), u("粑粑"));
    // Joining with commas and splitting again gives the same list only if no name contains a
    // comma.
    EXPECT_EQ(ChatEmotion::names().join(QLatin1Char(',')).split(QLatin1Char(',')), names);
}

// A tag that is never closed is left standing, so the text after it is not swallowed.
TEST(ChatMessageTextTest, RemovePicturesDropsEveryImageTag)
{
    EXPECT_EQ(ChatMessageText::removePictures(
                  QStringLiteral("a<img src=\"x\"/>b<img src=\"y\"/>c<img broken")),
              QStringLiteral("abc<img broken"));
}

// The ampersand must be escaped once only: the entities made for the other four characters may not
// be escaped again. Here a bare ampersand is always converted, whereas the message reader above
// lets finished entities pass.
TEST(ChatMessageTextTest, EscapeHtmlCoversTheFiveCharacters)
{
    EXPECT_EQ(ChatHtml::escape(QStringLiteral("<a href='x'>\"&\"</a>")),
              QStringLiteral("&lt;a href=&#39;x&#39;&gt;&quot;&amp;&quot;&lt;/a&gt;"));
}

TEST(ChatMessageTextTest, BrokenInputNeverCrashes)
{
    // Half a surrogate pair stands before the header and the other half inside a header value,
    // followed by a bracket that opens a code and never closes it.
    QString loneSurrogates;
    loneSurrogates += QChar(0xD800);
    loneSurrogates += QStringLiteral("{\"f\":\"");
    loneSurrogates += QChar(0xDC00);
    loneSurrogates += QStringLiteral("\"}[");
    // Besides the surrogates: very long runs of brackets and braces, a number beyond the range of
    // a double, and zero characters before and after a header. QStringLiteral takes its length
    // from the literal, so the text after the embedded zero is kept.
    const QString inputs[] = {
        loneSurrogates,
        QString(100000, QLatin1Char('[')),
        QString(50000, QLatin1Char('{')) + QString(50000, QLatin1Char('}')),
        QStringLiteral("{\"s\":1e400}"),
        QString(QChar(0)) + QStringLiteral("{\"s\":12}\0x"),
    };
    for (const QString& input : inputs) {
        for (Kind kind : {Kind::Public, Kind::Private, Kind::Broadcast}) {
            const ChatMessageText::Parsed parsed = ChatMessageText::read(input, kind);
            // An opening angle bracket may be in the body only together with an emoticon picture,
            // because the sender's own brackets are escaped.
            EXPECT_FALSE(parsed.body.contains(QLatin1Char('<')) &&
                         !parsed.body.contains(QLatin1String("<img src=\"qrc:/exp/exp/")));
            // The size must stay usable whatever the header said, even for the number that does
            // not fit a double.
            EXPECT_GE(parsed.font.size, 1);
            EXPECT_LE(parsed.font.size, ChatMessageText::kMaxFontSize);
        }
    }
}

} // namespace
