#pragma once

// The microphone (recording) and wave-out volume controls of the sound
// mixers. The mixers are reached through a MixerBackend; the default backend
// is the sound server (PulseMixerBackend), which offers no mixer when no
// server answers, so that no control is found and setting the volume changes
// nothing. Tests install backends that model sound cards.

#include "PlayViewExport.h"

#include <QtGlobal>

#include <functional>
#include <memory>

namespace playview::detail {

// Line and control types, numbered as the system mixer numbers them.
enum MixerType : int
{
    MIXERLINE_COMPONENTTYPE_DST_SPEAKERS = 4,
    MIXERLINE_COMPONENTTYPE_DST_WAVEIN = 7,
    MIXERLINE_COMPONENTTYPE_SRC_LINE = 0x1002,
    MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE = 0x1003,
    MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT = 0x1008,
    MIXERCONTROL_CONTROLTYPE_VOLUME = 0x50030001
};

struct MixerLine
{
    int componentType = 0;
    int connections = 0; // sources of a destination line
    quint32 lineId = 0;
};

class PLAYVIEW_EXPORT MixerBackend
{
public:
    virtual ~MixerBackend();
    virtual int deviceCount() = 0;
    // Opens mixer `device`; its handle (never 0) goes into `handle`.
    virtual bool open(int device, quintptr notifyWindow, quintptr& handle) = 0;
    virtual bool capabilities(quintptr handle) = 0;
    virtual bool close(quintptr handle) = 0;
    // The destination line of a component type.
    virtual bool destinationLine(quintptr handle, int componentType, MixerLine& line) = 0;
    // Source `index` of a destination line.
    virtual bool sourceLine(quintptr handle, const MixerLine& destination, int index,
                            MixerLine& line) = 0;
    // The control of a type on a line.
    virtual bool lineControl(quintptr handle, const MixerLine& line, int controlType,
                             quint32& controlId) = 0;
    virtual bool getValue(quintptr handle, quint32 controlId, quint32& value) = 0;
    virtual bool setValue(quintptr handle, quint32 controlId, quint32 value) = 0;
};

using MixerBackendFactory = std::function<std::unique_ptr<MixerBackend>()>;
// The factory the core's mixer is made with (tests install their own before
// the core is created).
PLAYVIEW_EXPORT void setMixerBackendFactory(MixerBackendFactory factory);
PLAYVIEW_EXPORT std::unique_ptr<MixerBackend> makeMixerBackend();

} // namespace playview::detail

class PLAYVIEW_EXPORT MixerVolume
{
public:
    static constexpr int kMaxMixers = 15;

    explicit MixerVolume(std::unique_ptr<playview::detail::MixerBackend> backend);
    ~MixerVolume();
    MixerVolume(const MixerVolume&) = delete;
    MixerVolume& operator=(const MixerVolume&) = delete;

    // Opens the mixers with `window` as notification window and finds the
    // recording and wave-out volume controls.
    void Open(quintptr window);
    bool Close();
    bool GetControlValue(int mixerIndex, quint32 controlId, int* value);
    bool SetControlValue(int mixerIndex, quint32 controlId, int value);
    bool FindVolumeControl(int mixerIndex, int destinationType, int sourceType, int controlType,
                           quint32* controlId);
    bool FindDestinationVolumeControl(int mixerIndex, int destinationType, int sourceType,
                                      int controlType, quint32* controlId);

    // Whether a recording volume control was found, and where.
    bool HasRecordControl() const { return m_recordFound; }
    int m_recordMixerIndex = 0;
    quint32 m_recordControlId = 0;
    int m_playMixerIndex = 0;
    quint32 m_playControlId = 0;
    int m_mixerCount = 0;

private:
    bool openMixers(quintptr window);
    quintptr handleAt(int mixerIndex) const;
    // The mixer's handle with its destination line of the given type, or 0
    // when the mixer is not open or has no such line.
    quintptr destinationAt(int mixerIndex, int destinationType,
                           playview::detail::MixerLine& destination) const;

    quintptr m_mixers[kMaxMixers] = {};
    bool m_recordFound = false;
    std::unique_ptr<playview::detail::MixerBackend> m_backend;
};
