// The rights table: what each level of each grade class may do in a room.

#include "ShowDataManager.h"
#include "show/ShowCallbackRoutes.h"
#include "show/room1/AuthorityTable.h"

#include <QMutexLocker>

#include <utility>

namespace {
const showcallback::RouteRegistration kAuthorityRoutes{
    showcallback::route<48, &ShowDataManager::RecvMsg_GetControlGlobal>(),
};
} // namespace

bool ShowDataManager::HasAuthority(AuthorityGradeClass gradeClass, int level, int rightCode)
{
    QMutexLocker locker(&m_authorityMutex);
    const auto gradeIt = m_authorityMap.constFind(static_cast<int>(gradeClass));
    if (gradeIt == m_authorityMap.constEnd()) {
        return false;
    }
    const auto levelIt = gradeIt->constFind(level);
    if (levelIt == gradeIt->constEnd()) {
        return false;
    }
    return levelIt->contains(rightCode);
}

void ShowDataManager::RecvMsg_GetControlGlobal(LevelControl_s res, int err_no, const char*)
{
    if (err_no != 0) {
        return;
    }
    // Built aside, so that a check never sees a half-built table.
    room1::detail::AuthorityTable table = room1::detail::parseAuthorityTable(res.json);
    QMutexLocker locker(&m_authorityMutex);
    m_authorityMap = std::move(table);
}
