// The audience panel: construction, the audience and manager lists and the
// panel's own operations. The search box lives in
// SceneAudienceWidget_Search.cpp, the channel menu in
// SceneAudienceWidget_Menu.cpp.

#include "SceneAudienceWidget.h"

#include "AncLevTipWidget.h"
#include "BroadcastEidtWidget.h"
#include "ChannelWidget.h"
#include "DataIntActGlobalSignal.h"
#include "FreezeChannelWidget.h"
#include "GlobalSignal.h"
#include "HttpDownLoadMgr.h"
#include "LogBatch.h"
#include "LumoLabel.h"
#include "LumoLazyListWidget.h"
#include "OnlineUserArrivals.h"
#include "SerFilterUserListWidget.h"
#include "ShowDataManager.h"
#include "UserInfoItemWidget.h"
#include "ui_SceneAudienceWidget.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QFile>
#include <QMenu>
#include <QMutexLocker>
#include <QPainter>

#include <algorithm>
#include <utility>
#include <vector>

Q_DECLARE_METATYPE(QPointer<QMenu>)

namespace {

const QColor kRowColor(221, 242, 250, 255);
const QColor kSelectionColor(221, 242, 250, 255);
// Users per page of the online-user answers: a full page means more follow.
constexpr int kUserPageSize = 50;
// Item data roles of the audience rows.
constexpr int kRoleUserId = -1;
constexpr int kRoleVipLevel = -2;
// The panel's own: the row's record and the user menu it was made with.
constexpr int kRoleRecord = -3;
constexpr int kRoleMenu = -4;
// The user's manage level in the room, which orders the VIP block's rows of
// one VIP level (the managers' own list is ordered by it too).
constexpr int kRoleManageLevel = -5;
// A row of the lists: the row form's height, and no width of its own. A list
// shows every entry as wide as its view, so an entry that asks for no more
// never widens the list past the view: no sideways scroll bar appears, and
// scrolling to a row never shifts the names out of sight. (A row widget is
// wider than the view, fixed by its pictures, but its right end is empty.)
const QSize kRowSize(0, 22);

// Lets a row inserted from its widget ask for its height only (see kRowSize).
void fitRowToView(LumoListWidget* list, int row)
{
    if (QListWidgetItem* entry = list->item(qBound(0, row, list->count() - 1)))
        entry->setSizeHint(QSize(0, entry->sizeHint().height()));
}

const QString kStyleSheetPath = QStringLiteral(":/Qss/SceneAudienceQss");
const QString kTipText = QStringLiteral("请输入昵称");

// The room's record of a user, in the user map or else in the channel's
// list; null when the room holds none. The caller holds the online users'
// lock.
SHOW_USER_INFO* roomRecordOf(ShowDataManager& data, qint64 userId)
{
    const auto it = data.m_userInfoMap.find(userId);
    if (it != data.m_userInfoMap.end()) {
        return &it.value();
    }
    for (SHOW_USER_INFO& user : data.m_ChannelUserList) {
        if (user.m_nUserID == userId) {
            return &user;
        }
    }
    return nullptr;
}

} // namespace

