// The lobby window: title bar, more menu, sharing, window behaviour, and the
// placing of the pill, the search box and the recent-rooms pop-up.

#include "CCustomMenu.h"
#include "ChannelInfoWidget.h"
#include "DataIntActGlobalSignal.h"
#include "Hall.h"
#include "HallForm.h"
#include "HallPages.h"
#include "HttpReqAndRes.h"
#include "LobbyPages.h"
#include "LumoListWidget.h"
#include "LumoPushButtonEx.h"
#include "QChanelDateManger.h"
#include "QUserManger.h"
#include "RecentWidget.h"
#include "SearchWidget.h"
#include "Show.h"
#include "ShowDataManager.h"
#include "ShowToolBarWidget.h"
#include "StyleSheetFile.h"
#include "TitleParts.h"

#include <QAction>
#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <functional>

namespace {

// White space put between the rules when a sheet is joined; the style sheet parser skips it.
const QString kRuleSep = QStringLiteral("\t\t\t\t  ");

// Builds the sheet from one string per rule. The selected state is split by enabled and disabled,
// so a disabled entry gets no blue highlight under the pointer.
QString moreMenuSheet()
{
    return QStringList{
        QStringLiteral("QMenu{background:white;border:1px solid "
                       "lightgray;border-radius:5px;padding:7px 2px;width:145 }"),
        QStringLiteral("QMenu::item{padding:4px 47px 4px 39px;margin:1px 2px 1px 2px;}"),
        QStringLiteral("QMenu::item:selected:enabled{background:#b7e0f9;font-size: "
                       "12px;font-family: 宋体;color: white;}"),
        QStringLiteral("QMenu::item:selected:!enabled{background:transparent;}"),
        QStringLiteral("QMenu::item:!selected{font-size: 12px;font-family: 宋体;color: #141414}"),
        QStringLiteral("QMenu::separator{height:1px;background-color:rgb(230,238,243);margin:2px "
                       "0px 2px 0px;}"),
        QStringLiteral("QMenu::icon{padding:4px 12px 4px 10px;}"),
        QStringLiteral(
            "QMenu::right-arrow{padding:7px 20px 7px;image: url(:/MenuIcon/icon_arrows_nor);}"),
        QStringLiteral(
            "QMenu::right-arrow:selected:enabled{image: url(:/MenuIcon/icon_arrows_hov);}"),
    }
        .join(kRuleSep);
}

// Differs from the more menu mainly in its spacing: 20px instead of 47px to the right of an entry,
// 5px instead of 1px above and below it, and a stated icon size.
QString shareMenuSheet()
{
    return QStringList{
        QStringLiteral("QMenu{background:white;border:1px solid "
                       "lightgray;border-radius:5px;width:145;padding:3px 2px;}"),
        QStringLiteral("QMenu::item{padding:4px 20px 4px 39px;margin:5px 2px 5px 2px;}"),
        QStringLiteral("QMenu::item:selected:enabled{background:#b7e0f9;font-size: "
                       "12px;font-family: 宋体;color: white;}"),
        QStringLiteral("QMenu::item:selected:!enabled{background:transparent;}"),
        QStringLiteral("QMenu::item:!selected{font-size: 12px;font-family: 宋体;color: #141414}"),
        QStringLiteral("QMenu::separator{height:1px;background-color:rgb(230,238,243);margin:2px "
                       "0px 2px 0px;}"),
        QStringLiteral("QMenu::icon{padding:4px 12px 4px 10px;width:17;height:16;}"),
        QStringLiteral("QMenu::right-arrow{image: url(:/MenuIcon/icon_arrows_nor);}"),
        QStringLiteral(
            "QMenu::right-arrow:selected:enabled{image: url(:/MenuIcon/icon_arrows_hov);}"),
    }
        .join(kRuleSep);
}

// The action belongs to `owner`, because adding an action to a menu does not hand over ownership.
// An empty icon name gives an entry without a picture.
QAction* menuAction(CCustomMenu* menu, QObject* owner, const QString& text, const QString& icon)
{
    auto* action = new QAction(icon.isEmpty() ? QIcon() : QIcon(icon), text, owner);
    menu->addAction(action);
    return action;
}

} // namespace

