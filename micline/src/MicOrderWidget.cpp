/*
 * Builds the microphone panel, with its two menus, buttons, queue list and notice page, and
 * switches it between the free, chairman and queue modes. Construction creates the widgets and
 * menus first and connects the hub after them. A chosen mode goes out as a hub request, while the
 * hub's signals come back to the panel's slots. m_nMicMode holds the mode, and leaving the notice
 * page redraws the panel from it. The queue list calls back through static functions that find the
 * panel through PThis, so one panel at a time receives those calls.
 */
#include "MicOrderWidget.h"

#include "ActivationReturn.h"
#include "AvBridge.h"
#include "DataIntActGlobalSignal.h"
#include "MacListWidget.h"
#include "MicLog.h"
#include "MicPanelButtons.h"
#include "MicRoomState.h"
#include "NoticeEditWidget.h"
#include "ui_MicOrderWidget.h"

#include <QFile>
#include <QMenu>
#include <QTimer>

using namespace micline::detail;

// The panel that the static callbacks given to the queue list act on. The last panel built takes
// it over, and it is null again once that panel is destroyed.
MicOrderWidget* MicOrderWidget::PThis = nullptr;

namespace {

// Icon of the function menu's first entry. In the mode menu it marks the mode in force, and the
// other modes get an empty icon.
const QString kMicPic = QStringLiteral(":/MicOrderWidget/pic_mic");

// The mode values equal the second argument of hub request 2, which the mode menu handlers write
// as the literals 0, 1 and 2, so both must change together.
constexpr int kFreeMode = 0;
constexpr int kChairmanMode = 1;
constexpr int kQueueMode = 2;
// The right asked of HasAuthority, at vest grade, before the notice's edit button is shown.
constexpr int kNoticeRight = 40000;

} // namespace

// PThis is set before the list gets its callbacks, and setupUi runs before anything that reaches
// into ui. The panel starts on page 0, the queue, with m_bShowMicList set to match.
MicOrderWidget::MicOrderWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), ui(std::make_unique<Ui::MicOrderWidgetClass>())
{
    PThis = this;
    ui->setupUi(this);
    ui->m_topHorLayout->setContentsMargins(8, 0, 0, 0);

    MacListWidget* list = ui->m_micOrdlistWidget;
    // These are static functions that carry no object, so each one looks up PThis when it is
    // called and does nothing if it is null.
    list->SetButtonStateFun(&MicOrderWidget::SetUIButtonState);
    list->SetMicTimeFun(&MicOrderWidget::SetMicTime);
    list->SetTimerVisibleFun(&MicOrderWidget::SetTimerVisible);
    list->SetMicButtonUpdataFun(&MicOrderWidget::MicButtonUpdata);

    m_pRobTimer = new QTimer(this);
    m_pRobTimer->setObjectName(QStringLiteral("m_pRobTimer"));
    connect(m_pRobTimer, &QTimer::timeout, this, &MicOrderWidget::slot_MicTimer);

    InitFunMenu();
    InitMicOrderMenu();
    InitItemMenu();
    InitBtns();
    ui->m_editNoticeBtn->hide();

    // The editor gets no parent here, so the unique_ptr is what deletes it.
    m_pNoticeEditWidget = std::make_unique<NoticeEditWidget>();
    // Closing the editor leaves the room's window active, so that a menu
    // opened right after it stays open.
    new ActivationReturn(m_pNoticeEditWidget.get(), this);
    // While the microphone is not forbidden, MicButtonUpdata enables the take button only if this
    // is true.
    m_bRobEnable = true;
    ui->m_stackedWidget->setCurrentIndex(0);
    m_bShowMicList = true;

    connectHub();
    ui->m_micFreeOrAdmin->hide();

    // If the resource cannot be opened, the panel keeps the style it has and works on.
    QFile sheet(QStringLiteral(":/MicOrderWidget/MicOrderWidget"));
    if (sheet.open(QIODevice::ReadOnly)) {
        setStyleSheet(QString::fromUtf8(sheet.readAll()));
    }
}

MicOrderWidget::~MicOrderWidget()
{
    // Cleared only if it still points here, so destroying an older panel does not cut a newer one
    // off from the list.
    if (PThis == this) {
        PThis = nullptr;
    }
}

