// What queue changes do to the own audio and video and to the state light of
// the user on microphone 1: links with microphone 1 (the partner must be a
// star anchor), cancelled links, removals and clearing; and the refusals of
// the rows' commands.

#include "AvBridge.h"
#include "DataIntActGlobalSignal.h"
#include "MacListWidget.h"
#include "MicLog.h"
#include "MicNotice.h"
#include "MicRoomState.h"

#include <iterator>

using namespace micline::detail;

namespace {

// In a link the row on microphone 1 shows the voice picture and the partner's row the no-voice
// one; kNoVoicePic is what UnConnectMic puts back.
const QString kLinkVoicePic = QStringLiteral(":/MicOrderWidget/pic_linkmic_voice");
const QString kLinkNoVoicePic = QStringLiteral(":/MicOrderWidget/pic_linkmic_novoice");
const QString kNoVoicePic = QStringLiteral(":/MicOrderWidget/pic_mic_novoice_m");

} // namespace

// Has to run while the user's row still exists, because both the first user and the link are read
// from the rows. With 10 on microphone 1 linked to 20, removing 20 gives 10 the light
// state_up_mic, removing 10 gives him state_null, and removing an unlinked 30 changes nothing.
void MacListWidget::removalLightStep(ShowDataManager& data, quint64 userID)
{
    quint64 first = 0;
    GetFirstCellUserID(first);
    const bool linked = IsLinkedCell(userID);
    if (linked || first == userID) {
        data.ChangeHostOpenAVLight(first, linked ? state_up_mic : state_null);
        ClearLinkState();
    }
}

void MacListWidget::SetOnlineHostRearLight()
{
    ShowDataManager* data = manager();
    if (!data) {
        return;
    }
    const MacStateInfo state = macState(*data);
    // A light that firstMicLightSet already reports is left alone, so this can be called again
    // without overwriting a newer state.
    if (state.m_nMicMode == 2 && !firstMicLightSet(*data) &&
        firstMicUserUp(*data, state.m_nFirstMicUserId)) {
        data->ChangeHostOpenAVLight(state.m_nFirstMicUserId, state_up_mic);
        MIC_LOG(kListSource, kOrderLog,
                QStringLiteral("MacListWidget::SetOnlineHostRearLight:"
                               "观众列表加载后，重新更新观众列表以及麦序列表UserID为:%1的状态灯\n")
                    .arg(state.m_nFirstMicUserId));
    }
}

void MacListWidget::UpFirstMicState(QString picture)
{
    // An empty queue has no row 0, so the picture is dropped without an error.
    if (MacOrderCell* first = CellAt(0)) {
        MIC_LOG(kListSource, kOrderLog, QStringLiteral("MacListWidget::UpFirstMicState():0"));
        first->ChangeFirstCellSkin(picture);
    }
}

// ---- Removing and clearing (answers to the own commands) -------------------

void MacListWidget::slot_RemFromMic()
{
    const quint64 target = m_nRemFromMicUserID;
    // This is the link flag the row had when RemFromMic sent the command, not the flag it has now
    // that the answer is here.
    const bool targetLinked = m_bRemFromMicLinked;
    ShowDataManager* data = manager();
    AvBridge* relay = AvBridge::CreateInstance();
    if (!data || !relay) {
        return;
    }
    const quint64 ownId = ownUserId(*data);
    quint64 first = 0;
    GetFirstCellUserID(first);

    // A link ends when either of its two users leaves the queue.
    if (targetLinked || target == first) {
        ClearLinkState();
    }
    if (target == ownId) {
        UpdateButtonState(0, 0);
    }
    if (target == ownId && target == first) {
        relay->HostDownMac();
        relay->AllPlayWndDown();
    } else if (target == first && first != ownId && IsLinkedCell(ownId)) {
        relay->HostDownMac();
    } else if (target == ownId && targetLinked) {
        relay->HostDownMac();
        // The user on microphone 1 stays and merely loses his partner, so his light goes back to
        // state_up_mic and not to state_null.
        data->ChangeHostOpenAVLight(first, state_up_mic);
    }
    if (target == first) {
        relay->HostDownMac();
        relay->AllPlayWndDown();
    }
    // A removed link partner needs this relay step as well, the own user included; microphone 1
    // was dealt with just above.
    if (targetLinked && target != first) {
        relay->PlayWndControl(target, false);
    }
    // Positions count from 1 and the target's row is still in the list. In the queue 5, 7, 9 with
    // own user 7 and target 5, the own position is 2 and the request goes out. After RemoveMicCell
    // it would already be 1 and the test would fail.
    quint64 ownPosition = 0;
    GetCellIndex(ownId, ownPosition);
    if (ownPosition == 2 && target == first) {
        // The own user is next: ask for microphone 1.
        relay->PlayWndControl(target, false);
        DataIntActGlobalSignal::instance()->ControlMicQueueRequest(3, 2);
    }
    // Comes after every reading of the first user, the link and the own position, since it changes
    // the rows these come from. It also does the button and light steps that belong to a removal.
    RemoveMicCell(target);
    // Forgetting the target keeps a later answer from acting on this user again.
    m_nRemFromMicUserID = 0;
    m_bRemFromMicLinked = false;
}

