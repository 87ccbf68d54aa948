/*
 * Provides a gift item with its own tip, a scroll area that listens to its vertical bar, and a
 * bare slider. The item announces a press twice, first as itself and then as gift id and picture
 * path.
 */
#include "GiftTableItems.h"

#include "GiftInfoTipUI.h"
#include "ui_GiftTableItemWidget.h"

#include <QCursor>
#include <QPixmap>
#include <QScrollBar>

GiftTableItemWidget::GiftTableItemWidget(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::GiftTableItemWidget>()),
      m_pTip(std::make_unique<GiftInfoTipUI>())
{
    ui->setupUi(this);
    m_pTip->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
}

GiftTableItemWidget::~GiftTableItemWidget() = default;

void GiftTableItemWidget::SetGiftInfo(const GiftInfor& info)
{
    m_info = info;
    m_pTip->SetGift(info);
}

// Leaves m_info alone, so TableItemSelectedPath still carries the path given to SetGiftInfo.
void GiftTableItemWidget::SetPicture(const QString& file)
{
    ui->label->setPixmap(file.isEmpty() ? QPixmap() : QPixmap(file));
}

void GiftTableItemWidget::enterEvent(QEvent* event)
{
    m_bHover = true;
    m_pTip->ShowBeside(QCursor::pos());
    QWidget::enterEvent(event);
}

void GiftTableItemWidget::leaveEvent(QEvent* event)
{
    m_bHover = false;
    m_pTip->hide();
    QWidget::leaveEvent(event);
}

void GiftTableItemWidget::mousePressEvent(QMouseEvent* event)
{
    // Set before the signals, so that directly called slots find the item already marked.
    m_bSelected = true;
    emit TableItemSelected(this);
    emit TableItemSelectedPath(m_info.giftId, m_info.picturePath);
    QWidget::mousePressEvent(event);
}

QGiftScrollArea::QGiftScrollArea(QWidget* parent) : QScrollArea(parent)
{
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            &QGiftScrollArea::slot_sliderMoved);
}

QGiftScrollArea::~QGiftScrollArea() = default;

void QGiftScrollArea::slot_sliderMoved(int /*position*/)
{
    // Only the maximum is read; nothing follows from it yet.
    (void)verticalScrollBar()->maximum();
}

QMySlider::QMySlider(QWidget* parent) : QAbstractSlider(parent) {}

QMySlider::~QMySlider() = default;

// The base version repaints the widget; with this empty body a change of value or range causes no
// repaint by itself.
void QMySlider::sliderChange(SliderChange /*change*/) {}
