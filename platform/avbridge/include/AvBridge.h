#pragma once

// The process's relay of audio/video commands between libraries.
//
// The room panel registers one handler (a plain function) per command; a
// later registration of the same command replaces the earlier one, and
// registering null removes it. Other libraries post commands; a posted
// command calls the registered handler at once, on the posting thread, with
// the posted arguments, and does nothing when no handler is registered -
// except a volume (SetPlayVol, SetHostVol): the last one posted while no
// handler was registered is handed to the next handler of its command when
// it registers (on the registering thread), so that the start volumes the
// tool bar posts when it is built are not lost.
// Handlers are called without any lock of the relay held, so a handler may
// post further commands. Any thread may register and post.
//
// The current audio device name is kept here as well: SetAudioDevice stores
// it and GetAudioDevice returns it.

#include "AvBridgeExport.h"

#include <QtGlobal>

#include <memory>

typedef void (*AvBridgeVoidFun)();
typedef void (*AvBridgeIntFun)(int);
typedef void (*AvBridgePlayWndFun)(quint64 userId, bool show);

class AVBRIDGE_EXPORT AvBridge
{
public:
    // The one relay; never null here (the relay is part of every process).
    static AvBridge* CreateInstance();

    AvBridge(const AvBridge&) = delete;
    AvBridge& operator=(const AvBridge&) = delete;

    // ---- Registration (the room panel) ----
    void RegisterHostUpMacCallCack(AvBridgeIntFun handler);
    void RegisterHostDownMacCallCack(AvBridgeVoidFun handler);
    void RegisterPlayWndControl(AvBridgePlayWndFun handler);
    void RegisterAllPlayWndDown(AvBridgeVoidFun handler);
    void RegisterStartSpeak(AvBridgeVoidFun handler);
    void RegisterStopSpeak(AvBridgeVoidFun handler);
    void RegisterSetPlayVol(AvBridgeIntFun handler);
    void RegisterSetHostVol(AvBridgeIntFun handler);
    void RegisterStartAudio(AvBridgeVoidFun handler);
    void RegisterStopAudio(AvBridgeVoidFun handler);
    void RegisterConnctFlag(AvBridgeIntFun handler);

    // ---- Commands ----
    // The own user goes on the microphone as host (the low 32 bits of the id).
    void HostUpMac(int userId);
    // The own user leaves the microphone.
    void HostDownMac();
    // Opens (true) or closes (false) one user's play window.
    void PlayWndControl(quint64 userId, bool show);
    // Closes every play window.
    void AllPlayWndDown();
    // Starts and stops speaking into the group chat.
    void StartSpeak();
    void StopSpeak();
    // Play volume 0 to 100; host (microphone) volume 0 to 65535.
    void SetPlayVol(int volume);
    void SetHostVol(int volume);
    // Starts and stops sending the own voice.
    void StartAudio();
    void StopAudio();
    // A link microphone was cancelled (the low 32 bits of the partner's id,
    // 0 when there is none).
    void SetConnectMicFlag(int flag);

    // ---- The current audio device ----
    // Stores a copy of the NUL-terminated local 8-bit name (null stores "").
    void SetAudioDevice(const char* name);
    // The current name, NUL-terminated; owned by the relay and valid for the
    // life of the process, also after a later SetAudioDevice.
    const char* GetAudioDevice() const;

private:
    AvBridge();
    ~AvBridge();

    struct State;
    std::unique_ptr<State> m_state;
};
