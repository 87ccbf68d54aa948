// The room's current anchor and the subscriptions to anchors' live starts.

#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "HttpReqAndRes.h"
#include "ShowDataManager.h"
#include "managers/BoundedCopy.h"
#include "managers/TopicLog.h"
#include "show/AnchorNotice.h"
#include "show/ShowCallbackRoutes.h"
#include "show/room1/RoomRequests.h"
#include "show/room1/RoomText.h"

#include <QMutexLocker>

namespace {

// Built during static initialisation, before any room manager exists. Each entry ties a callback
// number to the handler that receives it, so a handler added below also needs its route here.
const showcallback::RouteRegistration kAnchorRoutes{
    showcallback::route<10, &ShowDataManager::RecvMsg_NotifyAnchorMicStarted>(),
    showcallback::route<23, &ShowDataManager::RecvMsg_SetLiveNotifyMe>(),
    showcallback::route<24, &ShowDataManager::RecvMsg_NotifySubscribeLiveCount>(),
};

// Key passed to sendRoomRequest with the live-notice request. It is separate from the route
// numbers above, which sort incoming callbacks.
constexpr int kKeyLiveNotify = 15;

const QString kSetLiveLog = QStringLiteral("SetLive.txt");

// Values of m_nLiveNotifyState, stored on sending and read when the answer arrives. They do not
// follow the request option: option 0 stores 1 (kUnsubscribe), while a nonzero option stores 0
// (kSubscribe).
constexpr int kSubscribe = 0;
constexpr int kUnsubscribe = 1;

} // namespace

// Copies what it needs from the room record, then logs and sends without the lock. The request
// names the anchor given in nAncherId; the current anchor's id and name serve only the log text.
void ShowDataManager::_SendMsg_SetLiveNotifyMeRequest(int nRes, uint64 nAncherId)
{
    // The braces zero the request, so a field not set below goes out as 0.
    SetLiveNotifyMeRequest_s request{};
    SHOW_USER_INFO self;
    ANCHOR_INFO anchor;
    {
        QMutexLocker locker(&m_roomRecordMutex);
        self = m_curUserInfo;
        anchor = m_curAnchorInfo;
        request.channel_id = m_curChannelInfo.m_nChannelID;
    }
    request.uid = static_cast<quint64>(self.m_nUserID);
    request.ancher_uid = nAncherId;
    // The option is sent as given, converted to unsigned. A negative value wraps, so -1 leaves as
    // 4294967295, and the tests on nRes below treat it as a subscription.
    request.check_opt = static_cast<quint32>(nRes);

    // The answer is applied with the operation of the last request.
    m_nLiveNotifyState = nRes == 0 ? kUnsubscribe : kSubscribe;
    const QString pattern = nRes == 0
                                ? QStringLiteral("设置不选中直播通知请求，用户ID为：%"
                                                 "1，用户昵称为：%2，主播id为：%3，主播昵称为：%4")
                                : QStringLiteral("设置选中直播通知请求，用户ID为：%1，用户昵称为：%"
                                                 "2，主播id为：%3，主播昵称为：%4");
    KORA_TOPIC_LOG(kSetLiveLog, pattern.arg(self.m_nUserID)
                                    .arg(self.m_strNickName)
                                    .arg(anchor.m_Anchor_id)
                                    .arg(anchor.m_strAnchorText));

    const QString failure = QStringLiteral("设置直播通知请求失败");
    const std::optional<int> sequence =
        room1::detail::sendRoomRequest(kKeyLiveNotify, failure, [&](DataManager& dm) {
            return dm.Send_SetLiveNotifyMeRequest(request);
        });
    // Two outcomes are told apart: an empty result is passed over here, and only a sequence number
    // that is present and 0 is logged as a failed request.
    if (sequence && *sequence == 0) {
        KORA_TOPIC_LOG(kSetLiveLog, failure);
    }
}

