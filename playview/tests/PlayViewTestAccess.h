#pragma once

// The members of PlayView that only its tests use.

#include "PlayView.h"
#include "testsupport/TestAccess.h"

struct PlayViewTestAccess
{
    KORA_TEST_ACCESS(PlayView, ControlPanel)
    KORA_TEST_ACCESS(PlayView, GetShowFlag)
};
