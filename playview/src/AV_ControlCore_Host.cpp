// The host (the own camera and microphone), link microphone and the
// microphone volume.

#include "AV_ControlCore.h"
#include "AudioAndVideoControl.h"
#include "CoreLog.h"
#include "MixerVolume.h"
#include "PlayToolWidget.h"
#include "PlayView.h"
#include "PlayWidget.h"
#include "ShowDataManager.h"

#include <QHBoxLayout>

#include <initializer_list>
#include <memory>

using namespace playview::detail;

namespace playview::detail {

// No host has been created yet in this process; later creations pass back
// the value the engine gave the first time.
bool g_bFirstHostCreate = true;
// Passed by address to HostCreate on later creations, so it has to outlive a single AV_SetHostUp
// call.
int g_hostCreateValue = -1;

// Puts the flag and the value back together, so that the next AV_SetHostUp takes the
// first-creation branch again. Resetting only one of them would leave a pair that does not belong
// together.
void resetHostCreation()
{
    g_bFirstHostCreate = true;
    g_hostCreateValue = -1;
}

} // namespace playview::detail

namespace {

const QString kCorePrefix = QStringLiteral("AV_ControlCore::");

} // namespace

// Walks the row and returns the first widget marked as host, or null when there is no play window.
// AV_SetHostUp refuses to add a second host, so the first match is the only one it can have added.
// The pointer is borrowed and dies when removeFromRow deletes the widget.
PlayWidget* AV_ControlCore::FindHostWidget()
{
    QHBoxLayout* layout = row();
    if (!layout) {
        return nullptr;
    }
    for (int i = 0; i < layout->count(); ++i) {
        PlayWidget* widget = widgetAt(layout, i);
        if (widget && widget->IsHost()) {
            return widget;
        }
    }
    return nullptr;
}

// Creates the engine's host context, starts it, and only then shows the widget and registers the
// host. Answers false when no play window is set, when a host already sits in the row, or when the
// engine cannot create or start the context. Until it enters the row the widget belongs to the
// unique_ptr, so each of these early returns frees it.
bool AV_ControlCore::AV_SetHostUp(const char* videoDevice, const char* audioDevice, int mode,
                                  quint64 userId)
{
    if (!m_pPlayView || FindHostWidget()) {
        return false;
    }
    auto widget = std::make_unique<PlayWidget>();
    widget->SetHost(true);
    widget->SetUserId(userId);
    widget->setStyleSheet(QStringLiteral("background: rgba(45,154,213,25%);"));
    // The window the engine draws the camera's picture into (see PlayWidget).
    void* window = widget->EngineWindow();

    AudioAndVideoControl* engine = AudioAndVideoControl::CreateInstance();
    if (!engine) {
        return false;
    }
    // The engine takes writable strings, so the names are copied, with null turned into an empty
    // string.
    QByteArray video(videoDevice ? videoDevice : "");
    QByteArray audio(audioDevice ? audioDevice : "");
    void* handle = nullptr;
    // The first creation passes in a fresh -1 and keeps what the engine wrote back. If it wrote 7,
    // the next AV_SetHostUp passes the address of a variable that holds 7.
    if (g_bFirstHostCreate) {
        int value = -1;
        handle = engine->HostCreate(window, video.data(), audio.data(), &value, mode);
        g_hostCreateValue = value;
        g_bFirstHostCreate = false;
    } else {
        handle = engine->HostCreate(window, video.data(), audio.data(), &g_hostCreateValue, mode);
    }
    if (!handle) {
        return false;
    }
    widget->SetHandle(handle);
    if (!engine->HostStart(handle)) {
        // Release the context, so that the next attempt creates a new one.
        engine->HostDestroy(handle, 0);
        return false;
    }
    // From here on the row holds the widget and FindHostWidget can see it; removeFromRow is what
    // takes it out and deletes it later. Releasing it any earlier would leak it on a failed start.
    row()->addWidget(widget.release());
    // Applies the stored level, which starts at 21000, to the system mixer's record control rather
    // than to the engine context.
    AV_SetHostVolume(m_hostVolume);

    PlayToolWidget* tool = m_pPlayView->ToolWidget();
    tool->resize(480, 30);
    tool->SetPlayFlag(false);
    tool->SetViewFlag(false);
    tool->SetAudioFlag(false);
    m_pPlayView->SetShowFlag(false);

    // Without the data manager neither the anchor type nor the link state can be read, so the host
    // is registered and the method ends successfully without touching the link switches.
    if (!ShowDataManager::isInstance()) {
        coreLog(kMicOrderLog, QStringLiteral("pdata is NULL!"), __LINE__);
        engine->SetHost(handle);
        return true;
    }
    ShowDataManager* data = ShowDataManager::instance();
    const int anchorType = data->currentUserInfo().m_nAnchorType;
    // Types 2 and 3 show the tool bar; any other value hides it.
    tool->setVisible(anchorType == 2 || anchorType == 3);

    // The two connect-mic calls below carry no handle, so the host is registered with the wrapper
    // before them.
    engine->SetHost(handle);
    if (data->m_bConnectMic) {
        engine->HostSetConnectMic(1);
        engine->PlayerSetConnectMic(1);
        coreLog(kConnectMicLog,
                kCorePrefix +
                    QStringLiteral("AV_SetHostUp:连麦者[%1]收到通知，调用HostSetConnectMic(1),"
                                   "PlayerSetConnectMic(1)。")
                        .arg(userId),
                __LINE__);
    } else {
        coreLog(kConnectMicLog,
                kCorePrefix + QStringLiteral("AV_SetHostUp:创建主播[%1]视频").arg(userId),
                __LINE__);
    }
    return true;
}

