#pragma once

#include "ui_Hall.h"

class SubClassLabel;
class QLabel;

// The lobby window's form (Hall.ui): the named controls of the title bar, the
// category bars, the page stack and the room tool bar. The category labels
// and their separators are also reachable as arrays, in bar order.
class HallForm : public Ui::HallClass
{
public:
    void setupUi(QWidget* window);

    SubClassLabel* m_first_LabelTip[8] = {};
    QLabel* glabel1[7] = {};
};
