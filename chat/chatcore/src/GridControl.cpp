/*
 * Builds a fixed grid of bordered frames and fills them with clickable picture cells.
 * SetCallFooAndUISytle creates the frames and stores the callback, SetEmotionPic creates cells
 * that carry it, and RegistCellList takes cells over; placeCells then pairs the cell at index i
 * with the frame at index i. The order of calls matters: frames copy the edge colour and inner
 * space when built, and cells copy the callback and context when created, so those must be set
 * first.
 */
#include "GridControl.h"

#include "CellSytle.h"
#include "ChatEmotion.h"
#include "EmotionCellNames.h"
#include "ExpressionLable.h"
#include "ui_GirdControl.h"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

GridControl::GridControl(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::GirdControl>()), m_names(emotionCellNames())
{
    m_ui->setupUi(this);
}

GridControl::~GridControl()
{
    // The cells go with the grid's children after this body: they must not
    // report to a grid that is half gone.
    for (ExpressionLable* cell : qAsConst(m_cells)) {
        disconnect(cell, &QObject::destroyed, this, nullptr);
    }
}

void GridControl::EdgingColor(QColor color)
{
    m_edgingColor = color;
    update();
}

void GridControl::SetCellSelfSpace(int space)
{
    m_cellSelfSpace = space;
}

void GridControl::SetCellToCellSpace(int space)
{
    m_cellToCellSpace = space;
    m_ui->gridLayout->setSpacing(space);
}

void GridControl::SetCallFooAndUISytle(GridWidgetPara para, void* context)
{
    m_rowCount = para.rowCount;
    m_columnCount = para.columnCount;
    m_cellSize = para.cellSize;
    m_cellFun = para.cellFun;
    m_context = context;

    // Negative counts or sizes count as zero here. With 5 columns and a cell size of 30 the width
    // is 150, and equal minimum and maximum sizes keep the grid from being stretched.
    const int width = qMax(0, m_columnCount) * qMax(0, m_cellSize);
    const int height = qMax(0, m_rowCount) * qMax(0, m_cellSize);
    setMinimumSize(width, height);
    setMaximumSize(width, height);

    for (int row = 0; row < m_rowCount; ++row) {
        for (int column = 0; column < m_columnCount; ++column) {
            auto* frame = new CellSytle(this);
            frame->setFixedSize(m_cellSize, m_cellSize);
            frame->SetColor(m_edgingColor);
            frame->cellLayout()->setContentsMargins(m_cellSelfSpace, m_cellSelfSpace,
                                                    m_cellSelfSpace, m_cellSelfSpace);
            frame->cellLayout()->setSpacing(0);
            // Frames are appended row by row, so in a first build with 5 columns the frame at row
            // 1, column 2 has index 7; placeCells relies on this order.
            m_frames.append(frame);
            m_ui->gridLayout->addWidget(frame, row, column);
        }
    }
    placeCells();
}

int GridControl::SetEmotionPic(QString /*folder*/)
{
    // Pictures of earlier calls stay in the list; starting at its old size creates cells for the
    // newly added ones only.
    const int first = m_pictures.size();
    for (int number = 1; number <= ChatEmotion::kCount; ++number) {
        m_pictures.append(ChatEmotion::picturePath(number));
    }
    QList<ExpressionLable*> created;
    for (int i = first; i < m_pictures.size(); ++i) {
        created.append(
            new ExpressionLable(m_pictures.at(i), emotionCellName(i), m_cellFun, m_context));
    }
    RegistCellList(created);
    return 0;
}

void GridControl::RegistCellList(QList<ExpressionLable*> cells)
{
    for (ExpressionLable* cell : cells) {
        // Skipping a cell that is already registered keeps it from taking two frames and from
        // being connected to destroyed twice.
        if (!cell || m_cells.contains(cell)) {
            continue;
        }
        // Owned by the grid from now on; placed cells move into their frame.
        cell->setParent(this);
        // An explicit hide keeps a cell without a frame from appearing when the grid is shown;
        // placeCells shows those that get one.
        cell->hide();
        m_cells.append(cell);
        // An owner may replace its cells by deleting them: the grid forgets
        // a destroyed cell and moves the rest up.
        // The cell is only a QObject by now: compare addresses, never cast.
        connect(cell, &QObject::destroyed, this, [this](QObject* gone) {
            m_cells.erase(std::remove_if(m_cells.begin(), m_cells.end(),
                                         [gone](ExpressionLable* c) {
                                             return static_cast<QObject*>(c) == gone;
                                         }),
                          m_cells.end());
            placeCells();
        });
    }
    placeCells();
}

void GridControl::placeCells()
{
    // A grid of 2 rows and 3 columns places cells 0 to 5; a cell at index 6 stays registered but
    // hidden until an earlier one goes.
    const int capacity = qMax(0, m_rowCount) * qMax(0, m_columnCount);
    for (int i = 0; i < m_cells.size() && i < capacity && i < m_frames.size(); ++i) {
        QVBoxLayout* layout = m_frames.at(i)->cellLayout();
        ExpressionLable* cell = m_cells.at(i);
        if (layout->indexOf(cell) >= 0) {
            continue;
        }
        layout->addWidget(cell, 0, Qt::AlignHCenter | Qt::AlignVCenter);
        cell->show();
    }
    update();
}

void GridControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(m_edgingColor, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect());
}
