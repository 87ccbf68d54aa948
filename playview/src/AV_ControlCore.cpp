// The core's construction, the media connection and room, the device lists,
// the group chat and the audio switch.

#include "AV_ControlCore.h"

#include "AudioAndVideoControl.h"
#include "CoreLog.h"
#include "DataIntActGlobalSignal.h"
#include "MixerVolume.h"
#include "PlayView.h"
#include "PlayViewDetail.h"
#include "PlayerApi.h"

#include <QCoreApplication>
#include <QThread>

#include <vector>

using namespace playview::detail;

// Builds the single core object on the GUI thread and passes connection, room, device and group
// chat requests on to the engine wrapper, which is fetched anew through
// AudioAndVideoControl::CreateInstance() at each use. AV_EnterRoom remembers the room id that
// AV_LeaveRoom later needs. In the other direction the engine calls the two group chat callbacks
// on its own threads; they find the core through an atomic pointer and test an atomic flag before
// they touch PlayView. The audio switch at the end picks either the host's microphone or the group
// chat speaker, and moves itself to the GUI thread first because it searches the row of widgets.
AV_ControlInterface* g_pAVInstance = nullptr;

namespace {

// Set by the constructor and cleared by the destructor, for the group chat callbacks, which are
// plain functions and receive no object pointer.
std::atomic<AV_ControlCore*> g_pAVCore{nullptr};
// What AV_CreateInstance hands out; it is stored only after the constructor has finished, so
// another thread never gets a half-built core from it.
std::atomic<AV_ControlCore*> g_instance{nullptr};

using DeviceListFn = int (*)(char**, int, int);

// The engine's two-pass device list protocol: the count, then the names.
void appendDevices(DeviceListFn function, QStringList& list)
{
    constexpr int kNameSize = 512;
    // Held across both passes, so that no other holder of the engine mutex gets in between the
    // count and the names.
    std::lock_guard<std::mutex> lock(engineMutex());
    const int n = function(nullptr, 0, 0);
    if (n <= 0) {
        return;
    }
    // The filled vector shares one block of zeros between its QByteArrays. The non-const data()
    // call below detaches each of them, so with n = 3 the engine gets three separate 512-byte
    // buffers.
    std::vector<QByteArray> buffers(static_cast<std::size_t>(n), QByteArray(kNameSize, '\0'));
    std::vector<char*> names;
    names.reserve(buffers.size());
    for (auto& buffer : buffers) {
        names.push_back(buffer.data());
    }
    // The buffers must outlive this call, since names holds bare pointers into them.
    function(names.data(), n, kNameSize);
    for (const auto& buffer : buffers) {
        // Reads up to the first zero byte, so the padding is dropped. Names are added behind
        // whatever the caller's list already holds.
        list.append(QString::fromLocal8Bit(buffer.constData()));
    }
}

} // namespace

// Answers the existing core from any thread, or has it built on the GUI thread, because the
// constructor creates a QWidget and the core's thread affinity decides where its queued calls run.
// Without a QCoreApplication there is no such thread yet, and the answer is null.
AV_ControlInterface* AV_CreateInstance()
{
    if (AV_ControlCore* core = g_instance.load()) {
        return core;
    }
    if (!QCoreApplication::instance()) {
        return nullptr;
    }
    auto make = [] {
        // Checked again here because two threads can both find no instance and both queue this
        // lambda; the GUI thread runs them one after the other, and the second finds the core of
        // the first.
        if (!g_instance.load()) {
            // The core lives until the process ends; nothing frees it.
            auto* core = new AV_ControlCore();
            g_pAVInstance = core;
            g_instance.store(core);
        }
    };
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        make();
    } else {
        // Blocks until the GUI thread has run the lambda, so the GUI thread must not be waiting
        // for the caller at that moment. The blocking also keeps the load below from running too
        // early.
        QMetaObject::invokeMethod(QCoreApplication::instance(), make, Qt::BlockingQueuedConnection);
    }
    return g_instance.load();
}

AV_ControlCore::AV_ControlCore()
{
    g_pAVCore.store(this);
    m_recordPath = playview::detail::applicationFolder() + QStringLiteral("/Record/");
    m_pMixerVolume = std::make_unique<MixerVolume>(makeMixerBackend());
    m_pMixerWindow = std::make_unique<QWidget>();
    if (m_pMixerVolume) {
        // winId() makes Qt create the native window behind the hidden widget, which gives the
        // mixer a real window handle to be opened with.
        m_pMixerVolume->Open(static_cast<quintptr>(m_pMixerWindow->winId()));
    }
    connect(DataIntActGlobalSignal::instance(), &DataIntActGlobalSignal::signal_ReconnectAVServer,
            this, &AV_ControlCore::postCustomEvent);
}

