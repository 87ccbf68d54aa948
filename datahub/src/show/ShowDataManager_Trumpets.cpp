// Trumpets: a user's shout, its answer and the shouts the server passes on.
// The texts travel in the Windows peers' code page (GBK). Shouts are not tied
// to the room: every shout the server sends is shown.

#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "ShowDataManager.h"
#include "managers/BoundedCopy.h"
#include "managers/TopicLog.h"
#include "show/ShowCallbackRoutes.h"
#include "show/room1/RoomRequests.h"
#include "show/room1/WireText.h"

#include <QMutexLocker>

namespace {

const showcallback::RouteRegistration kTrumpetRoutes{
    showcallback::route<46, &ShowDataManager::RecvMsg_ShoutTrumpet>(),
    showcallback::route<47, &ShowDataManager::RecvMsg_NotifyShoutTrumpet>(),
};

constexpr int kKeyShoutTrumpet = 46;

template <std::size_t N> void copyText(char (&target)[N], const QByteArray& bytes)
{
    detail::copyBounded(target, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

void ShowDataManager::_SendMsg_ShoutTrumpet(QString content)
{
    // About 8 KiB: built on the heap, not on the caller's stack.
    auto request = std::make_unique<ShoutTrumpetRequest_s>();
    *request = ShoutTrumpetRequest_s{};
    {
        QMutexLocker locker(&m_roomRecordMutex);
        request->uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request->channel_id = m_curChannelInfo.m_nChannelID;
        copyText(request->calias, room1::detail::toWireGbk(m_curUserInfo.m_strNickName));
    }
    copyText(request->msg, room1::detail::toWireGbk(content));
    room1::detail::sendRoomRequest(kKeyShoutTrumpet, QStringLiteral("喊喇叭，喊话请求失败"),
                                   [&](DataManager& dm) { return dm.Send_ShoutTrumpet(*request); });
}

void ShowDataManager::RecvMsg_ShoutTrumpet(ShoutTrumpetResponse_s, int, const char*)
{
    // The shout box only learns that the server answered.
    DataIntActGlobalSignal::instance()->UpDataUI_ShoutTrumpet();
}

void ShowDataManager::RecvMsg_NotifyShoutTrumpet(ShoutTrumpetNotify_s res, int, const char*)
{
    DataIntActGlobalSignal::instance()->UpDataUI_NotifyShoutTrumpet(
        static_cast<qlonglong>(res.uid), room1::detail::fromWireGbk(res.calias, sizeof(res.calias)),
        room1::detail::fromWireGbk(res.msg, sizeof(res.msg)));
}