void Hall::InitTitleBarBtnPic()
{
    SetTitleButtonPics(ui->m_retBackBtn, QStringLiteral(":/Hall/but_back"));
    SetTitleButtonPics(ui->m_gameBtn, QStringLiteral(":/Hall/but_game"));
    // The three pictures are named one by one here, while the neighbouring buttons pass a common
    // base name to SetTitleButtonPics.
    ui->m_moreBtn->setNorPic(QStringLiteral(":/Hall/but_more_nor"));
    ui->m_moreBtn->setEntPic(QStringLiteral(":/Hall/but_more_hot"));
    ui->m_moreBtn->setPrePic(QStringLiteral(":/Hall/but_more_push"));
    // InitSubOrSigWidget creates m_recentWidget, so it has to run before this for the button to be
    // given the pop-up.
    ui->m_recentBtn->setHavePopSubWidget(true, m_recentWidget);
    SetTitleButtonPics(ui->m_recentBtn, QStringLiteral(":/Hall/but_record"));
    const QPixmap line(QStringLiteral(":/Hall/pic_longline"));
    ui->m_sepLab->setPixmap(line);
    // The mask cuts the label down to the opaque pixels of the line. A picture that failed to load
    // is passed over, as its empty size would shrink the label to nothing.
    if (!line.isNull()) {
        ui->m_sepLab->setFixedSize(line.size());
        ui->m_sepLab->setMask(line.mask());
    }
    SetTitleButtonPics(ui->m_minBtn, QStringLiteral(":/Hall/but_min"));
    SetTitleButtonPics(ui->m_maxBtn, QStringLiteral(":/Hall/but_max"));
    SetTitleButtonPics(ui->m_closeBtn, QStringLiteral(":/Hall/but_close"));
    m_logoLabel = new QLabel(ui->m_titleWidget);
    m_logoLabel->setObjectName(QStringLiteral("m_logoLabel"));
    // The width of 109 enters the centring in SetChnWidgetPos and SetSearchWidgetPos, which also
    // move the label; it sits in no layout.
    m_logoLabel->resize(109, 50);
    m_logoLabel->setPixmap(QPixmap(QStringLiteral(":/Hall/image/pic_mlogo.png")));
}

