#pragma once

// The members of GiftListWidget that only its tests use.

#include "giftarea/GiftListWidget.h"
#include "testsupport/TestAccess.h"

struct GiftListWidgetTestAccess
{
    KORA_TEST_ACCESS(GiftListWidget, balanceQueryPending)
    KORA_TEST_ACCESS(GiftListWidget, currentGiftId)
    KORA_TEST_ACCESS(GiftListWidget, noAnchorPrompt)
    KORA_TEST_ACCESS(GiftListWidget, noMoneyPrompt)
    KORA_TEST_ACCESS(GiftListWidget, scrollBar)
    KORA_TEST_ACCESS(GiftListWidget, selfGiftPrompt)
};
