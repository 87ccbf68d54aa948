#pragma once

// The members of ShowDataManager that only its tests use: the worker's
// state, the gift answer time-out and the private per-user and per-mode
// limit rules.

#include "ShowDataManager.h"
#include "testsupport/TestAccess.h"

struct ShowDataManagerTestAccess
{
    KORA_TEST_ACCESS(ShowDataManager, pendingCallbackCount)
    KORA_TEST_ACCESS(ShowDataManager, isCallbackThreadRunning)
    KORA_TEST_ACCESS(ShowDataManager, picturesIdle)
    KORA_TEST_ACCESS(ShowDataManager, SetGiftAnswerTimeout)

    static void setLimit(ShowDataManager& manager, qint64 userId, int type, int op)
    {
        manager.SetLimitUserList(userId, type, op);
    }
    static void limitByMode(ShowDataManager& manager, int mode) { manager.SetLimitUserList(mode); }
    static void limitUserByMode(ShowDataManager& manager, const SHOW_USER_INFO& user, int mode)
    {
        manager.SetLimitUserList(user, mode);
    }
};