AV_ControlCore::~AV_ControlCore()
{
    AV_ControlCore* self = this;
    // Clears the pointer only if it still names this object, so the end of one core cannot wipe
    // out the registration of another.
    g_pAVCore.compare_exchange_strong(self, nullptr);
}

// A method starts with this call and returns when it answers true; the queued lambda then enters
// the same method again on the core's thread, where the answer is false and the work is done. What
// the second run returns is lost, so a true from such a method means only that the request was
// queued.
bool AV_ControlCore::queuedToGuiThread(std::function<void()> call)
{
    if (QThread::currentThread() == thread()) {
        return false;
    }
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
    return true;
}

QHBoxLayout* AV_ControlCore::row() const
{
    return m_pPlayView ? m_pPlayView->PlayerRow() : nullptr;
}

// ---- Connection and room ----

bool AV_ControlCore::AV_ConnectServer(const char* address, unsigned int port, quint64 userId)
{
    AudioAndVideoControl* engine = AudioAndVideoControl::CreateInstance();
    if (!engine) {
        return false;
    }
    // The engine call takes a writable char pointer, so the address is copied; a null address
    // becomes an empty string. The copy lives only until this method returns.
    QByteArray text(address ? address : "");
    return engine->ConnectAVServer(static_cast<quint32>(userId), text.data(), port);
}

bool AV_ControlCore::AV_CloseServer()
{
    AudioAndVideoControl* engine = AudioAndVideoControl::CreateInstance();
    return engine && engine->ServerClose();
}

bool AV_ControlCore::AV_IsInit()
{
    AudioAndVideoControl::CreateInstance();
    return true;
}

void AV_ControlCore::AV_SetPlayView(PlayView* view)
{
    m_pPlayView = view;
    m_hasPlayView.store(view != nullptr);
    if (view) {
        // A destroyed play window leaves no stale pointer behind.
        connect(
            view, &QObject::destroyed, this, [this] { m_hasPlayView.store(false); },
            Qt::UniqueConnection);
    }
}

// The engine takes an int, so it gets the low 32 bits of the room id: 3000000000 arrives as
// -1294967296, the same bits. The full id is stored, and only after the engine has accepted the
// room, so a refused entry keeps the earlier value.
bool AV_ControlCore::AV_EnterRoom(quint64 roomId)
{
    AudioAndVideoControl* engine = AudioAndVideoControl::CreateInstance();
    if (!engine) {
        return false;
    }
    if (!engine->EnterRoom(static_cast<int>(static_cast<quint32>(roomId)))) {
        return false;
    }
    m_roomId = roomId;
    return true;
}

bool AV_ControlCore::AV_LeaveRoom()
{
    // Zero is the starting value and stands for no room entered, in which case the engine is not
    // called.
    if (m_roomId == 0) {
        return false;
    }
    AudioAndVideoControl* engine = AudioAndVideoControl::CreateInstance();
    if (!engine) {
        return false;
    }
    // The chat is left before the room, and its answer does not stop the room from being left.
    engine->GroupChatLeaveRoom();
    if (!engine->LeaveRoom(static_cast<int>(static_cast<quint32>(m_roomId)))) {
        return false;
    }
    coreLog(kReconnectLog,
            QStringLiteral("ShowPanelWidget::slot_ExitChannel():退出频道，调用LeaveRoom(%1)")
                .arg(m_roomId),
            __LINE__);
    return true;
}

// ---- Devices ----

bool AV_ControlCore::AV_GetVideoDeviceList(QStringList& list)
{
    appendDevices(&Lumo_getVideoDeviceList, list);
    return true;
}

bool AV_ControlCore::AV_GetAudioMicDeviceList(QStringList& list)
{
    appendDevices(&Lumo_getAudioMicDeviceList, list);
    return true;
}

bool AV_ControlCore::AV_GetAudioSpeakerDeviceList(QStringList& list)
{
    appendDevices(&Lumo_getAudioSpeakerDeviceList, list);
    return true;
}

bool AV_ControlCore::AV_IsReady(int)
{
    return true;
}

// ---- Group chat ----

int GroupChatStartSpeakCallback(char* data, int length)
{
    // Runs on an engine thread, so it reads only atomics; the QPointer to the play window belongs
    // to the GUI thread. Without a core or a play window the data is not passed on and the engine
    // gets -1.
    AV_ControlCore* core = g_pAVCore.load();
    if (core && core->m_hasPlayView.load()) {
        return PlayView::StartSpeak(data, length);
    }
    return -1;
}