// Takes the host down in a fixed order: reset and hide the tool bar, stop the host, end link mode
// if it is on, destroy the context, delete the widget. The flag goes to HostDestroy unchanged. The
// answer is false when there is no play window or no host.
bool AV_ControlCore::AV_SetHostDown(int flag)
{
    PlayWidget* host = m_pPlayView ? FindHostWidget() : nullptr;
    if (!host) {
        return false;
    }
    void* handle = host->GetHandle();
    AudioAndVideoControl* engine = AudioAndVideoControl::CreateInstance();
    if (!engine) {
        return true;
    }
    PlayToolWidget* tool = m_pPlayView->ToolWidget();
    tool->SetPlayFlag(false);
    tool->SetViewFlag(false);
    tool->SetAudioFlag(false);
    m_pPlayView->HideToolWidget();
    m_pPlayView->SetShowFlag(false);

    engine->HostStop(handle);
    quint64 userId = 0;
    // Read now because the log lines need the id, and the widget is deleted at the end.
    host->GetUserId(userId);
    ShowDataManager* data = ShowDataManager::isInstance() ? ShowDataManager::instance() : nullptr;
    // Ending link mode clears the three flags along with the engine switches, so a later
    // AV_CancelConnectMic finds m_bConnectMic false and returns at once.
    if (data && data->m_bConnectMic) {
        data->m_bConnectMic = false;
        data->m_bConnectMicFlag2 = false;
        data->m_bConnectMicFlag1 = false;
        engine->PlayerSetConnectMic(0);
        engine->HostSetConnectMic(0);
        coreLog(kConnectMicLog,
                kCorePrefix +
                    QStringLiteral("AV_SetHostDown:连麦者[%1]下麦，调用PlayerSetConnectMic(0),"
                                   "HostSetConnectMic(0)")
                        .arg(userId),
                __LINE__);
    } else {
        // The host's connect-mic switch is only ever turned on in link mode,
        // so there is nothing to switch off here.
        coreLog(kConnectMicLog,
                kCorePrefix +
                    QStringLiteral("AV_SetHostDown:主播[%1]下麦，调用HostSetConnectMic(0), "
                                   "DestroyHostContext()，pdata->m_blinkMicFlag = false;")
                        .arg(userId),
                __LINE__);
    }
    // The engine draws into the widget's window, so the context is destroyed before the widget is;
    // swapping these two steps would leave it drawing into a deleted window. The host pointer must
    // not be used after removeFromRow.
    engine->HostDestroy(handle, flag);
    removeFromRow(host);
    return true;
}

// Ends link mode from whichever side this user is on, and may be called from any thread.
// AV_SetAllPlayerDown(userId) also calls it while taking a user down.
void AV_ControlCore::AV_CancelConnectMic(quint64 value)
{
    if (queuedToGuiThread([this, value] { AV_CancelConnectMic(value); })) {
        return;
    }
    AudioAndVideoControl* engine = AudioAndVideoControl::CreateInstance();
    if (!engine || !ShowDataManager::isInstance()) {
        return;
    }
    ShowDataManager* data = ShowDataManager::instance();
    // Makes repeated calls harmless: the first one clears the flag, and later ones stop here
    // without an engine call.
    if (!data->m_bConnectMic) {
        return;
    }
    const quint64 anchorId = static_cast<quint64>(data->currentAnchorInfo().m_Anchor_id);
    // Both ids are widened to quint64 before the comparison. With anchor 1001 and current user
    // 1001 this side is the anchor and the host's switch goes off; with current user 2002 it is
    // the player's switch.
    if (anchorId == static_cast<quint64>(data->currentUserId())) {
        engine->HostSetConnectMic(0);
        coreLog(kConnectMicLog,
                kCorePrefix +
                    QStringLiteral("AV_CancelConnectMic:主播取消连麦调用HostSetConnectMic(0)。"),
                __LINE__);
    } else {
        engine->PlayerSetConnectMic(0);
        coreLog(kConnectMicLog,
                kCorePrefix + QStringLiteral(
                                  "AV_CancelConnectMic:连麦者取消连麦调用PlayerSetConnectMic(0)。"),
                __LINE__);
    }
    data->m_bConnectMicFlag1 = false;
    data->m_bConnectMic = false;
    data->m_bConnectMicFlag2 = false;
}

