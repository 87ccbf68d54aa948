#pragma once

// The members of PlayWidget that only its tests use.

#include "PlayWidget.h"
#include "testsupport/TestAccess.h"

struct PlayWidgetTestAccess
{
    KORA_TEST_ACCESS(PlayWidget, LastPicture)
};
