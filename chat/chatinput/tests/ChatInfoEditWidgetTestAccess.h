#pragma once

// The members of ChatInfoEditWidget that only its tests (and the room
// window's tests) use.

#include "ChatInfoEditWidget.h"
#include "testsupport/TestAccess.h"

#include <chrono>

struct ChatInfoEditWidgetTestAccess
{
    KORA_TEST_ACCESS(ChatInfoEditWidget, Editor)
    KORA_TEST_ACCESS(ChatInfoEditWidget, ReplyMenu)
    KORA_TEST_ACCESS(ChatInfoEditWidget, IsEnterSend)
    KORA_TEST_ACCESS(ChatInfoEditWidget, IsPublicChat)
    KORA_TEST_ACCESS(ChatInfoEditWidget, FlowerCountdown)
    KORA_TEST_ACCESS(ChatInfoEditWidget, FontAndEmotion)

    // The last public message went out this many seconds ago (monotonic).
    static void setLastSendSecondsAgo(ChatInfoEditWidget& box, int seconds)
    {
        box.m_lastSendTime = std::chrono::steady_clock::now() - std::chrono::seconds(seconds);
    }
};