SceneAudienceWidget::SceneAudienceWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), ui(std::make_unique<Ui::SceneAudienceWidgetClass>())
{
    ui->setupUi(this);
    m_bgColor = QColor(250, 250, 250, 255);
    m_sharedTipCard = std::make_unique<AncLevTipWidget>(nullptr, Qt::WindowFlags());
    m_sharedTipCard->hide();
    ui->m_sceneAudineListWidget->SetRowFactory([this](int row) { return makeAudienceRow(row); });
    InitSerUserListWidget();
    InitChannelMenu();
    ui->m_chnWidget->SetChannelMenu(m_channelMenu);
    InitPopWidget();

    m_tipLabel = new LumoLabel(ui->m_searchWidget, Qt::FramelessWindowHint);

    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    connect(m_tipLabel, &LumoLabel::customClick, this, &SceneAudienceWidget::TipLabelClick);
    connect(ui->m_adminBtn, &QPushButton::clicked, this, &SceneAudienceWidget::ShowAdminWidget);
    connect(ui->m_actPosBtn, &QPushButton::clicked, this,
            QOverload<>::of(&SceneAudienceWidget::ActiveUserPos));
    connect(ui->m_searchBtn, &QPushButton::clicked, this, &SceneAudienceWidget::ShowSearchWidget);
    connect(ui->m_clearBtn, &QPushButton::clicked, this, &SceneAudienceWidget::ClearSearchEdit);
    connect(ui->m_enterBtn, &QPushButton::clicked, this, &SceneAudienceWidget::EnterClick);
    connect(ui->m_seaTextEdit, &QLineEdit::textChanged, this,
            &SceneAudienceWidget::SerEdTextChange);
    connect(ui->m_seaTextEdit, &QLineEditEx::loseFocus, this, &SceneAudienceWidget::EditLoseFocus);
    connect(ui->m_seaTextEdit, &QLineEditEx::sigPressEnter, this, &SceneAudienceWidget::EnterClick);
    if (hub) {
        connect(hub, &DataIntActGlobalSignal::UpdataUI_GetChannelWriteLimit_signle, this,
                &SceneAudienceWidget::ChangeWordActionIcon);
    }

    InitUI();
    m_userRightClickMenu = nullptr;
    QPalette tipPalette = m_tipLabel->palette();
    tipPalette.setColor(QPalette::WindowText, Qt::gray);
    m_tipLabel->setPalette(tipPalette);
    SetStyleSheet(kStyleSheetPath);

    connect(ui->m_sceneAudineListWidget, &LumoListWidget::ShowUserInfoCard, this,
            &SceneAudienceWidget::ShowUserInfoCard);
    connect(ui->m_sceneAudineListWidget, &LumoListWidget::ItemDataValue, this,
            &SceneAudienceWidget::GetSeceEnterItemData);
    if (hub) {
        connect(hub, &DataIntActGlobalSignal::UpDataUI_NotifyExitChannel_signle, this,
                &SceneAudienceWidget::NotifyUserExitChannel);
        connect(hub, &DataIntActGlobalSignal::UpdataUI_NotifyUserIntoStatusLamp_signle, this,
                &SceneAudienceWidget::userCameIn);
        connect(hub, &DataIntActGlobalSignal::UpDataUI_GetOnlineUserInfo_signle, this,
                &SceneAudienceWidget::slot_UpdateOnlineUserInfo);
        connect(hub, &DataIntActGlobalSignal::UpDataUI_GetChannelManager_signle, this,
                &SceneAudienceWidget::UpdateManagerInfo);
        connect(hub, &DataIntActGlobalSignal::UpDataUI_GetChannelInfo_signle, ui->m_chnWidget,
                &ChannelWidget::UpdateChannelInfo);
        connect(hub, &DataIntActGlobalSignal::UpDataUI_OnlineUserCount_signale, ui->m_chnWidget,
                &ChannelWidget::UpdateOnlineUserCount);
        connect(hub, &DataIntActGlobalSignal::signal_ChangeUserInfo, this,
                &SceneAudienceWidget::ChangeOneUserInfo);
    }
    showRoomAsItIs();
}

void SceneAudienceWidget::showRoomAsItIs()
{
    // The room window is built once the lobby has been painted, and the
    // room's answers come on their own thread: a page of users, the
    // managers or the count filed before the connections above were made
    // announced themselves to nobody, and nothing announces them again
    // (the paging has ended). What the room holds now is shown here; what
    // is filed from now on comes with its own announcement. The paging is
    // left to those announcements: asking here for a next page could ask
    // twice for it.
    ShowDataManager* data = ShowDataManager::existingInstance();
    if (!data || data->currentChannelId() == 0) {
        return;
    }
    placeNewRows(RowPass::Every);
    UpdateManagerInfo();
    ui->m_chnWidget->UpdateChannelInfo(static_cast<int>(data->currentChannelId()));
    ui->m_chnWidget->UpdateOnlineUserCount();
}

SceneAudienceWidget::~SceneAudienceWidget()
{
    // The popup lives under an ancestor of the panel but serves only the
    // panel: it goes with it.
    delete m_serUserListWidget.data();
    // The rows show the shared hover card: they go before it.
    ui->m_sceneAudineListWidget->ClearListWidget();
}

SerFilterUserListWidget* SceneAudienceWidget::GetSerFilterUserListWidget() const
{
    return m_serUserListWidget.data();
}