void GroupChatStopSpeakCallback()
{
    AV_ControlCore* core = g_pAVCore.load();
    if (core && core->m_hasPlayView.load()) {
        PlayView::StopSpeak();
    }
}

// Creates a QWidget on first use and does not queue itself, so it has to be called on the GUI
// thread.
bool AV_ControlCore::AV_GroupChatCreate(GroupChatStartSpeakFun startSpeak,
                                        GroupChatStopSpeakFun stopSpeak)
{
    AudioAndVideoControl* engine = AudioAndVideoControl::CreateInstance();
    if (!engine) {
        return false;
    }
    // One hidden window serves every group chat of the process: the chat is
    // set up again on every media connection, and a window the engine was
    // given may still be drawn into, so it is kept rather than replaced.
    if (!m_pGroupChatWidget) {
        m_pGroupChatWidget = std::make_unique<QWidget>();
    }
    engine->GroupChatCreate(startSpeak, stopSpeak,
                            reinterpret_cast<void*>(m_pGroupChatWidget->winId()));
    return true;
}

bool AV_ControlCore::AV_GroupChatInit()
{
    AV_GroupChatCreate(&GroupChatStartSpeakCallback, &GroupChatStopSpeakCallback);
    return true;
}

bool AV_ControlCore::AV_GroupChatCreateSpeaker(const char* deviceName)
{
    AudioAndVideoControl* engine = AudioAndVideoControl::CreateInstance();
    if (!engine) {
        return false;
    }
    QByteArray device(deviceName ? deviceName : "");
    return engine->GroupChatCreateSpeaker(device.data());
}

bool AV_ControlCore::AV_GroupChatEnterRoom()
{
    AudioAndVideoControl* engine = AudioAndVideoControl::CreateInstance();
    return engine && engine->GroupChatEnterRoom();
}

bool AV_ControlCore::AV_GroupChatLeaveRoom()
{
    AudioAndVideoControl* engine = AudioAndVideoControl::CreateInstance();
    return engine && engine->GroupChatLeaveRoom();
}

bool AV_ControlCore::AV_GroupChatMaskonSomebody(int, int)
{
    return true;
}

bool AV_ControlCore::AV_GroupChatMaskoffSomebody(int, int)
{
    return true;
}

// Can be called from any thread; the true returned after queueing does not tell whether the
// speaker started.
bool AV_ControlCore::AV_GroupChatStartSpeaker()
{
    if (queuedToGuiThread([this] { AV_GroupChatStartSpeaker(); })) {
        return true;
    }
    AudioAndVideoControl* engine = AudioAndVideoControl::CreateInstance();
    return engine && engine->GroupChatStartSpeaker();
}

bool AV_ControlCore::AV_GroupChatStopSpeaker()
{
    if (queuedToGuiThread([this] { AV_GroupChatStopSpeaker(); })) {
        return true;
    }
    AudioAndVideoControl* engine = AudioAndVideoControl::CreateInstance();
    return engine && engine->GroupChatStopSpeaker();
}

bool AV_ControlCore::AV_GroupChatDestroySpeaker()
{
    AudioAndVideoControl* engine = AudioAndVideoControl::CreateInstance();
    return engine && engine->GroupChatDestroySpeaker();
}

bool AV_ControlCore::AV_GroupChatDestroy()
{
    AudioAndVideoControl* engine = AudioAndVideoControl::CreateInstance();
    return engine && engine->GroupChatDestroy();
}

// ---- The audio switch ----

void AV_ControlCore::AV_StartAudio()
{
    if (queuedToGuiThread([this] { AV_StartAudio(); })) {
        return;
    }
    // One of the two audio paths is stopped before the other is started: with a host in the row
    // the group chat speaker gives way to the host's microphone, and without one the group chat
    // speaker is started.
    if (AV_HasHost()) {
        AV_GroupChatStopSpeaker();
        AV_HostStartAudio();
    } else {
        AV_HostStopAudio();
        AV_GroupChatStartSpeaker();
    }
}

void AV_ControlCore::AV_StopAudio()
{
    if (queuedToGuiThread([this] { AV_StopAudio(); })) {
        return;
    }
    // Both paths are stopped without asking which one is on. Without a host the first call answers
    // false and does nothing, and the second still runs.
    AV_HostStopAudio();
    AV_GroupChatStopSpeaker();
}
