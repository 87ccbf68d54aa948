#pragma once

// The sound server (PulseAudio, or PipeWire's PulseAudio interface) as the
// mixer of MixerVolume: one mixer whose recording line holds the default
// source's volume (the microphone) and whose speaker line holds the default
// sink's volume (the wave output). Values run 0 to 65535 as the mixer's did;
// 65535 is the server's normal (100 %) volume. Without a sound server there
// is no mixer, so no control is found and nothing changes.

#include "MixerVolume.h"

namespace playview::detail {

class PulseMixerBackend final : public MixerBackend
{
public:
    // Control ids of the two volumes.
    static constexpr quint32 kMicrophoneVolume = 101;
    static constexpr quint32 kSpeakerVolume = 102;

    int deviceCount() override;
    bool open(int device, quintptr notifyWindow, quintptr& handle) override;
    bool capabilities(quintptr handle) override;
    bool close(quintptr handle) override;
    bool destinationLine(quintptr handle, int componentType, MixerLine& line) override;
    bool sourceLine(quintptr handle, const MixerLine& destination, int index,
                    MixerLine& line) override;
    bool lineControl(quintptr handle, const MixerLine& line, int controlType,
                     quint32& controlId) override;
    bool getValue(quintptr handle, quint32 controlId, quint32& value) override;
    bool setValue(quintptr handle, quint32 controlId, quint32 value) override;
};

} // namespace playview::detail