void SceneAudienceWidget::InitUI()
{
    SetBgColor(m_bgColor);
    ui->m_chnWidget->InitChannelInfo();
    ui->m_adminListWidget->hide();
    ui->m_seaTextEdit->hide();
    ui->m_clearBtn->hide();
    ui->m_enterBtn->hide();
    InitBtnsPic();
    m_bFirstShow = true;
    m_strSearchText.clear();
    if (m_serUserListWidget) {
        m_serUserListWidget->hide();
    }
    ui->m_sceneAudineListWidget->ClearListWidget();
    ui->m_sceneAudineListWidget->update();
    m_vipRows = 0;
    m_searchKeys.clear();
    ui->m_adminListWidget->ClearListWidget();
    m_tipLabel->hide();
    m_tipLabel->setText(kTipText);
    m_tipLabel->setFixedWidth(65);
    InitListInfo();
    m_bSearching = false;
}

void SceneAudienceWidget::InitBtnsPic()
{
    struct Pictures
    {
        LumoPushButtonEx* button;
        const char* name;
    };
    const Pictures buttons[] = {{ui->m_adminBtn, "but_adm"},
                                {ui->m_actPosBtn, "but_search"},
                                {ui->m_searchBtn, "but_location"},
                                {ui->m_clearBtn, "but_sclose"},
                                {ui->m_enterBtn, "but_sconfirmation"}};
    for (const Pictures& entry : buttons) {
        const QString base = QStringLiteral(":/SceneAudienceWidget/") + QLatin1String(entry.name);
        entry.button->setNorPic(base + QStringLiteral("_nor"));
        entry.button->setEntPic(base + QStringLiteral("_hot"));
        entry.button->setPrePic(base + QStringLiteral("_push"));
    }
}

void SceneAudienceWidget::InitListInfo()
{
    ui->m_adminListWidget->SetSelItemColor(kSelectionColor);
    ui->m_sceneAudineListWidget->SetSelItemColor(kSelectionColor);
}

void SceneAudienceWidget::InitPopWidget()
{
    m_freezeWidget = std::make_unique<FreezeChannelWidget>(nullptr, Qt::WindowFlags());
    m_broadcastWidget = std::make_unique<BroadcastEidtWidget>(nullptr, Qt::WindowFlags());
}

void SceneAudienceWidget::InsertUserInfo(int row, UserInfoItemWidget* item)
{
    ui->m_sceneAudineListWidget->InsertItem(row, item);
    if (item)
        fitRowToView(ui->m_sceneAudineListWidget, row);
}

void SceneAudienceWidget::InsertAdminInfo(int row, UserInfoItemWidget* item)
{
    ui->m_adminListWidget->InsertItem(row, item);
    if (item)
        fitRowToView(ui->m_adminListWidget, row);
}

void SceneAudienceWidget::InsertSerUserInfo(int row, UserInfoItemWidget* item)
{
    if (m_serUserListWidget) {
        m_serUserListWidget->GetSerUserListWidget()->InsertItem(row, item);
    } else {
        delete item; // nobody could own it
    }
}

void SceneAudienceWidget::DeleteUserInfo(int row)
{
    ui->m_sceneAudineListWidget->RemoveItem(row);
}

void SceneAudienceWidget::DeleteAdminInfo(int row)
{
    ui->m_adminListWidget->RemoveItem(row);
}

void SceneAudienceWidget::DeleteSerUserInfo(int row)
{
    if (m_serUserListWidget) {
        m_serUserListWidget->GetSerUserListWidget()->RemoveItem(row);
    }
}

QWidget* SceneAudienceWidget::GetHeadWidget()
{
    return ui->m_headWidget;
}

QWidget* SceneAudienceWidget::GetUserListWidget()
{
    return ui->m_scenListWidget;
}

LumoListWidget* SceneAudienceWidget::GetAdminListWidget()
{
    return ui->m_adminListWidget;
}

void SceneAudienceWidget::SetBgColor(QColor color)
{
    if (color.isValid()) {
        m_bgColor = color;
        update();
    }
}

void SceneAudienceWidget::SetStyleSheet(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QString sheet = QString::fromUtf8(file.readAll());
    ui->m_headWidget->setStyleSheet(sheet);
    ui->m_chnWidget->setStyleSheet(sheet);
    setStyleSheet(sheet);
}

void SceneAudienceWidget::SetUserRightClickMenu(QMenu* menu)
{
    m_userRightClickMenu = menu;
}