// Builds the more menu and its share sub-menu, then connects their actions. The visibility set
// here is only a starting state: MoreBtnClick works out the manage and report entries again at
// each opening.
void Hall::CreateMoreMenu()
{
    m_moreMenu = new CCustomMenu(this);
    m_moreMenu->setStyleSheet(moreMenuSheet());
    m_shareAction =
        menuAction(m_moreMenu, this, QStringLiteral("分享"), QStringLiteral(":/Hall/ico_share"));
    m_airTicketAction = menuAction(m_moreMenu, this, QStringLiteral("复制飞机票"),
                                   QStringLiteral(":/Hall/ico_plane"));
    m_airTicketAction->setVisible(false);
    // Created without text, since MoreBtnClick writes "收藏" or "取消收藏" depending on the room.
    m_collectAction =
        menuAction(m_moreMenu, this, QString(), QStringLiteral(":/Hall/ico_collection"));
    m_inviteAction = menuAction(m_moreMenu, this, QStringLiteral("邀请好友"), QString());
    m_inviteAction->setVisible(false);
    m_chnInfoAction = menuAction(m_moreMenu, this, QStringLiteral("频道信息"),
                                 QStringLiteral(":/Hall/ico_information"));
    m_chnManageAction = menuAction(m_moreMenu, this, QStringLiteral("频道管理"),
                                   QStringLiteral(":/Hall/ico_administration"));
    m_chnManageAction->setVisible(false);
    // Managing needs a level above 3: level 4 shows the entry, level 3 does not.
    m_chnManageAction->setVisible(OwnManageLevel() > 3);
    m_reportAction =
        menuAction(m_moreMenu, this, QStringLiteral("举报"), QStringLiteral(":/Hall/ico_report"));
    m_reportAction->setVisible(false);
    m_reportAction->setVisible(HoldsRight(10008));

    m_shareMenu = new CCustomMenu(this);
    m_shareMenu->setStyleSheet(shareMenuSheet());
    m_qqZoneAction = menuAction(m_shareMenu, this, QStringLiteral("分享到QQ空间"),
                                QStringLiteral(":/Hall/ico_qqz"));
    m_qqWeiboAction = menuAction(m_shareMenu, this, QStringLiteral("分享到腾讯微博"),
                                 QStringLiteral(":/Hall/ico_qqwb"));
    m_sinaAction = menuAction(m_shareMenu, this, QStringLiteral("分享到新浪微博"),
                              QStringLiteral(":/Hall/ico_sina"));
    // With a sub-menu attached the share entry opens that menu, and the sharing is done by its
    // three actions.
    m_shareAction->setMenu(m_shareMenu);

    connect(ui->m_moreBtn, &QAbstractButton::clicked, this, &Hall::MoreBtnClick);
    connect(m_moreMenu, &CCustomMenu::clicked, this, &Hall::MoreMenuClick);
    connect(m_shareAction, &QAction::triggered, this, &Hall::ShareClick);
    connect(m_airTicketAction, &QAction::triggered, this, &Hall::CpAirTicClick);
    connect(m_collectAction, &QAction::triggered, this, &Hall::CollectClick);
    connect(m_inviteAction, &QAction::triggered, this, &Hall::InviteFirendClick);
    connect(m_chnInfoAction, &QAction::triggered, this, &Hall::ChnInfoClick);
    connect(m_chnManageAction, &QAction::triggered, this, &Hall::ChnMangerClick);
    connect(m_reportAction, &QAction::triggered, this, &Hall::ReportClick);
    connect(m_qqZoneAction, &QAction::triggered, this, &Hall::QqZoneShareClick);
    connect(m_qqWeiboAction, &QAction::triggered, this, &Hall::QqShareClick);
    connect(m_sinaAction, &QAction::triggered, this, &Hall::SinaShareClick);
}

// Brings the menu in line with the current room and the user's rights before showing it, as both
// can have changed since the last opening.
void Hall::MoreBtnClick()
{
    if (!HoldsRight(10009))
        m_airTicketAction->setVisible(false);
    m_chnManageAction->setVisible(OwnManageLevel() > 3);
    m_reportAction->setVisible(HoldsRight(10008));
    bool collected = false;
    {
        const qint64 key = qint64(ShowDataManager::instance()->currentChannelId());
        // Held for the lookup alone and released at the end of the block, before the menu opens.
        QMutexLocker locker(HttpReqAndRes::replyDataMutex());
        collected = QChanelDateManger::instance()->m_collectMap.contains(key);
    }
    m_collectAction->setText(collected ? QStringLiteral("取消收藏") : QStringLiteral("收藏"));
    // The lower left corner of the button: at (900, 10) with a height of 30 the menu opens at
    // (900, 40) of the window. This counts on the button's parent starting at the window's own
    // origin.
    const QPoint at(ui->m_moreBtn->pos().x(), ui->m_moreBtn->pos().y() + ui->m_moreBtn->height());
    m_moreMenu->popup(mapToGlobal(at));
}

void Hall::MoreMenuClick()
{
    // Opens the menu again, now flush with the window's right edge: a window 1000 wide and a menu
    // 145 wide give x = 855.
    const QPoint at(width() - m_moreMenu->width(),
                    ui->m_moreBtn->pos().y() + ui->m_moreBtn->height());
    m_moreMenu->popup(mapToGlobal(at));
}

// The three share slots differ only in `mode`; room number and anchor text are read at the moment
// of the click.
void Hall::ShareTo(const QString& mode)
{
    ShowDataManager* data = ShowDataManager::instance();
    QDesktopServices::openUrl(LobbyPages::sharePage(
        qint64(data->currentChannelId()), data->currentAnchorInfo().m_strAnchorText, mode));
}

