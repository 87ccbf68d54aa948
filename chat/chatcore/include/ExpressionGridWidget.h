#pragma once

#include "ChatCoreExport.h"
#include "GridWidgetPara.h"

#include <QList>
#include <QStringList>
#include <QTableWidget>

class ExpressionLable;

// A table-based picture grid that takes its pictures from a folder. A press
// on a cell calls the GridWidgetPara callback with the cell's picture path and
// the context. The table itself takes no selection and shows no hover.
//
// The grid owns its cells; pictures beyond rows x columns get hidden cells.
class CHATCORE_EXPORT ExpressionGridWidget : public QTableWidget
{
    Q_OBJECT

public:
    ExpressionGridWidget(GridWidgetPara para, void* context, QWidget* parent = nullptr);
    ~ExpressionGridWidget() override;

    // Adds one cell per file of the folder (files only, sorted by name).
    // Returns the number of files, 0 when the folder does not exist.
    int SetEmotionPic(QString folder);

    QList<ExpressionLable*> cells() const { return m_cells; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    QList<ExpressionLable*> m_cells;
    int m_rowCount;
    int m_columnCount;
    int m_cellSize;
    GridCellFun m_cellFun;
    void* m_context;
    QStringList m_pictures;
    QStringList m_names;
};
