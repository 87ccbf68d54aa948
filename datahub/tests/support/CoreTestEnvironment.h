#pragma once

// Shared pieces of the data managers' tests.
//
// CoreManagersTest: a fixture that runs each test in a fresh temporary
// working folder (the topic logs land in its "log" folder) and releases the
// data managers' singletons afterwards, so that tests run in one process do
// not see each other's state.
//
// CoreRouteRecorder: installs, for chosen callback types, a route that
// records what the handler would have received (type, error, text, record
// bytes, thread) instead of the real handler.

#include "CallbackData.h"
#include "ShowDataManager.h"
#include "show/ShowCallbackRoutes.h"

#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "testsupport/TempDir.h"

class CoreManagersTest : public ::testing::Test
{
protected:
    CoreManagersTest();
    ~CoreManagersTest() override;

    // The lines of a topic log under "./log" (empty when there is none).
    QStringList logLines(const QString& fileName) const;

private:
    testsupport::TempDir m_dir;
    testsupport::ScopedCurrentDir m_cwd;
};

struct CoreRoutedCall
{
    int type = 0;
    int error = 0;
    std::string text;
    std::string record; // the record area's first bytes (the record's size)
    QThread* thread = nullptr;
};

class CoreRouteRecorder
{
public:
    // Records calls for every type in `types` while alive.
    explicit CoreRouteRecorder(const std::vector<int>& types);
    ~CoreRouteRecorder();
    CoreRouteRecorder(const CoreRouteRecorder&) = delete;
    CoreRouteRecorder& operator=(const CoreRouteRecorder&) = delete;

    std::vector<CoreRoutedCall> calls() const;
    std::vector<int> types() const;
    // Waits (on a condition, with a time-out) until `count` calls arrived.
    bool waitForCalls(std::size_t count, int timeoutMs = 5000) const;

    // Runs inside every recorded call, on the handler's thread, before the
    // call is recorded (tests block handlers with it).
    void setHook(std::function<void(const CALLBACK_DATA&)> hook);

private:
    std::vector<std::unique_ptr<showcallback::detail::ScopedRouteOverride>> m_overrides;
};
