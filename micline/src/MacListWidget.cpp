/*
 * Keeps the rows of a room's microphone queue in step with the queue held by ShowDataManager and
 * counts down the time of the user in front. Row 0 is the user whose turn it is; a linked user is
 * flagged on a later row. MicListControl fills the list and starts a one-second timer, while hub
 * signals and direct calls add, drop or restyle rows afterwards. Single rows are made by makeRow
 * and dropped by removeRow, and the view's insert and remove hooks reload the time when that
 * changes the front. Each tick passes the time to the panel through a callback and ends the own
 * user's turn when it reaches zero.
 */
#include "MacListWidget.h"

#include "AvBridge.h"
#include "DataIntActGlobalSignal.h"
#include "MicLog.h"
#include "MicNotice.h"
#include "MicRoomState.h"

#include <QTimer>

using namespace micline::detail;

// Points to the list constructed last, and is null once that one is destroyed.
MacListWidget* g_pMacListWidget = nullptr;

namespace {

// The value of m_nMicMode in which the queue is shown; the filling methods that test it return
// without touching the rows in other modes.
constexpr int kQueueMode = 2;
// UpdateMicTimer takes 1 off the time per tick, so this interval is what makes m_nMicTimeLen a
// count of seconds.
constexpr int kTickMs = 1000;
// Manage levels from the owner's up may only be shown for the owner.
constexpr quint32 kOwnerLevel = 6;

// Index of the user in the queue as the server sent it, or -1.
int indexOfUser(const QList<MicUserCell>& users, quint64 userID)
{
    for (int i = 0; i < users.size(); ++i) {
        if (users.at(i).m_nUserID == userID) {
            return i;
        }
    }
    return -1;
}

} // namespace

MacListWidget::MacListWidget(QWidget* parent) : QListWidget(parent)
{
    g_pMacListWidget = this;
    // The timer stays idle until MicListControl starts it, so a list that was never filled counts
    // nothing down.
    m_pMicTimer = new QTimer(this);
    m_pMicTimer->setObjectName(QStringLiteral("m_pMicTimer"));

    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    using Hub = DataIntActGlobalSignal;
    connect(hub, &Hub::signal_UpdateRestTimeLen, this, &MacListWidget::DisplayMicTimeLen);
    connect(hub, &Hub::Signal_GetMicHostID, this, &MacListWidget::slot_GetFirstMicUserID);
    connect(this, &QListWidget::itemPressed, this, &MacListWidget::ClickedItem);
    connect(hub, &Hub::UpdateUI_MicListItemNickName_signal, this,
            &MacListWidget::slot_UpdateNickName);
    connect(hub, &Hub::signal_UpdateHostMicStateLight, this,
            &MacListWidget::slot_UpdateHostMicStateLight);
    connect(hub, &Hub::signal_UpdateMicListManageLevel, this,
            &MacListWidget::slot_UpdateMicListManageLevel);
    connect(hub, &Hub::UpDataUI_SetOnlineHostRearLight_signle, this,
            &MacListWidget::SetOnlineHostRearLight);
    connect(hub, &Hub::signal_AddOneTimeMicTime, this, &MacListWidget::SetReduceTimeLen);
    connect(hub, &Hub::signal_RemFromMic, this, &MacListWidget::slot_RemFromMic);
    connect(hub, &Hub::signal_ClearMic, this, &MacListWidget::slot_ClearMic);
    connect(hub, &Hub::signal_DownOneMic, this, &MacListWidget::slot_DownOneMic);
    connect(hub, &Hub::signal_UpOneMic, this, &MacListWidget::slot_UpOneMic);
    connect(hub, &Hub::signal_DispatFirMic, this, &MacListWidget::slot_DispatFirMic);
    connect(hub, &Hub::signal_ConnFirMic, this, &MacListWidget::slot_ConnFirMic);
    connect(hub, &Hub::signal_DisConnMic, this, &MacListWidget::slot_DisConnMic);
    connect(hub, &Hub::UpDataUI_ControlMenuMicRefused_signle, this,
            &MacListWidget::slot_ControlMenuMicRefused);
    connect(hub, &Hub::signal_ResetHostLevel, this, &MacListWidget::slot_ResetHostLevel);
    connect(m_pMicTimer, &QTimer::timeout, this, &MacListWidget::UpdateMicTimer);
}

