/*
 * Shows the files of a folder as picture cells in a table of fixed shape. The constructor sets the
 * size; each SetEmotionPic call then appends paths and cells and places the new ones row by row
 * behind the earlier ones. Presses on a cell reach the callback through the cell itself, while the
 * table drops its own mouse and hover events.
 */
#include "ExpressionGridWidget.h"

#include "EmotionCellNames.h"
#include "ExpressionLable.h"

#include <QDir>
#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>

// Negative counts and sizes become 0, so the size and the loops below work with an empty grid.
ExpressionGridWidget::ExpressionGridWidget(GridWidgetPara para, void* context, QWidget* parent)
    : QTableWidget(parent), m_rowCount(qMax(0, para.rowCount)),
      m_columnCount(qMax(0, para.columnCount)), m_cellSize(qMax(0, para.cellSize)),
      m_cellFun(para.cellFun), m_context(context), m_names(emotionCellNames())
{
    setAttribute(Qt::WA_TranslucentBackground);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setFixedSize(m_columnCount * m_cellSize + 3, m_rowCount * m_cellSize + 3);
    // Sections narrower than the style's minimum would be widened: cells of
    // any size must fit exactly.
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    setRowCount(m_rowCount);
    setColumnCount(m_columnCount);
    for (int row = 0; row < m_rowCount; ++row) {
        setRowHeight(row, m_cellSize);
    }
    for (int column = 0; column < m_columnCount; ++column) {
        setColumnWidth(column, m_cellSize);
    }
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

ExpressionGridWidget::~ExpressionGridWidget() = default;

int ExpressionGridWidget::SetEmotionPic(QString folder)
{
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) {
        return 0;
    }
    // Sorting by file name decides which emoticon name a picture gets, since names are given by
    // position. There is no filter on the file type.
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    // Paths and cells grow together, so this index marks the first new entry in both lists when
    // the method is called again.
    const int first = m_pictures.size();
    for (const QString& file : files) {
        m_pictures.append(folder + QLatin1Char('/') + file);
    }
    for (int i = first; i < m_pictures.size(); ++i) {
        auto* cell =
            new ExpressionLable(m_pictures.at(i), emotionCellName(i), m_cellFun, m_context);
        // The table owns the cell from here on, so cells that find no place in the grid are still
        // deleted with it.
        cell->setParent(this);
        cell->hide();
        m_cells.append(cell);
    }
    // The test for columns prevents a division by zero. With 8 columns, cell 10 goes to row 1,
    // column 2.
    for (int i = first; i < m_cells.size() && m_columnCount > 0; ++i) {
        const int row = i / m_columnCount;
        // Later cells would only lie further down, so the loop can stop; they stay hidden.
        if (row >= m_rowCount) {
            break;
        }
        ExpressionLable* cell = m_cells.at(i);
        cell->setAlignment(Qt::AlignCenter);
        setCellWidget(row, i % m_columnCount, cell);
        // The explicit hide() above must be undone, or the placed cell would stay invisible and
        // its animation would not play.
        cell->show();
    }
    // Counts the files found in this call, including those without a place in the grid.
    return files.size();
}

void ExpressionGridWidget::mousePressEvent(QMouseEvent* event)
{
    // No selection: presses on the table itself go nowhere.
    event->accept();
}

void ExpressionGridWidget::enterEvent(QEvent* event)
{
    event->accept();
}

bool ExpressionGridWidget::viewportEvent(QEvent* event)
{
    // No hover effect on the table's items.
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
    case QEvent::Enter:
        // Reporting the event as handled keeps it from the base class, which would otherwise track
        // the item under the mouse.
        return true;
    default:
        // Painting, resizing and the other events still need the base class.
        return QTableWidget::viewportEvent(event);
    }
}