void Hall::QqZoneShareClick()
{
    ShareTo(QStringLiteral("qzone"));
}
void Hall::QqShareClick()
{
    ShareTo(QStringLiteral("qqt"));
}
void Hall::SinaShareClick()
{
    ShareTo(QStringLiteral("weibo"));
}
void Hall::ShareClick() {}
void Hall::CpAirTicClick() {}
void Hall::InviteFirendClick() {}
void Hall::Game() {}

// Switches between the normal and the filled size by setting the geometry itself, so m_bMaxed, and
// not Qt's window state, tells which one applies.
void Hall::MaxWindow()
{
    if (m_bMaxed) {
        setGeometry(m_normalRect);
        SetTitleButtonPics(ui->m_maxBtn, QStringLiteral(":/Hall/but_max"));
        m_bMaxed = false;
        UpdateChannelInfoPos();
    } else {
        // Saved before the geometry changes, because this is the rectangle the next call goes back
        // to.
        m_normalRect = geometry();
        // The available area leaves out task bars and panels. It is always the primary screen's,
        // so a window on another screen moves there; without a screen the size stays as it is.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            setGeometry(screen->availableGeometry());
        SetTitleButtonPics(ui->m_maxBtn, QStringLiteral(":/Hall/but_recovery"));
        m_bMaxed = true;
        // Has to follow the new geometry, since the pill and the search box are placed from the
        // window's width.
        UpdateChannelInfoPos();
        RoomPage()->setMaxingFlag();
    }
    RoomPage()->updateLeftRightSplitter();
    ui->m_maxBtn->update();
}

void Hall::MinWindow()
{
    showMinimized();
    // Remembered for paintEvent, which forces a new layout at the first paint afterwards.
    m_bMinimized = true;
}

// A press on the recent button counts as inside. Otherwise the press would hide the pop-up and the
// click that follows, which toggles it in RecentChns, would show it again.
void Hall::HideRecentIfOutside(const QPoint& globalPos)
{
    if (!m_recentWidget || !m_recentWidget->isVisible())
        return;
    const QRect popup(m_recentWidget->mapToGlobal(QPoint(0, 0)), m_recentWidget->size());
    const QRect button(ui->m_recentBtn->mapToGlobal(QPoint(0, 0)), ui->m_recentBtn->size());
    if (!popup.contains(globalPos) && !button.contains(globalPos))
        m_recentWidget->hide();
}

void Hall::mousePressEvent(QMouseEvent* event)
{
    m_bDragging = true;
    // The pointer's distance from the window's corner, kept constant while dragging: with the
    // window at (100, 50) and a press at (300, 80) it is (200, 30), and moving to (320, 90) puts
    // the window at (120, 60).
    m_dragOffset = event->globalPos() - pos();
    setFocus();
    HideRecentIfOutside(event->globalPos());
    DropShadowWidget::mousePressEvent(event);
}

void Hall::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragging) {
        // Dragging a filled window first brings back its normal size; this event does not move it,
        // but the following ones do.
        if (m_bMaxed)
            MaxWindow();
        else
            move(event->globalPos() - m_dragOffset);
    }
    // Goes straight to QWidget, past DropShadowWidget, unlike the press and release handlers.
    QWidget::mouseMoveEvent(event);
}

void Hall::mouseReleaseEvent(QMouseEvent* event)
{
    m_bDragging = false;
    DropShadowWidget::mouseReleaseEvent(event);
}

void Hall::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
}

void Hall::leaveEvent(QEvent* event)
{
    // The pointer's real position decides, because a leave event can also come while the pointer
    // is still within the window's rectangle, for instance over something lying on top of it.
    const QRect window(mapToGlobal(QPoint(0, 0)), size());
    if (!window.contains(QCursor::pos()) && m_recentWidget && m_recentWidget->isVisible())
        m_recentWidget->hide();
    QWidget::leaveEvent(event);
}