MacListWidget::~MacListWidget()
{
    m_pMicTimer->stop();
    // A newer list may have taken the pointer over meanwhile; the test keeps this destructor from
    // clearing it.
    if (g_pMacListWidget == this) {
        g_pMacListWidget = nullptr;
    }
}

// ---- Rows ------------------------------------------------------------------

MacOrderCellInfo MacListWidget::recordOf(const MicUserCell& cell)
{
    // Position and link flags stay at their defaults here, because they depend on the place in the
    // queue; the caller sets them before makeRow.
    MacOrderCellInfo info;
    info.userId = cell.m_nUserID;
    info.gender = cell.m_nGender;
    info.manageLevel = cell.m_nManageLevel;
    info.rearLightIcon = cell.m_strRearLightIcon;
    info.nickName = cell.m_strNickName;
    return info;
}

MacOrderCellInfo MacListWidget::recordOf(const SHOW_USER_INFO& user)
{
    // This source supplies no rear light icon, so a row built from it starts with the record's
    // default one, unlike a row built from a queue entry.
    MacOrderCellInfo info;
    info.userId = static_cast<quint64>(user.m_nUserID);
    info.gender = user.m_nSex;
    info.manageLevel = user.m_nVestLevel;
    info.nickName = user.m_strNickName;
    return info;
}

MacOrderCell* MacListWidget::makeRow(const MacOrderCellInfo& info, int index)
{
    auto* cell = new MacOrderCell();
    cell->InitUserInfo(info);
    auto* item = new QListWidgetItem();
    // Only the height matters: the row must be as tall as its widget.
    item->setSizeHint(QSize(0, cell->height()));
    cell->SetListItem(item);
    // The item has to be in the list before setItemWidget can attach the cell. rowsInserted
    // therefore runs inside this call, at a moment when CellAt still gives null for the new row.
    insertItem(index, item);
    setItemWidget(item, cell);
    return cell;
}

void MacListWidget::removeRow(int index)
{
    // The row widget outlives its item for a moment (it is deleted later):
    // it must not reach the deleted item meanwhile.
    if (MacOrderCell* cell = CellAt(index)) {
        cell->SetListItem(nullptr);
    }
    // takeItem calls rowsAboutToBeRemoved first, so dropping row 0 also reloads m_nMicTimeLen. For
    // an index without a row takeItem gives null, and deleting null does nothing.
    delete takeItem(index);
}

void MacListWidget::ClearCells()
{
    // The cells are detached from their items for the same reason as in removeRow, since clear()
    // deletes all the items at once.
    for (int row = 0; row < count(); ++row) {
        if (MacOrderCell* cell = CellAt(row)) {
            cell->SetListItem(nullptr);
        }
    }
    clear();
}

void MacListWidget::moveRow(int from, int to)
{
    const MacOrderCell* old = CellAt(from);
    if (!old) {
        return;
    }
    // The record must be copied before removeRow, which gives up the cell it lives in. A fresh
    // cell is then built from the copy. `to` counts in the list without the old row: moving row 0
    // of three to the end needs 2. The copied position number is not adjusted; RenumberCells does
    // that.
    const MacOrderCellInfo info = old->m_cellInfo;
    removeRow(from);
    makeRow(info, to);
}

MacOrderCell* MacListWidget::CellAt(int row) const
{
    QListWidgetItem* entry = item(row);
    // An index outside the list, -1 included, gives null. Callers rely on this when they pass the
    // result of findRow straight in.
    return entry ? qobject_cast<MacOrderCell*>(itemWidget(entry)) : nullptr;
}

int MacListWidget::findRow(quint64 userID) const
{
    for (int row = 0; row < count(); ++row) {
        const MacOrderCell* cell = CellAt(row);
        if (cell && cell->m_cellInfo.userId == userID) {
            return row;
        }
    }
    return -1;
}

