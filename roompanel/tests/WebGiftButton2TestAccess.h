#pragma once

// The members of WebGiftButton2 that only its tests use.

#include "giftarea/GiftWebControl.h"
#include "testsupport/TestAccess.h"

struct WebGiftButton2TestAccess
{
    KORA_TEST_ACCESS(WebGiftButton2, currentPicture)
};
