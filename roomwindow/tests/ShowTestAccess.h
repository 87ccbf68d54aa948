#pragma once

// The members of the room window Show that only tests use.

#include "Show.h"
#include "testsupport/TestAccess.h"

struct ShowTestAccess
{
    KORA_TEST_ACCESS(Show, IsMaxing)
    KORA_TEST_ACCESS(Show, LeftWidth)
    KORA_TEST_ACCESS(Show, ExitCount)
    KORA_TEST_ACCESS(Show, publicChat)
    KORA_TEST_ACCESS(Show, privateChat)
    KORA_TEST_ACCESS(Show, chatInput)
    KORA_TEST_ACCESS(Show, rightSplitter)
    KORA_TEST_ACCESS(Show, tickOutDialog)
    KORA_TEST_ACCESS(Show, blackListDialog)
    KORA_TEST_ACCESS(Show, freezeDialog)
    KORA_TEST_ACCESS(Show, prompt)
};
