/*
 * Turns any mouse press into UpMicAVSeting() on the hub, whatever the button.
 */
#include "AdvancesLabel.h"

#include "DataIntActGlobalSignal.h"

AdvancesLabel::AdvancesLabel(QWidget* parent) : QLabel(parent) {}

AdvancesLabel::~AdvancesLabel() = default;

void AdvancesLabel::mousePressEvent(QMouseEvent*)
{
    DataIntActGlobalSignal::instance()->UpMicAVSeting();
}
