#include "giftarea/GiftSelectWidget.h"

#include "DataIntActGlobalSignal.h"
#include "GiftPickerCell.h"
#include "GlobalSignal.h"
#include "GridControl.h"
#include "GridWidgetPara.h"
#include "ShowDataManager.h"
#include "giftarea/GiftTableWidget.h"
#include "ui_GiftSelectWidget.h"

#include <QMutexLocker>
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

void GiftSelectWidget::GetGiftInfor(QString& picture)
{
    GiftPickerCell* selected = GiftPickerCell::selectedLabel();
    picture = selected ? selected->GetCellInfo().animationPath : QString();
}

void GiftSelectWidget::Slot_UpdateUI_GetGift()
{
    m_cells.clear();
    QMap<int, GIFT_INFO> gifts;
    if (ShowDataManager* data = ShowDataManager::instance()) {
        QMutexLocker locker(&data->m_giftMapMutex);
        gifts = data->m_giftMap;
    }
    QList<ExpressionLable*> created;
    for (const GIFT_INFO& gift : gifts) {
        if (gift.m_strPicGif.isEmpty() || gift.m_strPic.isEmpty()) {
            // An incomplete catalogue entry ends the rebuild; the grid keeps
            // the cells it had.
            qDeleteAll(created);
            m_cells.clear();
            return;
        }
        GiftTableWidget::fetchPictures(gift);
        GiftInfor info = GiftTableWidget::tipInfo(gift);
        info.effectCount.clear();
        info.effectLevel.clear();
        auto* cell = new GiftPickerCell(info);
        connect(cell, &GiftPickerCell::updateSelectPixLable, GlobalSignal::instance(),
                qOverload<QString>(&GlobalSignal::singal_presssPic));
        m_cells.append(cell);
        created.append(cell);
    }
    m_nCellCount = m_cells.size();
    m_pGrid->RegistCellList(created);
}

void GiftSelectWidget::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(rect());
}
