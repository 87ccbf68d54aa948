#pragma once

#include "MacOrderCell.h"
#include "MicRecords.h"
#include "UserRecords.h"

#include <QColor>
#include <QListWidget>

class QTimer;
class ShowDataManager;

// The microphone queue of the microphone panel: one MacOrderCell per queued
// user, in queue order; row 0 holds microphone 1. It fills itself from the
// room data manager's queue, applies the server's reports and the managers'
// queue commands, counts down the first user's microphone time and drives the
// own audio and video through the relay when the queue changes.
//
// Layout across files: MacListWidget.cpp (construction, filling, look-ups,
// the timer), MacListWidget_Moves.cpp (moves, removals, answers to the own
// commands), MacListWidget_Media.cpp (links, lights, media commands).
class MacListWidget : public QListWidget
{
    Q_OBJECT

public:
    using ButtonStateCallback = void (*)(int type, int state);
    using MicTimeCallback = void (*)(int seconds);
    using TimerVisibleCallback = void (*)(bool visible);
    using MicButtonCallback = void (*)();

    explicit MacListWidget(QWidget* parent = nullptr);
    ~MacListWidget() override;

    // ---- Filling ----
    void MicListControl();
    void AddSelfToMicList();
    void AddRoomUserToMicList(quint64 userID);
    void AddUserToMicList(QString operatorName, quint64 userID);
    void ControlUserToMicList(quint64 userID, bool add);

    // ---- Changing ----
    void CellDownOne(quint64 userID);
    void CellUpOne(quint64 userID);
    bool SetCellToFirst(quint64 userID);
    void RemoveMicCell(quint64 userID);
    void RemoveAllMicCell();
    // Removes every row at once (no per-row time or light steps).
    void ClearCells();

    // ---- Links and lights ----
    void ConnectUserToFirstMic(quint64 userID);
    void UnConnectMic(quint64 userID);
    void UpFirstMicState(QString picture);

    // ---- Time and state ----
    void SetMicTimeLen(int seconds);
    int MicTimeLen() const { return m_nMicTimeLen; }
    void SetCtrlMicState(bool controlled);
    bool CtrlMicState() const { return m_bCtrlMic; }
    bool IsTimerActive() const;

    // ---- Callbacks of the panel ----
    void SetButtonStateFun(ButtonStateCallback fun);
    void SetMicTimeFun(MicTimeCallback fun);
    void SetTimerVisibleFun(TimerVisibleCallback fun);
    void SetMicButtonUpdataFun(MicButtonCallback fun);

    // ---- Look-ups ----
    MacOrderCell* CellAt(int row) const;
    bool GetCellIndex(quint64 userID, quint64& position) const;
    bool GetFirstCellUserID(quint64& userID);
    void GetLinkCellUserID(quint64& userID) const;
    bool IsUserInList(quint64 userID) const;
    bool IsLinkedCell(quint64 userID) const;
    bool HasLinkedCell() const;
    bool IsLinkUserQueued();
    void ClearLinkState();
    void RenumberCells();
    // The users of the rows, top to bottom.
    QList<quint64> UserIds() const;

    // Pending targets of the own user's queue commands (written by the rows).
    quint64 m_nRemFromMicUserID = 0;
    bool m_bRemFromMicLinked = false;
    quint64 m_nDownOneMicUserID = 0;
    quint64 m_nUpOneMicUserID = 0;
    quint64 m_nDispatFirMicUserID = 0;
    quint64 m_nConnFirMicUserID = 0;
    quint64 m_nDisConnMicUserID = 0;

public slots:
    void UpdateMicTimer();
    void DisplayMicTimeLen(qlonglong nMicTimeLen);
    void slot_GetFirstMicUserID(quint64& UserID);
    void slot_UpdateNickName(qlonglong UserID, QString strNickName, int gender);
    void slot_UpdateHostMicStateLight(int nLightType);
    void slot_UpdateMicListManageLevel(qlonglong UserID, int level);
    void SetOnlineHostRearLight();
    void SetReduceTimeLen(int nReduceTimeLen);
    void slot_RemFromMic();
    void slot_ClearMic();
    void slot_DownOneMic();
    void slot_UpOneMic();
    void slot_DispatFirMic();
    void slot_ConnFirMic();
    void slot_DisConnMic();
    // Tells the user that the service refused his row command `action` on
    // the user `userId`.
    void slot_ControlMenuMicRefused(qlonglong userId, int action);
    void slot_ResetHostLevel(qlonglong nUserID, int AnchorLevel);
    void ClickedItem(QListWidgetItem* item);

protected:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    // Makes a row for the record at `index` (past the end appends).
    MacOrderCell* makeRow(const MacOrderCellInfo& info, int index);
    void removeRow(int index);
    // Moves the row at `from` to `to` with a new widget made from its record.
    void moveRow(int from, int to);
    int findRow(quint64 userID) const;
    // The user's row when rows may move at all, else -1; an unknown user
    // renumbers the rows.
    int rowToMove(quint64 userID);
    void UpdateButtonState(int type, int state);
    void UpdateMicTimeLabel(int seconds);
    // The media steps that run before a removal of the user's row.
    void removalLightStep(ShowDataManager& data, quint64 userID);
    static MacOrderCellInfo recordOf(const MicUserCell& cell);
    static MacOrderCellInfo recordOf(const SHOW_USER_INFO& user);

    ButtonStateCallback m_pfnSetUIButtonState = nullptr;
    MicTimeCallback m_pfnSetMicTime = nullptr;
    TimerVisibleCallback m_pfnSetTimerVisible = nullptr;
    MicButtonCallback m_pfnMicButtonUpdata = nullptr;
    qint32 m_nMicTimeLen = 0;
    QTimer* m_pMicTimer = nullptr;
    bool m_bCtrlMic = false;
    QColor m_normalColor{255, 255, 255, 255};
    QColor m_pressedColor{221, 242, 250, 255};
    qint32 m_nLastPressedRow = -1;
    qint32 m_nPressedRow = -1;
};

// The most recently constructed queue list; cleared when that list goes.
extern MacListWidget* g_pMacListWidget;