void MicOrderWidget::connectHub()
{
    // Run once, from the constructor: the connections are not unique, so a second run would make
    // one click send its request twice. The panel is the receiver of each, so Qt drops them when
    // it is destroyed.
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    using Hub = DataIntActGlobalSignal;
    using W = MicOrderWidget;
    connect(ui->m_ctrlMicBtn, &QPushButton::clicked, this, &W::CtrlMicLabClick);
    connect(ui->m_disableMicBtn, &QPushButton::clicked, this, &W::DisableMicLabClick);
    connect(ui->m_robMicBtn, &QPushButton::clicked, this, &W::RobMicLabClick);
    connect(hub, &Hub::UpDataUI_GetChannelNotice_signle, this, &W::slot_UpdateChanleNotice);
    connect(hub, &Hub::UpDataUI_GetMicUserList_signle, this, &W::slot_GetMicUserList);
    connect(ui->m_editNoticeBtn, &QPushButton::clicked, this, &W::EditNoticeClick);
    connect(hub, &Hub::MicControlMenuOP, this, &W::slot_MicControlMenuOp);
    connect(hub, &Hub::MicControlMenuOP2, this, &W::slot_MicControlMenuOp2);
    InitNoticeWebkit();
    connect(hub, &Hub::UpDateMicState, this, &W::slot_GetMacState);
    connect(hub, &Hub::MicControlOp, this, &W::slot_MicControlOp);
    connect(hub, &Hub::MicModeControl, this, &W::slot_MicModeControl);
    connect(hub, &Hub::MicTimeControl, this, &W::slot_MicTimeControl);
    connect(hub, &Hub::UpUserToMicList, this, &W::slot_UpUserToMicList);
    connect(hub, &Hub::MicForbidControl, this, &W::slot_ForbidControl);
    connect(hub, &Hub::Signal_MediaControlMicPlay, this, &W::slot_SetFirstMicPlay);
    connect(hub, &Hub::UpDataUI_GetChannelInfo_signle, this, &W::UpdateRobMicBtn);
    connect(hub, &Hub::Signal_ConnMicDownUpdateUI, this, &W::DownMicUpdateUI);
    connect(hub, &Hub::signal_UpdateCtrlAndForbidenEnabled, this,
            &W::slot_UpdateCtrlAndForbidenEnabled);
    connect(hub, &Hub::signal_RobMic, this, &W::slot_RobMic);
    connect(hub, &Hub::signal_SetDispHostAVButton, this, &W::slot_SetDispHostAVButton);
    connect(hub, &Hub::signal_DownMic, this, &W::slot_DownMic);
    connect(hub, &Hub::signal_CtrlMic, this, &W::slot_CtrlMic);
    connect(hub, &Hub::signal_ForbidMic, this, &W::slot_ForbidMic);
    connect(hub, &Hub::signal_ExitChannelUpdateMicOrder, this, &W::InitMicOrderWidget);
    connect(hub, &Hub::signal_setConrolPicVisible, this, &W::slot_setConrolPicVisible);
}

// ---- Menus -----------------------------------------------------------------

void MicOrderWidget::InitFunMenu()
{
    // The actions are children of the panel. QMenu::addAction does not take ownership, so removing
    // them from the menu would not delete them.
    m_pFunMenu = new QMenu(this);
    m_pMicAction = new QAction(this);
    m_pNoticeAction = new QAction(this);
    ui->m_micMenuBtn->setMenu(m_pFunMenu);
    ui->m_micMenuBtn->setToolButtonStyle(Qt::ToolButtonFollowStyle);
    ui->m_micMenuBtn->setPopupMode(QToolButton::InstantPopup);
    SetFunMenuPicAndText(kMicPic, QStringLiteral("麦序"),
                         QStringLiteral(":/MicOrderWidget/pic_notice"), QStringLiteral("公告"));
    connect(ui->m_micMenuBtn, &QToolButton::clicked, this, &MicOrderWidget::MicMenuBtnClick);
    connect(m_pMicAction, &QAction::triggered, this, &MicOrderWidget::menuMicAction);
    connect(m_pNoticeAction, &QAction::triggered, this, &MicOrderWidget::menuNoticeAction);
}

