#pragma once

// The members of PushToTalkFilter that only its tests use.

#include "PushToTalkFilter.h"
#include "testsupport/TestAccess.h"

struct PushToTalkFilterTestAccess
{
    KORA_TEST_ACCESS(PushToTalkFilter, setKey)
    KORA_TEST_ACCESS(PushToTalkFilter, setMouseButton)
};
