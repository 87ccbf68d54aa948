// The engine wrapper: the singleton, the connection and room calls, the
// players, the device lists, the handle lines and the player callback.
// Host and group chat calls: AudioAndVideoControl_Host.cpp; the reconnect
// triggers: AudioAndVideoControl_Reconnect.cpp.

#include "AudioAndVideoControl.h"

#include "ControlLog.h"
#include "PlayViewDetail.h"
#include "ShowDataManager.h"

#include <QString>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

using playview::detail::controlLog;
using playview::detail::engineMutex;
using playview::detail::interfaceLine;

namespace {

// A function-local static is built on first use, and the language makes that step thread-safe. It
// is separate from engineMutex because CreateInstance takes engineMutex while holding this one;
// code needing both must keep that order.
std::mutex& creationMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The success (or failure) text of a method: "AudioAndVideoControl::<method>():<function>成功."
QString resultText(const char* method, const char* function, bool ok)
{
    // The three-argument form of arg() fills the markers in one pass, so a percent sign in an
    // inserted name is not taken for a marker.
    return QStringLiteral("AudioAndVideoControl::%1():%2%3")
        .arg(QLatin1String(method), QLatin1String(function),
             ok ? QStringLiteral("成功.") : QStringLiteral("失败."));
}

using DeviceListFn = int (*)(char**, int, int);

// Works in two engine calls: the first, without a buffer, asks for the number of devices, and the
// second fills the names. The caller owns the result and gives it back through FreeDeviceList.
bool deviceList(DeviceListFn function, char**& list, int& count)
{
    constexpr int kNameSize = 512;
    int n = 0;
    {
        std::lock_guard<std::mutex> lock(engineMutex());
        n = function(nullptr, 0, 0);
    }
    if (n < 0) {
        n = 0; // a negative count from the engine means no devices
    }
    count = n;
    // One slot more than needed, zeroed, so the list ends in a null pointer and is not a zero-size
    // allocation when there are no devices. With n = 2 there are three slots and list[2] is null.
    list = static_cast<char**>(std::calloc(static_cast<std::size_t>(n) + 1, sizeof(char*)));
    // Without memory the caller gets a null list and a count of 0, which FreeDeviceList accepts.
    if (!list) {
        count = 0;
        return true;
    }
    for (int i = 0; i < n; ++i) {
        list[i] = static_cast<char*>(std::calloc(kNameSize, 1));
    }
    // The mutex was free during the allocations, so the devices may have changed since the count.
    // The engine is therefore told how many slots there are and how long each one is.
    std::lock_guard<std::mutex> lock(engineMutex());
    function(list, n, kNameSize);
    return true;
}

} // namespace

AudioAndVideoControl* AudioAndVideoControl::m_PThis = nullptr;

AudioAndVideoControl::AudioAndVideoControl() = default;

AudioAndVideoControl::~AudioAndVideoControl()
{
    std::lock_guard<std::mutex> lock(engineMutex());
    Lumo_destroy();
}

// Creates the wrapper on the first call that can initialise the engine and returns the same
// pointer afterwards. A failed Lumo_init leaves m_PThis null, so the next call tries again.
// Callers must therefore check for null each time until one call has succeeded.
AudioAndVideoControl* AudioAndVideoControl::CreateInstance()
{
    {
        // Held over both the test and the creation, so two threads arriving together cannot both
        // initialise the engine.
        std::lock_guard<std::mutex> creation(creationMutex());
        if (m_PThis) {
            return m_PThis;
        }
        int result = 0;
        {
            std::lock_guard<std::mutex> lock(engineMutex());
            result = Lumo_init(32, &AudioAndVideoControl::NetBroken);
        }
        if (result == 0) {
            // The wrapper lives until the process ends: engine threads and the
            // reconnect thread may reach it at any time.
            m_PThis = new AudioAndVideoControl();
            return m_PThis;
        }
    }
    // Raised after both mutexes are released, so code reacting to the state may call
    // CreateInstance again without waiting on a lock this thread holds.
    playview::detail::raiseStateCode(1);
    return nullptr;
}

