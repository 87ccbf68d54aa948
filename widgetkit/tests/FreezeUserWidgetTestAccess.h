#pragma once

// The members of FreezeUserWidget that only its tests use.

#include "FreezeUserWidget.h"
#include "testsupport/TestAccess.h"

struct FreezeUserWidgetTestAccess
{
    KORA_TEST_ACCESS(FreezeUserWidget, CheckedRadio)
    KORA_TEST_ACCESS(FreezeUserWidget, IsDiskChecked)
    KORA_TEST_ACCESS(FreezeUserWidget, IsMacChecked)
};