void SceneAudienceWidget::SetPlubicWebView(QWebView* view)
{
    m_publicWebView = view;
}

void SceneAudienceWidget::logUserInfo(const QString& message, int line)
{
    HttpDownLoadMgr::instance()->PrintLog(message, QStringLiteral("sceneaudiencewidget"),
                                          QString::number(line), QStringLiteral("./log"),
                                          QStringLiteral("UserInfo.txt"));
}

namespace {

// The row lines of the update passes: "%1" the user id, "%2" the nickname,
// "%3" the VIP level, "%4" the manage level, "%5" the collection's size,
// replaced in one pass, so that a nickname holding "%3" stays as it is.
void addUserLogLine(commonutil::LogBatch& log, int line, const QString& pattern,
                    const SHOW_USER_INFO& user, int size)
{
    log.add(QStringLiteral("UserInfo.txt"), line, pattern,
            {user.m_nUserID, user.m_strNickName, user.m_nVipLevel, user.m_nVestLevel, size});
}

} // namespace

UserInfoItemWidget* SceneAudienceWidget::makeAudienceRow(int row)
{
    LumoListWidget* list = ui->m_sceneAudineListWidget;
    QListWidgetItem* entry = list->item(row);
    if (!entry) {
        return nullptr;
    }
    const SHOW_USER_INFO user =
        entry->data(LumoListWidget::dataRole(kRoleRecord)).value<SHOW_USER_INFO>();
    const bool vip = entry->data(LumoListWidget::dataRole(kRoleVipLevel)).isValid();
    auto* item = new UserInfoItemWidget(nullptr, Qt::WindowFlags()); // the list takes it
    item->SetItemDate(user.m_nUserID);
    item->SetSharedTipWidget(m_sharedTipCard.get());
    // The order of the two colour calls decides the row's colour: a VIP row
    // keeps the list colour, an ordinary row the one of SetUserInfo.
    if (vip) {
        item->SetUserInfo(user, UserInfoItemWidget::AudienceList);
        item->SetCurItemBgColor(kRowColor);
    } else {
        item->SetCurItemBgColor(kRowColor);
        item->SetUserInfo(user, UserInfoItemWidget::AudienceList);
    }
    // The menu the panel had when the row was made.
    item->SetItemMenu(entry->data(LumoListWidget::dataRole(kRoleMenu)).value<QPointer<QMenu>>());
    item->SetListType(UserInfoItemWidget::AudienceList);
    return item;
}

void SceneAudienceWidget::insertAudienceRow(int row, const SHOW_USER_INFO& user, bool vip)
{
    // Values set before the entry joins the list cost no change notices.
    auto* entry = new QListWidgetItem; // the list takes it
    entry->setSizeHint(kRowSize);
    entry->setData(LumoListWidget::dataRole(kRoleRecord), QVariant::fromValue(user));
    entry->setData(LumoListWidget::dataRole(kRoleMenu),
                   QVariant::fromValue(QPointer<QMenu>(m_userRightClickMenu)));
    if (vip) {
        entry->setData(LumoListWidget::dataRole(kRoleVipLevel), user.m_nVipLevel);
    }
    entry->setData(LumoListWidget::dataRole(kRoleManageLevel), user.m_nVestLevel);
    entry->setData(LumoListWidget::dataRole(kRoleUserId), user.m_nUserID);
    ui->m_sceneAudineListWidget->InsertLazyItem(row, entry);
}

int SceneAudienceWidget::vipBlockEnd()
{
    // The VIP block is the run of rows at the top that carry a VIP level.
    // The count kept is checked against the rows, so rows inserted or
    // removed through the exported operations cannot mislead it.
    LumoListWidget* list = ui->m_sceneAudineListWidget;
    auto isVip = [list](int row) {
        return list->item(row)->data(LumoListWidget::dataRole(kRoleVipLevel)).isValid();
    };
    int end = qBound(0, m_vipRows, list->count());
    while (end > 0 && !isVip(end - 1)) {
        --end;
    }
    while (end < list->count() && isVip(end)) {
        ++end;
    }
    m_vipRows = end;
    return end;
}

