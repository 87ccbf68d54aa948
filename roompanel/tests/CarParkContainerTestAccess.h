#pragma once

// The members of CarParkContainer that only its tests use.

#include "CarPark.h"
#include "testsupport/TestAccess.h"

struct CarParkContainerTestAccess
{
    KORA_TEST_ACCESS(CarParkContainer, carPark)
};
