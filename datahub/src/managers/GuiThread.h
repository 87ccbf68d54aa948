#pragma once

// Singletons that own threads or network access are created on the thread
// that runs the application's event loop: their objects, timers and network
// access belong to that thread, and queued slot calls reach them there. The
// host creates them at start-up (DataManager::CreateInstance), before any
// other thread can ask for them.
//
// No other thread ever builds one, and none waits for the application's
// thread to build one: that thread may itself be waiting for the asker (a
// release waits for the manager's workers, a web request object's destructor
// for its reading thread), and neither would go on. See SingletonSlot.h.

namespace detail {

// True without an application object, or on its thread.
bool onApplicationThread();

} // namespace detail
