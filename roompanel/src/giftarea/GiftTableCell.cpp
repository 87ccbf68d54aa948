#include "GiftTableCell.h"

#include <QPixmap>

GiftTableCell::GiftTableCell(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
}

GiftTableCell::~GiftTableCell() = default;

void GiftTableCell::show(const QString& picture)
{
    m_strShown = picture;
    setPixmap(picture.isEmpty() ? QPixmap() : QPixmap(picture));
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
    QLabel::enterEvent(event);
}