// Sets every widget's connect-mic switch from the number of items in the row: one item gives 0,
// two or more give 1. Each call carries the widget's own handle, so it does not depend on which
// player is registered with the wrapper. AV_SetPlayerUp runs it as its end step.
void AV_ControlCore::AV_UpdateConnectMic()
{
    QHBoxLayout* layout = row();
    AudioAndVideoControl* engine = AudioAndVideoControl::CreateInstance();
    if (!layout || !engine || layout->count() == 0) {
        return;
    }
    const int on = layout->count() > 1 ? 1 : 0;
    for (int i = 0; i < layout->count(); ++i) {
        PlayWidget* widget = widgetAt(layout, i);
        if (!widget) {
            continue;
        }
        if (widget->IsHost()) {
            engine->HostSetConnectMic(widget->GetHandle(), on);
        } else {
            engine->PlayerSetConnectMic(widget->GetHandle(), on);
        }
    }
}

namespace {

using HostCall = bool (AudioAndVideoControl::*)(void*);

// The host switches: with no play window, no host widget or no handle they
// answer false; otherwise they make their engine calls and answer true
// whatever the engine answered.
bool hostSwitch(AV_ControlCore* core, std::initializer_list<HostCall> calls)
{
    // FindHostWidget also covers the missing play window, since it then has no row to search.
    PlayWidget* host = core->FindHostWidget();
    AudioAndVideoControl* engine = AudioAndVideoControl::CreateInstance();
    if (!host || !host->GetHandle() || !engine) {
        return false;
    }
    // The calls are made in the order of the list, and one that fails does not stop the next.
    for (HostCall call : calls) {
        (engine->*call)(host->GetHandle());
    }
    return true;
}

} // namespace

bool AV_ControlCore::AV_HostStartPreview()
{
    return hostSwitch(this, {&AudioAndVideoControl::HostStartPreview});
}

bool AV_ControlCore::AV_HostStopPreview()
{
    return hostSwitch(this, {&AudioAndVideoControl::HostStopPreview});
}

bool AV_ControlCore::AV_HostStartAV()
{
    // Video is started before audio; AV_HostStopAV goes the opposite way and stops audio first.
    return hostSwitch(
        this, {&AudioAndVideoControl::HostStartVideo, &AudioAndVideoControl::HostStartAudio});
}

bool AV_ControlCore::AV_HostStopAV()
{
    return hostSwitch(this,
                      {&AudioAndVideoControl::HostStopAudio, &AudioAndVideoControl::HostStopVideo});
}

bool AV_ControlCore::AV_HostStartAudio()
{
    return hostSwitch(this, {&AudioAndVideoControl::HostStartAudio});
}

bool AV_ControlCore::AV_HostStopAudio()
{
    return hostSwitch(this, {&AudioAndVideoControl::HostStopAudio});
}

bool AV_ControlCore::AV_HostStartVideo()
{
    return hostSwitch(this, {&AudioAndVideoControl::HostStartVideo});
}

bool AV_ControlCore::AV_HostStopVideo()
{
    return hostSwitch(this, {&AudioAndVideoControl::HostStopVideo});
}

// Leaves userId untouched when there is no host, so the caller has to check the answer before
// using it.
bool AV_ControlCore::AV_GetHostUserId(quint64& userId)
{
    PlayWidget* host = FindHostWidget();
    if (!host) {
        return false;
    }
    host->GetUserId(userId);
    return true;
}

bool AV_ControlCore::AV_SetHostVolume(int volume)
{
    // The mixer index and control id are used only when a record control was found. Without one
    // the level is not applied, and the answer is still true, so it says nothing about the
    // microphone.
    if (m_pMixerVolume && m_pMixerVolume->HasRecordControl()) {
        m_pMixerVolume->SetControlValue(m_pMixerVolume->m_recordMixerIndex,
                                        m_pMixerVolume->m_recordControlId, volume);
    }
    return true;
}

bool AV_ControlCore::AV_HasHost()
{
    return FindHostWidget() != nullptr;
}