void Hall::moveEvent(QMoveEvent* event)
{
    emit PlayWndMove();
    QWidget::moveEvent(event);
}

void Hall::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before DropShadowWidget::paintEvent runs, since only
        // one painter at a time may be active on a widget.
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width() - 1, height() - 1), QBrush(m_bgColor));
        painter.setPen(QPen(QColor(225, 225, 225), 2));
        painter.drawRect(QRect(0, 0, width(), height()));
    }
    // First paint after minimising: going from 1000 to 1001 pixels wide and back makes the layouts
    // run again although the size ends up unchanged. Clearing the flag limits this to one paint.
    if (m_bMinimized) {
        const QSize now = size();
        resize(now.width() + 1, now.height());
        resize(now);
        m_bMinimized = false;
    }
    DropShadowWidget::paintEvent(event);
    if (!m_roomPageQueued) {
        // The lobby is on the screen once this paint is flushed: the room
        // window is built on the next turn of the event loop, long before a
        // person can choose a room.
        m_roomPageQueued = true;
        // Bound to the window, so the queued call is dropped if the window is destroyed first.
        // m_roomPageQueued is set before it, so later paints queue nothing more.
        QMetaObject::invokeMethod(
            this, [this] { RoomPage(); }, Qt::QueuedConnection);
    }
}

// An invalid colour is ignored. A valid one appears at the next paint, as no repaint is asked for
// here.
void Hall::SetBackgrouncClr(QColor colour)
{
    if (colour.isValid())
        m_bgColor = colour;
}

void Hall::SetBackgrouncImg(QString path)
{
    // Replaces the window's whole style sheet, and a rule without a selector reaches the child
    // widgets too.
    setStyleSheet(QStringLiteral("background-image:url(%1);").arg(path));
}

void Hall::SetStyleSheet(QString path)
{
    StyleSheetFile::apply(this, path);
}

// ---- Pill ----

void Hall::InitChnInfoWidge()
{
    // A child of the title bar that is placed by hand in SetChnWidgetPos. The data hub feeds it
    // directly with the room number, the room's details and the user count; the window only hears
    // when it needs placing again.
    m_chnInfoWidget = new ChannelInfoWidget(ui->m_titleWidget);
    m_chnInfoWidget->setObjectName(QStringLiteral("m_chnInfoWidget"));
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    connect(hub, &DataIntActGlobalSignal::UpDataUI_EnterChannel_signle, m_chnInfoWidget,
            &ChannelInfoWidget::UpdateChannelID);
    connect(hub, &DataIntActGlobalSignal::UpDataUI_GetChannelInfo_signle, m_chnInfoWidget,
            &ChannelInfoWidget::UpdateChannelInfo);
    connect(hub, &DataIntActGlobalSignal::UpDataUI_OnlineUserCount_signale, m_chnInfoWidget,
            &ChannelInfoWidget::UpdateOnlineUserCount);
    connect(m_chnInfoWidget, &ChannelInfoWidget::UpdateChannelInfoPos, this,
            &Hall::UpdateChannelInfoPos);
    StyleSheetFile::apply(m_chnInfoWidget, QStringLiteral(":/qss/hallqss"));
}

void Hall::SetRecChnInfoWidgetState(bool show)
{
    if (show) {
        m_chnInfoWidget->show();
        m_chnInfoWidget->repaint();
    } else {
        // Emptied before hiding, so that the old room's details are gone when the pill is shown
        // for the next one.
        m_chnInfoWidget->ResetChnInfo();
        m_chnInfoWidget->hide();
    }
}

void Hall::SetBroMovState(bool running)
{
    m_chnInfoWidget->SetMovieRunning(running);
}