QList<quint64> MacListWidget::UserIds() const
{
    QList<quint64> ids;
    for (int row = 0; row < count(); ++row) {
        const MacOrderCell* cell = CellAt(row);
        // A row without a cell still contributes a 0, so that index i of the result is row i of
        // the list.
        ids.append(cell ? cell->m_cellInfo.userId : 0);
    }
    return ids;
}

// ---- Filling ---------------------------------------------------------------

void MacListWidget::MicListControl()
{
    ShowDataManager* data = manager();
    if (!data) {
        return;
    }
    const MacStateInfo state = macState(*data);
    if (state.m_nMicMode != kQueueMode) {
        return;
    }
    // Copied under the queue's mutex; rows are made with it released.
    const QList<MicUserCell> users = micUsers(*data);
    const int n = users.size();
    for (int i = 0; i < n; ++i) {
        const MicUserCell& entry = users.at(i);
        // A repeated answer adds no duplicates: users already shown keep their row and record, and
        // only the missing ones are inserted.
        if (findRow(entry.m_nUserID) >= 0) {
            continue;
        }
        MacOrderCellInfo info = recordOf(entry);
        info.position = i + 1;
        // A link is marked on both ends, and only if the front of the queue is the first
        // microphone user. With the queue 10, 20, 30, first user 10 and link user 30, row 0 gets
        // firstLinked and row 2 gets linked. If the first user were 20, neither flag would be set.
        if (i > 0) {
            info.linked = entry.m_nUserID == state.m_nLinkMicUserId &&
                          users.at(0).m_nUserID == state.m_nFirstMicUserId;
        } else if (entry.m_nUserID == state.m_nFirstMicUserId) {
            for (int j = 1; j < n; ++j) {
                if (users.at(j).m_nUserID == state.m_nLinkMicUserId) {
                    info.firstLinked = true;
                    break;
                }
            }
        }
        makeRow(info, i);
        MIC_LOG(
            kListSource, kAddLog,
            QStringLiteral("MacListWidget::MicListControl():获取麦序列表响应，加载麦序列表UI:%1[%"
                           "2],马甲：[%3]")
                .arg(i + 1)
                .arg(info.nickName)
                .arg(info.manageLevel));
    }
    // This must follow the loop: inserting the first row into an empty list makes rowsInserted
    // load a full turn, which the time really left then replaces. The casts keep the low 32 bits
    // and read them as signed, so 4294967295 becomes -1.
    if (n > 0 && users.at(0).m_nUserID == state.m_nFirstMicUserId) {
        m_nMicTimeLen = static_cast<qint32>(static_cast<quint32>(state.m_nAnchorRemainTime));
    }
    if (firstMicUserUp(*data, state.m_nFirstMicUserId)) {
        data->ChangeHostOpenAVLight(state.m_nFirstMicUserId, state_up_mic);
    }
    // Starting a running timer restarts its interval, so a repeated answer does not leave two
    // countdowns going.
    m_pMicTimer->start(kTickMs);
    MIC_LOG(
        kListSource, QStringLiteral("MicOrderWidget.txt"),
        QStringLiteral("MacListWidget::MicListControl:麦序列表响应中列表加载完毕,启动定时器!."));
}

void MacListWidget::AddSelfToMicList()
{
    ShowDataManager* data = manager();
    if (!data || macState(*data).m_nMicMode != kQueueMode) {
        return;
    }
    const SHOW_USER_INFO own = data->currentUserInfo();
    if (IsUserInList(static_cast<quint64>(own.m_nUserID))) {
        return;
    }
    MacOrderCellInfo info = recordOf(own);
    // The own user goes to the end of the shown rows, without looking the place up in the server's
    // queue. With three rows shown the new one has index 3 and position 4.
    info.position = count() + 1;
    MIC_LOG(kListSource, kOrderLog,
            QStringLiteral("MacListWidget::AddSelfToMicList:Userid:%1 "
                           "抢麦成功，将当前用户加入麦序列表:性别[%2}马甲等级[%3]昵称[%4]")
                .arg(own.m_nUserID)
                .arg(own.m_nSex)
                .arg(own.m_nVestLevel)
                .arg(own.m_strNickName));
    makeRow(info, count());
}

