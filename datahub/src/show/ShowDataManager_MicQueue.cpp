// The microphone queue: queue commands, the managers' menu commands, the
// queue list and free voice, with the server's two queue notifications.

#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "ShowDataManager.h"
#include "managers/BoundedCopy.h"
#include "managers/TopicLog.h"
#include "show/MicMediaState.h"
#include "show/MicRequestBounds.h"
#include "show/ShowCallbackRoutes.h"
#include "show/room1/RoomRequests.h"
#include "show/room1/RoomText.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

#include <memory>

using datahub::detail::userIdsOf;

namespace {

// Ties the two queue notices to their handlers at static initialization. Each notice carries the
// whole queue, which replaces m_MicUserList under m_micUserMutex and is then reported to
// m_micRequests, the gate that outgoing queue commands must pass. After that the user interface is
// told through the hub, and the lights are drawn last.
const showcallback::RouteRegistration kMicQueueRoutes{
    showcallback::route<32, &ShowDataManager::RecvMsg_NotifyControlMic>(),
    showcallback::route<33, &ShowDataManager::RecvMsg_NotifyMicControlMenu>(),
};

constexpr int kKeyMenuMic = 19;
constexpr int kKeyMicUserList = 20;
constexpr int kKeyMicQueue = 21;
constexpr int kKeyFreeVoiceStart = 44;
constexpr int kKeyFreeVoiceOther = 45;

// Type 3 covers going up and leaving: with action 2 a request is logged as going up, and with
// action 1 a notice means that the user left the microphone.
constexpr int kQueueMicMode = 3;
constexpr int kGoUpOntoFirstMic = 2;

const QString kMicQueueLog = QStringLiteral("ControlMicQueueRequestLog.txt");

} // namespace

// ---- Requests --------------------------------------------------------------

void ShowDataManager::_SendMsg_ControlMicQueueRequest(int controlType, int action)
{
    ControlMicQueueRequest_s request{};
    {
        // Copied once and then used for the gate, the request and the log lines, so that all of
        // them name the same room even if the current one changes meanwhile.
        QMutexLocker locker(&m_roomRecordMutex);
        request.uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request.channel_id = m_curChannelInfo.m_nChannelID;
    }
    request.type = controlType;
    request.action = static_cast<quint32>(action);
    request.serial_num = m_GUID;
    // The user interface answers some of the room's notices with a request;
    // a request the room would answer with the same notice goes out once
    // until its answer, and a few times at most for one state of the queue.
    if (m_micRequests->mayGoOut(request.channel_id, controlType, action,
                                QDeadlineTimer::current().deadline())) {
        // The send operation refuses a type outside 0 to 5 (nothing sent, 0).
        const std::optional<int> sequence = room1::detail::sendRoomRequest(
            kKeyMicQueue, QStringLiteral("用户相关麦序命令请求失败"),
            [&](DataManager& dm) { return dm.Send_ControlMicQueueRequest(request); });
        // An empty result and a sequence of 0 both mean that there is no request to report as
        // sent, so only a nonzero sequence is logged as success.
        if (sequence && *sequence != 0) {
            KORA_TOPIC_LOG(kMicQueueLog,
                           QStringLiteral("用户相关麦序命令请求 成功channel_id[%1]user_uid[%2]"
                                          "type[%3]action[%4]serial_num[%5]\n")
                               .arg(request.channel_id)
                               .arg(request.uid)
                               .arg(controlType)
                               .arg(action)
                               .arg(request.serial_num));
        }
    } else {
        KORA_TOPIC_LOG(kMicQueueLog,
                       QStringLiteral("用户相关麦序命令请求 未发送(重复或不在频道)channel_id[%1]"
                                      "type[%2]action[%3]\n")
                           .arg(request.channel_id)
                           .arg(controlType)
                           .arg(action));
    }
    // Stands outside both branches, so the go-up command (type 3, action 2) is noted here even
    // when the gate held it back.
    if (controlType == kQueueMicMode && action == kGoUpOntoFirstMic) {
        KORA_TOPIC_LOG(
            QStringLiteral("MicOrderWidget.txt"),
            QStringLiteral("ShowDataManager::_SendMsg_ControlMicQueueRequest:用户相关麦序命令-上麦."
                           "频道ID:%1,UserID:%2")
                .arg(request.channel_id)
                .arg(request.uid));
    }
}

