#pragma once

// The members of GiftWebControl that only its tests use.

#include "giftarea/GiftWebControl.h"
#include "testsupport/TestAccess.h"

struct GiftWebControlTestAccess
{
    KORA_TEST_ACCESS(GiftWebControl, setTimeSource)
};