void AudioAndVideoControl::NetBroken() {}

// Starts a server restart after a player creation error. Every call that finds the manager is
// logged, but only one that reads 0 from the counter and carries code -1 goes on: 0 with -1 waits
// and restarts, while 1 with -1, or 0 with another code, ends after the log line.
void AudioAndVideoControl::Operate_Callback(int, void*, int code)
{
    // One step that never creates the manager: this runs on an engine thread,
    // which must not wait for the GUI thread (the GUI thread may be waiting
    // for the engine). The host destroys the engine before the manager.
    ShowDataManager* data = ShowDataManager::existingInstance();
    if (!data) {
        return;
    }
    const int before = playview::detail::testAndSetOnce(data->m_nOperateCallbackCount);
    controlLog(
        QStringLiteral("ReConnectLog.txt"),
        QStringLiteral(" AudioAndVideoControl::Operate_Callback:Lumo_playerCreate失败后，进入"
                       "Operate_Callback，OperateCallbackCount=%1")
            .arg(before),
        __LINE__);
    if (before != 0 || code != -1) {
        return;
    }
    // The wait blocks the calling thread, and this function holds no mutex meanwhile, so other
    // engine calls are not held up by a lock taken here.
    std::this_thread::sleep_for(
        std::chrono::milliseconds(playview::detail::timing().callbackRestartDelayMs.load()));
    // Fetched again because the manager may have gone during the wait; the earlier pointer must
    // not be used after it.
    data = ShowDataManager::existingInstance();
    if (!data) {
        return;
    }
    data->RestartAVServer();
    controlLog(QStringLiteral("ReConnectLog.txt"),
               QStringLiteral(" AudioAndVideoControl::Operate_Callback:Lumo_playerCreate失败后，"
                              "RestartAVServer重连OperateCallbackCount=%1")
                   .arg(1),
               __LINE__);
}

// Common end of the engine calls. Zero is success and writes an interface line; any other result
// raises the state code given by the caller and writes the failure text with the result to the
// debug output. The code tells which call failed: EnterRoom passes 3 and LeaveRoom passes 4.
// Callers release engineMutex first, so neither logging nor state handling runs under it.
bool AudioAndVideoControl::finishCall(int result, const char* method, const char* function,
                                      int code, const char* failureText, int line)
{
    if (result == 0) {
        // A null method name suppresses the success line; ServerClose uses this.
        if (method) {
            interfaceLine(resultText(method, function, true), line);
        }
        return true;
    }
    playview::detail::raiseStateCode(static_cast<unsigned long long>(code));
    const int error = errno;
    playview::detail::debugOutput(QStringLiteral("%1,libret = %2, err = %3")
                                      .arg(QString::fromUtf8(failureText))
                                      .arg(result)
                                      .arg(error));
    return false;
}

// ---- Device lists ----

bool AudioAndVideoControl::GetVideoDeviceList(char**& list, int& count)
{
    // The names belong to the caller, who must release them with FreeDeviceList and the same
    // count.
    return deviceList(&Lumo_getVideoDeviceList, list, count);
}

bool AudioAndVideoControl::GetAudioMicDeviceList(char**& list, int& count)
{
    return deviceList(&Lumo_getAudioMicDeviceList, list, count);
}

bool AudioAndVideoControl::GetAudioSpeakerDeviceList(char**& list, int& count)
{
    return deviceList(&Lumo_getAudioSpeakerDeviceList, list, count);
}

// Counterpart of deviceList, which allocates with calloc, so the memory must go back through free
// and not delete. The count must be the one returned with the list, or names are leaked or read
// past the end.
void AudioAndVideoControl::FreeDeviceList(char** list, int count)
{
    if (!list) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        std::free(list[i]);
    }
    std::free(list);
}

// ---- Stored values ----

