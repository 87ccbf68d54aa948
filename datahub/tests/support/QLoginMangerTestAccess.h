#pragma once

// The members of QLoginManger that only its tests use.

#include "QLoginManger.h"
#include "testsupport/TestAccess.h"

struct QLoginMangerTestAccess
{
    KORA_TEST_ACCESS(QLoginManger, kickOfflineInfo)
    KORA_TEST_ACCESS(QLoginManger, logoutInfo)
};
