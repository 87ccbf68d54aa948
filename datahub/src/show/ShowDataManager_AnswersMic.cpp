// The microphone: commands on the queue and their answers, free speaking,
// the room's microphone state and the queue itself.

#include "DataIntActGlobalSignal.h"
#include "ShowDataManager.h"
#include "managers/TopicLog.h"
#include "show/MicMediaState.h"
#include "show/MicRequestBounds.h"
#include "show/ShowCallbackRoutes.h"
#include "show/room1/RoomText.h"

#include <QMutexLocker>

namespace {

const showcallback::RouteRegistration kMicRoutes{
    showcallback::route<28, &ShowDataManager::RecvMsg_GetMicStateInfo>(),
    showcallback::route<29, &ShowDataManager::RecvMsg_ControlMenuMic>(),
    showcallback::route<30, &ShowDataManager::RecvMsg_GetMicUserList>(),
    showcallback::route<31, &ShowDataManager::RecvMsg_ControlMicQueue>(),
    showcallback::route<34, &ShowDataManager::RecvMsg_FreeSpeakMic>(),
};

const QString kMenuLog = QStringLiteral("RecvMsg_ControlMenuMic.txt");
const QString kQueueLog = QStringLiteral("RecvMsg_ControlMicQueue.txt");
const QString kStateLog = QStringLiteral("ShowDataManagerLog.txt");

constexpr int kMicStateAttempts = 3;

// mic_control_type of the room server.
constexpr int kChooseMicMode = 2;
constexpr int kQueueMicMode = 3;
constexpr int kControlMicMode = 4;
constexpr int kForbidMicMode = 5;

// The audio/video state told when a queue command was refused for no
// reason the answer names: "超时.".
constexpr quint64 kQueueFailedState = 40;

// The state told for a refused queue command. The service names the failed
// step in the processing flag with the state of its text: 36 a place refused
// ("请求发言失败"), 37 leaving refused ("停止发言失败"), 20 going up refused
// ("开始上麦模式失败"); any other flag is told as the time-out.
quint64 queueRefusalState(quint64 processFlag)
{
    switch (processFlag) {
    case 20:
    case 36:
    case 37:
        return processFlag;
    default:
        return kQueueFailedState;
    }
}

// The highest action of a queue command (8: put a room user into the queue).
constexpr std::uint32_t kLastMenuAction = 8;

// A refused queue command of this client is told to its user: the row did
// not wait for the answer, and nothing else would show that it failed.
void announceMenuRefusal(const ControlMenuMicResponse_s& res)
{
    if (res.to_uid == 0 || res.action > kLastMenuAction) {
        return; // an answer without its record names no command
    }
    DataIntActGlobalSignal::instance()->UpDataUI_ControlMenuMicRefused(
        static_cast<qlonglong>(res.to_uid), static_cast<int>(res.action));
}

} // namespace

// ---- Commands on the queue ---------------------------------------------------

void ShowDataManager::setControlOrForbid(int type, quint64 action)
{
    // Action 0 puts the first microphone under control (type 4) or forbids
    // the microphone (type 5), 1 undoes it; the room's state as the service
    // holds it once it executed the command, whether the own answer or the
    // room's notice of it comes first.
    if (action > 1) {
        return;
    }
    QMutexLocker locker(&m_micUserMutex);
    (type == kControlMicMode ? m_macStateInfo.m_bMicControl : m_macStateInfo.m_bMicForbid) =
        action == 0;
}

