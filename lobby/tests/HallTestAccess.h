#pragma once

// The members of Hall that only its tests use.

#include "Hall.h"
#include "testsupport/TestAccess.h"

struct HallTestAccess
{
    KORA_TEST_ACCESS(Hall, ChannelPill)
    KORA_TEST_ACCESS(Hall, IsMaxed)
    KORA_TEST_ACCESS(Hall, RecentPopup)
    KORA_TEST_ACCESS(Hall, SavedPillWidth)
    KORA_TEST_ACCESS(Hall, SearchBox)
};
