// The lobby window: construction, its connections and the page switching.

#include "Hall.h"

#include "ActiveUserInfoWidget.h"
#include "CCustomMenu.h"
#include "ChannelInfoWidget.h"
#include "DataIntActGlobalSignal.h"
#include "GlobalSignal.h"
#include "HallForm.h"
#include "HallPages.h"
#include "LobbyPages.h"
#include "LumoPushButtonEx.h"
#include "PromptWidget.h"
#include "QUserManger.h"
#include "RecentWidget.h"
#include "SearchWidget.h"
#include "Show.h"
#include "ShowDataManager.h"
#include "ShowToolBarWidget.h"
#include "TitleParts.h"
#include "WindowActivation.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkRequest>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QWebPage>

Hall::Hall(QWidget* parent, Qt::WindowFlags flags)
    : DropShadowWidget(parent), ui(std::make_unique<HallForm>())
{
    // The window is always frameless; the flags the host passes are not used.
    Q_UNUSED(flags);
    ShowDataManager::instance()->GetCurUserInfoFromIM();
    DataIntActGlobalSignal::instance();
    g_pDataGloSignal->GetControlGlobalRequest();
    setWindowIcon(QIcon(QStringLiteral(":/Button/Lumo")));
    m_bDragging = false;

    ui->setupUi(this);
    ui->m_gameBtn->hide();
    InitChnInfoWidge();
    setWindowFlags(Qt::FramelessWindowHint);
    InitDataNoticeSignles();
    m_bgColor = QColor(241, 245, 246, 255);
    m_titleSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    ui->m_titleHorLayout->insertItem(2, m_titleSpacer);

    CreateMoreMenu();
    InitSearchWidget();
    InitSubOrSigWidget();
    SetRecChnInfoWidgetState(false);
    InitTitleBarBtnPic();

    m_nCurPage = 0;
    ShowCurrWidget();

    m_bMaxed = false;
    m_curClassBtn = nullptr;
    m_preClassBtn = nullptr;
    InitClassBar();
    m_curSubLabel = nullptr;
    m_preSubLabel = nullptr;

    ui->m_capPicLabel->setVisible(true);
    ui->m_retBackBtn->setVisible(false);

    InitConnectSlots();
    SetBroMovState(true);
    SetBackgrouncClr(QColor(241, 245, 246, 255));
    connect(ui->m_hallWebView->page(), &QWebPage::linkClicked, this, &Hall::linkClicked);
    SetStyleSheet(QStringLiteral(":/qss/hallqss"));

    g_pDataGloSignal->GetClassifyInfo();
    GlobalSignal::instance()->HallOpen(true);
    connect(GlobalSignal::instance(), &GlobalSignal::signal_HallHide, this, &QWidget::hide);
    // The host shows the lobby in place of the window that had the keyboard
    // (the login window), so the lobby takes the activation over. Without a
    // window manager nothing else would: the program is left without an
    // active window, and each pop-up menu's close then hands the keyboard
    // back to no window of the program, whose deactivation, a moment later,
    // closes the menu opened next. The activation waits for the lobby to be
    // on the screen: a lobby hidden again before the X server maps it (the
    // room window opened at once) must not be given the keyboard unmapped.
    connect(GlobalSignal::instance(), &GlobalSignal::signal_HallShow, this, [this] {
        show();
        raise();
        WindowActivation::activateWhenExposed(this);
    });

    m_prompt = std::make_unique<PromptWidget>(nullptr);
    m_prompt->hide();

    LoadPage(LobbyPages::roomListStartPage());

    m_curClassBtn = ui->m_hotBtn;
    connect(m_chnInfoWidget->GetTicker(), &Ticker::clicked, this, &Hall::ReturnChannel);
    connect(this, &Hall::Signal_ChanlInfor, GlobalSignal::instance(),
            &GlobalSignal::Signal_ShowChanlWidget);

    m_nSavedPillWidth = 0;
    if (m_nCurPage == 0) {
        SetSearchWidgetPos();
        ui->m_showToolbarwidget1->hide();
    }
    ui->m_mainStackedWidget->repaint();
    m_bMinimized = false;

    connect(g_pDataGloSignal, &DataIntActGlobalSignal::EnterRoomfailed_signle, this,
            &Hall::EnterRoomFailed);
}

