#pragma once

// The state of the engine model, shared by the engine functions and the
// model's control functions. One mutex guards everything here; callbacks are
// never called while it is held.

#include "PlayerApi.h"
#include "PlayerApiModel.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace playerapi::detail {

enum class HandleKind
{
    Player = 0,
    Host = 1,
    Chat = 2
};

struct Entry
{
    HandleKind kind = HandleKind::Player;
    int number = 0;
    PlayerState player;
    HostState host;
    GroupChatState chat;
    Lumo_PlayerCallback playerCallback = nullptr;
    Lumo_StartSpeakCallback startSpeak = nullptr;
    Lumo_StopSpeakCallback stopSpeak = nullptr;
};

struct Failure
{
    int code = -1;
    int remaining = 0; // calls still to fail; ignored when always is set
    bool always = false;
};

void joinEventThreads(struct Engine& e);

struct Engine
{
    // Event threads still running when the process ends are joined rather
    // than abandoned.
    ~Engine() { joinEventThreads(*this); }

    std::mutex mutex;
    EngineState state;
    Lumo_NetBrokenCallback netBroken = nullptr;
    std::map<std::uintptr_t, Entry> handles;
    std::uintptr_t nextHandle = 0x10000;
    int counters[3] = {0, 0, 0};
    std::vector<std::string> calls;
    std::map<std::string, Failure> failures;
    int hostCreateValue = 7;
    std::vector<std::string> devices[3];

    // Threads that ran engine events; guarded by threadMutex, joined
    // outside both mutexes.
    std::mutex threadMutex;
    std::vector<std::thread> eventThreads;
};

Engine& engine();

// With engine().mutex held:
// the scripted failure code for one call of `function`, 0 when it succeeds.
int scriptedFailure(Engine& e, const std::string& function);
Entry* findEntry(Engine& e, const void* handle, HandleKind kind);
std::string nameOf(const Engine& e, const void* handle);

// Runs `work` on a new engine thread.
void startEventThread(Engine& e, std::vector<std::function<void()>> work);
// Joins every event thread started so far (never from an event thread).
void joinEventThreads(Engine& e);

} // namespace playerapi::detail
