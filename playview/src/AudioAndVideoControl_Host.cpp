// The engine wrapper's host (own camera and microphone) and group chat calls.

#include "AudioAndVideoControl.h"
#include "ControlLog.h"
#include "PlayViewDetail.h"

#include <cerrno>

using playview::detail::engineMutex;
using playview::detail::interfaceLine;

// ---- Host ----

void* AudioAndVideoControl::HostCreate(void* window, char* videoDevice, char* audioDevice,
                                       int* inOut, int mode)
{
    // Declared outside the lock's block so that the error code and the log line below are issued
    // after the engine mutex has been released.
    void* context = nullptr;
    {
        std::lock_guard<std::mutex> lock(engineMutex());
        // Cleared before the check, so a repeated call that only hands back m_hostContext resets
        // m_host as well.
        m_host = nullptr;
        // A host that exists is returned as it is: the window, devices and mode of this call are
        // ignored until a successful HostDestroy clears m_hostCreated.
        if (m_hostCreated) {
            return m_hostContext;
        }
        context = Lumo_hostCreate(window, videoDevice, audioDevice, inOut, mode);
        // A failed create leaves no context behind: the next attempt (a
        // camera plugged in, another device chosen) asks the engine again.
        m_hostCreated = context != nullptr;
        // A new context starts with every switch off. A flag left true from an earlier host would
        // make switchHost answer "already on" without asking the engine.
        m_hostStarted = m_previewOn = m_hostVideoOn = m_hostAudioOn = false;
        m_hostContext = context;
    }
    if (!context) {
        playview::detail::raiseStateCode(19);
    }
    PrintLog(context, "HostCreate ");
    return context;
}

// The common path of the host's start and stop methods. `flag` picks the member holding the state
// and `call` the engine function that changes it. A state already reached returns
// resultWhenAlready without an engine call. For example, HostStartAudio with m_hostAudioOn false
// calls Lumo_hostStartAudio; a result of 0 sets the flag, and a second HostStartAudio returns true
// from the first check.
bool AudioAndVideoControl::switchHost(bool AudioAndVideoControl::*flag, bool wanted,
                                      bool resultWhenAlready, void* host, int (*call)(void*),
                                      const char* method, const char* function,
                                      const char* handleName, int code, const char* failureText,
                                      int line)
{
    {
        std::lock_guard<std::mutex> lock(engineMutex());
        if (this->*flag == wanted) {
            return resultWhenAlready;
        }
    }
    // Logged with the mutex free, between the check and the engine call.
    PrintLog(host, handleName);
    int result = 0;
    {
        std::lock_guard<std::mutex> lock(engineMutex());
        result = call(host);
        // A failed call leaves the flag as it was, so the same request reaches the engine again
        // next time instead of ending at the check above.
        if (result == 0) {
            this->*flag = wanted;
        }
    }
    return finishCall(result, method, function, code, failureText, line);
}

bool AudioAndVideoControl::HostStart(void* host)
{
    // HostStart and HostStop share m_hostStarted, so each one re-enables the other. __LINE__ is
    // expanded here, which makes the number passed on point to this method rather than into
    // switchHost.
    return switchHost(&AudioAndVideoControl::m_hostStarted, true, true, host, &Lumo_hostStart,
                      "HostStart", "Lumo_hostStart", "HostStart ", 20, "开始上麦模式失败",
                      __LINE__);
}

bool AudioAndVideoControl::HostStop(void* host)
{
    return switchHost(&AudioAndVideoControl::m_hostStarted, false, true, host, &Lumo_hostStop,
                      "HostStop", "Lumo_hostStop", "HostStop ", 21, "结束上麦模式失败", __LINE__);
}

bool AudioAndVideoControl::HostStartAudio(void* host)
{
    return switchHost(&AudioAndVideoControl::m_hostAudioOn, true, true, host, &Lumo_hostStartAudio,
                      "HostStartAudio", "Lumo_hostStartAudio", "HostStartAudio ", 22,
                      "上麦模式开始音频失败", __LINE__);
}

bool AudioAndVideoControl::HostStopAudio(void* host)
{
    return switchHost(&AudioAndVideoControl::m_hostAudioOn, false, true, host, &Lumo_hostStopAudio,
                      "HostStopAudio", "Lumo_hostStopAudio", "HostStopAudio ", 23,
                      "上麦模式结束音频失败", __LINE__);
}

bool AudioAndVideoControl::HostStartVideo(void* host)
{
    return switchHost(&AudioAndVideoControl::m_hostVideoOn, true, true, host, &Lumo_hostStartVideo,
                      "HostStartVideo", "Lumo_hostStartVideo", "HostStartVideo ", 24,
                      "上麦模式开始视频失败", __LINE__);
}

