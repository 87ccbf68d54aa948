#pragma once

// The members of HttpReqAndResManager that only its tests use.

#include "HttpReqAndResManager.h"
#include "testsupport/TestAccess.h"

struct HttpReqAndResManagerTestAccess
{
    KORA_TEST_ACCESS(HttpReqAndResManager, requestOfType)
};
