#pragma once

#include "ui_Hall.h"

class QLabel;
class Show;
class SubClassLabel;

// The lobby window's form (Hall.ui): the named controls of the title bar, the
// category bars, the page stack and the room tool bar. The category labels
// and their separators are also reachable as arrays, in bar order. The room
// page of the stack (m_roomPage) holds the room window, which the lobby
// builds only when it is first needed (Hall::RoomPage).
class HallForm : public Ui::HallClass
{
public:
    void setupUi(QWidget* window);

    SubClassLabel* m_first_LabelTip[8] = {};
    QLabel* glabel1[7] = {};
    // The room window inside m_roomPage, null until it is built.
    Show* m_showPage = nullptr;
};