void* AudioAndVideoControl::GetPlayer()
{
    // The stored handles share engineMutex with the engine calls, so this waits while another
    // thread is inside the engine and must not be called with that mutex held. The lock covers
    // only the read; it does not keep the player alive after the return.
    std::lock_guard<std::mutex> lock(engineMutex());
    return m_player;
}

void* AudioAndVideoControl::GetHost()
{
    std::lock_guard<std::mutex> lock(engineMutex());
    return m_host;
}

// Only stores the pointer. A handle stored earlier is not destroyed, so its holder must pass it to
// PlayerDestroy.
void AudioAndVideoControl::SetPlayer(void* player)
{
    std::lock_guard<std::mutex> lock(engineMutex());
    m_player = player;
}

void AudioAndVideoControl::SetHost(void* host)
{
    std::lock_guard<std::mutex> lock(engineMutex());
    m_host = host;
}

// Stores the link partner's player, which PlayerConnecterSetConnectMic uses and PlayerDestroy
// forgets.
void AudioAndVideoControl::SetPlayer_Conncter(void* player)
{
    std::lock_guard<std::mutex> lock(engineMutex());
    m_player_Conncter = player;
}

int AudioAndVideoControl::GetFpsStorage()
{
    std::lock_guard<std::mutex> lock(engineMutex());
    return m_fpsStorage;
}

void AudioAndVideoControl::SetFpsStorage(int value)
{
    std::lock_guard<std::mutex> lock(engineMutex());
    m_fpsStorage = value;
}

// Writes the handle's address so that the calls made on one player can be matched across the log.
// The handle is printed and not dereferenced, so null or an already destroyed handle may be
// passed.
void AudioAndVideoControl::PrintLog(void* handle, const char* name)
{
    const QString formatted = QString::asprintf("--%s-- address [0x%p]", name, handle);
    controlLog(
        QStringLiteral("Player.txt"),
        QStringLiteral("AudioAndVideoControl::%1 :%2.").arg(QString::fromUtf8(name), formatted),
        __LINE__);
}

void AudioAndVideoControl::PrintLog(void* handle, const char* name, void* other)
{
    const QString formatted =
        QString::asprintf("--%s-- address [0x%p]--[0x%p]", name, handle, other);
    controlLog(
        QStringLiteral("Player.txt"),
        QStringLiteral("AudioAndVideoControl::%1 :%2.").arg(QString::fromUtf8(name), formatted),
        __LINE__);
}

int AudioAndVideoControl::Destroy()
{
    std::lock_guard<std::mutex> lock(engineMutex());
    return Lumo_destroy();
}

bool AudioAndVideoControl::GroupChatMaskoffSomebody(int)
{
    return true;
}

bool AudioAndVideoControl::GroupChatMaskonSomebody(int)
{
    return true;
}

// ---- Connection and room ----

bool AudioAndVideoControl::ConnectAVServer(unsigned int userId, char* address, unsigned int port)
{
    // The two public forms differ only in the last argument: this one raises state code 2 when the
    // connection fails, while RetryConnectAVServer keeps the failure in the debug output.
    return connectServer(userId, address, port, true);
}

bool AudioAndVideoControl::RetryConnectAVServer(unsigned int userId, char* address,
                                                unsigned int port)
{
    return connectServer(userId, address, port, false);
}

bool AudioAndVideoControl::connectServer(unsigned int userId, char* address, unsigned int port,
                                         bool report)
{
    int result = 0;
    {
        std::lock_guard<std::mutex> lock(engineMutex());
        result = Lumo_serverConnect(userId, address, port);
        if (result == 0) {
            // Set under the same lock as the call, so no thread holding engineMutex can see the
            // connection made but the flag still unset.
            m_connected = true;
        }
    }
    // A retry fails quietly, because the user has already been told. A successful retry goes on to
    // finishCall and is logged under the name ConnectAVServer.
    if (result != 0 && !report) {
        playview::detail::debugOutput(
            QStringLiteral("连接音视频服务器失败(已提示),libret = %1").arg(result));
        return false;
    }
    return finishCall(result, "ConnectAVServer", "Lumo_serverConnect", 2, "连接音视频服务器失败",
                      __LINE__);
}

