/*
 * Finds the recording and wave-out volume controls of the sound mixers and reads or sets control
 * values through a replaceable backend. Open first opens the mixers, then searches them and stores
 * each control's mixer index and id in public members. Those two values are what GetControlValue
 * and SetControlValue take. Mixer access goes through the handles in m_mixers, where 0 means not
 * open, so calls before Open or after Close fail without reaching the backend.
 */
#include "MixerVolume.h"

#include "PulseMixerBackend.h"

#include <mutex>

namespace playview::detail {

MixerBackend::~MixerBackend() = default;

namespace {

std::mutex& factoryMutex()
{
    // Made on first use, so it is ready even for a call during static initialisation.
    static std::mutex mutex;
    return mutex;
}

MixerBackendFactory& factory()
{
    static MixerBackendFactory value;
    return value;
}

} // namespace

void setMixerBackendFactory(MixerBackendFactory newFactory)
{
    std::lock_guard<std::mutex> lock(factoryMutex());
    factory() = std::move(newFactory);
}

std::unique_ptr<MixerBackend> makeMixerBackend()
{
    MixerBackendFactory current;
    {
        std::lock_guard<std::mutex> lock(factoryMutex());
        // Copied under the lock but called after its release, so a factory may itself call
        // setMixerBackendFactory without a deadlock.
        current = factory();
    }
    if (current) {
        // An unset factory and one that returns null both lead to the default backend, so the
        // result is never null.
        if (auto backend = current()) {
            return backend;
        }
    }
    return std::make_unique<PulseMixerBackend>();
}

} // namespace playview::detail

using namespace playview::detail;

// A null argument is replaced here, which is why the other methods use m_backend without checking
// it.
MixerVolume::MixerVolume(std::unique_ptr<MixerBackend> backend)
    : m_backend(backend ? std::move(backend) : makeMixerBackend())
{}

MixerVolume::~MixerVolume()
{
    // Runs while m_backend still exists; members are destroyed only after this body.
    Close();
}

quintptr MixerVolume::handleAt(int mixerIndex) const
{
    if (mixerIndex < 0 || mixerIndex >= kMaxMixers) {
        return 0;
    }
    return m_mixers[mixerIndex];
}

quintptr MixerVolume::destinationAt(int mixerIndex, int destinationType,
                                    MixerLine& destination) const
{
    const quintptr handle = handleAt(mixerIndex);
    if (!handle || !m_backend->destinationLine(handle, destinationType, destination)) {
        return 0;
    }
    return handle;
}

bool MixerVolume::openMixers(quintptr window)
{
    // An open first mixer marks the whole set as open, which keeps a second Open from overwriting
    // live handles.
    if (m_mixers[0]) {
        return true;
    }
    // Only the first kMaxMixers mixers are used; the rest are left closed.
    m_mixerCount = qBound(0, m_backend->deviceCount(), kMaxMixers);
    for (int index = 0; index < m_mixerCount; ++index) {
        quintptr handle = 0;
        if (!m_backend->open(index, window, handle) || !handle) {
            // The count is cut to the mixers that passed: a failure at index 2 leaves 2, for
            // mixers 0 and 1.
            m_mixerCount = index;
            return false;
        }
        // Stored before the capabilities check, so that Close also closes a mixer that fails it.
        m_mixers[index] = handle;
        if (!m_backend->capabilities(handle)) {
            m_mixerCount = index;
            return false;
        }
    }
    return true;
}

void MixerVolume::Open(quintptr window)
{
    if (!openMixers(window)) {
        return;
    }
    // The source type is the outer loop, so a microphone on mixer 1 is preferred to a line input
    // on mixer 0.
    for (int source :
         {int(MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE), int(MIXERLINE_COMPONENTTYPE_SRC_LINE)}) {
        for (int index = 0; index < m_mixerCount && !m_recordFound; ++index) {
            if (FindVolumeControl(index, MIXERLINE_COMPONENTTYPE_DST_WAVEIN, source,
                                  MIXERCONTROL_CONTROLTYPE_VOLUME, &m_recordControlId)) {
                m_recordMixerIndex = index;
                m_recordFound = true;
            }
        }
    }
    for (int index = 0; index < m_mixerCount; ++index) {
        if (FindVolumeControl(index, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS,
                              MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, MIXERCONTROL_CONTROLTYPE_VOLUME,
                              &m_playControlId)) {
            m_playMixerIndex = index;
            break;
        }
    }
}

bool MixerVolume::Close()
{
    bool result = true;
    for (quintptr& handle : m_mixers) {
        if (handle) {
            result = m_backend->close(handle);
            // Zeroing makes a second Close, such as the destructor's, skip this mixer.
            handle = 0;
        }
    }
    return result;
}

bool MixerVolume::GetControlValue(int mixerIndex, quint32 controlId, int* value)
{
    // A failed read leaves -1, which differs from a real volume of 0.
    if (value) {
        *value = -1;
    }
    const quintptr handle = handleAt(mixerIndex);
    quint32 read = 0;
    if (!handle || !m_backend->getValue(handle, controlId, read)) {
        return false;
    }
    if (value) {
        *value = static_cast<int>(read);
    }
    return true;
}

bool MixerVolume::SetControlValue(int mixerIndex, quint32 controlId, int value)
{
    const quintptr handle = handleAt(mixerIndex);
    return handle && m_backend->setValue(handle, controlId, static_cast<quint32>(value));
}

bool MixerVolume::FindVolumeControl(int mixerIndex, int destinationType, int sourceType,
                                    int controlType, quint32* controlId)
{
    MixerLine destination;
    const quintptr handle = destinationAt(mixerIndex, destinationType, destination);
    if (!handle) {
        return false;
    }
    MixerLine line = destination;
    // A source type of -1 asks for the control of the destination line itself.
    if (sourceType != -1) {
        if (destination.connections <= 0) {
            return false;
        }
        bool found = false;
        for (int index = 0; index < destination.connections && !found; ++index) {
            MixerLine source;
            if (m_backend->sourceLine(handle, destination, index, source) &&
                source.componentType == sourceType) {
                line = source;
                found = true;
            }
        }
        if (!found) {
            return false;
        }
    }
    quint32 id = 0;
    if (m_backend->lineControl(handle, line, controlType, id)) {
        if (controlId) {
            *controlId = id;
        }
        return true;
    }
    // The chosen line has no such control, so the destination's own control serves instead, for
    // example the recording line's volume for a microphone without one.
    return FindDestinationVolumeControl(mixerIndex, destinationType, sourceType, controlType,
                                        controlId);
}

bool MixerVolume::FindDestinationVolumeControl(int mixerIndex, int destinationType, int sourceType,
                                               int controlType, quint32* controlId)
{
    MixerLine destination;
    const quintptr handle = destinationAt(mixerIndex, destinationType, destination);
    if (!handle) {
        return false;
    }
    // A backend may answer a recording request with another kind of line; its control must not
    // stand in for a source's volume.
    if (sourceType != -1 && destinationType == MIXERLINE_COMPONENTTYPE_DST_WAVEIN &&
        destination.componentType != MIXERLINE_COMPONENTTYPE_DST_WAVEIN) {
        return false;
    }
    quint32 id = 0;
    if (!m_backend->lineControl(handle, destination, controlType, id)) {
        return false;
    }
    if (controlId) {
        *controlId = id;
    }
    return true;
}
