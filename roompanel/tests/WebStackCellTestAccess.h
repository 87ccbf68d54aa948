#pragma once

// The members of WebStackCell that only its tests use.

#include "giftarea/WebStackCell.h"
#include "testsupport/TestAccess.h"

struct WebStackCellTestAccess
{
    KORA_TEST_ACCESS(WebStackCell, carParkPage)
    KORA_TEST_ACCESS(WebStackCell, controlBar)
    KORA_TEST_ACCESS(WebStackCell, purchasePopup)
    KORA_TEST_ACCESS(WebStackCell, shoutPrompt)
};
