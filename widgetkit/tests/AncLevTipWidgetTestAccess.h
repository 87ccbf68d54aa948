#pragma once

// The members of AncLevTipWidget that only its tests use.

#include "AncLevTipWidget.h"
#include "testsupport/TestAccess.h"

struct AncLevTipWidgetTestAccess
{
    KORA_TEST_ACCESS(AncLevTipWidget, AncLevelPicture)
    KORA_TEST_ACCESS(AncLevTipWidget, CancelPrompt)
    KORA_TEST_ACCESS(AncLevTipWidget, NoticeCheckBox)
    KORA_TEST_ACCESS(AncLevTipWidget, SelfPrompt)
};
