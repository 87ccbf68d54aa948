#pragma once

// The members of SceneAudienceWidget that only its tests use.

#include "SceneAudienceWidget.h"
#include "testsupport/TestAccess.h"

struct SceneAudienceWidgetTestAccess
{
    KORA_TEST_ACCESS(SceneAudienceWidget, GetBgColor)
    KORA_TEST_ACCESS(SceneAudienceWidget, GetBroadcastWidget)
    KORA_TEST_ACCESS(SceneAudienceWidget, GetChannelMenu)
    KORA_TEST_ACCESS(SceneAudienceWidget, GetFreezeWidget)
    KORA_TEST_ACCESS(SceneAudienceWidget, GetSerFilterUserListWidget)
};