void MacListWidget::slot_ClearMic()
{
    ShowDataManager* data = manager();
    AvBridge* relay = AvBridge::CreateInstance();
    if (!data || !relay) {
        return;
    }
    const quint64 ownId = ownUserId(*data);
    quint64 first = 0;
    GetFirstCellUserID(first);
    // The own user is on air either as the user on microphone 1 or as his link partner. Both are
    // read from the rows, so this must happen before RemoveAllMicCell empties the list.
    if (first == ownId || IsLinkedCell(ownId)) {
        relay->HostDownMac();
    }
    relay->AllPlayWndDown();
    data->ChangeHostOpenAVLight(first, state_null);
    RemoveAllMicCell();
}

// ---- Links -----------------------------------------------------------------

void MacListWidget::slot_ConnFirMic()
{
    const quint64 target = m_nConnFirMicUserID;
    ShowDataManager* data = manager();
    AvBridge* relay = AvBridge::CreateInstance();
    if (!data || !relay) {
        return;
    }
    QString nickName;
    // isStarAnchor also fills in the nickname that the notice shows.
    if (!isStarAnchor(*data, target, nickName)) {
        showNotice(this, QStringLiteral("通知："),
                   QStringLiteral("%1不是星级主播，暂时不可连麦~").arg(nickName));
        return;
    }
    quint64 position = 0;
    if (!GetCellIndex(target, position)) {
        return;
    }
    // The position counts from 1 and rows from 0, so position 3 is row 2. A successful
    // GetCellIndex is what allows the pointer to be used without a null test.
    MacOrderCell* cell = CellAt(static_cast<int>(position) - 1);
    cell->m_cellInfo.linked = true;
    quint64 first = 0;
    // A link needs two different users; for the user on microphone 1 himself no pictures change
    // and the relay is not called.
    if (!GetFirstCellUserID(first) || first == target) {
        return;
    }
    cell->ChangeFirstCellSkin(kLinkNoVoicePic);
    UpFirstMicState(kLinkVoicePic);
    const quint64 ownId = ownUserId(*data);
    // Other clients' links need just the two pictures. The relay is started here only when the own
    // user is the one being linked.
    if (target == ownId) {
        setSelfLinked(*data, true);
        relay->HostUpMac(low32(target));
        MIC_LOG(kListSource, QStringLiteral("ConnectFisrtMic.txt"),
                QStringLiteral("ShowPanelWidget::slot_MicControlMenuOP2:"
                               "管理员管理麦序响应--当前用户[%1]连麦.")
                    .arg(ownId));
    }
    m_nConnFirMicUserID = 0;
}

// The action is an index into kCommands and must keep the numbers that MacOrderCell sends:
// DownOneMic sends 3, and entry 3 is its menu text. A number outside 0 to 8 is ignored, so a new
// command needs a new entry at the end of the table.
void MacListWidget::slot_ControlMenuMicRefused(qlonglong userId, int action)
{
    // The commands as their entries name them (8: the audience list's).
    static const char* const kCommands[] = {"和1号连麦",    "取消连麦",     "调度到2号麦",
                                            "麦序下移",     "麦序上移",     "清除麦序",
                                            "从麦序中移除", "增加一倍时间", "添加到麦序"};
    ShowDataManager* data = manager();
    if (!data || action < 0 || action >= static_cast<int>(std::size(kCommands))) {
        return;
    }
    QString nickName;
    if (action == 0 && !isStarAnchor(*data, static_cast<quint64>(userId), nickName)) {
        // Only a star anchor is linked with the first microphone.
        showNotice(nullptr, QStringLiteral("通知："),
                   QStringLiteral("%1不是星级主播，暂时不可连麦~").arg(nickName));
        return;
    }
    // The table holds plain char strings, hence the conversion from UTF-8 before the text goes
    // into the notice.
    showNotice(nullptr, QStringLiteral("通知："),
               QStringLiteral("[%1]命令未能执行。").arg(QString::fromUtf8(kCommands[action])));
}

