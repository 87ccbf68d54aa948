/*
 * Checks the emoticon set as a numbered table from 1 to ChatEmotion::kCount, where a number leads
 * to a name, a bracketed code and a picture path, and name and path lead back to the number.
 * Single lookups come first, then the picture files behind the paths. Two parameterized suites
 * share one case type and cover the text conversion in each direction, and a closing loop joins
 * both directions for the whole set.
 */
#include "ChatEmotion.h"

#include <QFile>
#include <QMovie>

#include <gtest/gtest.h>

namespace {

struct NumberCase
{
    int number;
    const char* name;
};

TEST(ChatEmotion, NamesAndPicturesFollowTheSharedNumbering)
{
    ASSERT_EQ(ChatEmotion::names().size(), ChatEmotion::kCount);
    // 1 and 60 are the two ends of the numbering; 46 has a Latin name, which the case check in the
    // next test builds on.
    const NumberCase cases[] = {{1, "大笑"}, {10, "微笑"}, {46, "OK"}, {53, "吻"}, {60, "粑粑"}};
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(c.number);
        EXPECT_EQ(ChatEmotion::numberOfName(name), c.number);
        EXPECT_EQ(ChatEmotion::code(c.number), QLatin1Char('[') + name + QLatin1Char(']'));
        const QString path = ChatEmotion::picturePath(c.number);
        // The number is padded to two digits, so 1 gives :/exp/exp/01.gif and 10 gives
        // :/exp/exp/10.gif.
        EXPECT_EQ(path, QStringLiteral(":/exp/exp/%1.gif").arg(c.number, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(ChatEmotion::numberOfPicturePath(path), c.number);
        // codesToPictures writes its tags with the qrc prefix, so the reverse lookup has to accept
        // a path with and without it.
        EXPECT_EQ(ChatEmotion::numberOfPicturePath(QStringLiteral("qrc") + path), c.number);
    }
}

TEST(ChatEmotion, OutsideTheSetGivesNothing)
{
    // Numbering starts at 1, which leaves 0 free to mean "no such emoticon".
    EXPECT_EQ(ChatEmotion::numberOfName(QStringLiteral("ok")), 0); // case differs
    EXPECT_EQ(ChatEmotion::numberOfName(QString()), 0);
    for (int number : {-1, 0, 61}) {
        EXPECT_TRUE(ChatEmotion::picturePath(number).isEmpty()) << number;
        EXPECT_TRUE(ChatEmotion::code(number).isEmpty()) << number;
    }
    // Each path breaks a different part of the pattern: the range (00 and 61), the two-digit
    // width, the digits, the leading colon, the extension, the prefix and the end of the string.
    for (const char* path : {":/exp/exp/00.gif", ":/exp/exp/61.gif", ":/exp/exp/1.gif",
                             ":/exp/exp/ab.gif", "/exp/exp/10.gif", ":/exp/exp/10.png",
                             "file:///tmp/exp/exp/10.gif", ":/exp/exp/10.gif.gif"}) {
        EXPECT_EQ(ChatEmotion::numberOfPicturePath(QString::fromLatin1(path)), 0) << path;
    }
}

TEST(ChatEmotion, EveryPictureIsAnAnimatedResource)
{
    for (int number = 1; number <= ChatEmotion::kCount; ++number) {
        const QString path = ChatEmotion::picturePath(number);
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        QMovie movie(path);
        ASSERT_TRUE(movie.isValid()) << path.toStdString();
        EXPECT_GT(movie.frameCount(), 1) << path.toStdString();
        // QMovie has no current image until a frame is decoded, so the first frame is loaded
        // before its size is read.
        ASSERT_TRUE(movie.jumpToFrame(0));
        EXPECT_EQ(movie.currentImage().size(), QSize(26, 22)) << path.toStdString();
    }
}

// One row of a conversion table. The label becomes part of the test name, so it must be unique
// within its suite and made of ASCII letters and digits.
struct ConversionCase
{
    const char* label;
    const char* input;
    const char* expected;
};

class PicturesToCodes : public ::testing::TestWithParam<ConversionCase>
{
};

TEST_P(PicturesToCodes, ReplacesOnlyEmoticonTags)
{
    const auto& c = GetParam();
    EXPECT_EQ(ChatEmotion::picturesToCodes(QString::fromUtf8(c.input)).toStdString(),
              std::string(c.expected));
}

// A tag that does not qualify is left untouched and does not stop the scan: in OutOfRange the tag
// for 61 stays as it is, while the tag for 60 after it becomes a code.
INSTANTIATE_TEST_SUITE_P(
    Table, PicturesToCodes,
    ::testing::Values(
        ConversionCase{"EditorTag", "a<img src=\":/exp/exp/10.gif\" />b", "a[微笑]b"},
        ConversionCase{"TwoTags",
                       "<img src=\":/exp/exp/10.gif\" /><img src=\":/exp/exp/01.gif\" />",
                       "[微笑][大笑]"},
        ConversionCase{"OutOfRange",
                       "<img src=\":/exp/exp/61.gif\" />x<img src=\":/exp/exp/60.gif\" />",
                       "<img src=\":/exp/exp/61.gif\" />x[粑粑]"},
        ConversionCase{"NotAnEmoticon", "<img src=\"/tmp/a.png\" />", "<img src=\"/tmp/a.png\" />"},
        ConversionCase{"NoNumber", "<img src=\":/exp/exp/xx.gif\" />",
                       "<img src=\":/exp/exp/xx.gif\" />"},
        ConversionCase{"Unclosed", "<img src=\":/exp/exp/10.gif\"",
                       "<img src=\":/exp/exp/10.gif\""},
        ConversionCase{"QrcForm", "<img src=\"qrc:/exp/exp/46.gif\"/>", "[OK]"},
        ConversionCase{"NoTags", "plain & text", "plain & text"}),
    [](const auto& info) { return std::string(info.param.label); });

class CodesToPictures : public ::testing::TestWithParam<ConversionCase>
{
};

TEST_P(CodesToPictures, ReplacesOnlyKnownNames)
{
    const auto& c = GetParam();
    EXPECT_EQ(ChatEmotion::codesToPictures(QString::fromUtf8(c.input)).toStdString(),
              std::string(c.expected));
}

// Brackets that enclose no known name stay in the text. ExtraOpeningBracket stays whole even
// though a valid code starts at its second bracket, while an unknown code or a stray closing
// bracket does not keep a later code from being replaced.
INSTANTIATE_TEST_SUITE_P(
    Table, CodesToPictures,
    ::testing::Values(
        ConversionCase{"One", "a[微笑]b", "a<img src=\"qrc:/exp/exp/10.gif\"/>b"},
        ConversionCase{"TwoInARow", "[微笑][大笑]",
                       "<img src=\"qrc:/exp/exp/10.gif\"/><img src=\"qrc:/exp/exp/01.gif\"/>"},
        ConversionCase{"CaseDiffers", "[ok]", "[ok]"},
        ConversionCase{"ExtraOpeningBracket", "[[微笑]", "[[微笑]"},
        ConversionCase{"UnknownThenKnown", "[x][OK]", "[x]<img src=\"qrc:/exp/exp/46.gif\"/>"},
        ConversionCase{"ClosingFirst", "a]b[微笑]", "a]b<img src=\"qrc:/exp/exp/10.gif\"/>"},
        ConversionCase{"Empty", "[]", "[]"}, ConversionCase{"NoBrackets", "a < b", "a < b"}),
    [](const auto& info) { return std::string(info.param.label); });

// The trip starts from the code because that form comes back identical: [OK] becomes the qrc tag
// for 46.gif and then [OK] again. A tag without the qrc prefix would come back with it.
TEST(ChatEmotion, RoundTripOfEveryEmoticon)
{
    for (int number = 1; number <= ChatEmotion::kCount; ++number) {
        const QString code = ChatEmotion::code(number);
        const QString pictures = ChatEmotion::codesToPictures(code);
        EXPECT_EQ(ChatEmotion::picturesToCodes(pictures), code) << number;
    }
}

} // namespace