// Finds the free stretch of the title bar between the controls on its left and those on its right.
// In a bar 1000 wide, with controls covering 0 to 79 and 800 to 999, the result is {80, 800}; with
// no visible control it is the whole width.
std::pair<int, int> Hall::TitleGap() const
{
    QWidget* title = ui->m_titleWidget;
    if (QLayout* layout = title->layout())
        layout->activate(); // the controls shown or hidden just now are placed
    const int middle = title->width() / 2;
    int left = 0;
    int right = title->width();
    // A std::function, because the walk calls itself for nested layouts. Spacers have no widget
    // and are skipped, as are hidden controls, whose old geometry would narrow the stretch.
    const std::function<void(QLayout*)> walk = [&](QLayout* layout) {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            if (QLayout* inner = item->layout()) {
                walk(inner);
                continue;
            }
            QWidget* control = item->widget();
            if (!control || control->isHidden())
                continue;
            const QRect place = control->geometry();
            // The side is decided by the control's centre. QRect::right() is the last pixel
            // covered, hence the + 1 for the first free one.
            if (place.center().x() < middle)
                left = std::max(left, place.right() + 1);
            else
                right = std::min(right, place.left());
        }
    };
    walk(ui->m_titleHorLayout);
    return {left, right};
}

// In the lobby look the pill stays at x = 10. In the room look logo and pill are centred together
// as one block, the logo touching the pill's left edge.
void Hall::SetChnWidgetPos()
{
    int w = m_chnInfoWidget->SaveCurWidth();
    // On the way back from the lobby the pill's own width can still be the narrow lobby one, so
    // the width saved by ReturnBackHall takes its place.
    if (m_nSavedPillWidth != 0 && m_nCurPage == 1)
        w = m_nSavedPillWidth;
    const int logoWidth = m_logoLabel ? m_logoLabel->width() : 0;
    int x = 10;
    if (m_chnInfoWidget->IsRoomStyle()) {
        // With a window 1000 wide, a pill of 300 and the logo of 109, (1000 - 300 - 109) / 2 is
        // 295, so the logo starts at 295 and the pill at 404.
        x = (width() - w - logoWidth) / 2 + logoWidth;
        // Centred, unless that would put the logo or the pill over a control
        // of the title bar: then moved into the free stretch.
        constexpr int kGap = 8;
        const auto [left, right] = TitleGap();
        // If the free stretch ended at 600, the pill above (404 + 300 = 704) would pass 592 and be
        // moved back to 292.
        if (x + w > right - kGap)
            x = right - kGap - w;
        // Tested last, so the left side wins: when the stretch is too narrow for both, the logo
        // stays clear of the left controls and the pill may reach over the right ones.
        if (x - logoWidth < left + kGap)
            x = left + kGap + logoWidth;
        if (m_logoLabel)
            m_logoLabel->move(x - logoWidth, 1);
    }
    m_chnInfoWidget->move(x, (ui->m_titleWidget->height() - m_chnInfoWidget->height()) / 2);
    // The saved width serves for a single placing on the room page; after that the pill's own
    // width counts again.
    if (m_nCurPage == 1)
        m_nSavedPillWidth = 0;
}

// Called whenever the width of the window or the pill may have changed. On the lobby page the
// search box is placed too and the room's tool bar stays hidden.
void Hall::UpdateChannelInfoPos()
{
    SetChnWidgetPos();
    if (m_nCurPage == 0) {
        SetSearchWidgetPos();
        ui->m_showToolbarwidget1->hide();
    }
}

// ---- Search box ----

void Hall::InitSearchWidget()
{
    m_searchWidget = new SearchWidget(ui->m_titleWidget);
    m_searchWidget->setObjectName(QStringLiteral("m_searchWidget"));
    connect(m_searchWidget, &SearchWidget::SearchSignal, this, &Hall::SearchChannel);
    m_searchWidget->setStyleSheet(QStringLiteral(
        "QWidget{border-image:url(:/Hall/box_search_nor) 11 11 11 11 round round; border:1em;}"));
    // Fixed size; SetSearchWidgetPos centres the box by this width.
    m_searchWidget->resize(455, 38);
    m_searchWidget->repaint();
}