// Changes pictures and the link flag but never touches the relay, unlike slot_ConnFirMic. It needs
// two rows, one for microphone 1 and one for the partner.
void MacListWidget::ConnectUserToFirstMic(quint64 userID)
{
    ShowDataManager* data = manager();
    if (!data || count() < 2) {
        return;
    }
    QString nickName;
    if (!isStarAnchor(*data, userID, nickName)) {
        MIC_LOG(kListSource, QStringLiteral("RecvMsg_NotifyMicControlMenu.txt"),
                QStringLiteral("MacListWidget::ConnectUserToFirstMic："
                               "管理员管理麦序广播，%1不是星级主播，暂时不可连麦!")
                    .arg(nickName));
        return;
    }
    MIC_LOG(kListSource, kOrderLog, QStringLiteral("MacListWidget::ConnectUserToFirstMic():0"));
    CellAt(0)->ChangeFirstCellSkin(kLinkVoicePic);
    // A user without a row makes findRow return a negative row; the null test then relies on
    // CellAt giving no cell for it.
    if (MacOrderCell* cell = CellAt(findRow(userID))) {
        cell->SetLabelPic(0, kLinkNoVoicePic);
        cell->m_cellInfo.linked = true;
    }
}

void MacListWidget::slot_DisConnMic()
{
    const quint64 target = m_nDisConnMicUserID;
    ShowDataManager* data = manager();
    AvBridge* relay = AvBridge::CreateInstance();
    if (!data || !relay) {
        return;
    }
    const quint64 ownId = ownUserId(*data);
    quint64 first = 0;
    GetFirstCellUserID(first);
    // The partner is known only through the link flags, so he is read before ClearLinkState
    // further down.
    quint64 partner = 0;
    GetLinkCellUserID(partner);
    relay->SetConnectMicFlag(low32(partner));

    // What the relay must do depends on which end of the link is the own user and which end was
    // named. With 10 on microphone 1 and partner 20, target 20 ends in state_up_mic for 10,
    // through HostDownMac if the own user is 20 and PlayWndControl otherwise. With target 10 the
    // light stays state_null.
    enum_user_talk_type light = state_null;
    if (first == target && first == ownId) {
        relay->AllPlayWndDown();
    } else if (first == target && first != ownId && ownId != partner) {
        relay->PlayWndControl(partner, false);
    } else if (target == ownId && target == partner) {
        relay->HostDownMac();
        light = state_up_mic;
    } else if (target != ownId && target == partner) {
        relay->PlayWndControl(partner, false);
        // The case below is reached when the own user is the partner and microphone 1 was named,
        // which the second case leaves out on purpose of its last test.
        light = state_up_mic;
    } else if (first == target && partner == ownId) {
        relay->HostDownMac();
    }
    data->ChangeHostOpenAVLight(first, light);
    ClearLinkState();
    m_nDisConnMicUserID = 0;
}

void MacListWidget::UnConnectMic(quint64 userID)
{
    ShowDataManager* data = manager();
    AvBridge* relay = AvBridge::CreateInstance();
    if (!data || !relay || count() == 0) {
        return;
    }
    MIC_LOG(kListSource, kOrderLog, QStringLiteral("MacListWidget::UnConnectMic():0"));
    const quint64 ownId = ownUserId(*data);
    // First user and partner are taken before the loop, which clears the flags that
    // GetLinkCellUserID looks for.
    quint64 first = 0;
    GetFirstCellUserID(first);
    quint64 partner = 0;
    GetLinkCellUserID(partner);
    for (int row = 0; row < count(); ++row) {
        MacOrderCell* cell = CellAt(row);
        // Either end of the link may be named, so linked rows are reset along with the user's own.
        // With 10 on microphone 1 and partner 20, naming 10 resets both rows, while naming 20
        // resets just the row of 20.
        if (cell && (cell->m_cellInfo.userId == userID || cell->m_cellInfo.linked)) {
            cell->SetLabelPic(0, kNoVoicePic);
            cell->m_cellInfo.linked = false;
        }
    }
    // The relay is told to drop the other side: everything if the own user holds microphone 1, the
    // partner's window if someone else there was named, and the own microphone if the own user was
    // the partner.
    if (first == userID && ownId == userID) {
        relay->AllPlayWndDown();
    } else if (first == userID) {
        relay->PlayWndControl(partner, false);
    } else if (partner == userID) {
        if (ownId == userID) {
            relay->HostDownMac();
        } else {
            relay->PlayWndControl(userID, false);
        }
    }
    // Ending a link leaves the queue as it was, so whoever holds microphone 1 is still up.
    data->ChangeHostOpenAVLight(first, state_up_mic);
}
