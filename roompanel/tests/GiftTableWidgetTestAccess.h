#pragma once

// The members of GiftTableWidget that only its tests use.

#include "giftarea/GiftTableWidget.h"
#include "testsupport/TestAccess.h"

struct GiftTableWidgetTestAccess
{
    KORA_TEST_ACCESS(GiftTableWidget, hoveredCell)
    KORA_TEST_ACCESS(GiftTableWidget, selectedCell)
    KORA_TEST_ACCESS(GiftTableWidget, selectedItem)
};
