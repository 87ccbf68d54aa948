/*
 * Records the pressed cell before emitting its gift id, so a directly called slot already finds it
 * through selectedLabel.
 */
#include "GiftPickerCell.h"

QPointer<GiftPickerCell> GiftPickerCell::s_selected;

GiftPickerCell::GiftPickerCell(GiftInfor gift) : ExpressionLable(gift) {}

GiftPickerCell::~GiftPickerCell() = default;

GiftPickerCell* GiftPickerCell::selectedLabel()
{
    return s_selected.data();
}

void GiftPickerCell::mousePressEvent(QMouseEvent* event)
{
    s_selected = this;
    emit updateSelectPixLable(gift().giftId);
    ExpressionLable::mousePressEvent(event);
}