bool AudioAndVideoControl::EnterRoom(int room)
{
    int result = 0;
    {
        std::lock_guard<std::mutex> lock(engineMutex());
        result = Lumo_enterRoom(room, 0);
    }
    return finishCall(result, "EnterRoom", "Lumo_enterRoom", 3, "进入房间失败", __LINE__);
}

// Succeeds when the room was left or was not entered at all; only another engine error raises
// state code 4 and returns false. In that case the speaker is kept, because the function returns
// before destroying it.
bool AudioAndVideoControl::LeaveRoom(int room)
{
    int result = 0;
    bool speaking = false;
    {
        std::lock_guard<std::mutex> lock(engineMutex());
        result = Lumo_leaveRoom(room);
        // Read together with the leave call, then acted on after the mutex is released, so the
        // speaker is not destroyed while this thread still holds the lock.
        speaking = m_speaking;
    }
    if (result == Lumo_ErrState) {
        // The engine is not in that room: there was nothing to leave.
        interfaceLine(
            QStringLiteral("AudioAndVideoControl::LeaveRoom():未进入房间%1,无需退出.").arg(room),
            __LINE__);
    } else if (!finishCall(result, "LeaveRoom", "Lumo_leaveRoom", 4, "退出房间失败", __LINE__)) {
        return false;
    }
    if (speaking) {
        GroupChatDestroySpeaker();
    }
    return true;
}

bool AudioAndVideoControl::ServerClose()
{
    int result = 0;
    {
        std::lock_guard<std::mutex> lock(engineMutex());
        result = Lumo_serverClose();
    }
    // The null method name keeps a successful close out of the interface log; a failure still
    // raises state code 39.
    return finishCall(result, nullptr, "Lumo_serverClose", 39, "关闭网络连接失败", __LINE__);
}

// ---- Players ----

void* AudioAndVideoControl::PlayerCreate(unsigned int userId, int* inOut, void* window,
                                         void* window2, char* audioDevice)
{
    // The new handle is returned but not stored. Calls that work on the stored player, such as
    // PlayerSetConnectMic(int), reach it only after SetPlayer.
    void* player = nullptr;
    {
        std::lock_guard<std::mutex> lock(engineMutex());
        player = Lumo_playerCreate(userId, inOut, window, window2,
                                   &AudioAndVideoControl::Operate_Callback, audioDevice);
    }
    PrintLog(player, "PlayerCreate");
    return player;
}

namespace {
// Runs one engine function on a handle with engineMutex held just for that call. The lock is gone
// when the result is returned, so finishCall runs unlocked.
int lockedCall(int (*call)(void*), void* handle)
{
    std::lock_guard<std::mutex> lock(engineMutex());
    return call(handle);
}
} // namespace

bool AudioAndVideoControl::PlayerStart(void* player)
{
    // Logged before the engine call, so the handle is on record even if the call does not return.
    PrintLog(player, "PlayerStart");
    const int result = lockedCall(&Lumo_playerStart, player);
    // Handled before finishCall so that a missing connection returns false without raising state
    // code 5.
    if (result == Lumo_ErrNotConnected) {
        // Without a media connection nothing can play: the room has no media
        // server, or the connection attempt has said it cannot reach it.
        // The player itself did not fail.
        playview::detail::debugOutput(
            QStringLiteral("音视频未连接，不启动播放,libret = %1").arg(result));
        return false;
    }
    return finishCall(result, "PlayerStart", "Lumo_playerStart", 5, "音视频启动失败", __LINE__);
}

