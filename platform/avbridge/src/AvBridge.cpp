#include "AvBridge.h"

#include <mutex>
#include <optional>
#include <set>
#include <string>

struct AvBridge::State
{
    mutable std::mutex mutex;
    AvBridgeIntFun hostUpMac = nullptr;
    AvBridgeVoidFun hostDownMac = nullptr;
    AvBridgePlayWndFun playWndControl = nullptr;
    AvBridgeVoidFun allPlayWndDown = nullptr;
    AvBridgeVoidFun startSpeak = nullptr;
    AvBridgeVoidFun stopSpeak = nullptr;
    AvBridgeIntFun setPlayVol = nullptr;
    AvBridgeIntFun setHostVol = nullptr;
    AvBridgeVoidFun startAudio = nullptr;
    AvBridgeVoidFun stopAudio = nullptr;
    AvBridgeIntFun connectFlag = nullptr;
    // The last volume posted while no handler took it: the room tool bar
    // posts its start volumes when it is built, before the room panel has
    // registered its handlers (it does so once the media server is
    // connected); the handler gets the value when it registers.
    std::optional<int> unheardPlayVol;
    std::optional<int> unheardHostVol;
    // Every name ever stored: the nodes never move, so a pointer handed out
    // by GetAudioDevice stays valid while another thread stores a new name.
    std::set<std::string> names{std::string()};
    const std::string* current = &*names.begin();
};

namespace {

template <typename Fun> void store(std::mutex& mutex, Fun& slot, Fun handler)
{
    std::lock_guard<std::mutex> lock(mutex);
    slot = handler;
}

template <typename Fun> Fun load(std::mutex& mutex, const Fun& slot)
{
    std::lock_guard<std::mutex> lock(mutex);
    return slot;
}

// Stores a volume handler and hands it the volume that no handler heard
// (outside the lock: the handler may post).
void storeVolume(std::mutex& mutex, AvBridgeIntFun& slot, std::optional<int>& unheard,
                 AvBridgeIntFun handler)
{
    std::optional<int> volume;
    {
        std::lock_guard<std::mutex> lock(mutex);
        slot = handler;
        if (handler) {
            volume.swap(unheard);
        }
    }
    if (volume) {
        handler(*volume);
    }
}

// Posts a volume to its handler, or keeps it for the next one.
void postVolume(std::mutex& mutex, const AvBridgeIntFun& slot, std::optional<int>& unheard,
                int volume)
{
    AvBridgeIntFun handler = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        handler = slot;
        if (!handler) {
            unheard = volume;
        }
    }
    if (handler) {
        handler(volume);
    }
}

} // namespace

AvBridge* AvBridge::CreateInstance()
{
    // Deliberately never destroyed: handlers may be posted from threads that
    // outlive static destruction order.
    static AvBridge* const instance = new AvBridge();
    return instance;
}

AvBridge::AvBridge() : m_state(std::make_unique<State>()) {}

AvBridge::~AvBridge() = default;

void AvBridge::RegisterHostUpMacCallCack(AvBridgeIntFun handler)
{
    store(m_state->mutex, m_state->hostUpMac, handler);
}

void AvBridge::RegisterHostDownMacCallCack(AvBridgeVoidFun handler)
{
    store(m_state->mutex, m_state->hostDownMac, handler);
}

void AvBridge::RegisterPlayWndControl(AvBridgePlayWndFun handler)
{
    store(m_state->mutex, m_state->playWndControl, handler);
}

void AvBridge::RegisterAllPlayWndDown(AvBridgeVoidFun handler)
{
    store(m_state->mutex, m_state->allPlayWndDown, handler);
}

void AvBridge::RegisterStartSpeak(AvBridgeVoidFun handler)
{
    store(m_state->mutex, m_state->startSpeak, handler);
}

void AvBridge::RegisterStopSpeak(AvBridgeVoidFun handler)
{
    store(m_state->mutex, m_state->stopSpeak, handler);
}

void AvBridge::RegisterSetPlayVol(AvBridgeIntFun handler)
{
    storeVolume(m_state->mutex, m_state->setPlayVol, m_state->unheardPlayVol, handler);
}

void AvBridge::RegisterSetHostVol(AvBridgeIntFun handler)
{
    storeVolume(m_state->mutex, m_state->setHostVol, m_state->unheardHostVol, handler);
}

void AvBridge::RegisterStartAudio(AvBridgeVoidFun handler)
{
    store(m_state->mutex, m_state->startAudio, handler);
}

void AvBridge::RegisterStopAudio(AvBridgeVoidFun handler)
{
    store(m_state->mutex, m_state->stopAudio, handler);
}

void AvBridge::RegisterConnctFlag(AvBridgeIntFun handler)
{
    store(m_state->mutex, m_state->connectFlag, handler);
}

void AvBridge::HostUpMac(int userId)
{
    if (auto handler = load(m_state->mutex, m_state->hostUpMac)) {
        handler(userId);
    }
}

void AvBridge::HostDownMac()
{
    if (auto handler = load(m_state->mutex, m_state->hostDownMac)) {
        handler();
    }
}

void AvBridge::PlayWndControl(quint64 userId, bool show)
{
    if (auto handler = load(m_state->mutex, m_state->playWndControl)) {
        handler(userId, show);
    }
}

void AvBridge::AllPlayWndDown()
{
    if (auto handler = load(m_state->mutex, m_state->allPlayWndDown)) {
        handler();
    }
}

void AvBridge::StartSpeak()
{
    if (auto handler = load(m_state->mutex, m_state->startSpeak)) {
        handler();
    }
}

void AvBridge::StopSpeak()
{
    if (auto handler = load(m_state->mutex, m_state->stopSpeak)) {
        handler();
    }
}

void AvBridge::SetPlayVol(int volume)
{
    postVolume(m_state->mutex, m_state->setPlayVol, m_state->unheardPlayVol, volume);
}

void AvBridge::SetHostVol(int volume)
{
    postVolume(m_state->mutex, m_state->setHostVol, m_state->unheardHostVol, volume);
}

void AvBridge::StartAudio()
{
    if (auto handler = load(m_state->mutex, m_state->startAudio)) {
        handler();
    }
}

void AvBridge::StopAudio()
{
    if (auto handler = load(m_state->mutex, m_state->stopAudio)) {
        handler();
    }
}

void AvBridge::SetConnectMicFlag(int flag)
{
    if (auto handler = load(m_state->mutex, m_state->connectFlag)) {
        handler(flag);
    }
}

void AvBridge::SetAudioDevice(const char* name)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->current = &*m_state->names.insert(name ? std::string(name) : std::string()).first;
}

const char* AvBridge::GetAudioDevice() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->current->c_str();
}
