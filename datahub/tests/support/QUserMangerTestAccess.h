#pragma once

// The members of QUserManger that only its tests use.

#include "QUserManger.h"
#include "testsupport/TestAccess.h"

struct QUserMangerTestAccess
{
    KORA_TEST_ACCESS(QUserManger, addFriendId)
    KORA_TEST_ACCESS(QUserManger, onlineStateMode)
    KORA_TEST_ACCESS(QUserManger, userInfoAnswers)
};
