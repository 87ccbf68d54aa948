/*
 * Shows the picture found at a path and turns the pointer's entry into CellEntered with the stored
 * cell; until SetCell runs, the signal carries -1 for both.
 */
#include "AnchorIndexWidget.h"

#include "ui_AnchorIndexWidget.h"

#include <QPixmap>

AnchorIndexWidget::AnchorIndexWidget(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::AnchorIndexWidget>())
{
    ui->setupUi(this);
}

AnchorIndexWidget::~AnchorIndexWidget() = default;

void AnchorIndexWidget::SetCell(int row, int col)
{
    m_nRow = row;
    m_nCol = col;
}

void AnchorIndexWidget::SetIndexPic(QString path)
{
    ui->label->setPixmap(QPixmap(path));
}

void AnchorIndexWidget::enterEvent(QEvent* event)
{
    emit CellEntered(m_nRow, m_nCol);
    QWidget::enterEvent(event);
}
