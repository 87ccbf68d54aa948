/*
 * Keeps every live cell in one static list, so that picking a cell can take the frame off all
 * others without the grid's help. A press first moves the frame, then records the cell in
 * s_pSelected and emits the picture path last, so a slot called directly by the signal already
 * finds the new cell through GetSelected.
 */
#include "GiftExpressionLable.h"

#include "GiftInfoTipUI.h"

#include <QCursor>
#include <QPainter>
#include <QPen>

QList<GiftExpressionLable*> GiftExpressionLable::s_LableList;
GiftExpressionLable* GiftExpressionLable::s_pSelected = nullptr;

GiftExpressionLable::GiftExpressionLable(GiftInfor info)
    : ExpressionLable(info), m_GiftInfor(info), m_pTip(std::make_unique<GiftInfoTipUI>())
{
    m_pTip->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    SetGiftPlay(m_GiftInfor.picturePath);
    s_LableList.append(this);
}

GiftExpressionLable::~GiftExpressionLable()
{
    s_LableList.removeAll(this);
    // A destroyed cell must not stay reachable through GetSelected, whose callers use the pointer.
    if (s_pSelected == this) {
        s_pSelected = nullptr;
    }
}

bool GiftExpressionLable::HasSelection()
{
    return s_pSelected != nullptr;
}

GiftExpressionLable* GiftExpressionLable::GetSelected()
{
    return s_pSelected;
}

void GiftExpressionLable::CopyGiftInfor(GiftInfor& out) const
{
    out = m_GiftInfor;
}

void GiftExpressionLable::SetSelected(bool on)
{
    m_bSelected = on;
    if (on) {
        // The nested calls pass false and skip this loop, so the recursion ends one level down.
        for (GiftExpressionLable* other : s_LableList) {
            if (other != this) {
                other->SetSelected(false);
                other->update();
            }
        }
    }
    update();
}

void GiftExpressionLable::mousePressEvent(QMouseEvent* /*event*/)
{
    SetSelected(true);
    s_pSelected = this;
    emit updateSelectPixLable(m_GiftInfor.picturePath);
}

void GiftExpressionLable::enterEvent(QEvent* event)
{
    GiftStartPlay();
    m_pTip->SetGift(m_GiftInfor);
    m_pTip->ShowBeside(QCursor::pos());
    m_bHover = true;
    update();
    ExpressionLable::enterEvent(event);
}

void GiftExpressionLable::leaveEvent(QEvent* event)
{
    GiftStopPlay();
    m_pTip->hide();
    m_bHover = false;
    update();
    ExpressionLable::leaveEvent(event);
}

void GiftExpressionLable::paintEvent(QPaintEvent* event)
{
    if (m_bHover || m_bSelected) {
        QPainter painter(this);
        painter.setPen(QPen(QColor(0, 255, 255), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        // A one pixel outline reaches one pixel beyond its rectangle, so a 35 by 35 cell needs a
        // 34 by 34 one.
        painter.drawRect(QRect(0, 0, width() - 1, height() - 1));
    }
    ExpressionLable::paintEvent(event);
}
