/*
 * Checks the helpers that prepare text for an HTML page: escaping, the patterns for font family,
 * colour and size, script string literals and shortened names. Most checks compare plain strings,
 * while the script literals are evaluated in a QWebPage so that the engine itself decides what
 * they mean.
 */
#include "ChatHtml.h"

#include <QWebFrame>
#include <QWebPage>

#include <gtest/gtest.h>

namespace {

TEST(ChatHtml, EscapeCoversTheFiveCharacters)
{
    // The input already holds an entity, and its ampersand is escaped like any other, so &amp;
    // turns into &amp;amp; and the page shows the text as typed.
    EXPECT_EQ(ChatHtml::escape(QStringLiteral("<a href=\"x\" title='y'>&amp;</a>")),
              QStringLiteral("&lt;a href=&quot;x&quot; title=&#39;y&#39;&gt;&amp;amp;&lt;/a&gt;"));
    EXPECT_EQ(ChatHtml::escape(QString::fromUtf8("微笑 [OK]")), QString::fromUtf8("微笑 [OK]"));
    EXPECT_EQ(ChatHtml::escape(QString()), QString());
}

struct StyleCase
{
    const char* value;
    bool family;
    bool color;
    bool size;
};

TEST(ChatHtml, StyleValuesFollowStrictPatterns)
{
    // The three patterns are independent: "12" passes as family and as size, and "red" passes as a
    // family but not as a colour. Colours need six hex digits, so the values with five and seven
    // fail.
    const StyleCase cases[] = {
        {"微软雅黑", true, false, false},
        {"DejaVu Sans", true, false, false},
        {"Noto-Sans_CJK.SC", true, false, false},
        {"#ff00AA", false, true, false},
        {"#ff00a", false, false, false},
        {"#ff00aa0", false, false, false},
        {"red", true, false, false},
        {"12", true, false, true},
        {"1234", true, false, false},
        {"a';}body{x:'", false, false, false},
        {"a\"b", false, false, false},
        {"a<b", false, false, false},
        {"a\\b", false, false, false},
        {"", false, false, false},
    };
    for (const auto& c : cases) {
        const QString value = QString::fromUtf8(c.value);
        EXPECT_EQ(ChatHtml::isSafeFontFamily(value), c.family) << c.value;
        EXPECT_EQ(ChatHtml::isSafeColor(value), c.color) << c.value;
        EXPECT_EQ(ChatHtml::isSafeFontSize(value), c.size) << c.value;
    }
    // Together these two lines fix the longest accepted family name at 64 characters.
    EXPECT_FALSE(ChatHtml::isSafeFontFamily(QString(65, QLatin1Char('a'))));
    EXPECT_TRUE(ChatHtml::isSafeFontFamily(QString(64, QLatin1Char('a'))));
}

// The literal is read back by a real script engine: whatever the text holds,
// the engine sees the same text and runs nothing else.
TEST(ChatHtml, ScriptStringArrivesUnchangedInTheEngine)
{
    QWebPage page;
    page.mainFrame()->setHtml(QStringLiteral("<html><body></body></html>"));
    const QString texts[] = {
        QStringLiteral("plain"),
        QStringLiteral("quote \" apostrophe ' backslash \\ end"),
        QStringLiteral("line\nbreak\r\nand\ttab"),
        QStringLiteral("</script><script>window.hit=1</script>"),
        QStringLiteral("\"); window.hit = 1; (\""),
        QStringLiteral("'); window.hit = 1; ('"),
        QString::fromUtf8("sep\u2028ara\u2029tors \x01\x1f\x7f 微笑"),
        QString(),
    };
    for (const QString& text : texts) {
        const QVariant value = page.mainFrame()->evaluateJavaScript(ChatHtml::scriptString(text));
        EXPECT_EQ(value.toString(), text) << text.toStdString();
    }
    // Several texts above would set window.hit if they broke out of their literal. One check after
    // the loop covers them all, since they share the same page.
    EXPECT_FALSE(page.mainFrame()->evaluateJavaScript(QStringLiteral("window.hit === 1")).toBool());
}

} // namespace

TEST(ChatHtml, ShortNameCutsLongNamesWithAnEllipsis)
{
    // This character lies outside the basic plane and takes two QChars, a surrogate pair.
    const QString clef = QString::fromUcs4(U"\U0001D11E");
    struct Case
    {
        QString name;
        int max;
        QString shown;
    };
    // The limit counts QChars and includes the ellipsis. With max 6, five remain for the name:
    // "abc" and the clef fill them exactly, but after "abcd" just half of the clef would fit, so
    // it is dropped whole. Markup in a name counts as ordinary text.
    const Case cases[] = {
        {QStringLiteral("carol"), 12, QStringLiteral("carol")},
        {QStringLiteral("十二个字的名字正好十二个"), 12, QStringLiteral("十二个字的名字正好十二个")},
        {QStringLiteral("<b>M&amp;</b><b>M&amp;</b>"), 12, QStringLiteral("<b>M&amp;</…")},
        {QString(), 12, QString()},
        // The cut never splits a character outside the basic plane.
        {QStringLiteral("abcd") + clef + QStringLiteral("efgh"), 6, QStringLiteral("abcd…")},
        {QStringLiteral("abc") + clef + QStringLiteral("efgh"), 6, QStringLiteral("abc") + clef + QStringLiteral("…")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChatHtml::shortName(c.name, c.max).toStdString(), c.shown.toStdString());
    }
}