void MacListWidget::AddRoomUserToMicList(quint64 userID)
{
    ShowDataManager* data = manager();
    AvBridge* relay = AvBridge::CreateInstance();
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    if (!data || !relay || !hub) {
        return;
    }
    SHOW_USER_INFO user;
    if (!data->GetUserInfo(static_cast<qint64>(userID), user)) {
        showNotice(this, QStringLiteral("提示"), QStringLiteral("用户列表中无此用户"));
        return;
    }
    if (IsUserInList(userID)) {
        // For a user already in the list the hub gets the same notice as for a success, but with
        // an empty operator name and false, and no request is sent.
        hub->Fun_EmbraceUserOnMicOrder(QString(), data->GetUserNickname(userID), false);
        return;
    }
    const SHOW_USER_INFO own = data->currentUserInfo();
    const quint64 ownId = static_cast<quint64>(own.m_nUserID);
    ControlMenuMicRequest_s request{};
    request.operator_id = ownId;
    request.to_uid = userID;
    request.channel_id = channelId(*data);
    request.action = 8;
    // The row below is added right after the request, without waiting for an answer.
    hub->ControlMenuMicRequest(request);

    MacOrderCellInfo info = recordOf(user);
    info.position = count() + 1;
    makeRow(info, count());
    MIC_LOG(
        kListSource, kAddLog,
        QStringLiteral("MacListWidget::AddRoomUserToMicList:观众列表右键菜单抱麦加载到麦序列表。"));
    hub->Fun_EmbraceUserOnMicOrder(own.m_strNickName, data->GetUserNickname(userID), true);

    quint64 first = 0;
    // Asked after the row was made, so an own user added to an empty list is already found in
    // front and starts sending at once. If the list stays empty, `first` keeps its 0. The call
    // also refreshes the flag that tells whether the own user is first.
    GetFirstCellUserID(first);
    if (userID == ownId) {
        UpdateButtonState(0, 1);
        if (first == ownId) {
            relay->HostUpMac(low32(ownId));
        }
    }
}

void MacListWidget::AddUserToMicList(QString operatorName, quint64 userID)
{
    ShowDataManager* data = manager();
    if (!data) {
        return;
    }
    const quint64 ownId = ownUserId(*data);
    if (IsUserInList(userID)) {
        // The row may exist already, for instance from an earlier fill; the own user's button
        // still has to change to the queued state.
        if (userID == ownId) {
            UpdateButtonState(0, 1);
        }
        return;
    }
    const QList<MicUserCell> users = micUsers(*data);
    const int at = indexOfUser(users, userID);
    // The record comes from the server's queue, so a user not in it yet cannot be shown and the
    // call ends without a notice.
    if (at < 0) {
        return;
    }
    MacOrderCellInfo info = recordOf(users.at(at));
    info.position = count() + 1;
    makeRow(info, users.size());
    MIC_LOG(kListSource, kAddLog,
            QStringLiteral("MacListWidget::AddUserToMicList:"
                           "通知房间有管理员管理麦序上用户，抱麦加载到麦序列表。"));
    if (userID == ownId) {
        UpdateButtonState(0, 1);
    }
    DataIntActGlobalSignal::instance()->Fun_EmbraceUserOnMicOrder(
        operatorName, data->GetUserNickname(userID), true);
}

