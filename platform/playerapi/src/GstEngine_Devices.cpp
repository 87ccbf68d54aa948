// The device lists: cameras, microphones and speakers from the device
// monitor, and the test devices when they are switched on.

#include "GstEngine.h"

#include <algorithm>
#include <cstring>

namespace playerapi::detail {

namespace {

// Indexed by DeviceKind, so the order must match that enum: kCameras (0) picks "Video/Source",
// kMicrophones (1) "Audio/Source" and kSpeakers (2) "Audio/Sink".
const char* const kClasses[] = {"Video/Source", "Audio/Source", "Audio/Sink"};

// A picture of the test camera: 640x360 at 25 frames a second, with the
// picture's number in the bar along the top (see frameNumber).
GstElement* testCamera()
{
    // TRUE gives the bin a ghost pad for the open end, so it links like a single source element.
    // The fixed caps matter: the probe below writes at offsets that hold only for 640x360 I420.
    GstElement* bin = gst_parse_bin_from_description(
        "videotestsrc is-live=true pattern=smpte name=pattern ! "
        "video/x-raw,format=I420,width=640,height=360,framerate=25/1",
        TRUE, nullptr);
    if (!bin) {
        return nullptr;
    }
    GstElement* pattern = gst_bin_get_by_name(GST_BIN(bin), "pattern");
    GstPad* pad = gst_element_get_static_pad(pattern, "src");
    gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad*, GstPadProbeInfo* info, gpointer data) -> GstPadProbeReturn {
            // The counter belongs to the probe and is freed with it, so each test camera numbers
            // its pictures from 0.
            auto* counter = static_cast<guint*>(data);
            GstBuffer* buffer = gst_pad_probe_info_get_buffer(info);
            // This may hand back a copy and give up the old buffer, so the result has to be stored
            // in the probe info before the picture travels on.
            buffer = gst_buffer_make_writable(buffer);
            GST_PAD_PROBE_INFO_DATA(info) = buffer;
            GstMapInfo map;
            if (gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
                // I420: the luma plane (640 bytes a row), then the two
                // chroma planes (320 bytes a row). Each of the 16 blocks is
                // 40x24 pixels, white for a 1 bit, black for a 0, grey in
                // both chroma planes.
                const guint number = (*counter)++ & 0xffffu;
                // The highest bit is leftmost. Picture 5 (binary 101) turns blocks 13 and 15
                // white, at columns 520-559 and 600-639. After 65535 the number starts again at 0.
                for (int bit = 0; bit < 16; ++bit) {
                    const std::uint8_t luma = (number >> (15 - bit)) & 1u ? 235 : 16;
                    for (int row = 0; row < 24; ++row) {
                        std::memset(map.data + row * 640 + bit * 40, luma, 40);
                    }
                }
                // The chroma starts after 230400 luma bytes. Its planes have half the rows, so 12
                // rows of 128 (no colour) cover the bar's 24.
                std::uint8_t* chroma = map.data + 640 * 360;
                for (int plane = 0; plane < 2; ++plane) {
                    std::memset(chroma + plane * 320 * 180, 128, 320 * 12);
                }
                gst_buffer_unmap(buffer, &map);
            }
            return GST_PAD_PROBE_OK;
        },
        new guint(0), [](gpointer data) { delete static_cast<guint*>(data); });
    gst_object_unref(pad);
    gst_object_unref(pattern);
    return bin;
}

} // namespace

