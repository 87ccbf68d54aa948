// Moving and removing rows, and the answers to the own user's commands that
// only move rows.

#include "MacListWidget.h"
#include "MicLog.h"
#include "MicRoomState.h"

using namespace micline::detail;

namespace {

// Moves need a waiting user behind microphones 1 and 2.
constexpr int kMinRowsToMove = 3;

} // namespace

// Failure is -1 so that the callers' lower bounds on the row catch it together with the rows that
// may not move.
int MacListWidget::rowToMove(quint64 userID)
{
    if (count() < kMinRowsToMove) {
        return -1;
    }
    const int row = findRow(userID);
    if (row < 0) {
        RenumberCells();
    }
    return row;
}

void MacListWidget::CellDownOne(quint64 userID)
{
    const int row = rowToMove(userID);
    // Microphone 1 keeps its place and the last row has nowhere to go. In a queue of four, rows 1
    // and 2 can move down.
    if (row <= 0 || row == count() - 1) {
        return;
    }
    // moveRow puts a new widget in place of the old one, so a MacOrderCell pointer to the moved
    // row must not be kept across this call.
    moveRow(row, row + 1);
    MIC_LOG(kListSource, kAddLog, QStringLiteral("MacListWidget::CellDownOne:加载到麦序列表。"));
    RenumberCells();
}

void MacListWidget::CellUpOne(quint64 userID)
{
    const int row = rowToMove(userID);
    // Nobody passes the user on microphone 1.
    if (row <= 1) {
        return;
    }
    // The neighbour above is moved down, which gives the same order: in A, B, C, D, moving D up is
    // moveRow(2, 3) and leaves A, B, D, C.
    moveRow(row - 1, row);
    MIC_LOG(kListSource, kAddLog, QStringLiteral("MacListWidget::CellUpOne:加载到麦序列表。"));
    RenumberCells();
}

bool MacListWidget::SetCellToFirst(quint64 userID)
{
    if (count() < kMinRowsToMove) {
        return false;
    }
    const MacOrderCell* first = CellAt(0);
    if (first && first->m_cellInfo.userId == userID) {
        return false;
    }
    const int row = findRow(userID);
    if (row >= 0) {
        // The target is row 1, which is microphone 2: D in A, B, C, D ends up as A, D, B, C. The
        // user on microphone 1 was turned away above.
        moveRow(row, 1);
        MIC_LOG(kListSource, kAddLog, QStringLiteral("MacListWidget::SetCellToFirst:调整到2号麦"));
    }
    RenumberCells();
    return true;
}

void MacListWidget::RemoveMicCell(quint64 userID)
{
    ShowDataManager* data = manager();
    if (!data) {
        return;
    }
    if (userID == ownUserId(*data)) {
        UpdateButtonState(0, 0);
    }
    // The light step looks up the first user and the link in the rows, so it precedes removeRow.
    removalLightStep(*data, userID);
    const int row = findRow(userID);
    if (row >= 0) {
        removeRow(row);
    }
    RenumberCells();
    // With the last row gone nobody is left to control, so the control button and its flag are
    // reset.
    if (count() == 0) {
        UpdateButtonState(1, 0);
        m_bCtrlMic = false;
    }
}

void MacListWidget::RemoveAllMicCell()
{
    const MacOrderCell* first = CellAt(0);
    // Read before the loop destroys the cells; the light step at the end still needs this id.
    const quint64 firstId = first ? first->m_cellInfo.userId : 0;
    while (count() > 0) {
        removeRow(0);
    }
    UpdateButtonState(0, 0);
    UpdateButtonState(1, 0);
    m_bCtrlMic = false;
    ShowDataManager* data = manager();
    if (!data) {
        return;
    }
    MIC_LOG(kListSource, kOrderLog,
            QStringLiteral("MacListWidget::RemoveAllMicCell():"
                           "收到管理员管理清除麦序通知,更新观众列表主播[%1]状态灯---->Start.")
                .arg(firstId));
    data->ChangeOnlineHostAVLight(firstId, state_null);
    MIC_LOG(kListSource, kOrderLog,
            QStringLiteral("MacListWidget::RemoveAllMicCell():"
                           "收到管理员管理清除麦序通知,更新观众列表主播[%1]状态灯---->End.")
                .arg(firstId));
}

void MacListWidget::slot_DownOneMic()
{
    const int n = count();
    quint64 position = 0;
    GetCellIndex(m_nDownOneMicUserID, position);
    // Positions count from 1, so a position equal to the row count is the last row.
    if (n < kMinRowsToMove || position == static_cast<quint64>(n)) {
        return;
    }
    CellDownOne(m_nDownOneMicUserID);
    m_nDownOneMicUserID = 0;
}

void MacListWidget::slot_UpOneMic()
{
    quint64 position = 0;
    GetCellIndex(m_nUpOneMicUserID, position);
    // Position 3 is row 2, the first that CellUpOne will move; a user who was not found keeps 0
    // and stops here too.
    if (position < 3 || count() < kMinRowsToMove) {
        return;
    }
    CellUpOne(m_nUpOneMicUserID);
    m_nUpOneMicUserID = 0;
}

void MacListWidget::slot_DispatFirMic()
{
    SetCellToFirst(m_nDispatFirMicUserID);
    // Cleared whatever SetCellToFirst returned, so the command is done after one answer.
    m_nDispatFirMicUserID = 0;
}
