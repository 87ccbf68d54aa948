#pragma once

// Singletons that own threads or network access are created on the thread
// that runs the application's event loop: their objects, timers and network
// access belong to that thread, and queued slot calls reach them there. A
// first call from another thread (a network library thread, a worker) has the
// singleton built on the application's thread and waits for it.
//
// Waiting needs a running event loop on the application's thread; the host
// therefore creates the data library's singletons at start-up
// (DataManager::CreateInstance), so that in practice no other thread is ever
// the first.

#include <functional>

namespace detail {

// True without an application object, or on its thread.
bool onApplicationThread();

// Runs `work` on the application's thread and returns when it has run: at
// once when called there or when there is no application object.
void runOnApplicationThread(const std::function<void()>& work);

} // namespace detail
