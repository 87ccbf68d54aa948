// Writing the chat message text, and reading it back with the chat view's
// reader: what one client types is what every other client shows.

#include "ChatMessageWriter.h"

#include "ChatMessageText.h"
#include "RichTextEditEx.h"
#include "testsupport/qt/Utf8.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

using testsupport::u;

// The header shared by most tests here. The round-trip test checks the parsed font against
// literals that repeat these values, so a change here must be made there as well. No noble level,
// italic or underline is set, so those stay at their defaults.
ChatMessageWriter::FontHeader exampleHeader()
{
    ChatMessageWriter::FontHeader header;
    header.family = u("微软雅黑");
    header.color = QColor(255, 0, 0);
    header.pointSize = 15;
    header.bold = true;
    header.nickname = QStringLiteral("abc");
    header.manageLevel = 4;
    return header;
}

// What a reader shows for a fragment: the plain text of the HTML.
QString shownText(const QString& html)
{
    QTextDocument document;
    // Parsing the HTML resolves entities, and each picture becomes one U+FFFC character in the
    // plain text. Comparisons therefore see characters, not markup.
    document.setHtml(html);
    return document.toPlainText();
}

// Compares whole strings, so key order, spacing and key spelling are all fixed. The digits of "b"
// stand for bold, italic and underline in that order: bold alone gives "100", italic with
// underline gives "011".
TEST(ChatMessageWriterTest, HeaderIsCompactWithSortedKeys)
{
    EXPECT_EQ(
        ChatMessageWriter::fontHeaderText(exampleHeader()),
        u(R"({"b":"100","c":"#ff0000","f":"微软雅黑","nickname":"abc","nmanagelel":4,"noblelel":0,"s":15})"));

    // The family is never set, yet 微软雅黑 is expected in the output.
    ChatMessageWriter::FontHeader bare;
    // A size of 0 is written as 12.
    bare.pointSize = 0;
    // Small components check the zero padding: 1, 2, 171 must become #0102ab.
    bare.color = QColor(1, 2, 171);
    bare.italic = true;
    bare.underline = true;
    EXPECT_EQ(
        ChatMessageWriter::fontHeaderText(bare),
        u(R"({"b":"011","c":"#0102ab","f":"微软雅黑","nickname":"","nmanagelel":0,"noblelel":0,"s":12})"));
}

TEST(ChatMessageWriterTest, NicknameIsJsonEscaped)
{
    ChatMessageWriter::FontHeader header = exampleHeader();
    // A quote, a backslash and a line break each need a JSON escape. Parsing the header must give
    // back the same nickname, while the header text itself holds no raw line break.
    header.nickname = u("q\"b\\s\nx");
    const QString text = ChatMessageWriter::fontHeaderText(header);
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    EXPECT_EQ(object.value(QStringLiteral("nickname")).toString(), header.nickname);
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
}

struct BodyCase
{
    const char* name;
    // Markup as the editor would hold it, so a typed "<" appears here as "&lt;" and a typed "&lt;"
    // as "&amp;lt;".
    const char* html;
    const char* body;
};

// The first two rows show that a typed "<" and a typed "&lt;" both leave as "&lt;", so a reader
// can't tell them apart. A picture from the emoticon set becomes its bracketed code; any other
// picture becomes U+FFFC, the bytes EF BF BC. Paragraphs are joined by a line feed.
const BodyCase kBodyCases[] = {
    {"AnglesBecomeEntities", "<p>a &lt; b &gt; c</p>", "a &lt; b &gt; c"},
    // Only "<" and ">" are escaped: a typed reference and a typed "&" are
    // sent as typed.
    {"TypedEntityPassesUnchanged", "<p>&amp;lt;</p>", "&lt;"},
    {"QuotesAndAmpersandPass", "<p>&quot;x&quot; &amp; 'y'</p>", "\"x\" & 'y'"},
    {"EmoticonPictureBecomesCode", "<p>hi <img src=\":/exp/exp/10.gif\" /></p>", "hi [微笑]"},
    {"TwoEmoticons", "<p><img src=\":/exp/exp/10.gif\" /><img src=\":/exp/exp/01.gif\" /></p>",
     "[微笑][大笑]"},
    {"OtherPictureBecomesReplacementCharacter", "<p>x<img src=\"/tmp/cat.png\" /></p>",
     "x\xEF\xBF\xBC"},
    {"NumberOutsideTheSetStaysAPicture", "<p><img src=\":/exp/exp/61.gif\" /></p>", "\xEF\xBF\xBC"},
    {"LineBreaksKept", "<p>one</p><p>two</p>", "one\ntwo"},
    {"TypedCodeStaysACode", "<p>[微笑]</p>", "[微笑]"},
};

TEST(ChatMessageWriterTest, BodyFromEditorHtml)
{
    for (const BodyCase& c : kBodyCases) {
        EXPECT_EQ(ChatMessageWriter::bodyFromEditorHtml(u(c.html)), u(c.body)) << c.name;
    }
}

struct RoundTrip
{
    const char* name;
    const char* typed;
    const char* shown; // what a reader's fragment shows as text
    // Also decides whether the private reading is compared: only rows with 0 are.
    int pictures;      // emoticon pictures in the public fragment
};

const RoundTrip kRoundTrips[] = {
    {"Angles", "a < b > c", "a < b > c", 0},
    // A reference typed by hand travels unchanged and every reader shows
    // the character it names.
    {"TypedEntityShowsAsCharacter", "&lt;", "<", 0},
    {"TypedEntitiesShowAsCharacters", "a&amp;b &lt;i&gt; &#60;", "a&b <i> <", 0},
    {"Ampersands", "R&D & & ;", "R&D & & ;", 0},
    {"Markup", "<script>x</script>", "<script>x</script>", 0},
    // Pictures show as object replacement characters in plain text.
    {"Emoticons", "[微笑][大笑]", "\xEF\xBF\xBC\xEF\xBF\xBC", 2},
    {"BracketThenCode", "[[微笑]", "[[微笑]", 0},
    {"BracesInBody", "{\"b\":\"111\"} }{", "{\"b\":\"111\"} }{", 0},
    {"Chinese", "你好，世界", "你好，世界", 0},
};

TEST(ChatMessageWriterTest, WhatIsTypedIsWhatReadersShow)
{
    for (const RoundTrip& c : kRoundTrips) {
        RichTextEditEx editor;
        // Plain text goes in as characters, so "<script>" is typed text here and not markup.
        editor.setPlainText(u(c.typed));
        ChatMessageWriter::FontHeader header = exampleHeader();
        const QString text = ChatMessageWriter::messageText(
            header, ChatMessageWriter::bodyFromEditorHtml(editor.toHtml()));

        const ChatMessageText::Parsed parsed =
            ChatMessageText::read(text, ChatMessageText::Kind::Public);
        // The font is checked for every row because the body follows the header in one text: a
        // body such as {"b":"111"} must not change what is read from the header.
        EXPECT_EQ(parsed.font.family, u("微软雅黑")) << c.name;
        EXPECT_EQ(parsed.font.color, QStringLiteral("#ff0000")) << c.name;
        EXPECT_EQ(parsed.font.size, 15) << c.name;
        EXPECT_TRUE(parsed.font.bold) << c.name;
        EXPECT_FALSE(parsed.font.italic) << c.name;
        const QString fragment =
            ChatMessageText::fontSpan(parsed.font, parsed.body, ChatMessageText::Kind::Public);
        EXPECT_EQ(shownText(fragment), u(c.shown)) << c.name;
        // Plain text shows the same U+FFFC for any picture, so counting the address prefix is what
        // proves that these are emoticons.
        EXPECT_EQ(fragment.count(QStringLiteral("<img src=\"qrc:/exp/exp/")), c.pictures) << c.name;

        // The private chat reads the same text (its emoticons become
        // pictures later, in the whole fragment).
        const ChatMessageText::Parsed whispered =
            ChatMessageText::read(text, ChatMessageText::Kind::Private);
        // In the private fragment the codes are still text, so a row with pictures would not match
        // its U+FFFC characters.
        if (c.pictures == 0) {
            EXPECT_EQ(shownText(ChatMessageText::fontSpan(whispered.font, whispered.body,
                                                          ChatMessageText::Kind::Private)),
                      u(c.shown))
                << c.name;
        }
    }
}

// One editor holds the code as text and the other holds a picture, yet both must give the same
// body, so readers can't tell which way the emoticon was entered.
TEST(ChatMessageWriterTest, HandTypedCodeEqualsChosenEmoticon)
{
    RichTextEditEx typed;
    typed.setPlainText(u("[微笑]"));
    RichTextEditEx chosen;
    chosen.addAnimation(QStringLiteral(":/exp/exp/10.gif"));
    EXPECT_EQ(ChatMessageWriter::bodyFromEditorHtml(typed.toHtml()),
              ChatMessageWriter::bodyFromEditorHtml(chosen.toHtml()));
}

TEST(ChatMessageWriterTest, EditorFontTakesBoldFromTheWidgetAndTheRestFromTheFormat)
{
    RichTextEditEx editor;
    QFont font = editor.font();
    font.setBold(true);
    editor.setFont(font);
    // Set against the widget's bold font on purpose: with the format at normal weight, a true bold
    // flag can only come from the widget font.
    editor.setFontWeight(QFont::Normal);
    editor.setFontItalic(true);
    editor.setFontUnderline(false);
    editor.setFontFamily(QStringLiteral("Arial"));
    // The fraction is dropped: 17.9 must give 17, where rounding would give 18.
    editor.setFontPointSize(17.9);
    editor.setTextColor(QColor(0x12, 0x34, 0x56));

    const ChatMessageWriter::FontHeader header = ChatMessageWriter::editorFont(editor);
    EXPECT_TRUE(header.bold);
    EXPECT_TRUE(header.italic);
    EXPECT_FALSE(header.underline);
    EXPECT_EQ(header.family, QStringLiteral("Arial"));
    EXPECT_EQ(header.pointSize, 17);
    EXPECT_EQ(header.color, QColor(0x12, 0x34, 0x56));
}

TEST(ChatMessageWriterTest, OversizedTextIsCutAtAWholeCharacter)
{
    const QString ascii(100, QLatin1Char('a'));
    EXPECT_EQ(ChatMessageWriter::fitUtf8(ascii), ascii.toUtf8());

    // Three bytes per character: 8192 is not a multiple of 3.
    const QString chinese = QString(3000, QChar(0x4F60));
    // 3000 characters take 9000 bytes. 8192 / 3 leaves 2730 whole characters, which is 8190 bytes,
    // so the last two bytes of the limit stay unused.
    const QByteArray cut = ChatMessageWriter::fitUtf8(chinese);
    EXPECT_EQ(cut.size(), 8190);
    // Decoding the result shows that no partial character was left at the end.
    EXPECT_EQ(QString::fromUtf8(cut), QString(2730, QChar(0x4F60)));

    // A four-byte character across the limit is left out whole.
    QString emoji = QString(8190, QLatin1Char('x'));
    // The total is 8190 + 4 = 8194 bytes. Two bytes of the emoji would still fit, but the result
    // must stop before it.
    emoji += QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(ChatMessageWriter::fitUtf8(emoji).size(), 8190);
}

} // namespace