// Call with the engine lock held, as m_monitor is created here on first use. Each entry with a
// device carries a reference the caller must release.
std::vector<Device> GstEngine::devices(DeviceKind kind)
{
    if (!m_monitor) {
        m_monitor = gst_device_monitor_new();
        for (const char* cls : kClasses) {
            gst_device_monitor_add_filter(m_monitor, cls, nullptr);
        }
        // Without providers (no sound server, no cameras) the lists stay
        // empty; starting is not needed to list what is there now.
    }
    std::vector<Device> list;
    // The test device goes in first, which also makes it the fallback in deviceElement.
    if (m_testDevices) {
        Device test;
        test.name = kind == kCameras       ? kTestCamera
                    : kind == kMicrophones ? kTestMicrophone
                                           : kTestSpeaker;
        test.test = kind == kCameras       ? Device::Test::Camera
                    : kind == kMicrophones ? Device::Test::Microphone
                                           : Device::Test::Speaker;
        list.push_back(test);
    }
    GList* found = gst_device_monitor_get_devices(m_monitor);
    for (GList* item = found; item; item = item->next) {
        auto* device = GST_DEVICE(item->data);
        // The monitor carries the filters of all three kinds, so its answer is mixed and is sorted
        // out here.
        if (!gst_device_has_classes(device, kClasses[kind])) {
            continue;
        }
        gchar* name = gst_device_get_display_name(device);
        Device entry;
        entry.name = name ? name : "";
        // An own reference, because freeing the found list below drops the list's.
        entry.device = GST_DEVICE(gst_object_ref(device));
        g_free(name);
        list.push_back(std::move(entry));
    }
    g_list_free_full(found, gst_object_unref);
    return list;
}

void GstEngine::clearDevices()
{
    if (m_monitor) {
        gst_object_unref(m_monitor);
        m_monitor = nullptr;
    }
}

// Returns how many devices exist, not how many names were copied: with count 2 and five devices,
// two names are written and 5 is returned. Null names just asks for the number.
int GstEngine::deviceList(DeviceKind kind, char** names, int count, int size)
{
    std::vector<Device> list;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_initialised) {
            return 0;
        }
        list = devices(kind);
    }
    const int n = static_cast<int>(list.size());
    if (names && size > 0) {
        for (int i = 0; i < std::min(count, n); ++i) {
            if (!names[i]) {
                continue;
            }
            // One byte is kept for the terminator: a size of 8 copies at most 7 bytes of the name.
            const std::size_t length =
                std::min(list[i].name.size(), static_cast<std::size_t>(size - 1));
            std::memcpy(names[i], list[i].name.data(), length);
            names[i][length] = '\0';
        }
    }
    for (auto& device : list) {
        if (device.device) {
            gst_object_unref(device.device);
        }
    }
    return n;
}

// Takes no lock itself: hostCreate and buildHostPipeline already hold the mutex, which is not
// recursive.
GstElement* GstEngine::deviceElement(DeviceKind kind, const std::string& name)
{
    std::vector<Device> list = devices(kind);
    auto chosen = std::find_if(list.begin(), list.end(),
                               [&](const Device& device) { return device.name == name; });
    // With an empty list begin() equals end(), so the check below leaves the element null.
    if (chosen == list.end()) {
        chosen = list.begin();
    }
    GstElement* element = nullptr;
    if (chosen != list.end()) {
        switch (chosen->test) {
        case Device::Test::Camera:
            element = testCamera();
            break;
        case Device::Test::Microphone:
            element = gst_parse_bin_from_description(
                "audiotestsrc is-live=true wave=sine freq=440 volume=0.5", TRUE, nullptr);
            break;
        case Device::Test::Speaker:
            element = gst_element_factory_make("fakesink", nullptr);
            if (element) {
                // The sink plays by the clock, shifted by the test delay in nanoseconds: 200 ms
                // becomes 200000000. The gint64 cast gives the variadic call the width this
                // property reads.
                g_object_set(element, "sync", TRUE, "ts-offset",
                             gint64(m_testSpeakerDelayMs) * GST_MSECOND, nullptr);
            }
            break;
        case Device::Test::None:
            element = gst_device_create_element(chosen->device, nullptr);
            break;
        }
    }
    for (auto& device : list) {
        if (device.device) {
            gst_object_unref(device.device);
        }
    }
    return element;
}

int GstEngine::getVideoDeviceList(char** names, int count, int size)
{
    return deviceList(kCameras, names, count, size);
}

int GstEngine::getAudioMicDeviceList(char** names, int count, int size)
{
    return deviceList(kMicrophones, names, count, size);
}

int GstEngine::getAudioSpeakerDeviceList(char** names, int count, int size)
{
    return deviceList(kSpeakers, names, count, size);
}

} // namespace playerapi::detail