void MicOrderWidget::InitMicOrderMenu()
{
    // All three actions must exist even though one is offered, because the mode functions set an
    // icon on each of them.
    m_pMicOrderMenu = new QMenu(this);
    m_pFreeOrderAction = new QAction(this);
    m_pPresOrderAction = new QAction(this);
    m_pMicOrderAction = new QAction(this);
    ui->m_micTypeBtn->setMenu(m_pMicOrderMenu);
    ui->m_micTypeBtn->setToolButtonStyle(Qt::ToolButtonFollowStyle);
    ui->m_micTypeBtn->setPopupMode(QToolButton::InstantPopup);
    SetMicMenuPicAndText(QString(), QStringLiteral("自由模式"), QString(),
                         QStringLiteral("主席模式"), QString(), QStringLiteral("麦序模式"));
    connect(ui->m_micTypeBtn, &QToolButton::clicked, this, &MicOrderWidget::MicOrderBtnClick);
    connect(m_pFreeOrderAction, &QAction::triggered, this, &MicOrderWidget::menuFreeOrderAction);
    connect(m_pPresOrderAction, &QAction::triggered, this, &MicOrderWidget::menuPresOrderAction);
    connect(m_pMicOrderAction, &QAction::triggered, this, &MicOrderWidget::menuMicOrderAction);
}

QMenu* MicOrderWidget::GetMenu()
{
    return m_pItemMenu;
}

// Can be called again to change icons and texts: Qt moves an action the menu already holds instead
// of adding it twice.
void MicOrderWidget::SetFunMenuPicAndText(QString firstIcon, QString firstText, QString secondIcon,
                                          QString secondText)
{
    m_pMicAction->setIcon(QIcon(firstIcon));
    m_pMicAction->setText(firstText);
    m_pFunMenu->addAction(m_pMicAction);
    m_pNoticeAction->setIcon(QIcon(secondIcon));
    m_pNoticeAction->setText(secondText);
    m_pFunMenu->addAction(m_pNoticeAction);
}

// The four unnamed arguments have no effect. The last two are the queue mode's icon and text.
void MicOrderWidget::SetMicMenuPicAndText(QString, QString, QString, QString, QString icon,
                                          QString text)
{
    // Only the queue mode is offered; the free and chairman entries stay out
    // of the menu.
    m_pMicOrderAction->setIcon(QIcon(icon));
    m_pMicOrderAction->setText(text);
    m_pMicOrderMenu->addAction(m_pMicOrderAction);
}

void MicOrderWidget::SetMenuFont(QMenu* menu, QFont font)
{
    if (menu) {
        menu->setFont(font);
    }
}

// Writes the colour as a hexadecimal rule: red 255, green 128, blue 0 gives color:#FF8000;. Alpha
// is dropped, and the rule replaces the menu's whole style sheet, including one set by
// SetMenuStyle.
void MicOrderWidget::SetMenuFontColor(QMenu* menu, QColor color)
{
    if (menu) {
        menu->setStyleSheet(
            QString::asprintf("color:#%02X%02X%02X;", color.red(), color.green(), color.blue()));
    }
}

void MicOrderWidget::SetMenuStyle(QMenu* menu, QString style)
{
    if (menu) {
        menu->setStyleSheet(style);
    }
}

void MicOrderWidget::MicMenuBtnClick()
{
    // Lines up the menu's right edge with the panel's: a panel 300 wide and a menu 120 wide give x
    // = 180. The size hint is used because a menu not yet shown has no final width.
    const QPoint at(width() - m_pFunMenu->sizeHint().width(),
                    ui->m_micMenuBtn->y() + ui->m_micMenuBtn->height());
    m_pFunMenu->popup(mapToGlobal(at));
}

void MicOrderWidget::MicOrderBtnClick()
{
    // The button's lower left corner, so that the menu drops down from it.
    m_pMicOrderMenu->popup(ui->m_micTypeBtn->mapToGlobal(QPoint(0, ui->m_micTypeBtn->height())));
}

