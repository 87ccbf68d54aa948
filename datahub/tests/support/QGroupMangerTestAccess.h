#pragma once

// The members of QGroupManger that only its tests use.

#include "QGroupManger.h"
#include "testsupport/TestAccess.h"

struct QGroupMangerTestAccess
{
    KORA_TEST_ACCESS(QGroupManger, groupHistoryRequested)
    KORA_TEST_ACCESS(QGroupManger, groupInfoReceived)
    KORA_TEST_ACCESS(QGroupManger, groupListReceived)
    KORA_TEST_ACCESS(QGroupManger, memberIdListReceived)
};