// Asks for the live-start notice for the anchor and channel current at this moment. Both ids are
// read under one lock, so they belong to the same state of the room.
void ShowDataManager::_Send_RequestNotifyLiveStart()
{
    NotifyLiveStartRequest_s request{};
    {
        QMutexLocker locker(&m_roomRecordMutex);
        request.anchor_id = static_cast<quint64>(m_curAnchorInfo.m_Anchor_id);
        request.channel_id = m_curChannelInfo.m_nChannelID;
    }
    // Its answer is not used, so no sequence number is kept.
    int sequence = -1;
    // If the lambda is not run, sequence stays -1 and nothing is logged; only a 0 returned by the
    // send itself counts as a failed request.
    DataManager::withInstance(
        [&](DataManager& owner) { sequence = owner.Send_RequestNotifyLiveStart(request); });
    if (sequence == 0) {
        KORA_TOPIC_LOG(QStringLiteral("Requestfailed.txt"),
                       QStringLiteral("直播室直播通知命令请求失败"));
    }
}

// ---- Answers and notices -----------------------------------------------------

namespace {

const QString kAnchorStartLog = QStringLiteral("RecvMsg_NotifyAnchorMicStarted.txt");
const QString kManagerLog = QStringLiteral("ShowDataManagerLog.txt");

} // namespace

// Takes the reply data lock itself, so do not call it while holding that lock. The handlers in
// this file also keep it apart from the room record lock: neither is taken while the other is
// held, which leaves no lock order to get wrong.
bool ShowDataManager::isLiveNotifyAnchor(qint64 anchorId) const
{
    // The web reply that loads the list writes it under the reply data lock.
    QMutexLocker locker(HttpReqAndRes::replyDataMutex());
    return m_liveNotifyAnchorList.contains(anchorId);
}

// Fills the current anchor from the notice, then refreshes the display from a copy of the finished
// record. The arrival is logged before the error test, so a failed notice leaves a trace too.
void ShowDataManager::RecvMsg_NotifyAnchorMicStarted(AnchorMicStartedNotify_s res, int err_no,
                                                     const char*)
{
    const QString received = QStringLiteral(
        "ShowDataManager::RecvMsg_NotifyAnchorMicStarted:收到通知:[通知麦序主播信息]");
    KORA_TOPIC_LOG(kAnchorStartLog, received);
    KORA_TOPIC_LOG(kManagerLog, received);
    if (err_no != 0) {
        return;
    }
    // Looked up before the room record is locked, because the lookup takes the reply data lock.
    const int liveNotify = isLiveNotifyAnchor(static_cast<qint64>(res.user_id)) ? 1 : 0;
    ANCHOR_INFO anchor;
    {
        QMutexLocker locker(&m_roomRecordMutex);
        // Must come before the two assignments below: they overwrite the type and level in the
        // record this call fills.
        detail::fillAnchorFromNotice(m_curAnchorInfo, res, liveNotify);
        // The record's own anchor type decides in the end.
        m_curAnchorInfo.m_nAnchorType = TransferAnchorType(res.anchor_type);
        // The card's level badge reads the level: an anchor who comes back
        // onto the microphone (the record was cleared when the one before
        // left it) keeps his.
        m_curAnchorInfo.m_nAnchorLevel =
            static_cast<int>(static_cast<quint32>(res.anchor_grow_level));
        // Copied after the last change, so the signals and the log show the final type and level.
        anchor = m_curAnchorInfo;
    }
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    // Announced with the room lock released: a directly connected slot that reads the room record
    // would otherwise wait for a lock its own thread holds.
    hub->UpDataUI_BeSetLiveNotifyMe(anchor.m_nRoomValue5, anchor.m_Anchor_id);
    hub->UpDataUI_SetLiveNotifyMeCount(anchor.m_Anchor_id, anchor.m_nAnchorValue6);
    hub->UpDataUI_AnchorFlowerTotalNum(anchor.m_nAnchorValue5);
    hub->UpDataUI_GetAnchorInfo();
    hub->UpDataUI_GetSupportTeams();

    const QString filled =
        QStringLiteral(
            "ShowDataManager::RecvMsg_NotifyAnchorMicStarted:通知麦序主播信息->收到的信息：m_"
            "curAnchorInfo.m_nUserID[%1],m_curAnchorInfo.m_Anchor_id[%2][%3]")
            .arg(anchor.m_nUserID)
            .arg(anchor.m_Anchor_id)
            .arg(anchor.m_strAnchorText);
    KORA_TOPIC_LOG(kAnchorStartLog, filled);
    KORA_TOPIC_LOG(kManagerLog, filled);
    NotifyMicHostInfo();
}

