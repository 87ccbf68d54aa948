#pragma once

// The members of CarPark that only its tests use.

#include "CarPark.h"
#include "testsupport/TestAccess.h"

struct CarParkTestAccess
{
    KORA_TEST_ACCESS(CarPark, horizontalSpacer)
    KORA_TEST_ACCESS(CarPark, verticalSpacer)
};
