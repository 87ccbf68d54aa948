/*
 * Completes the generated lobby form: it gathers the numbered category labels and separators into
 * arrays and paints the three bars in their colours.
 */
#include "HallForm.h"

#include <QPalette>

namespace {

void fill(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::Window, colour);
    widget->setPalette(palette);
    // Without this a plain child widget would not paint its palette's background.
    widget->setAutoFillBackground(true);
}

} // namespace

void HallForm::setupUi(QWidget* window)
{
    Ui::HallClass::setupUi(window);
    // The base setupUi has to run first, since it creates these labels. Index order matters: Hall
    // connects label i to the i-th sub-category slot.
    m_first_LabelTip[0] = m_first_LabelTip_1;
    m_first_LabelTip[1] = m_first_LabelTip_2;
    m_first_LabelTip[2] = m_first_LabelTip_3;
    m_first_LabelTip[3] = m_first_LabelTip_4;
    m_first_LabelTip[4] = m_first_LabelTip_5;
    m_first_LabelTip[5] = m_first_LabelTip_6;
    m_first_LabelTip[6] = m_first_LabelTip_7;
    m_first_LabelTip[7] = m_first_LabelTip_8;
    glabel1[0] = glabel1_1;
    glabel1[1] = glabel1_2;
    glabel1[2] = glabel1_3;
    glabel1[3] = glabel1_4;
    glabel1[4] = glabel1_5;
    glabel1[5] = glabel1_6;
    glabel1[6] = glabel1_7;
    // The bars' colours.
    fill(m_classWidget, QColor(255, 255, 255));
    fill(m_RedLineWidget, QColor(234, 83, 14));
    fill(m_subClassWidget, QColor(235, 239, 240));
}
