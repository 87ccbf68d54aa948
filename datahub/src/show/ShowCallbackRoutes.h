#pragma once

// Routes from a room callback type code to its handler in ShowDataManager.
//
// Each file that implements handlers registers its own rows with a
// namespace-scope RouteRegistration, so a new handler joins the dispatch
// without editing a central switch:
//
//     // ShowDataManager_Enter.cpp
//     namespace {
//     const showcallback::RouteRegistration kRoutes{
//         showcallback::route<1, &ShowDataManager::RecvMsg_EnterChannel>(),
//         showcallback::route<6, &ShowDataManager::RecvMsg_GetUserInfo>(),
//     };
//     }
//
// route<Type, Handler> reads the record area as the type's record
// (ShowCallbackTypes.h) and calls Handler(record, error, text), or, for the
// eight types whose handlers take one more int, Handler(record, 1, error,
// text). A handler whose parameter types do not fit its type code does not
// compile. Rows are collected while the library is loaded and read-only once
// callbacks flow; a type without a row is logged and dropped.

#include "CallbackData.h"
#include "ShowDataManager.h"
#include "show/ShowCallbackTypes.h"

#include <initializer_list>
#include <vector>

namespace showcallback {

using Route = void (*)(ShowDataManager& manager, const CALLBACK_DATA& data);

struct RouteRow
{
    int type;
    Route route;
};

class RouteRegistration
{
public:
    RouteRegistration(std::initializer_list<RouteRow> rows);
};

// The route of a type code, or null.
Route findRoute(int type);

// The type codes that have a route, ascending, and the rows that repeat an
// earlier type (the earlier one wins). Tests use these.
std::vector<int> routedTypes();
std::vector<int> duplicateRouteTypes();

template <int Type, auto Handler>
void callHandler(ShowDataManager& manager, const CALLBACK_DATA& data)
{
    using Traits = RoomCallbackTraits<Type>;
    const auto record = data.record<typename Traits::Record>();
    if constexpr (Traits::kExtraOne) {
        (manager.*Handler)(record, 1, data.error(), data.text());
    } else {
        (manager.*Handler)(record, data.error(), data.text());
    }
}

template <int Type, auto Handler>
constexpr RouteRow route()
{
    return RouteRow{Type, &callHandler<Type, Handler>};
}

namespace detail {

// Replaces the route of one type for the object's lifetime (tests).
class DATAHUB_EXPORT ScopedRouteOverride
{
public:
    ScopedRouteOverride(int type, Route route);
    ~ScopedRouteOverride();
    ScopedRouteOverride(const ScopedRouteOverride&) = delete;
    ScopedRouteOverride& operator=(const ScopedRouteOverride&) = delete;

private:
    int m_type;
};

} // namespace detail
} // namespace showcallback
