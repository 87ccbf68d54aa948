// The rights table: asking the server for it and taking the server's
// replacement when it changes.

#include "DataManager.h"
#include "ShowDataManager.h"
#include "managers/TopicLog.h"
#include "show/ShowCallbackRoutes.h"
#include "show/room1/AuthorityTable.h"
#include "show/room1/RoomRequests.h"

#include <QMutexLocker>

#include <utility>

namespace {

const showcallback::RouteRegistration kRightsRoutes{
    showcallback::route<49, &ShowDataManager::RecvMsg_NotifySetControlGlobal>(),
};

constexpr int kKeyControlGlobal = 26;

} // namespace

void ShowDataManager::_SendMsg_GetControlGlobalRequest()
{
    GetControlGlobalRequest_s request{};
    request.uid = static_cast<quint64>(currentUserId());
    room1::detail::sendRoomRequest(
        kKeyControlGlobal, QStringLiteral("获取全局等级配置信息请求失败"),
        [&](DataManager& dm) { return dm.Send_GetControlGlobalRequest(request); });
}

void ShowDataManager::RecvMsg_NotifySetControlGlobal(SetControlGlobalNotify_s res, int err_no,
                                                     const char*)
{
    if (err_no != 0) {
        return; // the table stays as it was
    }
    // The queued record carries its own NUL-terminated copy of the document.
    // Built aside and swapped in whole, so that a check sees the old or the
    // new table, never a half-built one; a document that does not parse
    // leaves the table empty.
    room1::detail::AuthorityTable table = room1::detail::parseAuthorityTable(res.json);
    QMutexLocker locker(&m_authorityMutex);
    m_authorityMap = std::move(table);
}