Hall::~Hall() = default;

void Hall::InitDataNoticeSignles()
{
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    ShowDataManager::instance();
    connect(hub, &DataIntActGlobalSignal::UpdateHallSubCla_signle, this, &Hall::UpdateClass);
    connect(hub, &DataIntActGlobalSignal::UpDataUI_GetVisitRecord_signle, this,
            &Hall::UpdateRecChnState);
    connect(hub, &DataIntActGlobalSignal::UpdateSearchChnInfo_signle, this,
            &Hall::UpdateSearchChnInfo);
    connect(hub, &DataIntActGlobalSignal::ForbidEnterChannel_signal, this,
            &Hall::ForbidEnterChannel);
    connect(hub, &DataIntActGlobalSignal::BeTickoutChannel_signal, this, &Hall::BeTickoutChannel);
    connect(hub, &DataIntActGlobalSignal::UpDataUI_ExitChannel_signle, this,
            &Hall::UpdateCloseChannelUI);
    connect(hub, &DataIntActGlobalSignal::UpdateReportInfo_signle, this,
            &Hall::ReportChannelResult);
    connect(hub, &DataIntActGlobalSignal::UpdatePageTicket_signle, this, &Hall::ManagePageTicket);
    connect(this, &Hall::PlayWndMove, hub, &DataIntActGlobalSignal::MicPlayViewMove);
}

void Hall::InitConnectSlots()
{
    connect(ui->m_retBackBtn, &QAbstractButton::clicked, this, &Hall::ReturnBackHall);
    connect(ui->m_minBtn, &QAbstractButton::clicked, this, &Hall::MinWindow);
    connect(ui->m_maxBtn, &QAbstractButton::clicked, this, &Hall::MaxWindow);
    connect(ui->m_titleWidget, &TitleWidget::sigMaxWindow, this, &Hall::MaxWindow);
    connect(ui->m_titleWidget, &TitleWidget::UpdateChannelInfoPos, this,
            &Hall::UpdateChannelInfoPos);
    connect(ui->m_closeBtn, &QAbstractButton::clicked, this, &Hall::CloseWidget);
    connect(m_chnInfoWidget->GetCloseBtn(), &QAbstractButton::clicked, this, &Hall::CloseRecWidget);
    connect(ui->m_gameBtn, &QAbstractButton::clicked, this, &Hall::Game);
    connect(ui->m_recentBtn, &QAbstractButton::clicked, this, &Hall::RecentChns);
    connect(ui->m_hotBtn, &QAbstractButton::clicked, this, &Hall::HotRecomm);
    connect(ui->m_firstClassBtn, &QAbstractButton::clicked, this, &Hall::FirstClassClick);
    connect(ui->m_secondClassBtn, &QAbstractButton::clicked, this, &Hall::SecondClassClick);
    connect(ui->m_thirdClassBtn, &QAbstractButton::clicked, this, &Hall::ThirdClassClick);
    connect(ui->m_fourClassBtn, &QAbstractButton::clicked, this, &Hall::FourClassClick);
    connect(ui->m_fiveClassBtn, &QAbstractButton::clicked, this, &Hall::FiveClassClick);
    connect(ui->m_refreshBtn, &QAbstractButton::clicked, this, &Hall::RefreshPage);
    using SubClassSlot = void (Hall::*)();
    const SubClassSlot subSlots[8] = {&Hall::FirstSubClassClick, &Hall::SecondSubClassClick,
                                      &Hall::ThirdSubClassClick, &Hall::FourSubClassClick,
                                      &Hall::FiveSubClassClick,  &Hall::SixSubClassClick,
                                      &Hall::SevenSubClassClick, &Hall::EightSubClassClick};
    for (int i = 0; i < 8; ++i)
        connect(ui->m_first_LabelTip[i], &SubClassLabel::clicked, this, subSlots[i]);
}

