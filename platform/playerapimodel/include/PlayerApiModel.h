#pragma once

// Control of the in-process media engine model, for tests and tools: what the
// engine was asked (a call log), what it holds (state snapshots), scripted
// failures, the device lists, and events that the engine raises on threads of
// its own (lost connection, player events, the group chat's floor requests).

#include "PlayerApiModelExport.h"

#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace playerapi {

enum class DeviceKind
{
    Video,
    Microphone,
    Speaker
};

struct PlayerState
{
    unsigned int userId = 0;
    int inOutValue = 0; // what the caller's int held at creation
    void* window = nullptr;
    void* window2 = nullptr;
    std::string audioDevice;
    bool started = false;
    bool audioOn = false;
    bool videoOn = false;
    int volume = 0;
    int connectMic = 0;
    std::string mp4File; // empty while not recording
    std::string mp3File;
};

struct HostState
{
    void* window = nullptr;
    std::string videoDevice;
    std::string audioDevice;
    int inOutBefore = 0; // what the caller's int held at creation
    int mode = 0;
    bool started = false;
    bool audioOn = false;
    bool videoOn = false;
    bool previewOn = false;
    int connectMic = 0;
    int volume = 0;
};

struct GroupChatState
{
    void* window = nullptr;
    bool inRoom = false;
    bool speakerCreated = false;
    std::string speakerDevice;
    bool speaking = false;
};

struct EngineState
{
    bool initialised = false;
    int initMode = 0;
    bool connected = false;
    unsigned int userId = 0;
    std::string address;
    unsigned int port = 0;
    std::vector<int> rooms; // rooms entered, in entry order
};

namespace model {

// Forgets everything: joins the engine's event threads, drops all handles,
// the call log, the scripted failures and the devices, and leaves the engine
// uninitialised.
PLAYERAPIMODEL_EXPORT void reset();

// Every engine call in order, as "Lumo_name(arg,arg,...)". Handles appear as
// "player#N", "host#N", "chat#N" (N counts from 1 since the last reset) or
// "null"; texts as they were passed.
PLAYERAPIMODEL_EXPORT std::vector<std::string> calls();
PLAYERAPIMODEL_EXPORT void clearCalls();
// The calls whose name is `function`, in order.
PLAYERAPIMODEL_EXPORT std::vector<std::string> callsOf(const std::string& function);
PLAYERAPIMODEL_EXPORT std::string handleName(const void* handle);

// Scripted failures. `function` is the engine function's name ("Lumo_enterRoom").
// failAlways makes every call fail with `code` until clearFailures; failNext
// makes the next `times` calls fail. A failing create returns null; a failing
// device list reports no devices.
PLAYERAPIMODEL_EXPORT void failAlways(const std::string& function, int code = -1);
PLAYERAPIMODEL_EXPORT void failNext(const std::string& function, int code = -1, int times = 1);
PLAYERAPIMODEL_EXPORT void clearFailures();

// The value that Lumo_hostCreate writes into the caller's int.
PLAYERAPIMODEL_EXPORT void setHostCreateValue(int value);

PLAYERAPIMODEL_EXPORT void setDevices(DeviceKind kind, const std::vector<std::string>& names);

PLAYERAPIMODEL_EXPORT EngineState engineState();
PLAYERAPIMODEL_EXPORT std::optional<PlayerState> player(const void* handle);
PLAYERAPIMODEL_EXPORT std::optional<HostState> host(const void* handle);
PLAYERAPIMODEL_EXPORT std::optional<GroupChatState> groupChat(const void* handle);
// Live handles in creation order.
PLAYERAPIMODEL_EXPORT std::vector<void*> players();
PLAYERAPIMODEL_EXPORT std::vector<void*> hosts();

// Events, each raised on a new engine thread; waitForEvents joins them.
// The media server drops the connection: the network-broken callback runs and
// every player's callback gets code -1.
PLAYERAPIMODEL_EXPORT void dropConnection();
// One player's callback with `code`.
PLAYERAPIMODEL_EXPORT void raisePlayerEvent(const void* handle, int code);
// The group chat asks the start-speak callback for the floor; the future
// holds its answer (-1 when there is no group chat).
PLAYERAPIMODEL_EXPORT std::future<int> requestFloor();
// The group chat calls the stop-speak callback.
PLAYERAPIMODEL_EXPORT void releaseFloor();
PLAYERAPIMODEL_EXPORT void waitForEvents();

} // namespace model
} // namespace playerapi
