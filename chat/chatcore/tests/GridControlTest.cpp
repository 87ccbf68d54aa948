/*
 * Checks the layout-based emoticon grid and the single picture cell, ExpressionLable. A grid is
 * first shaped with SetCallFooAndUISytle, which creates the frames, and is then filled by
 * SetEmotionPic or RegistCellList. Cells go into frames row by row, and surplus cells stay in the
 * list without a frame. Clicks travel through the cell's callback into a CellRecorder, and
 * painting is checked on rendered images.
 */
#include "GridControl.h"

#include "CellRecorder.h"
#include "CellSytle.h"
#include "ExpressionLable.h"

#include <QImage>
#include <QMovie>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The grid's own painting, without its children.
QImage ownPainting(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    // A new QImage has undefined content, so it is cleared before anything is drawn on it.
    image.fill(Qt::transparent);
    // Leaving out the DrawChildren flag keeps child widgets off the image, so the sampled pixels
    // come from this widget.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

class GridControlTest : public ::testing::Test
{
protected:
    GridWidgetPara para(int rows, int columns, int size = 37)
    {
        GridWidgetPara p;
        p.rowCount = rows;
        p.columnCount = columns;
        p.cellSize = size;
        p.cellFun = &CellRecorder::record;
        return p;
    }

    static bool isPlaced(ExpressionLable* cell)
    {
        // A placed cell has a frame as parent. isHidden is used in place of isVisible because it
        // gives the right answer even when the grid itself was never shown.
        return qobject_cast<CellSytle*>(cell->parentWidget()) != nullptr && !cell->isHidden();
    }

    // Comes before the grid so that it is destroyed later, as the grid's cells hold its address as
    // their context.
    CellRecorder recorder;
    GridControl grid;
};

TEST_F(GridControlTest, ChatInputShapeShowsAllSixtyEmoticonsInOrder)
{
    grid.SetCallFooAndUISytle(para(5, 12), &recorder);
    // The result is 0 although sixty cells follow, so it must not be read as the number of cells.
    EXPECT_EQ(grid.SetEmotionPic(QStringLiteral("/no/such/folder")), 0);
    EXPECT_EQ(grid.minimumSize(), QSize(444, 185));
    EXPECT_EQ(grid.maximumSize(), QSize(444, 185));

    const QList<ExpressionLable*> cells = grid.cells();
    ASSERT_EQ(cells.size(), 60);
    for (int i = 0; i < cells.size(); ++i) {
        // Index i holds picture i + 1: cells[0] is 01.gif and cells[59] is 60.gif.
        EXPECT_EQ(cells[i]->GetMoviePath(),
                  QStringLiteral(":/exp/exp/%1.gif").arg(i + 1, 2, 10, QLatin1Char('0')));
        EXPECT_TRUE(isPlaced(cells[i])) << i;
        EXPECT_EQ(cells[i]->getIndex(), -1);
    }
    // Names as the grids keep them: a leading space except 1, 5, 53 and 60.
    EXPECT_EQ(cells[0]->GetMovieName(), QString::fromUtf8("大笑"));
    EXPECT_EQ(cells[1]->GetMovieName(), QString::fromUtf8(" 撇嘴"));
    EXPECT_EQ(cells[4]->GetMovieName(), QString::fromUtf8("惊讶"));
    EXPECT_EQ(cells[45]->GetMovieName(), QString::fromUtf8(" OK"));
    EXPECT_EQ(cells[52]->GetMovieName(), QString::fromUtf8("吻"));
    EXPECT_EQ(cells[59]->GetMovieName(), QString::fromUtf8("粑粑"));
}

TEST_F(GridControlTest, EmptyFolderArgumentGivesTheSamePictures)
{
    grid.SetCallFooAndUISytle(para(5, 12), &recorder);
    EXPECT_EQ(grid.SetEmotionPic(QString()), 0);
    ASSERT_EQ(grid.cells().size(), 60);
    EXPECT_EQ(grid.cells().last()->GetMoviePath(), QStringLiteral(":/exp/exp/60.gif"));
}

TEST_F(GridControlTest, CellsBeyondTheGridStayOut)
{
    grid.SetCallFooAndUISytle(para(4, 12), &recorder);
    grid.SetEmotionPic(QString());
    const QList<ExpressionLable*> cells = grid.cells();
    ASSERT_EQ(cells.size(), 60);
    for (int i = 0; i < cells.size(); ++i) {
        // Four rows of twelve give 48 frames, so indices 0 to 47 are placed and 48 to 59 are not.
        EXPECT_EQ(isPlaced(cells[i]), i < 48) << i;
    }
    // Owned by the grid all the same.
    EXPECT_EQ(cells[59]->parentWidget(), &grid);
    // An unplaced child has to be hidden explicitly, or Qt would show it on top of the grid
    // together with its parent.
    EXPECT_TRUE(cells[59]->isHidden());
}

TEST_F(GridControlTest, PressingACellReportsItsPictureAndTheContext)
{
    grid.SetCallFooAndUISytle(para(5, 12), &recorder);
    grid.SetEmotionPic(QString());
    grid.show();
    QTest::mouseClick(grid.cells()[9], Qt::LeftButton);
    QTest::mouseClick(grid.cells()[0], Qt::LeftButton);
    EXPECT_EQ(recorder.paths, (QStringList{QStringLiteral(":/exp/exp/10.gif"),
                                           QStringLiteral(":/exp/exp/01.gif")}));
    ASSERT_EQ(recorder.contexts.size(), 2u);
    EXPECT_EQ(recorder.contexts[0], &recorder);
}

TEST_F(GridControlTest, PicturesSitCentredInTheirFrames)
{
    grid.SetCallFooAndUISytle(para(5, 12), &recorder);
    grid.SetEmotionPic(QString());
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // The first cell, the last of the first row and the last of the grid.
    for (int i : {0, 11, 59}) {
        ExpressionLable* cell = grid.cells()[i];
        QWidget* frame = cell->parentWidget();
        EXPECT_EQ(frame->size(), QSize(37, 37));
        EXPECT_EQ(cell->size(), QSize(26, 22)) << i;
        // The space left and right (above and below) differs by at most one pixel.
        const QRect g = cell->geometry();
        // QRect::right() is the last pixel inside the rectangle, hence the extra 1. A 26 pixel
        // picture in a 37 pixel frame leaves 11 pixels, which can split no better than 5 and 6;
        // the height leaves 15, split as 7 and 8.
        EXPECT_LE(qAbs(g.left() - (frame->width() - g.right() - 1)), 1) << i;
        EXPECT_LE(qAbs(g.top() - (frame->height() - g.bottom() - 1)), 1) << i;
    }
}

TEST_F(GridControlTest, FramesTakeTheEdgingColourWhenCreated)
{
    // A fresh grid: black frames.
    grid.SetCallFooAndUISytle(para(1, 2, 20), &recorder);
    for (CellSytle* frame : grid.findChildren<CellSytle*>()) {
        EXPECT_EQ(ownPainting(frame).pixelColor(0, 0), QColor(Qt::black));
    }

    GridControl coloured;
    // The colour has to be set before SetCallFooAndUISytle, because the frames take it over when
    // they are created there.
    coloured.EdgingColor(Qt::red);
    coloured.SetCallFooAndUISytle(para(2, 3, 20), &recorder);
    coloured.EdgingColor(Qt::blue); // too late for the frames
    const QList<CellSytle*> frames = coloured.findChildren<CellSytle*>();
    ASSERT_EQ(frames.size(), 6);
    for (CellSytle* frame : frames) {
        const QImage painted = ownPainting(frame);
        EXPECT_EQ(painted.pixelColor(0, 0), QColor(Qt::red));
        // In a 20 pixel frame, 19 is the last pixel, so both opposite corners of the border are
        // checked.
        EXPECT_EQ(painted.pixelColor(19, 19), QColor(Qt::red));
        EXPECT_NE(painted.pixelColor(10, 10), QColor(Qt::red)); // only the border
    }
    // The grid's own frame shows the current colour.
    EXPECT_EQ(ownPainting(&coloured).pixelColor(0, 0), QColor(Qt::blue));
}

TEST_F(GridControlTest, SpacingSettings)
{
    // Both spacings are set before the frames are created, in the same order as the edging colour
    // above.
    grid.SetCellToCellSpace(4);
    grid.SetCellSelfSpace(3);
    grid.SetCallFooAndUISytle(para(1, 2, 40), &recorder);
    EXPECT_EQ(grid.findChild<QGridLayout*>(QStringLiteral("gridLayout"))->spacing(), 4);
    for (CellSytle* frame : grid.findChildren<CellSytle*>()) {
        EXPECT_EQ(frame->cellLayout()->contentsMargins(), QMargins(3, 3, 3, 3));
    }
}

TEST_F(GridControlTest, RegisteredGiftCellsArePlacedInOrderAndCallNothing)
{
    grid.SetCallFooAndUISytle(para(1, 2, 40), &recorder);
    GiftInfor first;
    first.giftId = QStringLiteral("7");
    first.name = QStringLiteral("rose");
    GiftInfor second;
    second.giftId = QStringLiteral("8");
    auto* a = new ExpressionLable(first);
    auto* b = new ExpressionLable(second);
    auto* c = new ExpressionLable(second);
    // The shape has one row of two cells, so the third cell is listed but gets no frame.
    grid.RegistCellList({a, b, c});
    grid.show();

    EXPECT_EQ(grid.cells(), (QList<ExpressionLable*>{a, b, c}));
    EXPECT_TRUE(isPlaced(a));
    EXPECT_TRUE(isPlaced(b));
    EXPECT_FALSE(isPlaced(c));
    // For a gift cell, text(2) gives the id and text(3) the name.
    EXPECT_EQ(a->gift().text(2), QStringLiteral("7"));
    EXPECT_EQ(a->gift().text(3), QStringLiteral("rose"));
    EXPECT_EQ(a->getIndex(), -1);

    QTest::mouseClick(a, Qt::LeftButton);
    // These cells were built from a gift without a callback, so a press has nothing to call, even
    // though the grid was given one.
    EXPECT_TRUE(recorder.paths.isEmpty());
}

TEST(ExpressionLable, PressCallsTheCallbackWithItsOwnPathAndContext)
{
    CellRecorder recorder;
    const QString path = QStringLiteral(":/exp/exp/33.gif");
    ExpressionLable cell(path, QStringLiteral(" x"), &CellRecorder::record, &recorder);
    // The spy shows that a press does not ask the window to close, which fits the panel staying
    // open after a pick.
    QSignalSpy closes(&cell, &ExpressionLable::CloseExpressionWindow);
    cell.setIndex(4);
    cell.setType(2);
    cell.show();
    QTest::mouseClick(&cell, Qt::LeftButton);
    EXPECT_EQ(recorder.paths, QStringList{path});
    // Index and type are plain values on the cell: they come back unchanged after a press.
    EXPECT_EQ(cell.getIndex(), 4);
    EXPECT_EQ(cell.getType(), 2);
    EXPECT_EQ(closes.count(), 0);
    EXPECT_TRUE(cell.HasMovie());
    EXPECT_TRUE(cell.IsPlaying());
}

TEST(ExpressionLable, MissingPictureStillReportsItsPath)
{
    CellRecorder recorder;
    ExpressionLable cell(QStringLiteral("/no/such.gif"), QString(), &CellRecorder::record,
                         &recorder);
    cell.show();
    QTest::mouseClick(&cell, Qt::LeftButton);
    // The reported path is the string the cell was given, so it does not depend on the picture
    // having loaded.
    EXPECT_EQ(recorder.paths, QStringList{QStringLiteral("/no/such.gif")});
}

} // namespace

