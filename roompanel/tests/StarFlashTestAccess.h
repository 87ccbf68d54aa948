#pragma once

// The members of StarFlash that only its tests use.

#include "giftarea/QBroardFlashWidget.h"
#include "testsupport/TestAccess.h"

struct StarFlashTestAccess
{
    KORA_TEST_ACCESS(StarFlash, clocksRunning)
    KORA_TEST_ACCESS(StarFlash, digitPicture)
    KORA_TEST_ACCESS(StarFlash, hasDigit)
    KORA_TEST_ACCESS(StarFlash, mainStep)
    KORA_TEST_ACCESS(StarFlash, starMoving)
};