bool AudioAndVideoControl::PlayerStartAudio(void* player)
{
    PrintLog(player, "PlayerStartAudio");
    // The start and stop calls follow one pattern: log the handle, make the locked call, then let
    // finishCall judge the result. Each has its own state code, 6 here and 7 for video, so a
    // copied method needs a new one.
    return finishCall(lockedCall(&Lumo_playerStartAudio, player), "PlayerStartAudio",
                      "Lumo_playerStartAudio", 6, "播放音频失败", __LINE__);
}

bool AudioAndVideoControl::PlayerStartVideo(void* player)
{
    PrintLog(player, "PlayerStartVideo");
    return finishCall(lockedCall(&Lumo_playerStartVideo, player), "PlayerStartVideo",
                      "Lumo_playerStartVideo", 7, "播放视频失败", __LINE__);
}

bool AudioAndVideoControl::PlayerStopAudio(void* player)
{
    PrintLog(player, "PlayerStopAudio");
    return finishCall(lockedCall(&Lumo_playerStopAudio, player), "PlayerStopAudio",
                      "Lumo_playerStopAudio", 8, "停止音频失败", __LINE__);
}

bool AudioAndVideoControl::PlayerStopVideo(void* player)
{
    PrintLog(player, "PlayerStopVideo");
    return finishCall(lockedCall(&Lumo_playerStopVideo, player), "PlayerStopVideo",
                      "Lumo_playerStopVideo", 9, "停止视频失败", __LINE__);
}

bool AudioAndVideoControl::PlayerStop(void* player)
{
    PrintLog(player, "PlayerStop");
    return finishCall(lockedCall(&Lumo_playerStop, player), "PlayerStop", "Lumo_playerStop", 10,
                      "停止音视失败", __LINE__);
}

bool AudioAndVideoControl::PlayerDump(void* player)
{
    return finishCall(lockedCall(&Lumo_playerDump, player), "PlayerDump", "Lumo_playerDump", 11,
                      "生成Dump失败", __LINE__);
}

// Takes the lock itself, because neither form of lockedCall accepts an int argument.
bool AudioAndVideoControl::PlayerSetVolume(void* player, int volume)
{
    int result = 0;
    {
        std::lock_guard<std::mutex> lock(engineMutex());
        result = Lumo_playerSetVolume(player, volume);
    }
    return finishCall(result, "PlayerSetVolume", "Lumo_playerSetVolume", 12, "设置声音失败",
                      __LINE__);
}

int AudioAndVideoControl::PlayerGetVolume(void* player)
{
    // The engine's number is passed on unchanged; no state code is raised, so the caller must
    // judge the value.
    return lockedCall(&Lumo_playerGetVolume, player);
}

namespace {
// Form for engine functions that also take a text, such as a report prefix or a recording path.
// The type of the function pointer selects the overload.
int lockedCall(int (*call)(void*, char*), void* handle, char* text)
{
    std::lock_guard<std::mutex> lock(engineMutex());
    return call(handle, text);
}
} // namespace

bool AudioAndVideoControl::PlayerReport(void* player, char* pathPrefix)
{
    return finishCall(lockedCall(&Lumo_playerReport, player, pathPrefix), "PlayerReport",
                      "Lumo_playerReport", 13, "举报用户失败", __LINE__);
}

bool AudioAndVideoControl::PlayerStartMp3(void* player, char* path)
{
    return finishCall(lockedCall(&Lumo_playerStartMp3, player, path), "PlayerStartMp3",
                      "Lumo_playerStartMp3", 14, "录制MP3失败", __LINE__);
}

bool AudioAndVideoControl::PlayerStopMp3(void* player)
{
    return finishCall(lockedCall(&Lumo_playerStopMp3, player), "PlayerStopMp3",
                      "Lumo_playerStopMp3", 15, "停止录制MP3失败", __LINE__);
}

bool AudioAndVideoControl::PlayerStartMp4(void* player, char* path)
{
    return finishCall(lockedCall(&Lumo_playerStartMp4, player, path), "PlayerStartMp4",
                      "Lumo_playerStartMp4", 16, "录制MP4失败", __LINE__);
}

