/*
 * Gives the room panel's tests one struct through which they reach members of ShowPanelWidget.
 * Each entry hands the KORA_TEST_ACCESS macro the class and one member name, so renaming such a
 * member means changing its entry here.
 */
#pragma once

// The members of ShowPanelWidget that only its tests use.

#include "ShowPanelWidget.h"
#include "testsupport/TestAccess.h"

struct ShowPanelWidgetTestAccess
{
    KORA_TEST_ACCESS(ShowPanelWidget, cancelNotifyPrompt)
    KORA_TEST_ACCESS(ShowPanelWidget, enteredRoomId)
    KORA_TEST_ACCESS(ShowPanelWidget, flashHolder)
    KORA_TEST_ACCESS(ShowPanelWidget, flashTimerId)
    KORA_TEST_ACCESS(ShowPanelWidget, liveNotifySubscribed)
    KORA_TEST_ACCESS(ShowPanelWidget, noDevicePrompt)
    KORA_TEST_ACCESS(ShowPanelWidget, selfNotifyPrompt)
    KORA_TEST_ACCESS(ShowPanelWidget, upToNoble)
    KORA_TEST_ACCESS(ShowPanelWidget, vipStartIndex)
    KORA_TEST_ACCESS(ShowPanelWidget, waitMovie)
};
