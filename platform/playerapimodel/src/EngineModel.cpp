// The model's control functions and the helpers the engine functions share.

#include "Engine.h"

#include <memory>
#include <utility>

namespace playerapi::detail {

// Keeps the engine model's single shared state and lets tests script it and look into it. The
// control functions lock the engine's mutex, change or copy that state, and hand results back by
// value. Events take a second path: the callbacks to run are gathered under the mutex, then passed
// to a new thread once it is released, so a callback may itself call code that locks the mutex.
// The event threads stay in a list until joinEventThreads collects them.
Engine& engine()
{
    // Built on first use, so a static initialiser elsewhere can already call this; its destructor
    // joins the remaining event threads at exit.
    static Engine instance;
    return instance;
}

// Uses up one scripted failure. After failNext(f, -3, 2), the first call lowers remaining to 1 and
// returns -3, the second lowers it to 0, erases the entry and returns -3, and the third finds
// nothing and returns 0.
int scriptedFailure(Engine& e, const std::string& function)
{
    auto it = e.failures.find(function);
    if (it == e.failures.end()) {
        return 0;
    }
    // Zero means success to the caller, so a failure scripted with code 0 is reported as -1. The
    // code is copied here because the erase below destroys the entry.
    const int code = it->second.code == 0 ? -1 : it->second.code;
    if (!it->second.always) {
        if (--it->second.remaining <= 0) {
            e.failures.erase(it);
        }
    }
    return code;
}

// The handle is looked up as a number and not dereferenced, so a stale pointer or one of another
// kind gives null. The result points into the map and holds until that entry is erased.
Entry* findEntry(Engine& e, const void* handle, HandleKind kind)
{
    auto it = e.handles.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == e.handles.end() || it->second.kind != kind) {
        return nullptr;
    }
    return &it->second;
}

std::string nameOf(const Engine& e, const void* handle)
{
    if (!handle) {
        return "null";
    }
    auto it = e.handles.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == e.handles.end()) {
        return "unknown";
    }
    static const char* const kinds[] = {"player#", "host#", "chat#"};
    // HandleKind's values index this array, so their order must match: a Host entry with number 2
    // becomes "host#2".
    return kinds[static_cast<int>(it->second.kind)] + std::to_string(it->second.number);
}

void startEventThread(Engine& e, std::vector<std::function<void()>> work)
{
    // Held while the thread is created and stored, so a concurrent join sees it in the list. The
    // steps run one after another; empty work gives a thread that ends at once.
    std::lock_guard<std::mutex> lock(e.threadMutex);
    e.eventThreads.emplace_back([work = std::move(work)] {
        for (const auto& step : work) {
            step();
        }
    });
}

void joinEventThreads(Engine& e)
{
    // Repeats until the list is found empty, since an event being joined may have started another.
    for (;;) {
        std::vector<std::thread> threads;
        {
            std::lock_guard<std::mutex> lock(e.threadMutex);
            // The threads are taken out under the lock but joined after it is released; otherwise
            // an event calling startEventThread would wait for the lock while this waits for the
            // event.
            threads.swap(e.eventThreads);
        }
        if (threads.empty()) {
            return;
        }
        for (auto& thread : threads) {
            // A thread that joins itself gets a std::system_error, hence the test.
            if (thread.get_id() == std::this_thread::get_id()) {
                // An event that destroys the engine from its own thread.
                thread.detach();
            } else {
                thread.join();
            }
        }
    }
}

} // namespace playerapi::detail