// Unlike the user's own queue commands, these do not pass the m_micRequests gate, and the room and
// user ids are not filled in from the current room.
void ShowDataManager::_SendMsg_ControlMenuMicRequest(
    ControlMenuMicRequest_s controlMenuMicRequest_s)
{
    // The caller fills all four fields.
    room1::detail::sendRoomRequest(
        kKeyMenuMic, QStringLiteral("管理员管理麦序请求失败"),
        [&](DataManager& dm) { return dm.Send_ControlMenuMicRequest(controlMenuMicRequest_s); });
}

void ShowDataManager::_SendMsg_GetMicUserListRequest()
{
    GetMicUserListRequest_s request{};
    {
        QMutexLocker locker(&m_roomRecordMutex);
        request.uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request.channel_id = m_curChannelInfo.m_nChannelID;
    }
    room1::detail::sendRoomRequest(
        kKeyMicUserList, QStringLiteral("获取麦序用户列表请求失败"),
        [&](DataManager& dm) { return dm.Send_GetMicUserListRequest(request); });
}

void ShowDataManager::_Send_RequestFreeVoice(int action)
{
    RequestFreeVoiceRequest_s request{};
    {
        QMutexLocker locker(&m_roomRecordMutex);
        request.user_id = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request.channel_id = m_curChannelInfo.m_nChannelID;
    }
    // A negative action wraps around on its way to the unsigned field: -1 goes out as 2^64 - 1,
    // while 0 and 1 stay as they are.
    request.action = static_cast<quint64>(static_cast<qint64>(action));
    // Only the answer to a request for the floor (0) is matched.
    const int key = action == 0 ? kKeyFreeVoiceStart : kKeyFreeVoiceOther;
    room1::detail::sendRoomRequest(key, QStringLiteral("语音发言请求失败"), [&](DataManager& dm) {
        return dm.Send_RequestFreeVoice(request);
    });
}

// Only keeps the flag for GetMicSpeakRet; no signal is raised, so whoever needs to know must ask.
void ShowDataManager::SetMicSpeakRet(bool granted)
{
    m_bMicSpeakRet = granted;
}

void ShowDataManager::SetMicSpeakState(bool answered)
{
    m_bMicSpeakState = answered;
}

// ---- Notifications -----------------------------------------------------------

namespace {

const QString kControlMicLog = QStringLiteral("RecvMsg_NotifyControlMic.txt");

constexpr int kLeaveMic = 1;
// These number the actions of the menu notice and are separate from the types and actions of the
// queue commands: a type 5 there has nothing to do with the action 5 here.
constexpr quint32 kMenuClearQueue = 5;
constexpr quint32 kMenuRemoveFromQueue = 6;

// The texts are converted into the cell's own strings, so a cell can stay in m_MicUserList after
// the notice's buffers are gone.
MicUserCell cellOf(const QueueMicUser_s& user)
{
    MicUserCell cell;
    cell.m_nUserID = user.uid;
    cell.m_nGender = user.gender;
    cell.m_nManageLevel = user.channel_manage_level;
    cell.m_strNickName = room1::detail::utf8Text(user.calias);
    cell.m_nLumonum = user.lumoid;
    cell.m_strRearLightIcon = room1::detail::utf8Text(user.rear_light_icon);
    cell.m_strHeadPicId = room1::detail::utf8Text(user.header_pic_id);
    cell.m_nNobleLevel = user.noble_level;
    cell.m_nAnchorType = static_cast<int>(user.anchor_type);
    return cell;
}

// The queue as a notification carries it, in the server's order.
MicUserList queueOf(quint64 channelId, const QueueMicUser_s* users, quint32 count)
{
    MicUserList queue;
    queue.m_nChannelID = channelId;
    // A null array gives an empty queue that still carries its channel id. The count is taken as
    // given, so the array must hold at least that many users: a count of 3 reads indexes 0 to 2.
    for (quint32 i = 0; users && i < count; ++i) {
        queue.m_listMicUser.append(cellOf(users[i]));
    }
    return queue;
}

} // namespace

