#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

// Polls a condition until it holds or the time-out passes; returns whether it
// held. Used instead of fixed sleeps when a test waits for another thread.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5),
                      std::chrono::milliseconds step = std::chrono::milliseconds(2))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return condition();
        }
        std::this_thread::sleep_for(step);
    }
    return true;
}

} // namespace testsupport