bool AudioAndVideoControl::HostStopVideo(void* host)
{
    // Stopping a video that is off answers false, unlike the other switches.
    return switchHost(&AudioAndVideoControl::m_hostVideoOn, false, false, host, &Lumo_hostStopVideo,
                      "HostStopVideo", "Lumo_hostStopVideo", "Lumo_hostStopVideo ", 25,
                      "上麦模式结束视频失败", __LINE__);
}

bool AudioAndVideoControl::HostStartPreview(void* host)
{
    return switchHost(&AudioAndVideoControl::m_previewOn, true, true, host, &Lumo_hostStartPreview,
                      "HostStartPreview", "Lumo_hostStartPreview", "Lumo_hostStartPreview ", 26,
                      "上麦模式开始预览失败", __LINE__);
}

bool AudioAndVideoControl::HostStopPreview(void* host)
{
    return switchHost(&AudioAndVideoControl::m_previewOn, false, true, host, &Lumo_hostStopPreview,
                      "HostStopPreview", "Lumo_hostStopPreview", "HostStopPreview ", 27,
                      "上麦模式结束预览失败", __LINE__);
}

bool AudioAndVideoControl::HostSetConnectMic(int on)
{
    // This overload works on the current host. Having none counts as success, because there is
    // nothing to connect.
    void* host = GetHost();
    if (!host) {
        return true;
    }
    connectMic(host, on, true, "HostSetConnectMic", "Lumo_hostSetConnectMic", "HostSetConnectMic ",
               __LINE__);
    return true;
}

bool AudioAndVideoControl::HostSetConnectMic(void* host, int on)
{
    // Takes the caller's handle as given, without the lookup and null check of the other overload.
    // The result is true for any outcome of connectMic.
    connectMic(host, on, true, "HostSetConnectMic", "Lumo_hostSetConnectMic",
               "HostSetConnectMic Ex", __LINE__);
    return true;
}

int AudioAndVideoControl::HosterSetVolume(void* host, int volume)
{
    // A missing host and a refused call carry different codes, 29 and 30, so the two cases can be
    // told apart.
    if (!host) {
        playview::detail::raiseStateCode(29);
        return -1;
    }
    int result = 0;
    {
        std::lock_guard<std::mutex> lock(engineMutex());
        result = Lumo_hosterSetVolume(host, volume);
    }
    finishCall(result, "HosterSetVolume", "Lumo_hosterSetVolume", 30, "Lumo_hosterSetVolume失败",
               __LINE__);
    // The engine's own result code is returned, not the success flag that the switches give.
    return result;
}

int AudioAndVideoControl::HosterGetVolume(void* host)
{
    // The lock lasts until the engine's answer has been read, and the answer is passed on
    // unchanged.
    std::lock_guard<std::mutex> lock(engineMutex());
    return Lumo_hosterGetVolume(host);
}

bool AudioAndVideoControl::HostDestroy(void* host, int flag)
{
    // Logged before the block below, so GetHost is still read while m_host has its old value.
    PrintLog(host, "HostDestroy ", GetHost());
    int result = 0;
    {
        std::lock_guard<std::mutex> lock(engineMutex());
        // Destroying a host that is not there succeeds, which makes a repeated HostDestroy
        // harmless to the state.
        if (!m_hostCreated) {
            return true;
        }
        // m_host must not keep a handle that the engine is about to tear down. A different handle
        // in m_host is left alone.
        if (m_host == host) {
            m_host = nullptr;
        }
        result = Lumo_hostDestroy(host, flag);
        // Only a confirmed destroy resets the state. After a failure m_hostCreated stays true, so
        // HostCreate keeps returning the old context and HostDestroy can be tried again.
        if (result == 0) {
            m_hostCreated = m_hostStarted = m_previewOn = m_hostVideoOn = m_hostAudioOn = false;
            m_hostContext = nullptr;
        }
    }
    return finishCall(result, "HostDestroy", "Lumo_hostDestroy", 28, "销毁播放失败", __LINE__);
}

// ---- Group chat ----

void AudioAndVideoControl::GroupChatCreate(Lumo_StartSpeakCallback startSpeak,
                                           Lumo_StopSpeakCallback stopSpeak, void* window)
{
    void* chat = nullptr;
    {
        std::lock_guard<std::mutex> lock(engineMutex());
        if (m_groupChatCreated) {
            return;
        }
        chat = Lumo_groupChatCreate(startSpeak, stopSpeak, window);
        m_groupChat = chat;
        // Set even when the engine returned null. Further calls then end at the check above until
        // GroupChatDestroy clears the flag, while the other group chat methods go by m_groupChat.
        m_groupChatCreated = true;
    }
    if (!chat) {
        playview::detail::raiseStateCode(31);
        playview::detail::debugOutput(QStringLiteral("群聊天创建失败,err = %1").arg(errno));
        return;
    }
    interfaceLine(
        QStringLiteral("AudioAndVideoControl::GroupChatCreate():Lumo_groupChatCreate成功."),
        __LINE__);
}