void ShowDataManager::RecvMsg_NotifyControlMic(ControlMicNotify_s res, int err_no, const char*)
{
    if (err_no != 0) {
        KORA_TOPIC_LOG(kControlMicLog,
                       QStringLiteral("ShowDataManager::RecvMsg_NotifyControlMic:"
                                      "接收广播有个人操作麦序错误！！！！！,err_no =%1")
                           .arg(err_no));
        return;
    }
    if (res.channel_id != currentChannelId()) {
        return; // another room's queue
    }
    // Built before the lock is taken, so that the text conversion does not hold up readers of the
    // queue. The room check above goes by channel_id, while the queue is labelled with group_id.
    const MicUserList queue = queueOf(res.group_id, res.mic_users, res.count);
    {
        // Replaced whole: a reader's copy is the old queue or the new one.
        QMutexLocker locker(&m_micUserMutex);
        // The list, micQueueIsLocked and commandTold belong under one lock: a reader holding
        // m_micUserMutex then never meets the new queue with media state that has not yet heard of
        // the command.
        m_MicUserList = queue;
        micQueueIsLocked(queue);
        m_micMedia->commandTold(res.uid, res.type, res.action);
    }
    // Comes before the signals below, because a receiver may answer one with a request at once,
    // and the gate should then judge it by the new queue.
    m_micRequests->queueIs(res.channel_id, userIdsOf(queue));
    QString lastLine =
        QStringLiteral(
            "ShowDataManager::RecvMsg_NotifyControlMic:收到广播有个人操作麦序,uid:%1,type =%2")
            .arg(res.uid)
            .arg(res.type);
    KORA_TOPIC_LOG(kControlMicLog, lastLine);
    for (int i = 0; i < queue.m_listMicUser.size(); ++i) {
        const MicUserCell& cell = queue.m_listMicUser.at(i);
        lastLine =
            QStringLiteral("ShowDataManager::RecvMsg_NotifyControlMic:收到广播有个人操作麦序-->"
                           "取得麦序用户[%1]ID[%2],昵称[%3]马甲[%4],性别[%5],主播类型[%6]")
                .arg(i)
                .arg(cell.m_nUserID)
                .arg(cell.m_strNickName)
                .arg(cell.m_nManageLevel)
                .arg(cell.m_nGender)
                .arg(cell.m_nAnchorType);
        KORA_TOPIC_LOG(kControlMicLog, lastLine);
    }

    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    const qulonglong userId = res.uid;
    const qulonglong action = res.action;
    QString pattern;
    // The queue is already replaced here; the type only decides which signal goes out and which
    // log text is used. Types 0 and 1 raise the same signal without the type in it, which
    // m_micMedia was given above.
    switch (res.type) {
    case 0:
        emit hub->MicAVPlayControl(userId, action);
        pattern = QStringLiteral(
            "ShowDataManager::RecvMsg_NotifyControlMic:收到UserID[%1]操作麦序通知-开关视频[%2]。");
        break;
    case 1:
        emit hub->MicAVPlayControl(userId, action);
        pattern = QStringLiteral(
            "ShowDataManager::RecvMsg_NotifyControlMic:收到UserID[%1]操作麦序通知-开关音频[%2]。");
        break;
    case 2:
        emit hub->MicModeControl(action);
        pattern = QStringLiteral(
            "ShowDataManager::RecvMsg_NotifyControlMic:收到UserID[%1]操作麦序通知-模式切换[%2]。");
        break;
    case kQueueMicMode:
        emit hub->MicControlOp(userId, action);
        pattern = QStringLiteral(
            "ShowDataManager::RecvMsg_NotifyControlMic:收到UserID[%1]操作麦序通知-抢下上麦[%2]。");
        break;
    case 4:
        // Called before the signal, so that a receiver reacting at once comes after the change;
        // type 5 keeps the same order.
        setControlOrForbid(4, action);
        emit hub->MicTimeControl(action);
        pattern = QStringLiteral(
            "ShowDataManager::RecvMsg_NotifyControlMic:收到UserID[%1]操作麦序通知-控麦放麦[%2]。");
        break;
    case 5:
        setControlOrForbid(5, action);
        emit hub->MicForbidControl(action);
        pattern = QStringLiteral(
            "ShowDataManager::RecvMsg_NotifyControlMic:收到UserID[%1]操作麦序通知-禁麦开麦[%2]。");
        break;
    default:
        break;
    }

    // The current anchor left the microphone.
    bool anchorLeft = false;
    // With anchor 7 stored, type 3, action 1 and uid 7 clear the anchor record; uid 8 leaves it
    // alone. An anchor id of 0 means that none is stored and is ruled out first, or a notice with
    // uid 0 would match it.
    if (res.type == kQueueMicMode && action == kLeaveMic) {
        QMutexLocker locker(&m_roomRecordMutex);
        if (m_curAnchorInfo.m_Anchor_id != 0 &&
            static_cast<quint64>(m_curAnchorInfo.m_Anchor_id) == res.uid) {
            m_curAnchorInfo.InitData();
            anchorLeft = true;
        }
    }
    // Decided under the lock but carried out after it, since receivers, and the request sent here,
    // may need m_roomRecordMutex themselves.
    if (anchorLeft) {
        hub->UpDataUI_HideAnchorInfo();
        hub->UpDataUI_GetSupportTeams();
        // A state answer sent before the leave may still be on its way and
        // name the anchor who left: the room's state asked for now comes
        // after it and says who is on the first microphone.
        _SendMsg_GetMicStateInfoRequest();
    }

    // The pattern takes the acting user as %1 and the action as %2. For a type outside 0 to 5 it
    // is empty, and lastLine keeps the last queue member's line, or the opening line when the
    // queue is empty.
    if (!pattern.isEmpty()) {
        lastLine = pattern.arg(res.from_user_id).arg(res.action);
    }
    KORA_TOPIC_LOG(kControlMicLog, lastLine);
    KORA_TOPIC_LOG(QStringLiteral("ReConnectLog.txt"), lastLine);
    // After the user interface's own steps for the notice, which may have
    // guessed a light: the room's word is drawn last.
    drawMicLights();
}