void ShowDataManager::RecvMsg_ControlMenuMic(ControlMenuMicResponse_s res, int err_no, const char*)
{
    const QString prefix = QStringLiteral("ShowDataManager::RecvMsg_ControlMenuMic:");
    const qint64 ownId = currentUserId();
    if (err_no != 0) {
        KORA_TOPIC_LOG(kMenuLog, prefix + QStringLiteral("错误，err_no == %1").arg(err_no));
        announceMenuRefusal(res);
        return;
    }
    const QString head = prefix + QStringLiteral("UserID:%1 ").arg(ownId);
    KORA_TOPIC_LOG(kMenuLog, head + QStringLiteral("收到管理员管理麦序响应,err_no=%1").arg(err_no));
    if (res.process_flag != 0) {
        if (res.process_flag == 1) {
            KORA_TOPIC_LOG(kMenuLog, head + QStringLiteral("接收管理员管理麦序响应失败。"));
        } else if (res.process_flag == 2) {
            KORA_TOPIC_LOG(kMenuLog,
                           head + QStringLiteral("接收管理员管理麦序响应失败,没有数据。"));
        }
        announceMenuRefusal(res);
        return;
    }
    KORA_TOPIC_LOG(
        kMenuLog,
        head + QStringLiteral("收到管理员管理麦序响应,process_flag=%1").arg(res.process_flag));
    const CHANNEL_INFO channel = currentChannelInfo();
    if (res.channel_id != channel.m_nChannelID) {
        KORA_TOPIC_LOG(
            kMenuLog,
            head + QStringLiteral(
                       "收到管理员管理麦序响应,res.channel_id != m_curChannelInfo.m_nChannelID"));
        return;
    }
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    const quint64 anchorId = static_cast<quint64>(currentAnchorInfo().m_Anchor_id);
    if (res.to_uid == anchorId && (res.action == 5 || res.action == 6)) {
        hub->UpDataUI_HideAnchorInfo();
        KORA_TOPIC_LOG(kMenuLog,
                       head + QStringLiteral("收到管理员管理麦序响应,主播下麦隐藏主播信息"));
    }
    QString word;
    switch (res.action) {
    case 0:
        m_bConnectMic = true;
        hub->ConnctMic();
        word = QStringLiteral("连麦");
        break;
    case 1:
        hub->DisConnctMic();
        word = QStringLiteral("取消连麦");
        break;
    case 2:
        hub->MoveToSecond();
        word = QStringLiteral("移到2麦");
        break;
    case 3:
        hub->MoveDownMic();
        word = QStringLiteral("麦序下移");
        break;
    case 4:
        hub->MoveUpMic();
        word = QStringLiteral("麦序上移");
        break;
    case 5:
        hub->ClearMicList();
        word = QStringLiteral("清除麦序");
        break;
    case 6:
        hub->RemoveFromMicList();
        word = QStringLiteral("从麦序移除");
        break;
    case 7:
        // The time goes on the turn with the room's notice of the command,
        // which every client hears, the holder's own included: adding it
        // here as well gave the holder's countdown the time twice.
        word = QStringLiteral("增加一倍麦时");
        break;
    default:
        return;
    }
    KORA_TOPIC_LOG(kMenuLog, head + QStringLiteral("收到管理员管理麦序响应,") + word);
}

void ShowDataManager::RecvMsg_ControlMicQueue(ControlMicQueueResponse_s res, int, const char*)
{
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    emit hub->UpHostMicInfor(res.uid);
    m_micRequests->answered(res.type, static_cast<int>(res.action));
    const QString head =
        QStringLiteral("ShowDataManager::RecvMsg_ControlMicQueue:UserID %1 ").arg(res.uid);
    if (res.process_flag != 0) {
        KORA_TOPIC_LOG(kQueueLog,
                       head + QStringLiteral("收到用户相关麦序命令响应失败,type=%1,action=%2")
                                  .arg(res.type)
                                  .arg(res.action));
        if (res.type == kQueueMicMode) {
            hub->SetVedioAndAudioState(queueRefusalState(res.process_flag));
        }
        return;
    }
    if (res.type == kChooseMicMode) {
        KORA_TOPIC_LOG(
            kQueueLog,
            head + QStringLiteral("收到用户相关麦序命令响应-麦序模式，并发送获取麦序状态请求。"));
        _SendMsg_GetMicStateInfoRequest();
    }
    if (res.channel_id != currentChannelId()) {
        return;
    }
    if (res.uid == static_cast<quint64>(currentAnchorInfo().m_Anchor_id) &&
        (res.action == 5 || res.action == 6)) {
        hub->UpDataUI_HideAnchorInfo();
    }
    switch (res.type) {
    case kQueueMicMode:
        if (res.action == 0) {
            hub->RecvRobMic();
            KORA_TOPIC_LOG(kQueueLog, head + QStringLiteral(">>收到麦序命令响应-抢麦。\n"));
        } else if (res.action == 1) {
            hub->RecvDownMic();
            KORA_TOPIC_LOG(kQueueLog, head + QStringLiteral(">>收到麦序命令响应-下麦。\n"));
        }
        break;
    case kControlMicMode:
        setControlOrForbid(kControlMicMode, res.action);
        hub->ControlMic();
        if (res.action == 0) {
            KORA_TOPIC_LOG(kQueueLog, head + QStringLiteral(">>收到麦序命令响应-控麦。\n"));
        } else if (res.action == 1) {
            KORA_TOPIC_LOG(kQueueLog, head + QStringLiteral(">>收到麦序命令响应-放麦。\n"));
        }
        break;
    case kForbidMicMode:
        setControlOrForbid(kForbidMicMode, res.action);
        hub->ForbidMic();
        if (res.action == 0) {
            KORA_TOPIC_LOG(kQueueLog, head + QStringLiteral(">>收到麦序命令响应-禁麦。\n"));
        } else if (res.action == 1) {
            KORA_TOPIC_LOG(kQueueLog, head + QStringLiteral(">>收到麦序命令响应-开麦。\n"));
        }
        break;
    default:
        break;
    }
}

