#include "PulseMixerBackend.h"

#include <functional>
#include <pulse/pulseaudio.h>

namespace playview::detail {

namespace {

// How long one request may wait for the sound server.
constexpr int kTimeoutMs = 2000;

constexpr quint32 kRecordLine = 1;
constexpr quint32 kSpeakerLine = 2;
constexpr quint32 kMicrophoneLine = 11;
constexpr quint32 kWaveOutLine = 12;

// What one conversation with the sound server came to. The callbacks of the
// server get a pointer to it; it outlives them, since `talk` cancels the
// request before it returns.
struct Answer
{
    bool done = false;
    bool ok = false;
    quint32 value = 0;

    void finish(bool result)
    {
        ok = result;
        done = true;
    }
};

// One short conversation with the sound server on a main loop of its own:
// connect, send `request`, wait for its answer, disconnect. False when there
// is no server, the request failed or the time ran out.
bool talk(const std::function<pa_operation*(pa_context*, Answer*)>& request, Answer& answer)
{
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "kora");
    pa_operation* operation = nullptr;
    const pa_usec_t deadline = pa_rtclock_now() + pa_usec_t(kTimeoutMs) * PA_USEC_PER_MSEC;
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        while (!answer.done && pa_rtclock_now() < deadline) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
                break;
            }
            if (state == PA_CONTEXT_READY && !operation) {
                operation = request(context, &answer);
                if (!operation) {
                    break;
                }
            }
            // Wake at least every 50 ms to look at the clock.
            if (pa_mainloop_prepare(loop, 50 * 1000) < 0 || pa_mainloop_poll(loop) < 0 ||
                pa_mainloop_dispatch(loop) < 0) {
                break;
            }
        }
    }
    if (operation) {
        pa_operation_cancel(operation);
        pa_operation_unref(operation);
    }
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_mainloop_free(loop);
    return answer.done && answer.ok;
}

// A device's volume (the mean of its channels) on 0..65535. Both directions
// round to the nearest step, so that a value written is read back unchanged.
quint32 scaled(const pa_cvolume& volume)
{
    const quint64 value =
        (quint64(pa_cvolume_avg(&volume)) * 65535u + PA_VOLUME_NORM / 2) / PA_VOLUME_NORM;
    return quint32(value > 65535u ? 65535u : value);
}

pa_volume_t serverVolume(quint32 value)
{
    return pa_volume_t((quint64(value) * PA_VOLUME_NORM + 65535u / 2) / 65535u);
}

void sourceAnswer(pa_context*, const pa_source_info* info, int, void* data)
{
    if (info) {
        auto* answer = static_cast<Answer*>(data);
        answer->value = scaled(info->volume);
        answer->finish(true);
    }
}

void sinkAnswer(pa_context*, const pa_sink_info* info, int, void* data)
{
    if (info) {
        auto* answer = static_cast<Answer*>(data);
        answer->value = scaled(info->volume);
        answer->finish(true);
    }
}

void successAnswer(pa_context*, int success, void* data)
{
    static_cast<Answer*>(data)->finish(success != 0);
}

bool readVolume(bool microphone, quint32& value)
{
    Answer answer;
    const bool ok = talk(
        [microphone](pa_context* context, Answer* a) {
            return microphone
                       ? pa_context_get_source_info_by_name(context, "@DEFAULT_SOURCE@",
                                                            sourceAnswer, a)
                       : pa_context_get_sink_info_by_name(context, "@DEFAULT_SINK@", sinkAnswer, a);
        },
        answer);
    if (ok) {
        value = answer.value;
    }
    return ok;
}

bool writeVolume(bool microphone, quint32 value)
{
    // One channel: the server gives it to every channel of the device,
    // whatever their number (a volume of another channel count than the
    // device's is refused, and many microphones record in mono).
    pa_cvolume volume;
    pa_cvolume_set(&volume, 1, serverVolume(value));
    Answer answer;
    return talk(
        [&](pa_context* context, Answer* a) {
            return microphone ? pa_context_set_source_volume_by_name(context, "@DEFAULT_SOURCE@",
                                                                     &volume, successAnswer, a)
                              : pa_context_set_sink_volume_by_name(context, "@DEFAULT_SINK@",
                                                                   &volume, successAnswer, a);
        },
        answer);
}

} // namespace

int PulseMixerBackend::deviceCount()
{
    // One mixer while a sound server answers.
    Answer answer;
    const bool answered = talk(
        [](pa_context* context, Answer* a) {
            return pa_context_get_server_info(
                context,
                [](pa_context*, const pa_server_info* info, void* data) {
                    static_cast<Answer*>(data)->finish(info != nullptr);
                },
                a);
        },
        answer);
    return answered ? 1 : 0;
}

bool PulseMixerBackend::open(int device, quintptr, quintptr& handle)
{
    if (device != 0) {
        return false;
    }
    handle = 1;
    return true;
}

bool PulseMixerBackend::capabilities(quintptr handle)
{
    return handle == 1;
}

bool PulseMixerBackend::close(quintptr)
{
    return true;
}

bool PulseMixerBackend::destinationLine(quintptr handle, int componentType, MixerLine& line)
{
    if (handle != 1) {
        return false;
    }
    if (componentType == MIXERLINE_COMPONENTTYPE_DST_WAVEIN) {
        line = MixerLine{componentType, 1, kRecordLine};
        return true;
    }
    if (componentType == MIXERLINE_COMPONENTTYPE_DST_SPEAKERS) {
        line = MixerLine{componentType, 1, kSpeakerLine};
        return true;
    }
    return false;
}

bool PulseMixerBackend::sourceLine(quintptr handle, const MixerLine& destination, int index,
                                   MixerLine& line)
{
    if (handle != 1 || index != 0) {
        return false;
    }
    if (destination.lineId == kRecordLine) {
        line = MixerLine{MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, 0, kMicrophoneLine};
        return true;
    }
    if (destination.lineId == kSpeakerLine) {
        line = MixerLine{MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 0, kWaveOutLine};
        return true;
    }
    return false;
}

bool PulseMixerBackend::lineControl(quintptr handle, const MixerLine& line, int controlType,
                                    quint32& controlId)
{
    if (handle != 1 || controlType != MIXERCONTROL_CONTROLTYPE_VOLUME) {
        return false;
    }
    if (line.lineId == kMicrophoneLine) {
        controlId = kMicrophoneVolume;
        return true;
    }
    if (line.lineId == kWaveOutLine) {
        controlId = kSpeakerVolume;
        return true;
    }
    return false;
}

bool PulseMixerBackend::getValue(quintptr handle, quint32 controlId, quint32& value)
{
    if (handle != 1 || (controlId != kMicrophoneVolume && controlId != kSpeakerVolume)) {
        return false;
    }
    return readVolume(controlId == kMicrophoneVolume, value);
}

bool PulseMixerBackend::setValue(quintptr handle, quint32 controlId, quint32 value)
{
    if (handle != 1 || (controlId != kMicrophoneVolume && controlId != kSpeakerVolume)) {
        return false;
    }
    return writeVolume(controlId == kMicrophoneVolume, value > 65535u ? 65535u : value);
}

} // namespace playview::detail
