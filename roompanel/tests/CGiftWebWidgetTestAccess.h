#pragma once

// The members of CGiftWebWidget that only its tests use.

#include "giftarea/CGiftWebWidget.h"
#include "testsupport/TestAccess.h"

struct CGiftWebWidgetTestAccess
{
    KORA_TEST_ACCESS(CGiftWebWidget, divCount)
    KORA_TEST_ACCESS(CGiftWebWidget, giftThread)
};
