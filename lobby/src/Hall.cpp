// The lobby window: construction, its connections and the page switching.

#include "Hall.h"

#include "CCustomMenu.h"
#include "ChannelInfoWidget.h"
#include "DataIntActGlobalSignal.h"
#include "GlobalSignal.h"
#include "HallForm.h"
#include "HallPages.h"
#include "LobbyPages.h"
#include "LumoPushButtonEx.h"
#include "PromptWidget.h"
#include "RecentWidget.h"
#include "SearchWidget.h"
#include "Show.h"
#include "ShowDataManager.h"
#include "ShowToolBarWidget.h"
#include "TitleParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkRequest>
#include <QSpacerItem>
#include <QStackedWidget>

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
    connect(ui->m_hallWebView->page(), SIGNAL(linkClicked(const QUrl&)), this,
            SLOT(linkClicked(const QUrl&)));
    SetStyleSheet(QStringLiteral(":/qss/hallqss"));

    g_pDataGloSignal->GetClassifyInfo();
    GlobalSignal::instance()->HallOpen(true);
    connect(GlobalSignal::instance(), SIGNAL(signal_HallHide()), this, SLOT(hide()));
    connect(GlobalSignal::instance(), SIGNAL(signal_HallShow()), this, SLOT(show()));

    m_prompt = std::make_unique<PromptWidget>(nullptr);
    m_prompt->hide();

    LoadPage(LobbyPages::roomListStartPage());

    m_curClassBtn = ui->m_hotBtn;
    connect(m_chnInfoWidget->GetTicker(), SIGNAL(clicked()), this, SLOT(ReturnChannel()));
    connect(this, SIGNAL(Signal_ChanlInfor(uint64, bool)), GlobalSignal::instance(),
            SIGNAL(Signal_ShowChanlWidget(uint64, bool)));

    m_nSavedPillWidth = 0;
    if (m_nCurPage == 0) {
        SetSearchWidgetPos();
        ui->m_showToolbarwidget1->hide();
    }
    ui->m_mainStackedWidget->repaint();
    m_bMinimized = false;

    connect(g_pDataGloSignal, SIGNAL(EnterRoomfailed_signle()), this, SLOT(EnterRoomFailed()));
}

Hall::~Hall() = default;

void Hall::InitDataNoticeSignles()
{
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    ShowDataManager::instance();
    connect(hub, SIGNAL(UpdateHallSubCla_signle()), this, SLOT(UpdateClass()));
    connect(hub, SIGNAL(UpDataUI_GetVisitRecord_signle()), this, SLOT(UpdateRecChnState()));
    connect(hub, SIGNAL(UpdateSearchChnInfo_signle()), this, SLOT(UpdateSearchChnInfo()));
    connect(hub, SIGNAL(ForbidEnterChannel_signal()), this, SLOT(ForbidEnterChannel()));
    connect(hub, SIGNAL(BeTickoutChannel_signal()), this, SLOT(BeTickoutChannel()));
    connect(hub, SIGNAL(UpDataUI_ExitChannel_signle()), this, SLOT(UpdateCloseChannelUI()));
    connect(hub, SIGNAL(UpdateReportInfo_signle(QString)), this,
            SLOT(ReportChannelResult(QString)));
    connect(this, SIGNAL(PlayWndMove()), hub, SIGNAL(MicPlayViewMove()));
    connect(ui->m_showPage, SIGNAL(ReturnHallAddExitChannel()), this,
            SLOT(ReturnHallAddExitChannel()));
}

void Hall::InitConnectSlots()
{
    connect(ui->m_retBackBtn, SIGNAL(clicked()), this, SLOT(ReturnBackHall()));
    connect(ui->m_minBtn, SIGNAL(clicked()), this, SLOT(MinWindow()));
    connect(ui->m_maxBtn, SIGNAL(clicked()), this, SLOT(MaxWindow()));
    connect(ui->m_titleWidget, SIGNAL(sigMaxWindow()), this, SLOT(MaxWindow()));
    connect(ui->m_titleWidget, SIGNAL(UpdateChannelInfoPos()), this, SLOT(UpdateChannelInfoPos()));
    connect(ui->m_closeBtn, SIGNAL(clicked()), this, SLOT(CloseWidget()));
    connect(m_chnInfoWidget->GetCloseBtn(), SIGNAL(clicked()), this, SLOT(CloseRecWidget()));
    connect(ui->m_gameBtn, SIGNAL(clicked()), this, SLOT(Game()));
    connect(ui->m_recentBtn, SIGNAL(clicked()), this, SLOT(RecentChns()));
    connect(ui->m_hotBtn, SIGNAL(clicked()), this, SLOT(HotRecomm()));
    connect(ui->m_firstClassBtn, SIGNAL(clicked()), this, SLOT(FirstClassClick()));
    connect(ui->m_secondClassBtn, SIGNAL(clicked()), this, SLOT(SecondClassClick()));
    connect(ui->m_thirdClassBtn, SIGNAL(clicked()), this, SLOT(ThirdClassClick()));
    connect(ui->m_fourClassBtn, SIGNAL(clicked()), this, SLOT(FourClassClick()));
    connect(ui->m_fiveClassBtn, SIGNAL(clicked()), this, SLOT(FiveClassClick()));
    connect(ui->m_refreshBtn, SIGNAL(clicked()), this, SLOT(RefreshPage()));
    const char* const subSlots[8] = {SLOT(FirstSubClassClick()), SLOT(SecondSubClassClick()),
                                     SLOT(ThirdSubClassClick()), SLOT(FourSubClassClick()),
                                     SLOT(FiveSubClassClick()),  SLOT(SixSubClassClick()),
                                     SLOT(SevenSubClassClick()), SLOT(EightSubClassClick())};
    for (int i = 0; i < 8; ++i)
        connect(ui->m_first_LabelTip[i], SIGNAL(clicked()), this, subSlots[i]);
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
