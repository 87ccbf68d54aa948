#pragma once

// The members of MicOrderWidget that only its tests use.

#include "MicOrderWidget.h"
#include "testsupport/TestAccess.h"

struct MicOrderWidgetTestAccess
{
    KORA_TEST_ACCESS(MicOrderWidget, IsRobEnabled)
    KORA_TEST_ACCESS(MicOrderWidget, IsShowingMicList)
};