void ShowDataManager::RecvMsg_FreeSpeakMic(RequestFreeVoiceResponse_s res, int, const char*)
{
    if (res.result == 0) {
        m_bMicSpeakRet = true;
    } else if (res.result == 1) {
        m_bMicSpeakRet = false;
    }
    // Published after the result: a waiting reader that sees the answered
    // flag reads this answer's result.
    m_bMicSpeakState = true;
}

// ---- State and queue ---------------------------------------------------------

void ShowDataManager::RecvMsg_GetMicStateInfo(GetMicStateInfoResponse_s res, int err_no,
                                              const char* err_msg)
{
    KORA_TOPIC_LOG(
        kStateLog,
        QStringLiteral(
            "ShowDataManager::RecvMsg_GetMicStateInfo:收到获取麦状态响应err_no=%1，当前1麦=%2。")
            .arg(err_no)
            .arg(res.current_first_up_mic_id));
    if (err_no == -1) {
        if (m_nMicStateFlag < kMicStateAttempts) {
            _SendMsg_GetMicStateInfoRequest();
            ++m_nMicStateFlag;
            KORA_TOPIC_LOG(QStringLiteral("GetMicStateInfo.txt"),
                           QStringLiteral("ShowDataManager::RecvMsg_GetMicStateInfo:"
                                          "收到获取麦状态响应错误,err_msg=%1,重试%2次")
                               .arg(QString::fromUtf8(err_msg ? err_msg : ""))
                               .arg(m_nMicStateFlag));
        }
        return;
    }
    if (err_no != 0) {
        return;
    }
    m_nMicStateFlag = 0;
    if (res.channel_id != currentChannelId()) {
        return;
    }
    {
        QMutexLocker locker(&m_micUserMutex);
        MacStateInfo& state = m_macStateInfo;
        state.m_nChannelID = res.channel_id;
        state.m_nMicMode = res.current_mic_mode;
        state.m_bLinkMicMode = res.current_link_mic_mode;
        state.m_bMicControl = res.control_mic_state;
        state.m_bMicForbid = res.forbid_mic_state;
        state.m_nAnchorUpMicTime = res.anchor_up_mic_time;
        state.m_nAnchorRemainTime = res.anchor_remain_mic_time;
        state.m_nFirstMicUserId = res.current_first_up_mic_id;
        state.m_nLinkMicUserId = res.current_link_mic_id;
        state.m_nFirstMediaState = res.first_id_media_state;
        state.m_nLinkMediaState = res.link_id_media_state;
        // The speakers of this answer only: an older answer's speakers have
        // stopped being the room's state.
        state.m_speakUserIds.clear();
        const int speakers = res.speech_ids ? res.speech_count : 0;
        for (int i = 0; i < speakers; ++i) {
            state.m_speakUserIds.append(res.speech_ids[i]);
        }
        m_micMedia->stateIs(res.current_first_up_mic_id, res.first_id_media_state,
                            res.current_link_mic_id, res.link_id_media_state);
    }
    drawMicLights();
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    emit hub->UpDateMicState();

    const quint64 firstMicId = res.current_first_up_mic_id;
    bool anchorGone = false;
    {
        QMutexLocker locker(&m_roomRecordMutex);
        if (firstMicId == 0 && m_curAnchorInfo.m_Anchor_id != 0) {
            // Nobody is on the first microphone: an anchor that an answer
            // crossing the leave put back is gone again.
            m_curAnchorInfo.InitData();
            anchorGone = true;
        } else {
            m_curAnchorInfo.m_Anchor_id = static_cast<qint64>(firstMicId);
        }
    }
    if (anchorGone) {
        hub->UpDataUI_HideAnchorInfo();
    }
    KORA_TOPIC_LOG(
        kStateLog,
        QStringLiteral(
            "ShowDataManager::RecvMsg_GetMicStateInfo:收到获取麦状态响应，当前1麦[%1],"
            "当前视频连麦者[%2],是否控麦[%3],是否连麦模式[%4],当前麦序模式[%5],主播状态[%6]")
            .arg(firstMicId)
            .arg(res.current_link_mic_id)
            .arg(res.control_mic_state ? 1 : 0)
            .arg(res.current_link_mic_mode ? 1 : 0)
            .arg(res.current_mic_mode)
            .arg(res.first_id_media_state));
    if (firstMicId != 0) {
        KORA_TOPIC_LOG(
            kStateLog,
            QStringLiteral("ShowDataManager::RecvMsg_GetMicStateInfo:收到获取麦状态响应,"
                           "当前1麦ID不为零，并调用GetAnchorInfoRequest发送获取主播信息请求。"));
        hub->GetAnchorInfoRequest();
        emit hub->SendMsg_GetIntimateRequest();
        hub->GetExpendTopUserRequest();
    }
    const quint64 media = res.first_id_media_state;
    hub->SetWaitLivePicture(media == 1 || media == 3);
    hub->GetAVServerIPAndPort();
}