namespace {

int playingCells(const QList<ExpressionLable*>& cells)
{
    int playing = 0;
    for (const ExpressionLable* cell : cells) {
        // Counts the running movies, so the test can compare a single number with 0 or 60.
        playing += cell->IsPlaying() ? 1 : 0;
    }
    return playing;
}

} // namespace

// The panel keeps its 60 emoticons while it is closed: they animate only
// while the grid is on screen, so a closed panel runs no clocks.
TEST_F(GridControlTest, EmoticonsAnimateOnlyWhileTheGridIsShown)
{
    grid.SetCallFooAndUISytle(para(5, 12), &recorder);
    grid.SetEmotionPic(QString());
    const QList<ExpressionLable*> cells = grid.cells();
    ASSERT_EQ(cells.size(), 60);
    for (const ExpressionLable* cell : cells) {
        // Without this check, a count of 0 could also mean that the pictures failed to load.
        ASSERT_TRUE(cell->HasMovie());
    }
    // Filling the grid must not start the movies; showing it does.
    EXPECT_EQ(playingCells(cells), 0);

    grid.show();
    EXPECT_EQ(playingCells(cells), 60);

    grid.hide();
    EXPECT_EQ(playingCells(cells), 0);

    // A second show proves that hiding pauses the movies and does not end them for good.
    grid.show();
    EXPECT_EQ(playingCells(cells), 60);
}
