// The host's look: its sheet is read whole, every picture it names is
// shipped, its fonts name the Chinese font first, and apply() marks a window
// so that the rules reach it.

#include "HostLook.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QImage>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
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

// A selected friend in the friends window's tree: its whole row, the
// indentation before it included, wears the rose selection. The system's
// selection colour there (blue) looked like a picture of its own.
TEST(HostLookTest, ASelectedRowOfATreeIsRoseUpToTheWindowsEdge)
{
    QWidget window;
    auto* tabs = new QTabWidget(&window);
    auto* tree = new QTreeWidget;
    tabs->addTab(tree, QStringLiteral("好友"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(tabs);
    tree->setHeaderHidden(true);
    auto* branch = new QTreeWidgetItem(tree, {QStringLiteral("我的好友")});
    auto* friendItem = new QTreeWidgetItem(branch, {QStringLiteral("主播Carol 离线")});
    branch->setExpanded(true);
    HostLook::apply(&window);
    window.resize(300, 200);
    window.show();
    QApplication::processEvents();
    tree->setCurrentItem(friendItem);
    QApplication::processEvents();

    const QRect row = tree->visualItemRect(friendItem);
    ASSERT_GT(row.left(), 4) << "the friend's row is indented";
    const QImage picture = tree->viewport()->grab().toImage();
    const QColor rose(0xFD, 0xE3, 0xEC);
    EXPECT_EQ(picture.pixelColor(row.left() + 2, row.center().y()), rose) << "the row itself";
    EXPECT_EQ(picture.pixelColor(2, row.center().y()), rose) << "the indentation before it";
}

} // namespace