void Hall::ShowCurrWidget()
{
    switch (m_nCurPage) {
    case 0:
        ui->m_RedLineWidget->show();
        ui->m_classWidget->show();
        if (m_searchWidget)
            m_searchWidget->show();
        ui->m_mainStackedWidget->setCurrentIndex(0);
        ui->m_moreBtn->hide();
        ui->label_2->hide();
        ui->label->hide();
        SetTitleButtonPics(ui->m_closeBtn, QStringLiteral(":/Hall/but_close"));
        ui->m_showToolbarwidget1->hide();
        break;
    case 1:
        RoomPage();
        ui->m_RedLineWidget->hide();
        ui->m_classWidget->hide();
        ui->m_subClassWidget->hide();
        if (m_searchWidget)
            m_searchWidget->hide();
        ui->m_mainStackedWidget->setCurrentIndex(1);
        ui->m_showToolbarwidget1->show();
        ui->m_capPicLabel->setVisible(false);
        ui->m_retBackBtn->setVisible(true);
        SetTitleButtonPics(ui->m_closeBtn, QStringLiteral(":/Hall/but_closethechannel"));
        ui->m_closeBtn->repaint();
        ui->label->hide();
        ui->label_2->hide();
        ui->m_moreBtn->show();
        break;
    case 3:
        ui->m_mainStackedWidget->setCurrentIndex(3);
        ui->m_showToolbarwidget1->show();
        break;
    default:
        break;
    }
}

void Hall::ReplaceTitleSpacer(int position)
{
    ui->m_titleHorLayout->removeItem(m_titleSpacer);
    delete m_titleSpacer;
    m_titleSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    ui->m_titleHorLayout->insertItem(position, m_titleSpacer);
}

void Hall::LoadPage(const QUrl& url)
{
    // The service's own HTTPS pages learn the login from the request body;
    // every other page is fetched plainly and learns nothing.
    const QByteArray body = ShowDataManager::instance()->TokenPageBody(url.toString());
    if (body.isEmpty()) {
        ui->m_hallWebView->load(url);
        return;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    ui->m_hallWebView->load(request, QNetworkAccessManager::PostOperation, body);
}

Show* Hall::RoomPage()
{
    if (ui->m_showPage)
        return ui->m_showPage;
    auto* page = new Show(ui->m_roomPage);
    page->setObjectName(QStringLiteral("m_showPage"));
    ui->m_roomPageLayout->addWidget(page);
    page->show();
    ui->m_showPage = page;
    connect(page, &Show::ReturnHallAddExitChannel, this, &Hall::ReturnHallAddExitChannel);

    // A room's entry reaches the room window first (it resets its panels
    // for the new room), then the lobby's pill and pages, which announce
    // the room to those panels: the lobby's answers are made again behind
    // the window's.
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    disconnect(hub, &DataIntActGlobalSignal::UpDataUI_EnterChannel_signle, m_chnInfoWidget,
               &ChannelInfoWidget::UpdateChannelID);
    disconnect(hub, &DataIntActGlobalSignal::UpDataUI_EnterChannel_signle, this,
               &Hall::OnEnterChannel);
    connect(hub, &DataIntActGlobalSignal::UpDataUI_EnterChannel_signle, m_chnInfoWidget,
            &ChannelInfoWidget::UpdateChannelID);
    connect(hub, &DataIntActGlobalSignal::UpDataUI_EnterChannel_signle, this,
            &Hall::OnEnterChannel);

    // The user's own head picture may have come before the window.
    if (!QUserManger::instance()->signedInProfile().m_headPixmap.isNull())
        page->GetCurUserInfoWidget()->SetActUserPic();
    return page;
}

void Hall::SetTitleButtonPics(LumoPushButtonEx* button, const QString& base)
{
    button->setNorPic(base + QStringLiteral("_nor"));
    button->setEntPic(base + QStringLiteral("_hot"));
    button->setPrePic(base + QStringLiteral("_push"));
}

void Hall::showEvent(QShowEvent* event)
{
    DropShadowWidget::showEvent(event);
}

void Hall::SetUserInfoMainWidget(QUserInfoMainWidget* widget)
{
    Q_UNUSED(widget);
}