// ---- Modes -----------------------------------------------------------------

namespace {

// The click handlers compare these captions to choose their command, so the texts are state as
// well as labels.
void resetActionTexts(Ui::MicOrderWidgetClass& form)
{
    form.m_ctrlMicBtn->SetText(true, QStringLiteral("控麦"), kTextPos);
    form.m_disableMicBtn->SetText(true, QStringLiteral("禁麦"), kTextPos);
    form.m_robMicBtn->SetText(true, QStringLiteral("抢麦"), kTextPos);
}

void showActionButtons(Ui::MicOrderWidgetClass& form, bool show)
{
    form.m_ctrlMicBtn->setVisible(show);
    form.m_disableMicBtn->setVisible(show);
    form.m_robMicBtn->setVisible(show);
}

} // namespace

// Draws the mode only; menuFreeOrderAction tells the server. It also empties the queue's rows, so
// returning from the notice page in this mode clears them again. setWeskitPermissionUI comes last
// because its rules read the captions reset above.
void MicOrderWidget::SetMicUiToFreeMode()
{
    ui->m_micModeLab->setText(QStringLiteral("自由模式"));
    m_pFreeOrderAction->setIcon(QIcon(kMicPic));
    m_pPresOrderAction->setIcon(QIcon());
    m_pMicOrderAction->setIcon(QIcon());
    resetActionTexts(*ui);
    showActionButtons(*ui, false);
    ui->m_micFreeOrAdmin->setText(QStringLiteral("所有人都可发言"));
    ui->m_micFreeOrAdmin->show();
    ui->m_micStateLab->hide();
    ui->m_editNoticeBtn->hide();
    ui->m_micOrdlistWidget->SetCtrlMicState(false);
    ui->m_micOrdlistWidget->ClearCells();
    setWeskitPermissionUI();
}

// Unlike the free mode, this leaves the list's rows and control state alone.
void MicOrderWidget::SetMicUIToChairmanMode()
{
    ui->m_micModeLab->setText(QStringLiteral("主席模式"));
    m_pFreeOrderAction->setIcon(QIcon());
    m_pPresOrderAction->setIcon(QIcon(kMicPic));
    m_pMicOrderAction->setIcon(QIcon());
    resetActionTexts(*ui);
    showActionButtons(*ui, false);
    ui->m_micFreeOrAdmin->setText(QStringLiteral("管理员可发言"));
    ui->m_micFreeOrAdmin->show();
    ui->m_micStateLab->hide();
    ui->m_editNoticeBtn->hide();
    setWeskitPermissionUI();
}

// Does not reset the captions, unlike the other two modes, so a queued user who returns from the
// notice page still has the leave button.
void MicOrderWidget::SetMicUIToOrderMode()
{
    ui->m_micModeLab->setText(QStringLiteral("麦序模式"));
    m_pFreeOrderAction->setIcon(QIcon());
    m_pPresOrderAction->setIcon(QIcon());
    m_pMicOrderAction->setIcon(QIcon(kMicPic));
    showActionButtons(*ui, true);
    ui->m_micFreeOrAdmin->hide();
    ui->m_editNoticeBtn->hide();
    ShowDataManager* data = manager();
    // Only a controlled microphone touches the state label here; otherwise its content and
    // visibility stay as they were.
    if (data && macState(*data).m_bMicControl) {
        ui->m_micStateLab->setPixmap(QPixmap(kNoMicPic));
        // A QPixmap does not keep the path it was loaded from, so the property records which
        // picture is shown.
        ui->m_micStateLab->setProperty("micPicture", kNoMicPic);
        ui->m_micStateLab->show();
        MIC_LOG(kPanelSource, kPanelLog,
                QStringLiteral("MicOrderWidget::SetMicUIToOrderMode:切换到麦序模式，control_mic_"
                               "state，控麦图片可见。."));
    }
    setWeskitPermissionUI();
}