void MacListWidget::ControlUserToMicList(quint64 userID, bool add)
{
    ShowDataManager* data = manager();
    if (!data || macState(*data).m_nMicMode != kQueueMode) {
        return;
    }
    const int n = count();
    if (!add) {
        // Going from the bottom up keeps the indexes of the rows still to be checked valid while
        // rows are removed, and every row of the user goes, not just the first.
        for (int row = count() - 1; row >= 0; --row) {
            const MacOrderCell* cell = CellAt(row);
            if (cell && cell->m_cellInfo.userId == userID) {
                removeRow(row);
            }
        }
        return;
    }
    const QList<MicUserCell> users = micUsers(*data);
    const int at = indexOfUser(users, userID);
    if (at < 0 || IsUserInList(userID)) {
        return;
    }
    MacOrderCellInfo info = recordOf(users.at(at));
    // Level 6 and above is shown only for the channel's owner; another user with level 7 appears
    // with level 0. The unsigned comparison catches negative levels too, as -1 becomes 4294967295.
    // Only the row's copy is changed, not the queue entry.
    if (static_cast<quint32>(info.manageLevel) >= kOwnerLevel && userID != channelOwnerId(*data)) {
        info.manageLevel = 0;
        MIC_LOG(kListSource, kOrderLog,
                QStringLiteral("MacListWidget::ControlUserToMicList():"
                               "服务传来的用户不是当前频道创建者且马甲等级大于等于紫马，降为白马"));
    }
    info.position = n + 1;
    makeRow(info, n);
    MIC_LOG(kListSource, kAddLog,
            QStringLiteral("MacListWidget::ControlUserToMicList:加载麦序列表%1").arg(at + 1));
}

// ---- Look-ups --------------------------------------------------------------

bool MacListWidget::GetCellIndex(quint64 userID, quint64& position) const
{
    const int row = findRow(userID);
    // Positions count from 1, so 0 can stand for a user who is not in the list.
    position = row < 0 ? 0 : static_cast<quint64>(row + 1);
    return row >= 0;
}

bool MacListWidget::GetFirstCellUserID(quint64& userID)
{
    const MacOrderCell* first = CellAt(0);
    // On an empty list neither userID nor the first-microphone flag is touched, so callers set
    // userID beforehand or test the result.
    if (!first) {
        return false;
    }
    userID = first->m_cellInfo.userId;
    if (ShowDataManager* data = manager()) {
        selfOnFirstMic(*data) = userID == ownUserId(*data);
    }
    return true;
}

void MacListWidget::GetLinkCellUserID(quint64& userID) const
{
    userID = 0;
    // Row 0 is left out because the front user's side of a link is kept in firstLinked, not in
    // linked. A result of 0 means that no row is linked.
    for (int row = 1; row < count(); ++row) {
        const MacOrderCell* cell = CellAt(row);
        if (cell && cell->m_cellInfo.linked) {
            userID = cell->m_cellInfo.userId;
            return;
        }
    }
}

bool MacListWidget::IsUserInList(quint64 userID) const
{
    return findRow(userID) >= 0;
}

bool MacListWidget::IsLinkedCell(quint64 userID) const
{
    const MacOrderCell* first = CellAt(0);
    // The front user never counts as the linked one, whatever the flags of the rows say.
    if (!first || first->m_cellInfo.userId == userID) {
        return false;
    }
    for (int row = 0; row < count(); ++row) {
        const MacOrderCell* cell = CellAt(row);
        if (cell && cell->m_cellInfo.userId == userID && cell->m_cellInfo.linked) {
            return true;
        }
    }
    return false;
}

bool MacListWidget::HasLinkedCell() const
{
    for (int row = 1; row < count(); ++row) {
        const MacOrderCell* cell = CellAt(row);
        if (cell && cell->m_cellInfo.linked) {
            return true;
        }
    }
    return false;
}

bool MacListWidget::IsLinkUserQueued()
{
    ShowDataManager* data = manager();
    if (!data) {
        return false;
    }
    // Unlike HasLinkedCell this asks the server's queue, so it can answer true for a user who has
    // no row yet.
    const quint64 linkId = macState(*data).m_nLinkMicUserId;
    for (const MicUserCell& cell : micUsers(*data)) {
        if (cell.m_nUserID == linkId) {
            return true;
        }
    }
    return false;
}

void MacListWidget::ClearLinkState()
{
    for (int row = 1; row < count(); ++row) {
        MacOrderCell* cell = CellAt(row);
        if (cell && cell->m_cellInfo.linked) {
            cell->m_cellInfo.linked = false;
            cell->ChangeFirstCellSkin(QStringLiteral(":/MicOrderWidget/pic_mic_novoice_m"));
        }
    }
}