void Hall::SetSearchWidgetPos()
{
    if (!m_searchWidget)
        return;
    const int logoWidth = m_logoLabel ? m_logoLabel->width() : 0;
    // Centres logo and box together: for a window 1000 wide, (1000 - 455 - 109 - 10) / 2 is 213,
    // which puts the logo at 213 and the box at 317, 5 pixels inside the logo's right edge.
    const int c = (width() - m_searchWidget->width() - logoWidth - 10) / 2;
    m_searchWidget->move(c + logoWidth - 5, 5);
    if (m_logoLabel)
        m_logoLabel->move(c, 1);
}

void Hall::SearchChannel(QString context)
{
    LoadPage(LobbyPages::searchPage(context));
    ShowSearchResultsUnlit();
}

void Hall::ShowSearchResultsUnlit()
{
    // Search results are no category's page: no category button is drawn
    // as the page shown (the current one stays the page that refresh
    // brings back), nor a sub-category label.
    if (m_curClassBtn && !m_classBtnUnlit) {
        DrawClassButton(m_curClassBtn, false);
        // Keeps a second search from drawing the button again, and tells RefreshPage that the hot
        // button has to be lit anew; ChooseClassButton clears it.
        m_classBtnUnlit = true;
    }
}

void Hall::UpdateSearchChnInfo()
{
    QString address;
    {
        // The address is written by web replies, so it is copied under their lock and the page is
        // loaded after the lock is released.
        QMutexLocker locker(HttpReqAndRes::replyDataMutex());
        address = ShowDataManager::instance()->m_strSearchUrl;
    }
    // Tolerant parsing corrects small errors in the address, such as unescaped spaces.
    LoadPage(QUrl(address, QUrl::TolerantMode));
    ShowSearchResultsUnlit();
}

// ---- Recent rooms ----

void Hall::InitSubOrSigWidget()
{
    m_recentWidget = new RecentWidget(this);
    m_recentWidget->hide();
    // The chosen row keeps the colour of a hovered one.
    m_recentWidget->SetListSelColor(RecentItemWidget::HoverColor());
    // Rooms chosen here go through EnterRecentChannel, and so without the waiting page.
    connect(m_recentWidget, &RecentWidget::Single_EnterChn, this, &Hall::EnterRecentChannel);
    connect(DataIntActGlobalSignal::instance(),
            &DataIntActGlobalSignal::UpDataUI_EnterChannel_signle, this, &Hall::OnEnterChannel);
}

void Hall::RecentChns()
{
    // Asked for at each click, the closing one included. The pop-up opens with the rows it already
    // has, and UpdateRecChnState brings in a new list.
    QChanelDateManger::instance()->Post_ChnRecord(QUserManger::instance()->ownUserId(), 0, 1);
    const QPoint corner = ui->m_recentBtn->mapToGlobal(QPoint(0, 0));
    // Global coordinates: for a button at (800, 10) with a height of 30 and a pop-up 260 wide, x
    // is 800 - 130 - 45 = 625 and y is 10 + 30 + 14 = 54.
    m_recentWidget->move(corner.x() - m_recentWidget->width() / 2 - 45,
                         corner.y() + ui->m_recentBtn->height() + 14);
    m_recentWidget->setVisible(!m_recentWidget->isVisible());
}

// Fits the rows of the pop-up to the record list while reusing existing rows: 3 rows and 5 records
// update rows 0 to 2 and add 3 and 4; 5 rows and 3 records update 0 to 2 and remove the rest.
void Hall::UpdateRecChnState()
{
    QList<CHANNEL_INFO> records;
    {
        QMutexLocker locker(HttpReqAndRes::replyDataMutex());
        records = ShowDataManager::instance()->m_recordChannelList;
    }
    // Counted before the loop adds anything, so it separates old rows from new ones and is also
    // where the removal starts.
    const int rows = m_recentWidget->GetListWidget()->count();
    for (int i = 0; i < records.size(); ++i) {
        if (i < rows)
            m_recentWidget->UpdateItem(i, records[i]);
        else
            m_recentWidget->AddItem(i, records[i]);
    }
    // Goes from the last row upwards, because removing a row shifts the numbers of those below it.
    for (int row = rows - 1; row >= records.size(); --row)
        m_recentWidget->RemoveRow(row);
}