void ShowDataManager::RecvMsg_GetMicUserList(GetMicUserListResponse_s res, int err_no, const char*)
{
    if (err_no != 0 || res.channel_id != currentChannelId()) {
        return;
    }
    const int count = res.users ? res.user_count : 0;
    MicUserList queue;
    {
        QMutexLocker locker(&m_micUserMutex);
        m_MicUserList.m_listMicUser.clear();
        m_MicUserList.m_nChannelID = res.channel_id;
        for (int i = 0; i < count; ++i) {
            const QueueMicUser_s entry = res.users[i];
            MicUserCell cell;
            cell.m_nUserID = entry.uid;
            cell.m_nGender = entry.gender;
            cell.m_nManageLevel = entry.channel_manage_level;
            cell.m_strNickName = room1::detail::utf8Text(entry.calias);
            cell.m_nLumonum = entry.lumoid;
            cell.m_strRearLightIcon = room1::detail::utf8Text(entry.rear_light_icon);
            cell.m_strHeadPicId = room1::detail::utf8Text(entry.header_pic_id);
            cell.m_nNobleLevel = entry.noble_level;
            cell.m_nAnchorType = static_cast<int>(entry.anchor_type);
            m_MicUserList.m_listMicUser.append(cell);
        }
        queue = m_MicUserList;
        micQueueIsLocked(queue);
    }
    m_micRequests->queueIs(res.channel_id, datahub::detail::userIdsOf(queue));
    KORA_TOPIC_LOG(QStringLiteral("MicOrderListLog.txt"),
                   QStringLiteral("ShowDataManager::RecvMsg_GetMicUserList(...)->res.count = %1")
                       .arg(res.user_count));
    DataIntActGlobalSignal::instance()->UpDataUI_GetMicUserList();
    drawMicLights();
}