void MacListWidget::RenumberCells()
{
    // Needed after rows were inserted, moved or removed, since each cell stores its own number and
    // the others are not shifted along.
    for (int row = 0; row < count(); ++row) {
        if (MacOrderCell* cell = CellAt(row)) {
            cell->SetPosition(row + 1);
        }
    }
}

// ---- Callbacks, time and state ---------------------------------------------

void MacListWidget::SetButtonStateFun(ButtonStateCallback fun)
{
    m_pfnSetUIButtonState = fun;
}

void MacListWidget::SetMicTimeFun(MicTimeCallback fun)
{
    m_pfnSetMicTime = fun;
}

void MacListWidget::SetTimerVisibleFun(TimerVisibleCallback fun)
{
    m_pfnSetTimerVisible = fun;
}

void MacListWidget::SetMicButtonUpdataFun(MicButtonCallback fun)
{
    m_pfnMicButtonUpdata = fun;
}

void MacListWidget::UpdateButtonState(int type, int state)
{
    // The callbacks are optional: until one is set, the matching update is dropped and not stored
    // for later.
    if (m_pfnSetUIButtonState) {
        m_pfnSetUIButtonState(type, state);
    }
}

void MacListWidget::UpdateMicTimeLabel(int seconds)
{
    if (m_pfnSetMicTime) {
        m_pfnSetMicTime(seconds);
    }
}

void MacListWidget::SetMicTimeLen(int seconds)
{
    m_nMicTimeLen = seconds;
}

void MacListWidget::SetCtrlMicState(bool controlled)
{
    m_bCtrlMic = controlled;
}

bool MacListWidget::IsTimerActive() const
{
    return m_pMicTimer->isActive();
}

void MacListWidget::DisplayMicTimeLen(qlonglong nMicTimeLen)
{
    m_nMicTimeLen = static_cast<qint32>(static_cast<quint32>(static_cast<quint64>(nMicTimeLen)));
}

void MacListWidget::SetReduceTimeLen(int nReduceTimeLen)
{
    // Adds to the time left despite the name: 45 seconds left and an argument of 30 give 75. A
    // negative argument shortens the turn.
    m_nMicTimeLen += nReduceTimeLen;
}

void MacListWidget::slot_GetFirstMicUserID(quint64& UserID)
{
    const MacOrderCell* first = CellAt(0);
    // An empty list answers with all bits set, not with 0 as GetLinkCellUserID does; a receiver
    // must test for that value.
    UserID = first ? first->m_cellInfo.userId : ~quint64(0);
}

void MacListWidget::slot_UpdateNickName(qlonglong UserID, QString strNickName, int gender)
{
    const int row = findRow(static_cast<quint64>(UserID));
    if (MacOrderCell* cell = CellAt(row)) {
        cell->SetNickName(strNickName);
        cell->m_cellInfo.gender = gender;
        // The level itself does not change; it is set again after the gender was stored, so that
        // SetVestLevel works with the new gender.
        cell->SetVestLevel(cell->GetManageLevel());
    }
}

void MacListWidget::slot_UpdateHostMicStateLight(int nLightType)
{
    if (MacOrderCell* first = CellAt(0)) {
        first->SetMicStateLight(nLightType);
    }
}

void MacListWidget::slot_UpdateMicListManageLevel(qlonglong UserID, int level)
{
    ShowDataManager* data = manager();
    // The buttons follow the own user's level even when that user has no row in the queue.
    if (data && static_cast<quint64>(UserID) == ownUserId(*data)) {
        DataIntActGlobalSignal::instance()->UpdateCtrlAndForbidenEnabled(level);
    }
    if (MacOrderCell* cell = CellAt(findRow(static_cast<quint64>(UserID)))) {
        cell->SetVestLevel(level);
    }
}

void MacListWidget::slot_ResetHostLevel(qlonglong nUserID, int AnchorLevel)
{
    for (int row = 0; row < count(); ++row) {
        MacOrderCell* cell = CellAt(row);
        if (cell && cell->m_cellInfo.userId == static_cast<quint64>(nUserID)) {
            cell->SetAnchorLevel(AnchorLevel);
        }
    }
}

