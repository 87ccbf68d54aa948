#pragma once

// The members of EnterRoomWaitWidget that only its tests use.

#include "EnterRoomWaitWidget.h"
#include "testsupport/TestAccess.h"

struct EnterRoomWaitWidgetTestAccess
{
    KORA_TEST_ACCESS(EnterRoomWaitWidget, WaitMovie)
};
