#pragma once

// The members of ChatWidget that only its tests use.

#include "ChatWidget.h"
#include "testsupport/TestAccess.h"

struct ChatWidgetTestAccess
{
    KORA_TEST_ACCESS(ChatWidget, MsgCount)
    KORA_TEST_ACCESS(ChatWidget, WebView)
};
