#pragma once

// The members of CALLBACK_DATA that only its tests use.

#include "CallbackData.h"
#include "testsupport/TestAccess.h"

struct CallbackDataTestAccess
{
    KORA_TEST_ACCESS(CALLBACK_DATA, recordBytes)
};