void MacListWidget::ClickedItem(QListWidgetItem* pressed)
{
    m_nPressedRow = row(pressed);
    if (auto* cell = qobject_cast<MacOrderCell*>(itemWidget(pressed))) {
        cell->SetSelected(true);
        cell->SetOldItemBgColor(m_pressedColor);
    }
    if (m_nLastPressedRow != -1 && m_nLastPressedRow != m_nPressedRow) {
        // The last pressed row is remembered by index, and that index may lie past the end by now;
        // item() then gives null and there is nothing to restore.
        if (QListWidgetItem* last = item(m_nLastPressedRow)) {
            last->setBackground(m_normalColor);
            if (MacOrderCell* cell = CellAt(m_nLastPressedRow)) {
                cell->SetSelected(false);
            }
        }
    }
    m_nLastPressedRow = m_nPressedRow;
}

void MacListWidget::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QListWidget::rowsInserted(parent, start, end);
    // A count of 1 after the insertion means the list was empty, so the new row is in front and
    // gets a full turn. Rows added behind others leave the running time alone.
    if (count() == 1) {
        if (ShowDataManager* data = manager()) {
            m_nMicTimeLen = channelMicTime(*data);
        }
    }
}

void MacListWidget::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    QListWidget::rowsAboutToBeRemoved(parent, start, end);
    ShowDataManager* data = manager();
    // Only the removal of the front row ends a turn; one taken from further back must not restart
    // the countdown.
    if (!data || start != 0) {
        return;
    }
    // The view still counts the row being removed. So 1 means that nobody follows and the time
    // becomes 0, while with 3 rows the second user moves up and gets a full turn.
    const int rowsBefore = count();
    if (rowsBefore == 1) {
        m_nMicTimeLen = 0;
    } else if (rowsBefore > 1) {
        m_nMicTimeLen = channelMicTime(*data);
    }
}

void MacListWidget::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListWidget::currentChanged(current, previous);
}

// ---- The microphone time ---------------------------------------------------

void MacListWidget::UpdateMicTimer()
{
    ShowDataManager* data = manager();
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    AvBridge* relay = AvBridge::CreateInstance();
    if (!data || !hub || !relay) {
        return;
    }
    const int rows = count();
    const int queued = micUserCount(*data);
    const quint64 ownId = ownUserId(*data);
    const bool ownAnchor = ownId == anchorUserId(*data);

    // While the microphone is controlled the method returns before the decrement, so the time
    // stands still and goes on from the same value afterwards.
    if (m_bCtrlMic) {
        if (!ownAnchor) {
            if (queued <= 0) {
                UpdateMicTimeLabel(0);
            } else {
                hub->setConrolPicVisible();
            }
        }
        return;
    }
    // The anchor goes by the rows shown, other users by the server's queue, so the two may see the
    // list as empty at different moments.
    if ((!ownAnchor && queued <= 0) || (ownAnchor && rows <= 0)) {
        UpdateMicTimeLabel(0);
        return;
    }
    UpdateMicTimeLabel(m_nMicTimeLen);

    quint64 first = 0;
    // Testing for exactly 0 makes the own turn end once, as the decrement below moves the value
    // on. For another user in front the time just runs below zero until that row is removed or a
    // new time arrives. The front row is looked up only when the time is 0.
    if (m_nMicTimeLen == 0 && GetFirstCellUserID(first) && first == ownId) {
        // The own turn is over: stop sending, close the players, leave.
        ClearLinkState();
        relay->HostDownMac();
        relay->AllPlayWndDown();
        hub->ControlMicQueueRequest(3, 1);
        UpdateButtonState(0, 0);
        // Removing the row reloads the time before the decrement at the end: with a full turn of
        // 300 and another user waiting, this tick leaves 299. With no one waiting it leaves -1,
        // and the next user to enter the empty list gets a full turn again.
        removeRow(0);
        // With the last row gone nobody has the microphone, so the stored anchor is cleared before
        // the hub is told to hide the anchor's information.
        if (count() == 0) {
            clearAnchor(*data);
            hub->UpDataUI_HideAnchorInfo();
        }
    }
    --m_nMicTimeLen;
}