void ShowDataManager::RecvMsg_NotifyMicControlMenu(MicControlMenuNotify_s res, int, const char*)
{
    if (res.channel_id != currentChannelId()) {
        return; // another room's queue
    }
    {
        // Same order as in the other handler: build, replace under the lock, then tell the gate.
        // No command is reported to m_micMedia here, since a menu notice carries none of the queue
        // command types.
        const MicUserList queue = queueOf(res.group_id, res.mic_users, res.count);
        {
            QMutexLocker locker(&m_micUserMutex);
            m_MicUserList = queue;
            micQueueIsLocked(queue);
        }
        m_micRequests->queueIs(res.channel_id, userIdsOf(queue));
    }

    // Handed out by pointer: it lives until the deliveries queued to the
    // hub's thread by this emit have run (or have been dropped).
    auto menu = std::make_shared<MicControlMenu>();
    menu->group_id = res.group_id;
    menu->from_user_id = res.from_user_id;
    menu->message_pts = res.message_pts;
    menu->operator_id = res.operator_id;
    // The bound is the size of the notice's own array. It holds only while nick_name is an array;
    // for a pointer, sizeof would give the pointer's size instead.
    detail::copyBounded(menu->operator_calias, res.nick_name, sizeof(res.nick_name));
    menu->to_uid = res.to_uid;
    menu->channel_id = res.channel_id;
    menu->action = res.action;
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    // Receivers get a bare pointer and must copy what they want to keep. The empty call posted
    // next holds a share of the menu, and since events for one receiver run in posting order, it
    // must be posted after this emit.
    emit hub->MicControlMenuOP2(menu.get());
    QMetaObject::invokeMethod(
        hub, [menu] {}, Qt::QueuedConnection);

    bool anchorTarget = false;
    {
        QMutexLocker locker(&m_roomRecordMutex);
        anchorTarget = m_curAnchorInfo.m_Anchor_id != 0 &&
                       static_cast<quint64>(m_curAnchorInfo.m_Anchor_id) == res.to_uid;
    }
    // Both actions count only when to_uid names the stored anchor: with anchor 7, action 6 on user
    // 7 hides the panel, on user 8 it does not. Unlike the leave notice above, this keeps
    // m_curAnchorInfo and asks for no new microphone state.
    if (anchorTarget && (res.action == kMenuClearQueue || res.action == kMenuRemoveFromQueue)) {
        hub->UpDataUI_HideAnchorInfo();
    }
    // Last here too, so that the lights drawn from the room's state replace whatever a receiver of
    // the menu signal has drawn.
    drawMicLights();
}