namespace {

// The first row of [low, high) before which a new row goes, in a block whose
// rows are ordered so that `goesBefore` is false up to some row and true from
// there on: the place is found by halving.
template <typename Before> int firstRowWhere(int low, int high, Before goesBefore)
{
    while (low < high) {
        const int middle = (low + high) / 2;
        if (goesBefore(middle)) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

} // namespace

int SceneAudienceWidget::rowForNewVip(const SHOW_USER_INFO& user)
{
    // The block is ordered by VIP level, highest first, and within a level
    // by manage level (the anchor above the managers, they above the
    // members); a new row goes after every row whose levels are not lower,
    // so that arrivals keep their order.
    LumoListWidget* list = ui->m_sceneAudineListWidget;
    const auto rank = [list](int row) {
        return std::make_pair(list->GetItemData(row, kRoleVipLevel),
                              list->GetItemData(row, kRoleManageLevel));
    };
    const auto own = std::make_pair(user.m_nVipLevel, user.m_nVestLevel);
    return firstRowWhere(0, vipBlockEnd(), [&](int row) { return rank(row) < own; });
}

bool SceneAudienceWidget::placeNewRows(RowPass pass)
{
    ShowDataManager* data = ShowDataManager::instance();
    if (!data) {
        return false;
    }
    LumoListWidget* list = ui->m_sceneAudineListWidget;

    // The records that get a row, copied under the user-list lock (their
    // shown flags are set there); the rows are placed once it is released.
    // After the list was emptied every record gets one, whatever its flag
    // says: a record the room kept from before (a user listed again keeps
    // his flag) lost its row with the others.
    const bool every = pass == RowPass::Every;
    std::vector<SHOW_USER_INFO> vipUsers;
    std::vector<SHOW_USER_INFO> ordinaryUsers;
    int vipListSize = 0;
    int mapSize = 0;
    bool fullPage = false;
    {
        QMutexLocker locker(&data->m_onlineUserMutex);
        vipListSize = data->m_ChannelUserList.size();
        for (SHOW_USER_INFO& user : data->m_ChannelUserList) {
            if (every || !user.m_bRowMade) {
                user.m_bRowMade = true;
                vipUsers.push_back(user);
            }
        }
        mapSize = data->m_userInfoMap.size();
        auto take = [&ordinaryUsers, every](SHOW_USER_INFO& user) {
            if (every || !user.m_bRowMade) {
                user.m_bRowMade = true;
                ordinaryUsers.push_back(user);
            }
        };
        // The users filed by the answers since the last pass are the only
        // ones that can lack a row; without that list (other writers, a
        // fresh list) every user is looked at.
        QVector<qint64>& filed = datahub::onlineUserArrivals();
        if (pass != RowPass::Filed || filed.isEmpty()) {
            for (auto it = data->m_userInfoMap.begin(); it != data->m_userInfoMap.end(); ++it) {
                take(it.value());
            }
        } else {
            std::sort(filed.begin(), filed.end());
            filed.erase(std::unique(filed.begin(), filed.end()), filed.end());
            for (qint64 id : qAsConst(filed)) {
                const auto it = data->m_userInfoMap.find(id);
                if (it != data->m_userInfoMap.end()) {
                    take(it.value());
                }
            }
        }
        filed.clear();
        fullPage = data->m_nOnlineUserChanged == kUserPageSize;
    }

    // The part's rows are laid out together once they are all in.
    const LumoLazyListWidget::InsertBatch batch(ui->m_sceneAudineListWidget);
    commonutil::LogBatch log(QStringLiteral("./log"), QStringLiteral("sceneaudiencewidget"));
    for (const SHOW_USER_INFO& user : vipUsers) {
        int row = 0;
        if (list->count() == 0) {
            addUserLogLine(log, __LINE__,
                           QStringLiteral("VIP用户更新ui:listCount = %5,SceneAudienceWidget::"
                                          "UpdateUserInfo1：UserID = %1,UserName = %2,Vip=%3,"
                                          "west=%4\n"),
                           user, vipListSize);
        } else {
            row = rowForNewVip(user);
        }
        insertAudienceRow(row, user, true);
        ++m_vipRows;
    }

    // Ordinary users go right below the VIP block, in ascending id, above
    // the ordinary rows of earlier passes: the newest rows come first (a
    // row made again for a new level or talk state too).
    int position = vipBlockEnd();
    const QString ordinaryLine =
        QStringLiteral("非vip用户更新ui：mapCount = %5,SceneAudienceWidget::"
                       "UpdateUserInfo6：UserID = %1,UserName = %2,"
                       "Vip=%3,west=%4\n");
    for (const SHOW_USER_INFO& user : ordinaryUsers) {
        addUserLogLine(log, __LINE__, ordinaryLine, user, mapSize);
        insertAudienceRow(position++, user, false);
    }
    return fullPage;
}

void SceneAudienceWidget::slot_UpdateOnlineUserInfo(int index)
{
    logUserInfo(QStringLiteral("进入更新UI"), __LINE__);
    ShowDataManager* data = ShowDataManager::instance();
    if (!data) {
        return;
    }
    if (index == 0) {
        ui->m_sceneAudineListWidget->ClearListWidget();
        ui->m_sceneAudineListWidget->update();
        m_vipRows = 0;
        logUserInfo(QStringLiteral("清空用户列表"), __LINE__);
    }
    if (placeNewRows(index == 0 ? RowPass::Every : RowPass::Filed)) {
        // Asked with the lock released: the request's path takes it again.
        if (DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance()) {
            hub->GetOnlineUserInfoRequest();
        }
    } else {
        {
            QMutexLocker locker(&data->m_onlineUserMutex);
            data->m_nOnlineUserPage = 0;
        }
        logUserInfo(QStringLiteral("退出更新UI"), __LINE__);
    }
}

void SceneAudienceWidget::UpdateManagerInfo()
{
    ShowDataManager* data = ShowDataManager::instance();
    if (!data) {
        return;
    }
    QList<SHOW_USER_INFO> managers;
    {
        QMutexLocker locker(&data->m_managerMutex);
        managers = data->m_managerList;
    }
    ui->m_adminListWidget->ClearListWidget();
    int row = 0;
    for (const SHOW_USER_INFO& manager : managers) {
        auto* item = new UserInfoItemWidget(nullptr, Qt::WindowFlags()); // the list takes it
        item->SetCurItemBgColor(kRowColor);
        item->SetItemDate(manager.m_nUserID);
        item->SetItemMenu(m_userRightClickMenu);
        item->SetListType(UserInfoItemWidget::ManagerList);
        item->SetUserInfo(manager, UserInfoItemWidget::ManagerList);
        InsertAdminInfo(row++, item);
    }
}

void SceneAudienceWidget::NotifyUserExitChannel(qlonglong nUserId)
{
    LumoListWidget* list = ui->m_sceneAudineListWidget;
    for (int row = list->GetItemRowFromData(nUserId); row >= 0;
         row = list->GetItemRowFromData(nUserId)) {
        if (row < m_vipRows) {
            --m_vipRows;
        }
        DeleteUserInfo(row);
    }
    // A user the room still holds lost the row to have it made again (a new
    // level, a new talk state). The data manager marked the record for that
    // when it announced the change, but a second change of the same user
    // may have been announced before the first was shown: its mark was then
    // used up by the first pass. The record is marked here, where the row
    // goes, and filed for the next pass.
    ShowDataManager* data = ShowDataManager::instance();
    if (!data) {
        return;
    }
    QMutexLocker locker(&data->m_onlineUserMutex);
    if (SHOW_USER_INFO* found = roomRecordOf(*data, nUserId)) {
        found->m_bRowMade = false;
        datahub::onlineUserArrivals().append(nUserId);
    }
}

void SceneAudienceWidget::userCameIn(qlonglong userId)
{
    // The arrival replaced the user's record with a fresh one, without a
    // row; no page follows it, so the row is made here, or the list would
    // lack a user that the room's count includes (a user who comes in after
    // the own user entered, or again after a reconnect). A row left from
    // an earlier stay goes first, so that the user has one row.
    NotifyUserExitChannel(userId);
    logUserInfo(QStringLiteral("进入更新UI"), __LINE__);
    // Every record is looked at: the answers' list of filed users does not
    // hold an arrival.
    placeNewRows(RowPass::Unshown);
    logUserInfo(QStringLiteral("退出更新UI"), __LINE__);
}

void SceneAudienceWidget::ModifyUserStatusLamp(qint64 userId, enum_user_talk_type state)
{
    ShowDataManager* data = ShowDataManager::instance();
    if (!data) {
        return;
    }
    {
        QMutexLocker locker(&data->m_onlineUserMutex);
        if (SHOW_USER_INFO* found = roomRecordOf(*data, userId)) {
            found->m_nTalkType = state;
            found->m_bRowMade = false;
        }
    }
    NotifyUserExitChannel(userId);
    // The user's row is made again by the update passes, but the paging of
    // the audience is not theirs to decide here: a page still on its way
    // must still be followed by the next one.
    logUserInfo(QStringLiteral("进入更新UI"), __LINE__);
    placeNewRows(RowPass::Unshown);
    logUserInfo(QStringLiteral("退出更新UI"), __LINE__);
}

void SceneAudienceWidget::ChangeOneUserInfo(qlonglong nUserId)
{
    if (nUserId == 0) {
        return;
    }
    LumoListWidget* list = ui->m_sceneAudineListWidget;
    const int row = list->GetItemRowFromData(nUserId);
    if (row < 0) {
        return;
    }
    SHOW_USER_INFO user;
    if (ShowDataManager* data = ShowDataManager::instance()) {
        data->GetUserInfo(nUserId, user); // a user it does not hold keeps the default state
    }
    // The row's record follows, so that a row made again later shows it.
    QListWidgetItem* entry = list->item(row);
    const QVariant stored = entry->data(LumoListWidget::dataRole(kRoleRecord));
    if (stored.isValid()) {
        SHOW_USER_INFO record = stored.value<SHOW_USER_INFO>();
        record.m_nTalkType = user.m_nTalkType;
        entry->setData(LumoListWidget::dataRole(kRoleRecord), QVariant::fromValue(record));
    }
    auto* item = qobject_cast<UserInfoItemWidget*>(list->GetItemWidget(row));
    auto* label = item ? qobject_cast<QLabel*>(item->GetLabel(0)) : nullptr;
    if (!label) {
        return;
    }
    const QString path = UserInfoItemWidget::GetTalkStateIcon(user.m_nTalkType);
    QPixmap pixmap;
    if (!path.isEmpty()) {
        pixmap.load(path);
    }
    label->setProperty(UserInfoItemWidget::kPictureProperty, path);
    label->setPixmap(pixmap);
    label->setFixedSize(pixmap.size());
    if (!pixmap.isNull()) {
        label->setMask(pixmap.mask());
    } else {
        label->clearMask();
    }
}

void SceneAudienceWidget::ActiveUserPos()
{
    ShowDataManager* data = ShowDataManager::instance();
    ActiveUserPos(data ? data->currentUserId() : 0);
}

void SceneAudienceWidget::ActiveUserPos(qint64 userId)
{
    ui->m_seaTextEdit->setText(QString());
    if (!ui->m_seaTextEdit->isHidden()) {
        ShowSearchWidget();
    }
    LumoListWidget* list = ui->m_sceneAudineListWidget;
    const int row = list->GetItemRowFromData(userId);
    if (row < 0) {
        return;
    }
    list->scrollToItem(list->item(row), QAbstractItemView::EnsureVisible);
    list->SetCurPosBgClr(list->item(row));
}

void SceneAudienceWidget::ShowUserInfoCard(qlonglong nData, bool bShow)
{
    // While a menu is open (a right click on a row) the card stays away.
    if (bShow && !QApplication::activePopupWidget()) {
        GlobalSignal::instance()->showUserCardInfo(nData, QCursor::pos(), true);
    } else if (!bShow) {
        GlobalSignal::instance()->hideUserCardInfo();
    }
}

void SceneAudienceWidget::GetSeceEnterItemData(qlonglong nData)
{
    if (ShowDataManager* data = ShowDataManager::instance()) {
        data->m_nSelEnterUserId = nData;
    }
}

void SceneAudienceWidget::ShowAdminWidget()
{
    const bool visible = ui->m_adminListWidget->isHidden();
    ui->m_adminListWidget->setVisible(visible);
    emit clickedAdminBut(ui->m_adminListWidget->count(), visible);
    if (!ui->m_seaTextEdit->isHidden()) {
        ShowSearchWidget();
    }
}

void SceneAudienceWidget::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.setBrush(m_bgColor);
        painter.drawRect(rect().adjusted(-1, -1, 0, 0));
    }
    updateChannelMenuVisibility();
    QWidget::paintEvent(event);
}

void SceneAudienceWidget::mousePressEvent(QMouseEvent* event)
{
    // Taking the focus closes an open search box.
    setFocus();
    QWidget::mousePressEvent(event);
}

void SceneAudienceWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
}
