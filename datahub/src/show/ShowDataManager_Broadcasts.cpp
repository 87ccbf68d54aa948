// Channel broadcasts: sending one to chosen manage levels, showing the own
// broadcast to its sender and the pushed broadcasts to their receivers.
//
// The broadcast editor (GUI thread) and the answer handler (callback worker)
// share the receiver marks and the last text under m_broadcastMutex.

#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "ShowDataManager.h"
#include "managers/BoundedCopy.h"
#include "managers/TopicLog.h"
#include "show/ShowCallbackRoutes.h"
#include "show/room1/RoomRequests.h"

#include <QMutexLocker>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

const showcallback::RouteRegistration kBroadcastRoutes{
    showcallback::route<67, &ShowDataManager::RecvMsg_OnSetBroadcast>(),
    showcallback::route<68, &ShowDataManager::RecvMsg_NotifySetBroadcast>(),
    showcallback::route<69, &ShowDataManager::RecvMsg_NotifyBroadcastMsg>(),
    showcallback::route<70, &ShowDataManager::RecvMsg_NotifySysBroadcastMsg>(),
    showcallback::route<71, &ShowDataManager::RecvMsg_NotifySetChannelBroadcast>(),
};

constexpr int kKeyBroadcast = 39;

} // namespace

void ShowDataManager::_SendMsg_SetBroadcastRequest(SetBroadcastRequest BroadcastInfo)
{
    // About 8 KiB: built on the heap.
    auto request = std::make_unique<SetBroadcastRequest_s>();
    *request = SetBroadcastRequest_s{};
    request->channel_id = currentChannelId();

    // At most as many levels as the room has; the rest of a longer list is
    // dropped rather than read past the record.
    const int count =
        std::clamp(BroadcastInfo.m_nLevelCount, 0,
                   std::min<int>(kBroadcastLevelCount, SetBroadcastRequest::kMaxLevels));
    // Only this slot writes the levels; they stay after the send.
    std::fill(std::begin(m_broadcastLevels), std::end(m_broadcastLevels), 0);
    std::copy_n(BroadcastInfo.m_nLevels, count, m_broadcastLevels);
    request->level_count = count;
    request->manage_levels = m_broadcastLevels; // read during the send only

    // The text up to its NUL, never past its array, cut to the record's array.
    const std::size_t textLength =
        strnlen(BroadcastInfo.m_szMessage, sizeof(BroadcastInfo.m_szMessage));
    detail::copyBounded(request->broadcast_msg, BroadcastInfo.m_szMessage, textLength);
    request->uid = static_cast<quint64>(BroadcastInfo.m_nSenderId);

    // The network side keeps only levels 0 to 8 and sends nothing without one.
    room1::detail::sendRoomRequest(kKeyBroadcast, QStringLiteral("设置频道广播请求失败"),
                                   [&](DataManager& dm) { return dm.Send_SetBroadcast(*request); });
}

void ShowDataManager::AddBroadcastReceiver(int mark)
{
    QMutexLocker locker(&m_broadcastMutex);
    m_broadcastVector.append(mark);
}

void ShowDataManager::SetBroadcastText(const QString& text)
{
    QMutexLocker locker(&m_broadcastMutex);
    m_strBroadcast = text;
}

// ---- Answers and pushes ------------------------------------------------------

void ShowDataManager::RecvMsg_OnSetBroadcast(SetBroadcastResponse_s, int, int err_no, const char*)
{
    if (err_no != 0) {
        return; // the marks stay for a later answer
    }
    const SHOW_USER_INFO self = currentUserInfo();
    bool receiver = false;
    QString text;
    {
        QMutexLocker locker(&m_broadcastMutex);
        for (const int mark : qAsConst(m_broadcastVector)) {
            if (mark - 1 == self.m_nVestLevel) {
                receiver = true;
                text = m_strBroadcast;
                break;
            }
        }
        m_broadcastVector.clear();
    }
    if (receiver) {
        // The sender is among the receivers: he sees his own broadcast.
        emit DataIntActGlobalSignal::instance()->UpdataUI_SetChannelBroadcast(self.m_strNickName,
                                                                              text);
    }
}

void ShowDataManager::RecvMsg_NotifySetBroadcast(SetBroadcastNotify_s res, int err_no, const char*)
{
    if (err_no != 0 || res.channel_id != currentChannelId()) {
        return;
    }
    const int ownLevel = currentUserInfo().m_nVestLevel;
    bool addressed = false;
    for (int i = 0; res.manage_levels && i < res.level_count; ++i) {
        if (res.manage_levels[i] == ownLevel) {
            addressed = true;
            break;
        }
    }
    if (!addressed) {
        return;
    }
    SHOW_USER_INFO sender;
    if (!GetUserInfo(static_cast<qint64>(res.uid), sender)) {
        return; // a sender who is not in the room is not shown
    }
    const QString text = QString::fromUtf8(
        res.broadcast_msg, static_cast<int>(strnlen(res.broadcast_msg, sizeof(res.broadcast_msg))));
    emit DataIntActGlobalSignal::instance()->UpdataUI_SetChannelBroadcast(sender.m_strNickName,
                                                                          text);
}

// The room server's other broadcast pushes carry nothing this client shows.

void ShowDataManager::RecvMsg_NotifyBroadcastMsg(BroadcastMsgNotify_s, int, const char*) {}

void ShowDataManager::RecvMsg_NotifySysBroadcastMsg(SendSysBroadcastMsgRequest_s, int, const char*)
{}

void ShowDataManager::RecvMsg_NotifySetChannelBroadcast(SetChannelBroadcastNotify_s, int,
                                                        const char*)
{}
