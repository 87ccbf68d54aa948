/*
 * Shows the still or the selected picture of a gift and reports the pointer's actions. A press is
 * only announced: the look changes when SetSelected is called.
 */
#include "GiftTableCell.h"

#include "GiftInfoTipUI.h"

#include <QCursor>
#include <QPixmap>

GiftTableCell::GiftTableCell(QWidget* parent)
    : QLabel(parent), m_pTip(std::make_unique<GiftInfoTipUI>())
{
    m_pTip->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setAlignment(Qt::AlignCenter);
}

GiftTableCell::~GiftTableCell() = default;

// Being private, this overload hides QWidget::show for users of the class, who can call setVisible
// instead.
void GiftTableCell::show(const QString& picture)
{
    m_strShown = picture;
    setPixmap(picture.isEmpty() ? QPixmap() : QPixmap(picture));
}

void GiftTableCell::SetGiftInfo(const GiftInfor& info)
{
    m_info = info;
    m_pTip->SetGift(info);
}

void GiftTableCell::SetPictures(const QString& still, const QString& animated,
                                const QString& selected)
{
    m_strStill = still;
    m_strAnimated = animated;
    m_strSelected = selected;
    show(m_bSelected ? m_strSelected : m_strStill);
}

void GiftTableCell::SetSelected(bool selected)
{
    m_bSelected = selected;
    show(selected ? m_strSelected : m_strStill);
    // Emitted for deselection too, with the same id.
    emit LabelSelectedPath(m_info.giftId);
}

void GiftTableCell::mousePressEvent(QMouseEvent* event)
{
    emit signal_clickedLabel(this);
    QLabel::mousePressEvent(event);
}

void GiftTableCell::enterEvent(QEvent* event)
{
    emit signal_enterlabel(this, m_info.giftId);
    // The offset keeps the tip from opening under the pointer, which would take the pointer off
    // the cell and hide the tip again.
    m_pTip->move(QCursor::pos() + QPoint(10, 10));
    m_pTip->show();
    QLabel::enterEvent(event);
}

void GiftTableCell::leaveEvent(QEvent* event)
{
    m_pTip->hide();
    QLabel::leaveEvent(event);
}
