#pragma once

// The members of HttpReqAndRes that only its tests use.

#include "HttpReqAndRes.h"
#include "testsupport/TestAccess.h"

struct HttpReqAndResTestAccess
{
    KORA_TEST_ACCESS(HttpReqAndRes, pendingReplyCount)
    KORA_TEST_ACCESS(HttpReqAndRes, picturesIdle)
};
