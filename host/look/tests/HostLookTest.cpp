// The host's look: its sheet is read whole, every picture it names is
// shipped, its fonts name the Chinese font first, and apply() marks a window
// so that the rules reach it.

#include "HostLook.h"

#include <QDialogButtonBox>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(HostLookTest, EveryPictureTheSheetNamesIsShipped)
{
    const QString sheet = HostLook::styleSheet();
    ASSERT_FALSE(sheet.isEmpty());
    const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
    int pictures = 0;
    for (auto it = url.globalMatch(sheet); it.hasNext();) {
        const QString name = it.next().captured(1);
        EXPECT_FALSE(QPixmap(name).isNull()) << name.toStdString();
        ++pictures;
    }
    EXPECT_GT(pictures, 0);
    EXPECT_FALSE(HostLook::windowIcon().isNull());
}

TEST(HostLookTest, EveryFontOfTheSheetNamesTheChineseFontFirst)
{
    const QRegularExpression font(QStringLiteral("font\\s*:\\s*([^;]*);"));
    int fonts = 0;
    for (auto it = font.globalMatch(HostLook::styleSheet()); it.hasNext();) {
        const QString value = it.next().captured(1);
        const int quote = value.indexOf(QLatin1Char('"'));
        ASSERT_GE(quote, 0) << value.toStdString();
        EXPECT_TRUE(value.mid(quote).startsWith(QStringLiteral("\"WenQuanYi Micro Hei\"")))
            << value.toStdString();
        ++fonts;
    }
    EXPECT_GT(fonts, 0);
}

TEST(HostLookTest, ApplyMarksTheWindowAndDropsTheStockButtonPictures)
{
    QWidget plain;
    EXPECT_FALSE(HostLook::isApplied(&plain));
    EXPECT_FALSE(HostLook::isApplied(nullptr));
    HostLook::apply(nullptr); // nothing to do, nothing breaks

    QWidget window;
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &window);
    box->button(QDialogButtonBox::Ok)->setIcon(QIcon(QStringLiteral(":/HostLook/icon")));
    HostLook::apply(&window);
    EXPECT_TRUE(HostLook::isApplied(&window));
    EXPECT_EQ(window.styleSheet(), HostLook::styleSheet());
    for (const QAbstractButton* button : box->buttons()) {
        EXPECT_TRUE(button->icon().isNull());
    }

    // A window whose sheet is replaced afterwards no longer wears the look.
    window.setStyleSheet(QString());
    EXPECT_FALSE(HostLook::isApplied(&window));
}

} // namespace
