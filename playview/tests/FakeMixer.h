/*
 * Implements the mixer backend interface over plain in-memory data, so a test can lay out cards,
 * run the mixer code against them and then check what was done. The state sits behind a shared
 * pointer because the backend is handed over to the mixer while the test keeps its own reference.
 * Handles and line ids are computed from positions in the nested vectors, so a later call finds
 * its line again by arithmetic alone. The layout must therefore stay unchanged once a mixer has
 * been opened.
 */
#pragma once

// A model of sound cards for the microphone volume tests: each mixer has
// destination lines with sources and volume controls.

#include "MixerVolume.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace pvtest {

struct FakeLine
{
    int type = 0;
    std::map<int, quint32> controls; // control type -> id
    std::vector<FakeLine> sources;
};

// The backend locks the mutex whenever it touches this state. Values are kept in one map for all
// mixers, so two cards that use the same control id also share its value.
struct FakeMixerState
{
    std::mutex mutex;
    std::vector<std::vector<FakeLine>> mixers; // destinations per mixer
    std::map<quint32, quint32> values;         // control id -> value
    int opened = 0;
    int closed = 0;
};

class FakeMixerBackend : public playview::detail::MixerBackend
{
public:
    explicit FakeMixerBackend(std::shared_ptr<FakeMixerState> state) : m_state(std::move(state)) {}

    int deviceCount() override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return static_cast<int>(m_state->mixers.size());
    }
    bool open(int device, quintptr, quintptr& handle) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        ++m_state->opened;
        // Device 0 gets handle 1. Lookups subtract the one again, so a handle of 0 makes at()
        // throw instead of reaching the first card.
        handle = static_cast<quintptr>(device + 1);
        return true;
    }
    bool capabilities(quintptr) override { return true; }
    bool close(quintptr) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        ++m_state->closed;
        return true;
    }
    bool destinationLine(quintptr handle, int type, playview::detail::MixerLine& line) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        const auto& destinations = m_state->mixers.at(handle - 1);
        for (std::size_t i = 0; i < destinations.size(); ++i) {
            if (destinations[i].type == type) {
                line.componentType = type;
                line.connections = static_cast<int>(destinations[i].sources.size());
                line.lineId = static_cast<quint32>(i * 100);
                return true;
            }
        }
        return false;
    }
    bool sourceLine(quintptr handle, const playview::detail::MixerLine& destination, int index,
                    playview::detail::MixerLine& line) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        const FakeLine& d = m_state->mixers.at(handle - 1).at(destination.lineId / 100);
        line.componentType = d.sources.at(index).type;
        line.connections = 0;
        // Destination 1 with source index 2 gives 100 + 2 + 1 = 103. The added one keeps the first
        // source apart from its destination; a hundredth source would run into the next
        // destination's id.
        line.lineId = destination.lineId + static_cast<quint32>(index) + 1;
        return true;
    }
    bool lineControl(quintptr handle, const playview::detail::MixerLine& line, int type,
                     quint32& id) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        const FakeLine& d = m_state->mixers.at(handle - 1).at(line.lineId / 100);
        // Undoes the numbering: 103 / 100 picks destination 1, 103 % 100 - 1 picks source index 2,
        // and a remainder of 0 means the destination line itself.
        const FakeLine& l = line.lineId % 100 ? d.sources.at(line.lineId % 100 - 1) : d;
        auto it = l.controls.find(type);
        if (it == l.controls.end()) {
            return false;
        }
        id = it->second;
        return true;
    }
    bool getValue(quintptr, quint32 id, quint32& value) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        auto it = m_state->values.find(id);
        // Reading fails until a value has been written or preset, even when a line lists the
        // control.
        if (it == m_state->values.end()) {
            return false;
        }
        value = it->second;
        return true;
    }
    bool setValue(quintptr, quint32 id, quint32 value) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->values[id] = value;
        return true;
    }

private:
    std::shared_ptr<FakeMixerState> m_state;
};

using namespace playview::detail;

// A card whose wave-in destination has the given sources, each with or
// without a volume control of its own, plus a speakers destination with a
// wave-out source.
inline std::vector<FakeLine> card(std::vector<std::pair<int, quint32>> waveInSources,
                                  quint32 waveInControl = 0, quint32 waveOutControl = 9)
{
    FakeLine waveIn{MIXERLINE_COMPONENTTYPE_DST_WAVEIN, {}, {}};
    // An id of 0 leaves the line without a volume control, here and for the sources below. The
    // wave-out id is added as it is, even when 0.
    if (waveInControl) {
        waveIn.controls[MIXERCONTROL_CONTROLTYPE_VOLUME] = waveInControl;
    }
    for (const auto& [type, control] : waveInSources) {
        FakeLine source{type, {}, {}};
        if (control) {
            source.controls[MIXERCONTROL_CONTROLTYPE_VOLUME] = control;
        }
        waveIn.sources.push_back(source);
    }
    FakeLine waveOut{MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT,
                     {{MIXERCONTROL_CONTROLTYPE_VOLUME, waveOutControl}},
                     {}};
    FakeLine speakers{MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, {}, {waveOut}};
    return {waveIn, speakers};
}

} // namespace pvtest