bool AudioAndVideoControl::PlayerStopMp4(void* player)
{
    return finishCall(lockedCall(&Lumo_playerStopMp4, player), "PlayerStopMp4",
                      "Lumo_playerStopMp4", 17, "停止录制MP4失败", __LINE__);
}

// Works in two steps: the stored pointer is cleared first, then the engine destroys the player.
// From the first step on, GetPlayer no longer hands out a handle that is about to vanish. The
// pointer stays cleared even if the engine then reports an error. A player that matches neither
// stored handle is destroyed all the same.
bool AudioAndVideoControl::PlayerDestroy(void* player)
{
    void* forgotten = nullptr;
    int which = 0; // 1 the main player, 2 the link partner
    {
        std::lock_guard<std::mutex> lock(engineMutex());
        if (player == m_player) {
            forgotten = m_player;
            m_player = nullptr;
            which = 1;
        } else if (player == m_player_Conncter) {
            forgotten = m_player_Conncter;
            m_player_Conncter = nullptr;
            which = 2;
        }
    }
    // The log lines are written after the scope above, so engineMutex is not held while logging.
    if (which == 1) {
        PrintLog(player, "PlayerDestroy ---m_player--", forgotten);
        interfaceLine(
            QStringLiteral(
                "AudioAndVideoControl::PlayerDestroy():观众Lumo_playerDestroy主播player成功."),
            __LINE__);
    } else if (which == 2) {
        PrintLog(player, "PlayerDestroy ---m_player_Conncter--", forgotten);
        interfaceLine(QStringLiteral("AudioAndVideoControl::PlayerDestroy():观众Lumo_playerDestroy"
                                     "Lumo_playerDestroy连麦者成功."),
                      __LINE__);
    }
    return finishCall(lockedCall(&Lumo_playerDestroy, player), "PlayerDestroy",
                      "Lumo_playerDestroy", 18, "销毁播放失败", __LINE__);
}

// Shared by the player and host forms; host selects the engine function, so the handle must be of
// the matching kind. Unlike finishCall, a failure writes only the interface line and raises no
// state code, leaving the caller to react to false.
bool AudioAndVideoControl::connectMic(void* handle, int on, bool host, const char* method,
                                      const char* function, const char* handleName, int line)
{
    PrintLog(handle, handleName);
    int result = 0;
    {
        std::lock_guard<std::mutex> lock(engineMutex());
        result = host ? Lumo_hostSetConnectMic(handle, on) : Lumo_playerSetConnectMic(handle, on);
    }
    interfaceLine(resultText(method, function, result == 0), line);
    return result == 0;
}

// Switches the stored main player. With no player stored there is nothing to switch, which counts
// as success. GetPlayer releases engineMutex before connectMic takes it again, as one thread
// cannot lock it twice.
bool AudioAndVideoControl::PlayerSetConnectMic(int on)
{
    void* player = GetPlayer();
    if (!player) {
        return true;
    }
    return connectMic(player, on, false, "PlayerSetConnectMic", "Lumo_playerSetConnectMic",
                      "PlayerSetConnectMic", __LINE__);
}

// Same switch for a handle given by the caller, which need not be the stored one; null again
// counts as success.
bool AudioAndVideoControl::PlayerSetConnectMic(void* player, int on)
{
    if (!player) {
        return true;
    }
    return connectMic(player, on, false, "PlayerSetConnectMic", "Lumo_playerSetConnectMic",
                      "PlayerSetConnectMic", __LINE__);
}

bool AudioAndVideoControl::PlayerConnecterSetConnectMic(int on)
{
    void* partner = nullptr;
    {
        // Only the read is locked: the scope must end before connectMic, which takes the same
        // mutex.
        std::lock_guard<std::mutex> lock(engineMutex());
        partner = m_player_Conncter;
    }
    if (!partner) {
        return true;
    }
    return connectMic(partner, on, false, "PlayerConnecterSetConnectMic",
                      "Lumo_playerSetConnectMic", "PlayerSetConnectMic", __LINE__);
}