bool AudioAndVideoControl::GroupChatEnterRoom()
{
    int result = 0;
    {
        std::lock_guard<std::mutex> lock(engineMutex());
        // Without a chat the request counts as done and the engine is not called; the other bool
        // methods of the group chat follow the same rule.
        if (!m_groupChat) {
            return true;
        }
        result = Lumo_groupChatEnterRoom(m_groupChat);
    }
    return finishCall(result, nullptr, "Lumo_groupChatEnterRoom", 32, "群聊天进入失败", __LINE__);
}

bool AudioAndVideoControl::GroupChatLeaveRoom()
{
    {
        std::lock_guard<std::mutex> lock(engineMutex());
        if (!m_groupChat) {
            return true;
        }
    }
    // Called with the mutex free, since GroupChatStopSpeaker locks it itself and a std::mutex
    // cannot be locked twice by one thread. Its result is not used: the room is left even when
    // stopping the speech fails.
    GroupChatStopSpeaker();
    int result = 0;
    {
        std::lock_guard<std::mutex> lock(engineMutex());
        // Checked a second time because another thread may have destroyed the chat while the mutex
        // was free.
        if (!m_groupChat) {
            return true;
        }
        result = Lumo_groupChatLeaveRoom(m_groupChat);
    }
    return finishCall(result, "GroupChatLeaveRoom", "Lumo_groupChatLeaveRoom", 33, "群聊天离开失败",
                      __LINE__);
}

bool AudioAndVideoControl::GroupChatDestroy()
{
    int result = 0;
    {
        std::lock_guard<std::mutex> lock(engineMutex());
        // This also covers a create that returned null: the flag is cleared here, so
        // GroupChatCreate can ask the engine again.
        if (!m_groupChatCreated || !m_groupChat) {
            m_groupChatCreated = false;
            m_groupChat = nullptr;
            return true;
        }
        result = Lumo_groupChatDestroy(m_groupChat);
        // On failure the handle is kept for another attempt. m_speaking goes with the chat; left
        // true, it would make GroupChatStartSpeaker on the next chat return without an engine
        // call.
        if (result == 0) {
            m_groupChatCreated = false;
            m_groupChat = nullptr;
            m_speaking = false;
        }
    }
    return finishCall(result, "GroupChatDestroy", "Lumo_groupChatDestroy", 34, "群聊天销毁失败",
                      __LINE__);
}

bool AudioAndVideoControl::GroupChatCreateSpeaker(void* device)
{
    int result = 0;
    {
        std::lock_guard<std::mutex> lock(engineMutex());
        if (!m_groupChat) {
            return true;
        }
        // `device` must point to char data, because the cast only gives the pointer the type the
        // engine takes.
        result = Lumo_groupChatCreateSpeaker(m_groupChat, static_cast<char*>(device));
    }
    return finishCall(result, "GroupChatCreateSpeaker", "Lumo_groupChatCreateSpeaker", 35,
                      "设置设备失败", __LINE__);
}

bool AudioAndVideoControl::GroupChatStartSpeaker()
{
    int result = 0;
    {
        std::lock_guard<std::mutex> lock(engineMutex());
        if (!m_groupChat || m_speaking) {
            return true;
        }
        result = Lumo_groupChatStartSpeaker(m_groupChat);
        // A refused request leaves m_speaking false, so it can be repeated.
        if (result == 0) {
            m_speaking = true;
        }
    }
    return finishCall(result, "GroupChatStartSpeaker", "Lumo_groupChatStartSpeaker", 36,
                      "请求发言失败", __LINE__);
}

bool AudioAndVideoControl::GroupChatStopSpeaker()
{
    int result = 0;
    {
        std::lock_guard<std::mutex> lock(engineMutex());
        // Speech that is not running counts as stopped, which lets GroupChatLeaveRoom call this
        // unconditionally.
        if (!m_groupChat || !m_speaking) {
            return true;
        }
        result = Lumo_groupChatStopSpeaker(m_groupChat);
        if (result == 0) {
            m_speaking = false;
        }
    }
    return finishCall(result, "GroupChatStopSpeaker", "Lumo_groupChatStopSpeaker", 37,
                      "停止发言失败", __LINE__);
}

bool AudioAndVideoControl::GroupChatDestroySpeaker()
{
    int result = 0;
    {
        std::lock_guard<std::mutex> lock(engineMutex());
        if (!m_groupChat) {
            return true;
        }
        // Running speech is ended through the engine directly. GroupChatStopSpeaker would lock the
        // mutex already held here and block for good.
        if (m_speaking) {
            Lumo_groupChatStopSpeaker(m_groupChat);
        }
        // Cleared whatever the engine answered, unlike in GroupChatStopSpeaker, where a failure
        // keeps the flag.
        m_speaking = false;
        result = Lumo_groupChatDestroySpeaker(m_groupChat);
    }
    return finishCall(result, "GroupChatDestroySpeaker", "Lumo_groupChatDestroySpeaker", 38,
                      "聊天销毁失败", __LINE__);
}
