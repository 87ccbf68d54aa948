#pragma once

// The members of GiftSelectWidget that only its tests use.

#include "giftarea/GiftSelectWidget.h"
#include "testsupport/TestAccess.h"

struct GiftSelectWidgetTestAccess
{
    KORA_TEST_ACCESS(GiftSelectWidget, cellCount)
    KORA_TEST_ACCESS(GiftSelectWidget, cellList)
};
