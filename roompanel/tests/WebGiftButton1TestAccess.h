#pragma once

// The members of WebGiftButton1 that only its tests use.

#include "giftarea/GiftWebControl.h"
#include "testsupport/TestAccess.h"

struct WebGiftButton1TestAccess
{
    KORA_TEST_ACCESS(WebGiftButton1, numberPoint)
};
