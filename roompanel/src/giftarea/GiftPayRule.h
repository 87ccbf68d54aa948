#pragma once

// The choice of the currency a gift is paid with: bonds first; coins only
// after a bond shortage has asked for fresh balances (on this press or an
// earlier one), and only until a press could pay.

#include "RoomPanelExport.h"

#include <QMap>

#include <functional>

namespace giftarea {

enum PayCurrency
{
    kPayNone = 0,
    kPayCoin = 1,
    kPayBond = 3
};

// `balances` maps a currency code to its amount. `queryPending` is the
// bar's balance-query-pending flag (read and written); `askBalances` sends a
// balance query. Returns kPayBond, kPayCoin or kPayNone.
ROOMPANEL_EXPORT int choosePayCurrency(const QMap<int, double>& balances, double coinPrice,
                                       double bondPrice, int count, bool& queryPending,
                                       const std::function<void()>& askBalances);

} // namespace giftarea
