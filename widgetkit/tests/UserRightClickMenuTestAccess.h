#pragma once

// The members of UserRightClickMenu that only its tests use.

#include "UserRightClickMenu.h"
#include "testsupport/TestAccess.h"

struct UserRightClickMenuTestAccess
{
    KORA_TEST_ACCESS(UserRightClickMenu, CheckedLevelAction)
    KORA_TEST_ACCESS(UserRightClickMenu, TargetInRoom)
    KORA_TEST_ACCESS(UserRightClickMenu, TargetManageLevel)
    KORA_TEST_ACCESS(UserRightClickMenu, TargetName)
};
