// The engine functions of the model. Each records its call, applies a
// scripted failure if one is set, checks its handle and its preconditions and
// changes the kept state.

#include "Engine.h"
#include "ModelFunctions.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <sstream>

using namespace playerapi;
using namespace playerapi::detail;

namespace {

// Lumo_playerReport writes this out whole and takes its length with sizeof, so it must stay an
// array: sizeof a pointer would give only the pointer's size.
const unsigned char kEvidencePicture[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
    0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
    0xda, 0x63, 0x64, 0x60, 0xf8, 0x5f, 0x0f, 0x00, 0x02, 0x87, 0x01, 0x80, 0xeb, 0x47,
    0xba, 0x92, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// An MPEG audio frame header followed by silence: enough for a file that
// names itself a voice clip; no sound was recorded.
const unsigned char kEvidenceVoiceHeader[] = {0xff, 0xfb, 0x90, 0x64};

// Builds the form in which a string argument enters the call list. A null pointer becomes the word
// null, because constructing a std::string from a null pointer is undefined, while an empty string
// stays empty, so the two can be told apart in the list.
std::string text(const char* value)
{
    return value ? std::string(value) : std::string("null");
}

// Records "name(a,b,...)" with engine().mutex held.
void record(Engine& e, const char* name, std::initializer_list<std::string> args)
{
    // The arguments arrive already turned into text and are joined without spaces: the name
    // Lumo_enterRoom with "9" and "0" gives "Lumo_enterRoom(9,0)", and an empty list gives
    // "Lumo_destroy()". Tests compare these strings exactly, so a change of format breaks them.
    std::string line = name;
    line += '(';
    bool first = true;
    for (const auto& arg : args) {
        if (!first) {
            line += ',';
        }
        line += arg;
        first = false;
    }
    line += ')';
    e.calls.push_back(std::move(line));
}

// Files the entry under a made-up key and returns that key as the handle. The pointer is never an
// address to read from, only a number to look up. Callers hold engine().mutex, since the counters,
// the next key and the map all change here.
void* newHandle(Engine& e, Entry entry)
{
    const int kind = static_cast<int>(entry.kind);
    // Numbers run per kind and are raised before use, so the first player is player#1 even when a
    // host was created earlier. Lumo_destroy does not reset them.
    entry.number = ++e.counters[kind];
    const std::uintptr_t key = e.nextHandle;
    // The key only moves forward here, also when entries are erased. A handle kept after its
    // destroy call therefore does not come to mean a newer object.
    e.nextHandle += 0x10;
    e.handles.emplace(key, std::move(entry));
    return reinterpret_cast<void*>(key);
}

// The common frame of the functions that work on one handle: record the call,
// apply a scripted failure, check initialisation and the handle, then run
// `change` on the entry (which returns the result).
template <typename Change>
int onHandle(const char* name, void* handle, HandleKind kind,
             std::initializer_list<std::string> extra, Change change)
{
    Engine& e = engine();
    // The lock is held until `change` has returned. std::mutex is not recursive, so a `change`
    // must not call another engine function of the model: that would try to lock the same mutex
    // again.
    std::lock_guard<std::mutex> lock(e.mutex);
    // The handle's name comes first in the list and is worked out before `change` runs, because a
    // destroy call erases the entry the name belongs to.
    std::vector<std::string> args{nameOf(e, handle)};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string line = std::string(name) + '(';
    for (std::size_t i = 0; i < args.size(); ++i) {
        line += (i ? "," : "") + args[i];
    }
    // Recording comes before every check, so a call that is refused below still appears in the
    // list.
    e.calls.push_back(line + ')');
    // A scripted failure wins over the real checks: its code is returned even if the engine is not
    // initialised or the handle is stale. Zero means that no failure applies.
    if (const int code = scriptedFailure(e, name)) {
        return code;
    }
    if (!e.state.initialised) {
        return Lumo_ErrNotInitialised;
    }
    // A handle whose entry was erased by a destroy call ends here with Lumo_ErrBadHandle, which is
    // how use after destroy is reported.
    Entry* entry = findEntry(e, handle, kind);
    if (!entry) {
        return Lumo_ErrBadHandle;
    }
    // The entry must not be touched after this call, since the destroy functions erase it inside
    // `change`.
    return change(e, *entry);
}

// Shared body of the three device list functions, made for two passes: a first call with a null
// list learns how many devices there are, a second one passes that many buffers of `size` bytes
// each. It does not ask for an initialised engine.
int deviceList(const char* name, playerapi::DeviceKind kind, char** names, int count, int size)
{
    Engine& e = engine();
    std::lock_guard<std::mutex> lock(e.mutex);
    record(e, name, {names ? "list" : "null", std::to_string(count), std::to_string(size)});
    // The return value is a device count, so a scripted failure shows up as an empty list and its
    // code is dropped.
    if (scriptedFailure(e, name)) {
        return 0;
    }
    const auto& devices = e.devices[static_cast<int>(kind)];
    const int n = static_cast<int>(devices.size());
    // The size test also protects the subtraction below: with size 0, size - 1 would be -1 and
    // turn into a huge length when cast to size_t.
    if (names && size > 0) {
        // The smaller number bounds the loop, so neither the caller's array nor the device list is
        // overrun. A negative count copies nothing.
        for (int i = 0; i < std::min(count, n); ++i) {
            // A null slot is skipped but still uses up its index, so later names keep their
            // places.
            if (!names[i]) {
                continue;
            }
            // One byte is kept for the terminator. With size 8, "Speakers" has 8 bytes and is cut
            // to 7, giving "Speaker".
            const std::size_t length =
                std::min(devices[i].size(), static_cast<std::size_t>(size - 1));
            std::memcpy(names[i], devices[i].data(), length);
            names[i][length] = '\0';
        }
    }
    // The full number of devices is returned, even if fewer were copied, so a caller can see that
    // its array was too short.
    return n;
}

} // namespace

// The engine functions of the model, reached through ModelBackend.
namespace playerapi::detail::modelfn {

// ---- Engine ----

int Lumo_init(int mode, Lumo_NetBrokenCallback netBroken)
{
    Engine& e = engine();
    std::lock_guard<std::mutex> lock(e.mutex);
    record(e, "Lumo_init", {std::to_string(mode), netBroken ? "callback" : "null"});
    if (const int code = scriptedFailure(e, "Lumo_init")) {
        return code;
    }
    // There is no check for an earlier init: a second call replaces the mode and the callback but
    // leaves the connection, the rooms and the handles as they are.
    e.state.initialised = true;
    e.state.initMode = mode;
    e.netBroken = netBroken;
    return Lumo_Ok;
}

// Ends the session in two steps: the state is wiped under the lock, then the event threads are
// joined without it. It also succeeds on an engine that was never initialised.
int Lumo_destroy()
{
    Engine& e = engine();
    {
        // The inner block ends the lock before the join. If it were still held, an event thread
        // waiting for the mutex could not finish and the join would never return.
        std::lock_guard<std::mutex> lock(e.mutex);
        record(e, "Lumo_destroy", {});
        // A scripted failure leaves before anything is cleared, so the engine, its handles and its
        // event threads carry on as before.
        if (const int code = scriptedFailure(e, "Lumo_destroy")) {
            return code;
        }
        e.state = EngineState{};
        e.netBroken = nullptr;
        // All players, hosts and group chats go at once. Their old handles first give
        // Lumo_ErrNotInitialised and, after a new init, Lumo_ErrBadHandle.
        e.handles.clear();
    }
    // No engine callback runs after destroy has returned.
    joinEventThreads(e);
    return Lumo_Ok;
}

// Opens no network connection; it checks the arguments and notes them in the engine state. The
// connected flag set here is what entering a room and starting a player or a host depend on.
int Lumo_serverConnect(unsigned int userId, char* address, unsigned int port)
{
    Engine& e = engine();
    std::lock_guard<std::mutex> lock(e.mutex);
    record(e, "Lumo_serverConnect", {std::to_string(userId), text(address), std::to_string(port)});
    if (const int code = scriptedFailure(e, "Lumo_serverConnect")) {
        return code;
    }
    if (!e.state.initialised) {
        return Lumo_ErrNotInitialised;
    }
    // Ports are 16-bit numbers but arrive as unsigned int, so values above 65535 must be refused
    // here as well as 0. The null test has to stand before the dereference.
    if (!address || !*address || port == 0 || port > 65535) {
        return Lumo_ErrBadArgument;
    }
    e.state.connected = true;
    e.state.userId = userId;
    e.state.address = address;
    e.state.port = port;
    return Lumo_Ok;
}

int Lumo_serverClose()
{
    Engine& e = engine();
    std::lock_guard<std::mutex> lock(e.mutex);
    record(e, "Lumo_serverClose", {});
    if (const int code = scriptedFailure(e, "Lumo_serverClose")) {
        return code;
    }
    if (!e.state.initialised) {
        return Lumo_ErrNotInitialised;
    }
    // Closing without a connection also succeeds. User id, address and port keep their last
    // values, and players and hosts keep their flags; only the connection and the rooms are
    // dropped.
    e.state.connected = false;
    e.state.rooms.clear();
    return Lumo_Ok;
}

int Lumo_enterRoom(int room, int flag)
{
    Engine& e = engine();
    std::lock_guard<std::mutex> lock(e.mutex);
    record(e, "Lumo_enterRoom", {std::to_string(room), std::to_string(flag)});
    if (const int code = scriptedFailure(e, "Lumo_enterRoom")) {
        return code;
    }
    if (!e.state.initialised) {
        return Lumo_ErrNotInitialised;
    }
    if (!e.state.connected) {
        return Lumo_ErrNotConnected;
    }
    auto& rooms = e.state.rooms;
    // Entering the same room twice succeeds but stores it once, so a single Lumo_leaveRoom is
    // enough to be out of it. The flag is recorded and otherwise unused.
    if (std::find(rooms.begin(), rooms.end(), room) == rooms.end()) {
        rooms.push_back(room);
    }
    return Lumo_Ok;
}

int Lumo_leaveRoom(int room)
{
    Engine& e = engine();
    std::lock_guard<std::mutex> lock(e.mutex);
    record(e, "Lumo_leaveRoom", {std::to_string(room)});
    if (const int code = scriptedFailure(e, "Lumo_leaveRoom")) {
        return code;
    }
    if (!e.state.initialised) {
        return Lumo_ErrNotInitialised;
    }
    // The connection is not checked. After Lumo_serverClose the list is empty, so leaving a room
    // then gives Lumo_ErrState and not Lumo_ErrNotConnected.
    auto& rooms = e.state.rooms;
    auto it = std::find(rooms.begin(), rooms.end(), room);
    if (it == rooms.end()) {
        return Lumo_ErrState;
    }
    rooms.erase(it);
    return Lumo_Ok;
}

// ---- Players ----

void* Lumo_playerCreate(unsigned int userId, int* inOut, void* window, void* window2,
                        Lumo_PlayerCallback callback, char* audioDevice)
{
    Engine& e = engine();
    std::lock_guard<std::mutex> lock(e.mutex);
    record(e, "Lumo_playerCreate",
           {std::to_string(userId), inOut ? std::to_string(*inOut) : "null",
            window ? "window" : "null", window2 ? "window" : "null", callback ? "callback" : "null",
            text(audioDevice)});
    // The result is a handle, so a scripted failure and an uninitialised engine both come out as
    // null and the scripted code is lost. A missing connection is no obstacle here;
    // Lumo_playerStart checks for it.
    if (scriptedFailure(e, "Lumo_playerCreate") || !e.state.initialised) {
        return nullptr;
    }
    Entry entry;
    entry.kind = HandleKind::Player;
    entry.player.userId = userId;
    // The value is only read, with 0 standing in for a null pointer. Lumo_hostCreate, by contrast,
    // also writes to its inOut.
    entry.player.inOutValue = inOut ? *inOut : 0;
    entry.player.window = window;
    entry.player.window2 = window2;
    // Null is stored as an empty string, so the kept state does not tell the two apart; the call
    // list does.
    entry.player.audioDevice = audioDevice ? audioDevice : "";
    entry.playerCallback = callback;
    return newHandle(e, std::move(entry));
}

int Lumo_playerStart(void* player)
{
    // The casts give each return in the lambda the type int. A lambda without a declared return
    // type needs all its returns to agree, and onHandle returns int.
    return onHandle("Lumo_playerStart", player, HandleKind::Player, {}, [](Engine& e, Entry& p) {
        if (!e.state.connected) {
            return static_cast<int>(Lumo_ErrNotConnected);
        }
        p.player.started = true;
        return static_cast<int>(Lumo_Ok);
    });
}

// Clears audio and video together with the started flag, so neither stays on in a stopped player.
// After a new start both have to be switched on again. Volume and recording names are kept.
int Lumo_playerStop(void* player)
{
    return onHandle("Lumo_playerStop", player, HandleKind::Player, {}, [](Engine&, Entry& p) {
        p.player.started = p.player.audioOn = p.player.videoOn = false;
        return static_cast<int>(Lumo_Ok);
    });
}

namespace {
// Sets the PlayerState flag chosen by the member pointer, so the four audio and video functions
// share one rule: switching on needs a started player and otherwise gives Lumo_ErrState, while
// switching off is accepted at any time.
int switchPlayer(const char* name, void* player, bool PlayerState::*flag, bool on)
{
    return onHandle(name, player, HandleKind::Player, {}, [flag, on](Engine&, Entry& p) {
        if (on && !p.player.started) {
            return static_cast<int>(Lumo_ErrState);
        }
        p.player.*flag = on;
        return static_cast<int>(Lumo_Ok);
    });
}
} // namespace

int Lumo_playerStartAudio(void* player)
{
    return switchPlayer("Lumo_playerStartAudio", player, &PlayerState::audioOn, true);
}

int Lumo_playerStopAudio(void* player)
{
    return switchPlayer("Lumo_playerStopAudio", player, &PlayerState::audioOn, false);
}

int Lumo_playerStartVideo(void* player)
{
    return switchPlayer("Lumo_playerStartVideo", player, &PlayerState::videoOn, true);
}

int Lumo_playerStopVideo(void* player)
{
    return switchPlayer("Lumo_playerStopVideo", player, &PlayerState::videoOn, false);
}

// Changes nothing in the player; its effect is the recorded call and the usual checks of engine
// and handle.
int Lumo_playerDump(void* player)
{
    return onHandle("Lumo_playerDump", player, HandleKind::Player, {},
                    [](Engine&, Entry&) { return static_cast<int>(Lumo_Ok); });
}

namespace {
// Keeps the file name in the chosen slot and creates no file. A filled slot stands for a running
// recording, and a second start simply replaces the name. The player need not be started.
int startRecording(const char* name, void* player, char* file, std::string PlayerState::*slot)
{
    return onHandle(name, player, HandleKind::Player, {text(file)},
                    [file, slot](Engine&, Entry& p) {
                        // An empty name is refused as well as null, because an empty slot is what
                        // stopRecording leaves behind.
                        if (!file || !*file) {
                            return static_cast<int>(Lumo_ErrBadArgument);
                        }
                        p.player.*slot = file;
                        return static_cast<int>(Lumo_Ok);
                    });
}

// Empties the slot and succeeds even if no recording was running.
int stopRecording(const char* name, void* player, std::string PlayerState::*slot)
{
    return onHandle(name, player, HandleKind::Player, {}, [slot](Engine&, Entry& p) {
        (p.player.*slot).clear();
        return static_cast<int>(Lumo_Ok);
    });
}
} // namespace

int Lumo_playerStartMp3(void* player, char* file)
{
    return startRecording("Lumo_playerStartMp3", player, file, &PlayerState::mp3File);
}

int Lumo_playerStopMp3(void* player)
{
    return stopRecording("Lumo_playerStopMp3", player, &PlayerState::mp3File);
}

int Lumo_playerStartMp4(void* player, char* file)
{
    return startRecording("Lumo_playerStartMp4", player, file, &PlayerState::mp4File);
}

int Lumo_playerStopMp4(void* player)
{
    return stopRecording("Lumo_playerStopMp4", player, &PlayerState::mp4File);
}

int Lumo_playerDestroy(void* player)
{
    return onHandle("Lumo_playerDestroy", player, HandleKind::Player, {},
                    [player](Engine& e, Entry&) {
                        // The entry is destroyed by this erase, which is why the lambda captures
                        // the handle and leaves its entry parameter unnamed.
                        e.handles.erase(reinterpret_cast<std::uintptr_t>(player));
                        return static_cast<int>(Lumo_Ok);
                    });
}

int Lumo_playerSetVolume(void* player, int volume)
{
    return onHandle("Lumo_playerSetVolume", player, HandleKind::Player, {std::to_string(volume)},
                    [volume](Engine&, Entry& p) {
                        // Both ends are allowed, so 0 and 100 pass and 101 is refused. A refused
                        // value leaves the old volume in place.
                        if (volume < 0 || volume > 100) {
                            return static_cast<int>(Lumo_ErrBadArgument);
                        }
                        p.player.volume = volume;
                        return static_cast<int>(Lumo_Ok);
                    });
}

int Lumo_playerGetVolume(void* player)
{
    // Stays -1 when onHandle stops early, so any failure reads as -1, a value the setter never
    // stores. Capturing by reference is fine because the lambda runs before onHandle returns.
    int volume = -1;
    onHandle("Lumo_playerGetVolume", player, HandleKind::Player, {}, [&volume](Engine&, Entry& p) {
        volume = p.player.volume;
        return static_cast<int>(Lumo_Ok);
    });
    return volume;
}

int Lumo_playerSetConnectMic(void* player, int on)
{
    return onHandle("Lumo_playerSetConnectMic", player, HandleKind::Player, {std::to_string(on)},
                    [on](Engine&, Entry& p) {
                        // Kept as the integer given, not reduced to 0 or 1.
                        p.player.connectMic = on;
                        return static_cast<int>(Lumo_Ok);
                    });
}

int Lumo_playerReport(void* player, char* pathPrefix)
{
    // Filled by the lambda under the lock, so that the file work can follow after onHandle has
    // released it.
    std::string prefix;
    const int result = onHandle("Lumo_playerReport", player, HandleKind::Player, {text(pathPrefix)},
                                [&](Engine&, Entry&) {
                                    if (!pathPrefix || !*pathPrefix) {
                                        return static_cast<int>(Lumo_ErrBadArgument);
                                    }
                                    prefix = pathPrefix;
                                    return static_cast<int>(Lumo_Ok);
                                });
    if (result != Lumo_Ok) {
        return result;
    }
    // Files are written without the engine's lock.
    std::ofstream picture(prefix + "picture.png", std::ios::binary | std::ios::trunc);
    picture.write(reinterpret_cast<const char*>(kEvidencePicture), sizeof kEvidencePicture);
    // The prefix is joined to the file name with no separator: a prefix ending in "Report_9_"
    // gives "Report_9_voice.mp3". A folder therefore needs its own closing slash. Truncation
    // replaces a file left by an earlier report.
    std::ofstream voice(prefix + "voice.mp3", std::ios::binary | std::ios::trunc);
    voice.write(reinterpret_cast<const char*>(kEvidenceVoiceHeader), sizeof kEvidenceVoiceHeader);
    // With the 4 header bytes this makes a file of 4 + 413 = 417 bytes.
    const std::string silence(413, '\0');
    voice.write(silence.data(), static_cast<std::streamsize>(silence.size()));
    // A stream that could not open its file has its fail bit set, so one bad path is enough for
    // Lumo_ErrFile. The other file is still attempted and may remain on disk.
    return picture.good() && voice.good() ? Lumo_Ok : Lumo_ErrFile;
}

// ---- Host ----

void* Lumo_hostCreate(void* window, char* videoDevice, char* audioDevice, int* inOut, int mode)
{
    Engine& e = engine();
    std::lock_guard<std::mutex> lock(e.mutex);
    // Must run before the value behind inOut is overwritten below, so that the list shows what the
    // caller passed in.
    record(e, "Lumo_hostCreate",
           {window ? "window" : "null", text(videoDevice), text(audioDevice),
            inOut ? std::to_string(*inOut) : "null", std::to_string(mode)});
    if (scriptedFailure(e, "Lumo_hostCreate") || !e.state.initialised) {
        return nullptr;
    }
    Entry entry;
    entry.kind = HandleKind::Host;
    entry.host.window = window;
    entry.host.videoDevice = videoDevice ? videoDevice : "";
    entry.host.audioDevice = audioDevice ? audioDevice : "";
    // Saved before the write that follows. With -1 passed in and a creation value of 55, the host
    // keeps -1 and the caller gets 55. When creation fails, the caller's value is left untouched.
    entry.host.inOutBefore = inOut ? *inOut : 0;
    entry.host.mode = mode;
    if (inOut) {
        *inOut = e.hostCreateValue;
    }
    return newHandle(e, std::move(entry));
}

int Lumo_hostStart(void* host)
{
    return onHandle("Lumo_hostStart", host, HandleKind::Host, {}, [](Engine& e, Entry& h) {
        if (!e.state.connected) {
            return static_cast<int>(Lumo_ErrNotConnected);
        }
        h.host.started = true;
        return static_cast<int>(Lumo_Ok);
    });
}

// Preview is left as it was; only started, audio and video are cleared.
int Lumo_hostStop(void* host)
{
    return onHandle("Lumo_hostStop", host, HandleKind::Host, {}, [](Engine&, Entry& h) {
        h.host.started = h.host.audioOn = h.host.videoOn = false;
        return static_cast<int>(Lumo_Ok);
    });
}

namespace {
// Unlike switchPlayer this does not ask for a started host, so audio, video and preview can be
// switched on beforehand.
int switchHost(const char* name, void* host, bool HostState::*flag, bool on)
{
    return onHandle(name, host, HandleKind::Host, {}, [flag, on](Engine&, Entry& h) {
        h.host.*flag = on;
        return static_cast<int>(Lumo_Ok);
    });
}
} // namespace

int Lumo_hostStartAudio(void* host)
{
    return switchHost("Lumo_hostStartAudio", host, &HostState::audioOn, true);
}

int Lumo_hostStopAudio(void* host)
{
    return switchHost("Lumo_hostStopAudio", host, &HostState::audioOn, false);
}

int Lumo_hostStartVideo(void* host)
{
    return switchHost("Lumo_hostStartVideo", host, &HostState::videoOn, true);
}

int Lumo_hostStopVideo(void* host)
{
    return switchHost("Lumo_hostStopVideo", host, &HostState::videoOn, false);
}

int Lumo_hostStartPreview(void* host)
{
    return switchHost("Lumo_hostStartPreview", host, &HostState::previewOn, true);
}

int Lumo_hostStopPreview(void* host)
{
    return switchHost("Lumo_hostStopPreview", host, &HostState::previewOn, false);
}

int Lumo_hostSetConnectMic(void* host, int on)
{
    return onHandle("Lumo_hostSetConnectMic", host, HandleKind::Host, {std::to_string(on)},
                    [on](Engine&, Entry& h) {
                        h.host.connectMic = on;
                        return static_cast<int>(Lumo_Ok);
                    });
}

int Lumo_hosterSetVolume(void* host, int volume)
{
    return onHandle("Lumo_hosterSetVolume", host, HandleKind::Host, {std::to_string(volume)},
                    [volume](Engine&, Entry& h) {
                        // Stored as given, without the 0 to 100 check that the player's volume
                        // has.
                        h.host.volume = volume;
                        return static_cast<int>(Lumo_Ok);
                    });
}

int Lumo_hosterGetVolume(void* host)
{
    int volume = -1;
    onHandle("Lumo_hosterGetVolume", host, HandleKind::Host, {}, [&volume](Engine&, Entry& h) {
        volume = h.host.volume;
        return static_cast<int>(Lumo_Ok);
    });
    return volume;
}

// The flag appears in the call list but has no influence on what is destroyed.
int Lumo_hostDestroy(void* host, int flag)
{
    return onHandle("Lumo_hostDestroy", host, HandleKind::Host, {std::to_string(flag)},
                    [host](Engine& e, Entry&) {
                        e.handles.erase(reinterpret_cast<std::uintptr_t>(host));
                        return static_cast<int>(Lumo_Ok);
                    });
}

// ---- Group chat ----

void* Lumo_groupChatCreate(Lumo_StartSpeakCallback startSpeak, Lumo_StopSpeakCallback stopSpeak,
                           void* window)
{
    Engine& e = engine();
    std::lock_guard<std::mutex> lock(e.mutex);
    record(e, "Lumo_groupChatCreate",
           {startSpeak ? "callback" : "null", stopSpeak ? "callback" : "null",
            window ? "window" : "null"});
    if (scriptedFailure(e, "Lumo_groupChatCreate") || !e.state.initialised) {
        return nullptr;
    }
    Entry entry;
    entry.kind = HandleKind::Chat;
    entry.chat.window = window;
    // Either callback may be null. They are kept on the entry itself, beside the chat state and
    // not inside it.
    entry.startSpeak = startSpeak;
    entry.stopSpeak = stopSpeak;
    return newHandle(e, std::move(entry));
}

// Marks only this chat as being in a room. It takes no room number and neither reads nor changes
// the engine's list of rooms.
int Lumo_groupChatEnterRoom(void* chat)
{
    return onHandle("Lumo_groupChatEnterRoom", chat, HandleKind::Chat, {}, [](Engine& e, Entry& c) {
        if (!e.state.connected) {
            return static_cast<int>(Lumo_ErrNotConnected);
        }
        c.chat.inRoom = true;
        return static_cast<int>(Lumo_Ok);
    });
}

// Leaving also ends speaking, but the speaker stays created, so Lumo_groupChatStartSpeaker can be
// called again without a new one.
int Lumo_groupChatLeaveRoom(void* chat)
{
    return onHandle("Lumo_groupChatLeaveRoom", chat, HandleKind::Chat, {}, [](Engine&, Entry& c) {
        c.chat.inRoom = false;
        c.chat.speaking = false;
        return static_cast<int>(Lumo_Ok);
    });
}

int Lumo_groupChatDestroy(void* chat)
{
    return onHandle("Lumo_groupChatDestroy", chat, HandleKind::Chat, {}, [chat](Engine& e, Entry&) {
        e.handles.erase(reinterpret_cast<std::uintptr_t>(chat));
        return static_cast<int>(Lumo_Ok);
    });
}

int Lumo_groupChatCreateSpeaker(void* chat, char* device)
{
    return onHandle("Lumo_groupChatCreateSpeaker", chat, HandleKind::Chat, {text(device)},
                    [device](Engine&, Entry& c) {
                        // Only null is refused; an empty device name is accepted. A second call
                        // replaces the device name.
                        if (!device) {
                            return static_cast<int>(Lumo_ErrBadArgument);
                        }
                        c.chat.speakerCreated = true;
                        c.chat.speakerDevice = device;
                        return static_cast<int>(Lumo_Ok);
                    });
}

int Lumo_groupChatStartSpeaker(void* chat)
{
    return onHandle("Lumo_groupChatStartSpeaker", chat, HandleKind::Chat, {},
                    [](Engine&, Entry& c) {
                        // Speaking needs a created speaker, but being in the room is not checked.
                        if (!c.chat.speakerCreated) {
                            return static_cast<int>(Lumo_ErrState);
                        }
                        c.chat.speaking = true;
                        return static_cast<int>(Lumo_Ok);
                    });
}

int Lumo_groupChatStopSpeaker(void* chat)
{
    return onHandle("Lumo_groupChatStopSpeaker", chat, HandleKind::Chat, {}, [](Engine&, Entry& c) {
        c.chat.speaking = false;
        return static_cast<int>(Lumo_Ok);
    });
}

// Clears the speaker and the speaking flag together, so a chat is not left speaking without a
// speaker. It succeeds even if there was none.
int Lumo_groupChatDestroySpeaker(void* chat)
{
    return onHandle("Lumo_groupChatDestroySpeaker", chat, HandleKind::Chat, {},
                    [](Engine&, Entry& c) {
                        c.chat.speakerCreated = false;
                        c.chat.speaking = false;
                        c.chat.speakerDevice.clear();
                        return static_cast<int>(Lumo_Ok);
                    });
}

// ---- Devices ----

int Lumo_getVideoDeviceList(char** names, int count, int size)
{
    return deviceList("Lumo_getVideoDeviceList", DeviceKind::Video, names, count, size);
}

int Lumo_getAudioMicDeviceList(char** names, int count, int size)
{
    return deviceList("Lumo_getAudioMicDeviceList", DeviceKind::Microphone, names, count, size);
}

int Lumo_getAudioSpeakerDeviceList(char** names, int count, int size)
{
    return deviceList("Lumo_getAudioSpeakerDeviceList", DeviceKind::Speaker, names, count, size);
}

} // namespace playerapi::detail::modelfn
