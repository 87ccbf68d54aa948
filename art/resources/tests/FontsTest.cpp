// The Chinese texts of the windows are drawn with a font that has their
// glyphs, whichever designed font name a window or style sheet asks for.

#include "UiFonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QRawFont>

#include <gtest/gtest.h>

namespace {

// UTF-8 literals, so the tests decode them with QString::fromUtf8 before looking up glyphs.
const char* const kSamples[] = {"发送", "立即安装", "软件更新", "请稍后..准备中..", "勋爵",
                                "最近访问", "麦序", "踢出房间", "礼物", "主播"};

// QRawFont stands for one physical font, so a glyph that Qt would borrow from a fallback family
// counts as missing here.
bool drawable(const QFont& font, const QString& text)
{
    const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese);
    if (!raw.isValid())
        return false;
    for (const QChar c : text) {
        // Spaces and dots are skipped: "请稍后..准备中.." passes on its six Chinese characters alone.
        if (!c.isSpace() && c != QLatin1Char('.') && !raw.supportsCharacter(c))
            return false;
    }
    return true;
}

} // namespace

TEST(Fonts, TheChineseFontIsInstalled)
{
    EXPECT_TRUE(QFontDatabase().families().contains(UiFonts::chineseFamily()))
        << "scripts/install-deps installs fonts-wqy-microhei";
}

TEST(Fonts, DesignedFontNamesResolveToTheChineseFont)
{
    UiFonts::install();
    for (const char* name : {"微软雅黑", "宋体", "Microsoft YaHei", "SimSun"}) {
        const QFont font(QString::fromUtf8(name), 12);
        // QFont::family() would only echo the requested name; QFontInfo reports the family that
        // was really matched.
        EXPECT_EQ(QFontInfo(font).family(), UiFonts::chineseFamily()) << name;
        for (const char* sample : kSamples)
            EXPECT_TRUE(drawable(font, QString::fromUtf8(sample))) << name << " " << sample;
    }
    // The default font, which widgets use when they name none, must resolve to the same family.
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), UiFonts::chineseFamily());
}

TEST(Fonts, StyleSheetsThatNameTheFontFirstUseIt)
{
    QLabel label(QStringLiteral("发送"));
    label.setStyleSheet(QStringLiteral("font: 12px \"WenQuanYi Micro Hei\", \"宋体\";"));
    // A style sheet's font reaches the widget when it is polished, normally at first show; this
    // label is never shown.
    label.ensurePolished();
    EXPECT_EQ(QFontInfo(label.font()).family(), UiFonts::chineseFamily());
    EXPECT_TRUE(drawable(label.font(), label.text()));
}
