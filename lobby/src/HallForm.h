#pragma once

#include <QtGlobal>

class LumoMoreToolButton;
class LumoPushButtonEx;
class QHallWebView;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QWaitWidget;
class QWidget;
class ShowToolBarWidget;
class Show;
class SubClassLabel;
class TitleWidget;

// The lobby window's form: the named controls of the title bar, the category
// bars, the page stack and the room tool bar, laid out on the window.
class HallForm
{
public:
    void setupUi(QWidget* window);

    QHBoxLayout* m_titleHorLayout = nullptr;
    TitleWidget* m_titleWidget = nullptr;
    QLabel* m_capPicLabel = nullptr;
    LumoPushButtonEx* m_retBackBtn = nullptr;
    QWidget* widget = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label = nullptr;
    LumoPushButtonEx* m_gameBtn = nullptr;
    LumoMoreToolButton* m_moreBtn = nullptr;
    LumoPushButtonEx* m_recentBtn = nullptr;
    QLabel* m_sepLab = nullptr;
    LumoPushButtonEx* m_minBtn = nullptr;
    LumoPushButtonEx* m_maxBtn = nullptr;
    LumoPushButtonEx* m_closeBtn = nullptr;

    QWidget* m_classWidget = nullptr;
    LumoPushButtonEx* m_hotBtn = nullptr;
    LumoPushButtonEx* m_firstClassBtn = nullptr;
    LumoPushButtonEx* m_secondClassBtn = nullptr;
    LumoPushButtonEx* m_thirdClassBtn = nullptr;
    LumoPushButtonEx* m_fourClassBtn = nullptr;
    LumoPushButtonEx* m_fiveClassBtn = nullptr;
    LumoPushButtonEx* m_refreshBtn = nullptr;
    QWidget* m_RedLineWidget = nullptr;
    QWidget* m_subClassWidget = nullptr;
    QWidget* m_entertainWidget = nullptr;
    SubClassLabel* m_first_LabelTip[8] = {};
    QLabel* glabel1[7] = {};

    QStackedWidget* m_mainStackedWidget = nullptr;
    QWidget* m_hallPage = nullptr;
    QHallWebView* m_hallWebView = nullptr;
    Show* m_showPage = nullptr;
    QWidget* m_dirBropage = nullptr;
    QWidget* m_dirBrowidget = nullptr;
    QWaitWidget* m_waitWidget = nullptr;
    ShowToolBarWidget* m_showToolbarwidget1 = nullptr;
};
