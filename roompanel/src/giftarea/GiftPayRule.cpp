/*
 * Weighs the balances against price times count, with queryPending carrying the outcome of a bond
 * shortage from press to press.
 */
#include "GiftPayRule.h"

namespace giftarea {

int choosePayCurrency(const QMap<int, double>& balances, double coinPrice, double bondPrice,
                      int count, bool& queryPending, const std::function<void()>& askBalances)
{
    auto enough = [&](int code, double price) {
        return balances.contains(code) && balances.value(code) >= price * count;
    };
    if (balances.contains(kPayBond)) {
        if (enough(kPayBond, bondPrice)) {
            return kPayBond;
        }
        if (askBalances) {
            askBalances();
        }
        queryPending = true;
    }
    // With no bond entry and no query pending, coins are not tried even if they would be enough.
    if (!queryPending) {
        return kPayNone;
    }
    if (enough(kPayBond, bondPrice)) {
        queryPending = false;
        return kPayBond;
    }
    if (enough(kPayCoin, coinPrice)) {
        queryPending = false;
        return kPayCoin;
    }
    return kPayNone;
}

} // namespace giftarea
