/*
 * Checks the table-based picture grid, which is filled from a folder on disk. The helpers make a
 * temporary folder of numbered pictures and a parameter block whose callback is
 * CellRecorder::record; the recorder itself goes to the constructor as context. The tests then
 * compare the table's cells with the list from cells(), and clicks with the recorded paths.
 */
#include "ExpressionGridWidget.h"

#include "CellRecorder.h"
#include "ExpressionLable.h"

#include <QFile>
#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

#include <testsupport/TempDir.h>

namespace {

// A folder of pictures named p00.gif, p01.gif, ... (copies of emoticons).
QString pictureFolder(const testsupport::TempDir& dir, int count)
{
    const QString folder = QString::fromStdString(dir.str());
    for (int i = 0; i < count; ++i) {
        const QString target =
            QStringLiteral("%1/p%2.gif").arg(folder).arg(i, 2, 10, QLatin1Char('0'));
        // The source number wraps within the sixty emoticons: i = 0 copies 01.gif, i = 59 copies
        // 60.gif and i = 60 would start again at 01.gif. A failed copy is reported with EXPECT
        // because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(QFile::copy(
            QStringLiteral(":/exp/exp/%1.gif").arg(i % 60 + 1, 2, 10, QLatin1Char('0')), target));
    }
    return folder;
}

GridWidgetPara shape(int rows, int columns)
{
    GridWidgetPara p;
    p.rowCount = rows;
    p.columnCount = columns;
    p.cellSize = 30;
    p.cellFun = &CellRecorder::record;
    return p;
}

TEST(ExpressionGridWidget, MissingFolderAddsNothing)
{
    CellRecorder recorder;
    ExpressionGridWidget grid(shape(2, 12), &recorder);
    EXPECT_EQ(grid.SetEmotionPic(QStringLiteral("/no/such/folder")), 0);
    EXPECT_EQ(grid.SetEmotionPic(QString()), 0);
    EXPECT_TRUE(grid.cells().isEmpty());
    // The widget is three pixels larger than its cells in each direction, here 363 by 63, and
    // equal minimum and maximum sizes keep it fixed.
    EXPECT_EQ(grid.size(), QSize(12 * 30 + 3, 2 * 30 + 3));
    EXPECT_EQ(grid.minimumSize(), grid.maximumSize());
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.columnCount(), 12);
    EXPECT_EQ(grid.rowHeight(1), 30);
    EXPECT_EQ(grid.columnWidth(0), 30);
    EXPECT_EQ(grid.columnWidth(11), 30);
    EXPECT_TRUE(grid.horizontalHeader()->isHidden());
    EXPECT_TRUE(grid.verticalHeader()->isHidden());
    EXPECT_TRUE(grid.testAttribute(Qt::WA_TranslucentBackground));
}

struct FillCase
{
    int rows;
    int placed;
};

class ExpressionGridFill : public ::testing::TestWithParam<FillCase>
{
};

TEST_P(ExpressionGridFill, FillsRowByRowUpToItsRows)
{
    testsupport::TempDir dir;
    const QString folder = pictureFolder(dir, 24);
    CellRecorder recorder;
    ExpressionGridWidget grid(shape(GetParam().rows, 12), &recorder);
    // The result counts the pictures of the folder, not the placed cells: with one row it is still
    // 24 although the table has room for 12.
    EXPECT_EQ(grid.SetEmotionPic(folder), 24);
    ASSERT_EQ(grid.cells().size(), 24);
    int placed = 0;
    for (int row = 0; row < grid.rowCount(); ++row) {
        for (int column = 0; column < grid.columnCount(); ++column) {
            auto* cell = qobject_cast<ExpressionLable*>(grid.cellWidget(row, column));
            ASSERT_NE(cell, nullptr);
            // The table and the list share one row-by-row order, so row 1, column 0 holds
            // cells()[12].
            EXPECT_EQ(cell, grid.cells()[row * 12 + column]);
            ++placed;
        }
    }
    EXPECT_EQ(placed, GetParam().placed);
    // The list follows the file names, so index 5 is p05.gif.
    EXPECT_EQ(grid.cells()[5]->GetMoviePath(), folder + QStringLiteral("/p05.gif"));
}

INSTANTIATE_TEST_SUITE_P(Shapes, ExpressionGridFill,
                         ::testing::Values(FillCase{2, 24}, FillCase{1, 12}));

TEST(ExpressionGridWidget, CellPressReportsTheFilePath)
{
    testsupport::TempDir dir;
    const QString folder = pictureFolder(dir, 3);
    CellRecorder recorder;
    ExpressionGridWidget grid(shape(1, 12), &recorder);
    grid.SetEmotionPic(folder);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QTest::mouseClick(grid.cellWidget(0, 2), Qt::LeftButton);
    EXPECT_EQ(recorder.paths, QStringList{folder + QStringLiteral("/p02.gif")});
    // A press on the table itself selects nothing and reports nothing.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(11 * 30 + 5, 5));
    // The point x = 11 * 30 + 5 = 335 lies in column 11. Three pictures fill columns 0 to 2, so no
    // cell widget is there to take the press.
    EXPECT_EQ(recorder.paths.size(), 1);
    EXPECT_TRUE(grid.selectedItems().isEmpty());
}

} // namespace