namespace playerapi::model {

using namespace playerapi::detail;

void reset()
{
    Engine& e = detail::engine();
    // Must come before the mutex is locked: a running callback may need that mutex to finish. It
    // also keeps late events from touching the cleared state.
    joinEventThreads(e);
    std::lock_guard<std::mutex> lock(e.mutex);
    e.state = EngineState{};
    e.netBroken = nullptr;
    e.handles.clear();
    // Restarts the numbers shown in handle names; nextHandle is left as it is.
    e.counters[0] = e.counters[1] = e.counters[2] = 0;
    e.calls.clear();
    e.failures.clear();
    e.hostCreateValue = 7;
    for (auto& list : e.devices) {
        list.clear();
    }
}

std::vector<std::string> calls()
{
    Engine& e = detail::engine();
    std::lock_guard<std::mutex> lock(e.mutex);
    return e.calls;
}

void clearCalls()
{
    Engine& e = detail::engine();
    std::lock_guard<std::mutex> lock(e.mutex);
    e.calls.clear();
}

std::vector<std::string> callsOf(const std::string& function)
{
    std::vector<std::string> out;
    for (const auto& call : calls()) {
        // Comparing with the bracket included keeps longer names out: "Lumo_hostStart" does not
        // match "Lumo_hostStartAudio(host#1)".
        if (call.compare(0, function.size() + 1, function + "(") == 0) {
            out.push_back(call);
        }
    }
    return out;
}

std::string handleName(const void* handle)
{
    Engine& e = detail::engine();
    std::lock_guard<std::mutex> lock(e.mutex);
    return nameOf(e, handle);
}

void failAlways(const std::string& function, int code)
{
    Engine& e = detail::engine();
    std::lock_guard<std::mutex> lock(e.mutex);
    e.failures[function] = Failure{code, 0, true};
}

void failNext(const std::string& function, int code, int times)
{
    Engine& e = detail::engine();
    std::lock_guard<std::mutex> lock(e.mutex);
    // Replaces an earlier script for the same function, failAlways included, rather than adding to
    // its count.
    e.failures[function] = Failure{code, times, false};
}

void clearFailures()
{
    Engine& e = detail::engine();
    std::lock_guard<std::mutex> lock(e.mutex);
    e.failures.clear();
}

void setHostCreateValue(int value)
{
    Engine& e = detail::engine();
    std::lock_guard<std::mutex> lock(e.mutex);
    e.hostCreateValue = value;
}

void setDevices(DeviceKind kind, const std::vector<std::string>& names)
{
    Engine& e = detail::engine();
    std::lock_guard<std::mutex> lock(e.mutex);
    // DeviceKind is the index: Video 0, Microphone 1, Speaker 2. The new list replaces the old one
    // whole.
    e.devices[static_cast<int>(kind)] = names;
}

EngineState engineState()
{
    Engine& e = detail::engine();
    std::lock_guard<std::mutex> lock(e.mutex);
    return e.state;
}

std::optional<PlayerState> player(const void* handle)
{
    Engine& e = detail::engine();
    std::lock_guard<std::mutex> lock(e.mutex);
    if (Entry* entry = findEntry(e, handle, HandleKind::Player)) {
        // A copy, so it stays as it was when the engine moves on.
        return entry->player;
    }
    return std::nullopt;
}

std::optional<HostState> host(const void* handle)
{
    Engine& e = detail::engine();
    std::lock_guard<std::mutex> lock(e.mutex);
    if (Entry* entry = findEntry(e, handle, HandleKind::Host)) {
        return entry->host;
    }
    return std::nullopt;
}

std::optional<GroupChatState> groupChat(const void* handle)
{
    Engine& e = detail::engine();
    std::lock_guard<std::mutex> lock(e.mutex);
    if (Entry* entry = findEntry(e, handle, HandleKind::Chat)) {
        return entry->chat;
    }
    return std::nullopt;
}

namespace {
std::vector<void*> handlesOf(HandleKind kind)
{
    Engine& e = detail::engine();
    std::lock_guard<std::mutex> lock(e.mutex);
    std::vector<void*> out;
    for (const auto& [key, entry] : e.handles) { // keys grow with creation
        if (entry.kind == kind) {
            out.push_back(reinterpret_cast<void*>(key));
        }
    }
    return out;
}
} // namespace

std::vector<void*> players()
{
    return handlesOf(HandleKind::Player);
}

std::vector<void*> hosts()
{
    return handlesOf(HandleKind::Host);
}

// The state changes on the calling thread before any callback runs. One thread then calls the
// network callback first and the players' callbacks after it, in key order.
void dropConnection()
{
    Engine& e = detail::engine();
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(e.mutex);
        e.state.connected = false;
        e.state.rooms.clear();
        if (e.netBroken) {
            work.emplace_back(e.netBroken);
        }
        for (const auto& [key, entry] : e.handles) {
            if (entry.kind == HandleKind::Player && entry.playerCallback) {
                // Copied out of the entry, which may be erased before the thread gets to this
                // step.
                Lumo_PlayerCallback callback = entry.playerCallback;
                void* handle = reinterpret_cast<void*>(key);
                work.emplace_back([callback, handle] { callback(0, handle, -1); });
            }
        }
    }
    startEventThread(e, std::move(work));
}

// Leaves the player's state alone. An unknown handle or a missing callback still starts a thread,
// with nothing to do.
void raisePlayerEvent(const void* handle, int code)
{
    Engine& e = detail::engine();
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(e.mutex);
        Entry* entry = findEntry(e, handle, HandleKind::Player);
        if (entry && entry->playerCallback) {
            Lumo_PlayerCallback callback = entry->playerCallback;
            void* h = const_cast<void*>(handle);
            work.emplace_back([callback, h, code] { callback(0, h, code); });
        }
    }
    startEventThread(e, std::move(work));
}

std::future<int> requestFloor()
{
    Engine& e = detail::engine();
    Lumo_StartSpeakCallback callback = nullptr;
    {
        std::lock_guard<std::mutex> lock(e.mutex);
        for (const auto& [key, entry] : e.handles) {
            if (entry.kind == HandleKind::Chat && entry.startSpeak) {
                // No break, so with several chats the one with the highest key answers.
                callback = entry.startSpeak;
            }
        }
    }
    // Shared because std::function needs a copyable callable and std::promise can only be moved.
    auto promise = std::make_shared<std::promise<int>>();
    std::future<int> answer = promise->get_future();
    startEventThread(e, {[callback, promise] {
                         // A writable buffer with the text's length, 5, passed beside it.
                         char data[16] = "floor";
                         promise->set_value(callback ? callback(data, 5) : -1);
                     }});
    return answer;
}

void releaseFloor()
{
    Engine& e = detail::engine();
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(e.mutex);
        for (const auto& [key, entry] : e.handles) {
            if (entry.kind == HandleKind::Chat && entry.stopSpeak) {
                // Unlike requestFloor, this calls every chat that has a stop callback.
                work.emplace_back(entry.stopSpeak);
            }
        }
    }
    startEventThread(e, std::move(work));
}

void waitForEvents()
{
    joinEventThreads(detail::engine());
}

} // namespace playerapi::model