void MicOrderWidget::menuFreeOrderAction()
{
    // The panel switches at once instead of waiting for an answer. A missing relay skips just the
    // two calls on it; the mode request is still sent.
    m_nMicMode = kFreeMode;
    SetMicUiToFreeMode();
    if (AvBridge* relay = AvBridge::CreateInstance()) {
        relay->AllPlayWndDown();
        relay->HostDownMac();
    }
    DataIntActGlobalSignal::instance()->ControlMicQueueRequest(2, 0);
    ui->m_micOrdlistWidget->SetMicTimeLen(0);
}

void MicOrderWidget::menuPresOrderAction()
{
    m_nMicMode = kChairmanMode;
    SetMicUIToChairmanMode();
    if (AvBridge* relay = AvBridge::CreateInstance()) {
        relay->AllPlayWndDown();
        relay->HostDownMac();
    }
    DataIntActGlobalSignal::instance()->ControlMicQueueRequest(2, 1);
    ui->m_micOrdlistWidget->SetMicTimeLen(0);
}

void MicOrderWidget::menuMicOrderAction()
{
    // Unlike the other two handlers, this one leaves the relay and the list's microphone time
    // untouched.
    m_nMicMode = kQueueMode;
    SetMicUIToOrderMode();
    DataIntActGlobalSignal::instance()->ControlMicQueueRequest(2, 2);
}

// ---- Pages -----------------------------------------------------------------

void MicOrderWidget::menuMicAction()
{
    // Redraws the mode held in m_nMicMode and sends no mode request. A value outside 0 to 2 still
    // brings page 0 forward, but the mode label and buttons stay as they were.
    m_bShowMicList = true;
    switch (m_nMicMode) {
    case kFreeMode:
        SetMicUiToFreeMode();
        break;
    case kChairmanMode:
        SetMicUIToChairmanMode();
        break;
    case kQueueMode:
        SetMicUIToOrderMode();
        DataIntActGlobalSignal::instance()->setConrolPicVisible();
        MIC_LOG(kPanelSource, QStringLiteral("MicTimeLog.txt"),
                QStringLiteral(" MicOrderWidget::menuMicAction():"
                               "从公告切换到麦序时，操作控麦图片是否显示."));
        break;
    default:
        break;
    }
    ui->m_stackedWidget->setCurrentIndex(0);
}

void MicOrderWidget::menuNoticeAction()
{
    // m_nMicMode is left unchanged, so menuMicAction knows which mode to draw on the way back.
    m_bShowMicList = false;
    ui->m_micModeLab->setText(QStringLiteral("频道公告"));
    // Stays false without a data manager, which hides the edit button.
    bool mayEdit = false;
    if (ShowDataManager* data = manager()) {
        mayEdit = data->HasAuthority(authority_grade_vest, ownManageLevel(*data), kNoticeRight);
    }
    ui->m_editNoticeBtn->setVisible(mayEdit);
    showActionButtons(*ui, false);
    ui->m_micFreeOrAdmin->hide();
    ui->m_micTypeBtn->hide();
    ui->m_micStateLab->hide();
    ui->m_stackedWidget->setCurrentIndex(1);
}

// ---- Leaving and events ----------------------------------------------------

void MicOrderWidget::InitMicOrderWidget()
{
    if (ShowDataManager* data = manager()) {
        // A user who leaves the room while on a controlled first microphone gives the control back
        // with 4, 1. The flags are cleared before the request, so a repeated exit signal does not
        // send a second release.
        if (firstMicControlled(*data) && selfOnFirstMic(*data)) {
            firstMicControlled(*data) = false;
            selfOnFirstMic(*data) = false;
            DataIntActGlobalSignal::instance()->ControlMicQueueRequest(4, 1);
        }
    }
    ui->m_micStateLab->hide();
    MIC_LOG(kPanelSource, kPanelLog,
            QStringLiteral("MicOrderWidget::showEvent():退出频道，m_micStateLab不可见."));
}

void MicOrderWidget::mousePressEvent(QMouseEvent* event)
{
    // Moves the keyboard focus to the panel, so another field that held it loses it on a click
    // here.
    setFocus();
    QWidget::mousePressEvent(event);
}

void MicOrderWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
}

void MicOrderWidget::showEvent(QShowEvent* event)
{
    // Runs at every show of the panel, not just the first, and ahead of Qt's own handling.
    installSpeaks();
    QWidget::showEvent(event);
}
