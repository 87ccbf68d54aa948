#pragma once

#include "ChatCoreExport.h"
#include "GridWidgetPara.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <memory>

class CellSytle;
class ExpressionLable;
namespace Ui {
class GirdControl;
}

// A fixed grid of clickable picture cells: the library's 60 emoticons
// (SetEmotionPic) or cells of the owner's own class (RegistCellList). A press
// on a cell calls the GridWidgetPara callback with the cell's picture path and
// the context given to SetCallFooAndUISytle.
//
// The grid owns every cell it is given or makes; cells beyond rows x columns
// stay hidden outside the grid.
class CHATCORE_EXPORT GridControl : public QWidget
{
    Q_OBJECT

public:
    explicit GridControl(QWidget* parent = nullptr);
    ~GridControl() override;

    // Frame colour of the grid and of cell frames created afterwards.
    void EdgingColor(QColor color);
    // Margin inside each cell frame created afterwards.
    void SetCellSelfSpace(int space);
    // Spacing between cell frames, applied at once.
    void SetCellToCellSpace(int space);
    // Stores the shape and the callback, fixes the grid's size to
    // columns x cellSize by rows x cellSize and creates one frame per position.
    void SetCallFooAndUISytle(GridWidgetPara para, void* context);
    // Fills the grid with the library's 60 emoticons. The folder is not used:
    // the pictures are the library's resources. Returns 0.
    int SetEmotionPic(QString folder);
    // Appends the owner's cells, in order, and places them.
    void RegistCellList(QList<ExpressionLable*> cells);

    QList<ExpressionLable*> cells() const { return m_cells; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void placeCells();

    std::unique_ptr<Ui::GirdControl> m_ui;
    QList<ExpressionLable*> m_cells;
    QList<CellSytle*> m_frames;
    QStringList m_pictures;
    QStringList m_names;
    int m_rowCount = 0;
    int m_columnCount = 0;
    int m_cellSize = 0;
    GridCellFun m_cellFun = nullptr;
    void* m_context = nullptr;
    QColor m_edgingColor = Qt::black;
    int m_cellToCellSpace = 0;
    int m_cellSelfSpace = 0;
};
