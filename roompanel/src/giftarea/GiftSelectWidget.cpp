/*
 * Builds the picker's grid from the gift catalogue. The hub's update signal starts a rebuild,
 * which makes a complete new set of cells before the old set is deleted. Each new cell's press
 * signal is connected to GlobalSignal. m_cells remembers the cells handed to the grid, both for
 * the next rebuild and for refreshPictures.
 */
#include "giftarea/GiftSelectWidget.h"

#include "DataIntActGlobalSignal.h"
#include "GiftExpressionLable.h"
#include "GlobalSignal.h"
#include "GridControl.h"
#include "GridWidgetPara.h"
#include "ShowDataManager.h"
#include "giftarea/GiftTableWidget.h"
#include "ui_GiftSelectWidget.h"

#include <QPainter>
#include <QVBoxLayout>

GiftSelectWidget::GiftSelectWidget(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::GiftSelectWidget>())
{
    ui->setupUi(this);
    m_pLayout = ui->verticalLayout;
    InitGiftListSytle();
}

GiftSelectWidget::~GiftSelectWidget() = default;

void GiftSelectWidget::InitGiftListSytle()
{
    m_pGrid = new GridControl();
    m_pLayout->addWidget(m_pGrid);
    m_pGrid->SetCellToCellSpace(0);
    m_pGrid->SetCellSelfSpace(0);
    m_pGrid->EdgingColor(QColor(212, 212, 212, 255));
    GridWidgetPara para;
    para.rowCount = 8;
    para.columnCount = 4;
    para.cellSize = 35;
    para.cellFun = &GiftSelectWidget::GiftCallBack;
    m_pGrid->SetCallFooAndUISytle(para, this);
    if (DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance()) {
        connect(hub, &DataIntActGlobalSignal::UpDataUI_GetGift_signle, this,
                &GiftSelectWidget::Slot_UpdateUI_GetGift);
    }
    m_nCellCount = 0;
}

void GiftSelectWidget::GiftCallBack(QString /*picture*/, void* /*context*/) {}

// The pick is static in GiftExpressionLable, so the cell may belong to another picker. An empty
// string means that nothing is picked.
void GiftSelectWidget::GetGiftInfor(QString& picture)
{
    GiftExpressionLable* selected = GiftExpressionLable::GetSelected();
    if (!selected) {
        picture.clear();
        return;
    }
    GiftInfor info;
    selected->CopyGiftInfor(info);
    picture = info.animationPath;
}

void GiftSelectWidget::Slot_UpdateUI_GetGift()
{
    QMap<int, GIFT_INFO> gifts;
    if (ShowDataManager* data = ShowDataManager::instance()) {
        gifts = data->giftCatalogue();
    }
    QList<GiftExpressionLable*> created;
    // QMap iterates in ascending key order, which fixes the order of the cells.
    for (const GIFT_INFO& gift : gifts) {
        if (gift.m_strPicGif.isEmpty() || gift.m_strPic.isEmpty()) {
            // An incomplete catalogue entry ends the rebuild; the grid keeps
            // the cells it had.
            qDeleteAll(created);
            return;
        }
        const QString giftId = QString::number(gift.m_nGiftId);
        // The callback holds the gift id and no cell pointer: the cell does not exist yet, and a
        // later rebuild may have replaced it by the time the callback runs.
        GiftTableWidget::fetchPictures(gift, this, [this, giftId] { refreshPictures(giftId); });
        GiftInfor info = GiftTableWidget::tipInfo(gift);
        // The cell keeps its own copy of info, so these fields must be emptied before it is
        // constructed.
        info.effectCount.clear();
        info.effectLevel.clear();
        auto* cell = new GiftExpressionLable(info);
        connect(cell, &GiftExpressionLable::updateSelectPixLable, GlobalSignal::instance(),
                qOverload<QString>(&GlobalSignal::singal_presssPic));
        created.append(cell);
    }
    // The grid appends what it is given: the previous catalogue's cells go
    // (the grid forgets destroyed cells), so that the new room's gifts take
    // their places instead of landing behind them.
    qDeleteAll(m_cells);
    // If the picked cell was among those just deleted, its destructor has cleared the pick.
    m_cells = created;
    m_nCellCount = m_cells.size();
    m_pGrid->RegistCellList(QList<ExpressionLable*>(created.cbegin(), created.cend()));
}

// Gives a matching cell its unchanged path again once its pictures have been fetched. An id that a
// rebuild has dropped matches nothing.
void GiftSelectWidget::refreshPictures(const QString& giftId)
{
    for (GiftExpressionLable* cell : m_cells) {
        GiftInfor info;
        cell->CopyGiftInfor(info);
        if (info.giftId == giftId) {
            cell->SetGiftPlay(info.picturePath);
        }
    }
}

void GiftSelectWidget::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(rect());
}
