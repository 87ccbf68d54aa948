#pragma once

// The one object through which the play window library drives the media
// engine (PlayerApi). Almost every method calls one engine function with the
// caller's arguments; on success it logs a line to "LumoInterface.txt", on
// failure it raises the method's audio/video state code through
// DataIntActGlobalSignal::SetVedioAndAudioState and writes a debug line, and
// it answers true or false. Flags and handles kept here make repeated calls
// harmless (starting a started host does nothing) and let the room's
// teardown find the stored players.
//
// Threads: the GUI thread calls most methods; the reconnect thread calls the
// connection methods; the engine calls NetBroken and Operate_Callback on its
// own threads. Every engine call and every change of the kept state is made
// under one process-wide engine lock, which is never held while a signal is
// emitted or a log line is written.

#include "PlayViewExport.h"
#include "PlayerApi.h"

class threadReconnectAV;
struct AudioAndVideoControlTestAccess;

class PLAYVIEW_EXPORT AudioAndVideoControl
{
public:
    // The singleton, or null while the engine cannot be initialised (every
    // call then tries again and raises code 1). Made once, also when two
    // threads ask together.
    static AudioAndVideoControl* CreateInstance();

    // Device lists: `list` receives an array of `count` names allocated with
    // malloc (each name a 512-byte buffer); the caller releases them with
    // FreeDeviceList. Always true.
    bool GetVideoDeviceList(char**& list, int& count);
    bool GetAudioMicDeviceList(char**& list, int& count);
    bool GetAudioSpeakerDeviceList(char**& list, int& count);
    static void FreeDeviceList(char** list, int count);

    // Stored values (no engine call, no log).
    void* GetPlayer();
    void* GetHost();
    void SetPlayer(void* player);
    void SetHost(void* host);
    void SetPlayer_Conncter(void* player);
    int GetFpsStorage();
    void SetFpsStorage(int value);

    // Handle lines to "Player.txt".
    void PrintLog(void* handle, const char* name);
    void PrintLog(void* handle, const char* name, void* other);

    // Lumo_destroy's result; the singleton stays.
    int Destroy();

    bool GroupChatMaskoffSomebody(int);
    bool GroupChatMaskonSomebody(int);

    // ---- Connection and room ----
    // A failure raises code 2.
    bool ConnectAVServer(unsigned int userId, char* address, unsigned int port);
    // A later try of the reconnect thread, which tries once a second for as
    // long as the server stays away: its failure goes to the debug output
    // only, the outage having been reported by the thread's first try.
    bool RetryConnectAVServer(unsigned int userId, char* address, unsigned int port);
    bool EnterRoom(int room);
    // Leaving a room that the engine is not in (its media was never
    // connected, or the connection holding it is gone) leaves nothing and
    // fails nothing: true, without a state code.
    bool LeaveRoom(int room);
    bool ServerClose();

    // ---- Players ----
    // A player that cannot start because there is no media connection
    // answers false without a state code: the connection is what is missing,
    // and its attempt reports that.
    void* PlayerCreate(unsigned int userId, int* inOut, void* window, void* window2,
                       char* audioDevice);
    bool PlayerStart(void* player);
    bool PlayerStartAudio(void* player);
    bool PlayerStartVideo(void* player);
    bool PlayerStopAudio(void* player);
    bool PlayerStopVideo(void* player);
    bool PlayerStop(void* player);
    bool PlayerDump(void* player);
    bool PlayerSetVolume(void* player, int volume);
    int PlayerGetVolume(void* player);
    bool PlayerReport(void* player, char* pathPrefix);
    bool PlayerStartMp3(void* player, char* path);
    bool PlayerStopMp3(void* player);
    bool PlayerStartMp4(void* player, char* path);
    bool PlayerStopMp4(void* player);
    bool PlayerDestroy(void* player);
    bool PlayerSetConnectMic(int on);
    bool PlayerSetConnectMic(void* player, int on);
    bool PlayerConnecterSetConnectMic(int on);

    // ---- Host (the own camera and microphone) ----
    void* HostCreate(void* window, char* videoDevice, char* audioDevice, int* inOut, int mode);
    bool HostStart(void* host);
    bool HostStop(void* host);
    bool HostStartAudio(void* host);
    bool HostStopAudio(void* host);
    bool HostStartVideo(void* host);
    bool HostStopVideo(void* host);
    bool HostStartPreview(void* host);
    bool HostStopPreview(void* host);
    bool HostSetConnectMic(int on);
    bool HostSetConnectMic(void* host, int on);
    int HosterSetVolume(void* host, int volume);
    int HosterGetVolume(void* host);
    bool HostDestroy(void* host, int flag);

    // ---- Group chat ----
    void GroupChatCreate(Lumo_StartSpeakCallback startSpeak, Lumo_StopSpeakCallback stopSpeak,
                         void* window);
    bool GroupChatEnterRoom();
    bool GroupChatLeaveRoom();
    bool GroupChatDestroy();
    bool GroupChatCreateSpeaker(void* device);
    bool GroupChatStartSpeaker();
    bool GroupChatStopSpeaker();
    bool GroupChatDestroySpeaker();

    // ---- Media reconnect triggers ----
    // The whole reconnect on the caller's thread (the core's AV_ReConnectSever).
    static void ReConnAVServer();
    // Starts the reconnect thread unless it runs.
    static void ReConnAVServerInThread();
    // Posts the reconnect to the core's thread.
    static void PostReConnAVServer();
    // Asks the reconnect thread to end and waits for it. Events posted to the
    // calling thread are delivered meanwhile, so that the thread's blocking
    // requests to the GUI thread can complete. Called at shutdown.
    static void StopReconnectThread();

    static threadReconnectAV* m_pReconnectAVThread;

private:
    AudioAndVideoControl();
    ~AudioAndVideoControl();
    AudioAndVideoControl(const AudioAndVideoControl&) = delete;
    AudioAndVideoControl& operator=(const AudioAndVideoControl&) = delete;

    static void NetBroken();
    static void Operate_Callback(int, void*, int code);

    // One engine call's outcome: the success line, or the state code and the
    // debug text. Never called with the engine lock held.
    static bool finishCall(int result, const char* method, const char* function, int code,
                           const char* failureText, int line);
    bool connectServer(unsigned int userId, char* address, unsigned int port, bool report);
    bool switchHost(bool AudioAndVideoControl::*flag, bool wanted, bool resultWhenAlready,
                    void* host, int (*call)(void*), const char* method, const char* function,
                    const char* handleName, int code, const char* failureText, int line);
    bool connectMic(void* player, int on, bool host, const char* method, const char* function,
                    const char* handleName, int line);

    bool m_connected = false;
    int m_fpsStorage = -1;
    bool m_speaking = false;
    bool m_groupChatCreated = false;
    void* m_groupChat = nullptr;
    void* m_hostContext = nullptr;
    bool m_hostCreated = false;
    bool m_hostStarted = false;
    bool m_previewOn = false;
    bool m_hostVideoOn = false;
    bool m_hostAudioOn = false;
    void* m_player = nullptr;
    void* m_host = nullptr;
    void* m_player_Conncter = nullptr;

    static AudioAndVideoControl* m_PThis;

    friend struct AudioAndVideoControlTestAccess;
};
