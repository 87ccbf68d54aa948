/*
 * Keeps the tests' state apart and captures callbacks. The fixture releases the managers'
 * singletons while the temporary folder is still current. The recorder diverts chosen callback
 * types to one free function, which runs the hook, copies the callback's data into a process-wide
 * list and wakes the waiters. Since that list and the hook are shared, only one recorder should be
 * alive at a time: creating or destroying another clears them.
 */
#include "CoreTestEnvironment.h"

#include "DataManager.h"
#include "ImSeCodeLink.h"
#include "LogFlush.h"
#include "QGroupManger.h"
#include "QLoginManger.h"
#include "QUpdateManger.h"
#include "QUserManger.h"
#include "show/ShowCallbackTypes.h"
#include "CallbackDataTestAccess.h"

#include <QFile>
#include <QTextStream>

#include <chrono>

CoreManagersTest::CoreManagersTest()
    : m_cwd(m_dir.path())
{
}

CoreManagersTest::~CoreManagersTest()
{
    // The network object first: no callback arrives after it is released.
    DataManager::release();
    ShowDataManager::release();
    QLoginManger::release();
    QUserManger::release();
    QGroupManger::release();
    QUpdateManger::release();
    ImSeCodeLink::release();
}

QStringList CoreManagersTest::logLines(const QString& fileName) const
{
    commonutil::FlushLog(); // a line another thread is writing is complete
    QFile file(QStringLiteral("log/") + fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QString text = QString::fromUtf8(file.readAll());
    // The file is opened without text mode, so CR LF pairs reach the split unchanged; blank lines
    // are dropped.
    return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

namespace {

struct RecorderState
{
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<CoreRoutedCall> calls;
    std::function<void(const CALLBACK_DATA&)> hook;
};

RecorderState& state()
{
    static RecorderState instance;
    return instance;
}

void recordCall(ShowDataManager& /*manager*/, const CALLBACK_DATA& data)
{
    std::function<void(const CALLBACK_DATA&)> hook;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        // The hook is copied out and runs unlocked, so a test that blocks in it can still use
        // calls() or setHook().
        hook = state().hook;
    }
    if (hook) {
        hook(data);
    }
    CoreRoutedCall call;
    call.type = data.type();
    call.error = data.error();
    call.text = data.text();
    const auto* info = showcallback::callbackTypeInfo(data.type());
    // A type without type information yields an empty record.
    call.record.assign(reinterpret_cast<const char*>(CallbackDataTestAccess::recordBytes(data)),
                       info ? info->recordSize : 0);
    call.thread = QThread::currentThread();
    std::lock_guard<std::mutex> lock(state().mutex);
    state().calls.push_back(std::move(call));
    state().changed.notify_all();
}

} // namespace

CoreRouteRecorder::CoreRouteRecorder(const std::vector<int>& types)
{
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().calls.clear();
        state().hook = nullptr;
    }
    // The routes go in after the reset, so a callback arriving at once is not cleared away.
    for (int type : types) {
        m_overrides.push_back(
            std::make_unique<showcallback::detail::ScopedRouteOverride>(type, &recordCall));
    }
}

CoreRouteRecorder::~CoreRouteRecorder()
{
    // Removed before the state is cleared, so that later callbacks no longer land in it.
    m_overrides.clear();
    std::lock_guard<std::mutex> lock(state().mutex);
    state().calls.clear();
    state().hook = nullptr;
}

std::vector<CoreRoutedCall> CoreRouteRecorder::calls() const
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().calls;
}

std::vector<int> CoreRouteRecorder::types() const
{
    std::vector<int> result;
    for (const CoreRoutedCall& call : calls()) {
        result.push_back(call.type);
    }
    return result;
}

// Counts from the recorder's construction, not from this call; a callback still held in the hook
// is not counted yet.
bool CoreRouteRecorder::waitForCalls(std::size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(state().mutex);
    return state().changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                    [count] { return state().calls.size() >= count; });
}

void CoreRouteRecorder::setHook(std::function<void(const CALLBACK_DATA&)> hook)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().hook = std::move(hook);
}