// Applies the server's answer in three places: the display, the current anchor's subscriber count
// and the list of subscribed anchors. The count and list change only on success.
void ShowDataManager::RecvMsg_SetLiveNotifyMe(cmd_resp res, int err_no, const char*)
{
    const SHOW_USER_INFO self = currentUserInfo();
    // Drops an answer meant for another user, or for a channel the user has left since asking.
    if (err_no != 0 || res.uid != static_cast<quint64>(self.m_nUserID) ||
        res.channel_id != currentChannelId()) {
        return;
    }
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    // Sent before the result is tested, so the display also learns of a refusal through a nonzero
    // process_flag.
    hub->UpDataUI_SetLiveNotifyMe(static_cast<qlonglong>(res.process_flag),
                                  static_cast<qlonglong>(res.ancher_uid));
    if (res.process_flag != 0) {
        return;
    }
    const bool subscribed = m_nLiveNotifyState == kSubscribe;
    const qint64 anchorId = static_cast<qint64>(res.ancher_uid);
    bool currentAnchor = false;
    ANCHOR_INFO anchor;
    {
        QMutexLocker locker(&m_roomRecordMutex);
        // The count belongs to the anchor now in the room. If the anchor changed while the request
        // was under way, only the list below is updated.
        if (m_curAnchorInfo.m_Anchor_id == anchorId) {
            currentAnchor = true;
            // No lower bound: an unsubscribe at 0 shows -1, as the server counts.
            m_curAnchorInfo.m_nAnchorValue6 += subscribed ? 1 : -1;
            anchor = m_curAnchorInfo;
        }
    }
    if (currentAnchor) {
        const QString pattern =
            subscribed ? QStringLiteral("设置选中直播通知响应，用户ID为：%1，用户昵称为：%"
                                        "2，主播id为：%3，主播昵称为：%4")
                       : QStringLiteral("设置不选中直播通知响应，用户ID为：%1，用户昵称为：%"
                                        "2，主播id为：%3，主播昵称为：%4");
        KORA_TOPIC_LOG(kSetLiveLog, pattern.arg(self.m_nUserID)
                                        .arg(self.m_strNickName)
                                        .arg(anchor.m_Anchor_id)
                                        .arg(anchor.m_strAnchorText));
        hub->UpDataUI_SetLiveNotifyMeCount(anchor.m_Anchor_id, anchor.m_nAnchorValue6);
    }
    QMutexLocker locker(HttpReqAndRes::replyDataMutex());
    if (subscribed) {
        // Keeps each id in the list once, so the single removeOne in the other branch is enough to
        // unsubscribe. Removing an id that is absent does nothing.
        if (!m_liveNotifyAnchorList.contains(anchorId)) {
            m_liveNotifyAnchorList.append(anchorId);
        }
    } else {
        m_liveNotifyAnchorList.removeOne(anchorId);
    }
}

void ShowDataManager::RecvMsg_NotifySubscribeLiveCount(SubscribeLiveCountNotify_s res, int err_no,
                                                       const char*)
{
    if (err_no != 0) {
        return;
    }
    ANCHOR_INFO anchor;
    {
        QMutexLocker locker(&m_roomRecordMutex);
        // Tested under the same lock as the write, so the channel or anchor cannot change in
        // between and receive another's count.
        if (res.channel_id != m_curChannelInfo.m_nChannelID ||
            res.ancher_uid != static_cast<quint64>(m_curAnchorInfo.m_nUserID)) {
            return;
        }
        // The notice carries a total, which replaces the local count of plus or minus one. With 41
        // shown, a successful subscription gives 42; a notice with 57 then sets 57.
        m_curAnchorInfo.m_nAnchorValue6 = static_cast<int>(static_cast<quint32>(res.count));
        anchor = m_curAnchorInfo;
    }
    DataIntActGlobalSignal::instance()->UpDataUI_SetLiveNotifyMeCount(anchor.m_Anchor_id,
                                                                      anchor.m_nAnchorValue6);
}
