#pragma once

// The members of ScrollControl that only its tests use.

#include "giftarea/ScrollControl.h"
#include "testsupport/TestAccess.h"

struct ScrollControlTestAccess
{
    KORA_TEST_ACCESS(ScrollControl, movingCells)
    KORA_TEST_ACCESS(ScrollControl, spareCells)
    KORA_TEST_ACCESS(ScrollControl, timerRunning)
    KORA_TEST_ACCESS(ScrollControl, waitingNames)
};
