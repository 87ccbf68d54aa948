/*
 * Collects the callback routes in one mutex-guarded registry and looks them up by type code.
 * RouteRegistration constructors fill it, and findRoute asks the overrides before the registered
 * rows. It hands back a plain function pointer, so the caller runs the route after the lock is
 * released.
 */
#include "show/ShowCallbackRoutes.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <map>

namespace showcallback {
namespace {

struct Registry
{
    QMutex mutex;
    std::map<int, Route> routes;
    std::map<int, Route> overrides; // tests only
    std::vector<int> duplicates;
};

// Created on first use, so that registrations in any file of the library
// find it whatever the order of static initialisation.
Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

RouteRegistration::RouteRegistration(std::initializer_list<RouteRow> rows)
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    for (const RouteRow& row : rows) {
        // emplace leaves an existing row alone. Three rows of one type therefore put that type in
        // duplicates twice.
        if (!r.routes.emplace(row.type, row.route).second) {
            r.duplicates.push_back(row.type);
        }
    }
}

Route findRoute(int type)
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    if (const auto it = r.overrides.find(type); it != r.overrides.end()) {
        return it->second;
    }
    const auto it = r.routes.find(type);
    return it == r.routes.end() ? nullptr : it->second;
}

std::vector<int> routedTypes()
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    std::vector<int> types;
    // The map's key order gives the ascending result; overrides are left out.
    for (const auto& row : r.routes) {
        types.push_back(row.first);
    }
    return types;
}

std::vector<int> duplicateRouteTypes()
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    return r.duplicates;
}

namespace detail {

ScopedRouteOverride::ScopedRouteOverride(int type, Route route)
    : m_type(type)
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    r.overrides[type] = route;
}

ScopedRouteOverride::~ScopedRouteOverride()
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    // The registered row was never touched, so findRoute returns it again.
    r.overrides.erase(m_type);
}

} // namespace detail
} // namespace showcallback
