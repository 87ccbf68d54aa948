/*
 * Gathers in one struct a KORA_TEST_ACCESS line for each ShowToolBarWidget member the tests reach,
 * so a member renamed or removed in the widget has to be changed here as well.
 */
#pragma once

// The members of ShowToolBarWidget that only its tests use.

#include "ShowToolBarWidget.h"
#include "testsupport/TestAccess.h"

struct ShowToolBarWidgetTestAccess
{
    KORA_TEST_ACCESS(ShowToolBarWidget, AccompanimentChooser)
    KORA_TEST_ACCESS(ShowToolBarWidget, IsMicOn)
    KORA_TEST_ACCESS(ShowToolBarWidget, IsSoundOn)
    KORA_TEST_ACCESS(ShowToolBarWidget, MicModeValue)
    KORA_TEST_ACCESS(ShowToolBarWidget, MicTestWizard)
    KORA_TEST_ACCESS(ShowToolBarWidget, MicVolWidget)
    KORA_TEST_ACCESS(ShowToolBarWidget, SoundVolWidget)
    KORA_TEST_ACCESS(ShowToolBarWidget, TalkModeValue)
    KORA_TEST_ACCESS(ShowToolBarWidget, ToningPopup)
};
