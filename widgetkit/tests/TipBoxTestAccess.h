#pragma once

// The members of TipBox that only its tests use.

#include "TipBox.h"
#include "testsupport/TestAccess.h"

struct TipBoxTestAccess
{
    KORA_TEST_ACCESS(TipBox, labsCount)
};
