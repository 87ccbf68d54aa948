// The head pictures the client shows for head picture numbers (a head
// picture id shorter than ten characters): the stock heads a user can choose
// are shipped in skin/head/ and shown as themselves; a number without a
// shipped picture is drawn.

#include "LumoSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

QImage shipped(int number)
{
    return QImage(QDir(QCoreApplication::applicationDirPath())
                      .filePath(QStringLiteral("skin/head/%1.png").arg(number)));
}

TEST(SystemHeadPictureTest, EveryStockHeadIsShownAsItsShippedPicture)
{
    for (int number = 0; number <= 9; ++number) {
        SCOPED_TRACE(number);
        const QImage picture = shipped(number);
        ASSERT_FALSE(picture.isNull()) << "stock head " << number << " is not shipped";
        const QImage shown = lumo::LumoSession::systemHeadPicture(number).toImage();
        EXPECT_EQ(shown.size(), QSize(40, 40));
        EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32),
                  picture.scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_ARGB32));
    }
}

TEST(SystemHeadPictureTest, StockHeadsDifferFromEachOther)
{
    for (int number = 1; number <= 9; ++number) {
        SCOPED_TRACE(number);
        EXPECT_NE(lumo::LumoSession::systemHeadPicture(number).toImage(),
                  lumo::LumoSession::systemHeadPicture(number - 1).toImage());
    }
}

TEST(SystemHeadPictureTest, ANumberWithoutAShippedPictureIsDrawn)
{
    ASSERT_TRUE(shipped(4321).isNull());
    const QPixmap drawn = lumo::LumoSession::systemHeadPicture(4321);
    EXPECT_EQ(drawn.size(), QSize(40, 40));
    EXPECT_NE(drawn.toImage(), lumo::LumoSession::systemHeadPicture(4322).toImage());
}

} // namespace
