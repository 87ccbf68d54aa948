// Pictures through the media engine and the media server (nginx with its RTMP
// module on a free loopback port): a host publishes the test camera (640x360,
// 25 pictures a second) and a player of the same engine plays it. Measured
// side by side in one run against the same encoding, FLV muxing, demuxing and
// decoding connected directly over a loopback TCP connection:
//   - pictures delivered to the play window per picture the camera made over
//     the measuring period ("ratio delivered/sent", target >= 0.96);
//   - the median time from the camera to the window, against the direct
//     connection's ("ratio latency engine/direct", target <= 1.5).
// Pictures are followed by the number the test camera writes into them.
//
//     bench_media [--benchmark_min_time=...] (the period: KORA_BENCH_SECONDS, default 30)

#include "PlayerApi.h"
#include "PlayerApiMedia.h"
#include "testsupport/MediaServer.h"
#include "testsupport/TempDir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int periodSeconds()
{
    const char* text = std::getenv("KORA_BENCH_SECONDS");
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : 30;
}

// When each picture number was first seen at one place.
class Sightings
{
public:
    void see(int number)
    {
        if (number < 0) {
            return;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.emplace(number, Clock::now());
    }
    std::map<int, Clock::time_point> all()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

private:
    std::mutex m_mutex;
    std::map<int, Clock::time_point> m_seen;
};

struct Result
{
    double sent = 0;
    double delivered = 0;
    double medianLatencyMs = 0;
};

Result g_engine;
Result g_direct;

// Counts the pictures made during [from, to) at `source` and how many of them
// reached `target`, with the median delay of those that did.
Result compare(Sightings& source, Sightings& target, Clock::time_point from, Clock::time_point to)
{
    const auto made = source.all();
    const auto arrived = target.all();
    Result result;
    std::vector<double> delays;
    for (const auto& [number, time] : made) {
        if (time < from || time >= to) {
            continue;
        }
        ++result.sent;
        auto it = arrived.find(number);
        if (it != arrived.end()) {
            ++result.delivered;
            delays.push_back(std::chrono::duration<double, std::milli>(it->second - time).count());
        }
    }
    if (!delays.empty()) {
        std::nth_element(delays.begin(), delays.begin() + delays.size() / 2, delays.end());
        result.medianLatencyMs = delays[delays.size() / 2];
    }
    return result;
}

void BM_Engine(benchmark::State& state)
{
    testsupport::TempDir dir;
    testsupport::MediaServer server((dir.path() / "media").string());
    if (!server.start()) {
        state.SkipWithError("the media server did not start");
        return;
    }
    playerapi::setTestDevices(true);
    Lumo_init(32, nullptr);
    std::string address = server.address();
    if (Lumo_serverConnect(1, address.data(), server.port()) != 0 || Lumo_enterRoom(9, 0) != 0) {
        state.SkipWithError("no connection");
        return;
    }
    Sightings camera;
    Sightings window;
    int hostWindow = 0;
    int playWindow = 0;
    playerapi::setWindowSink(&hostWindow, [&](const playerapi::VideoFrame& frame) {
        camera.see(playerapi::frameNumber(frame));
    });
    playerapi::setWindowSink(&playWindow, [&](const playerapi::VideoFrame& frame) {
        window.see(playerapi::frameNumber(frame));
    });
    for (auto _ : state) {
        int value = -1;
        std::string cameraName = playerapi::kTestCamera;
        std::string microphone = playerapi::kTestMicrophone;
        void* host = Lumo_hostCreate(&hostWindow, cameraName.data(), microphone.data(), &value, 0);
        Lumo_hostStart(host);
        // A started host sends and draws nothing until each is turned on.
        Lumo_hostStartPreview(host);
        Lumo_hostStartVideo(host);
        Lumo_hostStartAudio(host);
        int three = 3;
        std::string speaker = playerapi::kTestSpeaker;
        void* player =
            Lumo_playerCreate(1, &three, &playWindow, &playWindow, nullptr, speaker.data());
        Lumo_playerStart(player);
        Lumo_playerStartVideo(player);
        Lumo_playerStartAudio(player);
        // The player joins at the next key picture: measuring starts after
        // the first two seconds and ends a second before the pictures stop.
        const auto from = Clock::now() + std::chrono::seconds(2);
        const auto to = from + std::chrono::seconds(periodSeconds());
        std::this_thread::sleep_until(to + std::chrono::seconds(1));
        Lumo_playerDestroy(player);
        Lumo_hostDestroy(host, 0);
        g_engine = compare(camera, window, from, to);
    }
    playerapi::clearWindowSink(&hostWindow);
    playerapi::clearWindowSink(&playWindow);
    Lumo_serverClose();
    state.counters["sent"] = g_engine.sent;
    state.counters["delivered"] = g_engine.delivered;
    state.counters["latency_ms"] = g_engine.medianLatencyMs;
}

// The direct connection: the test camera's picture (numbered the same way)
// and a tone, encoded and muxed as the host does, sent over a loopback TCP
// connection and demuxed and decoded as the player does.
GstPadProbeReturn numberPicture(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    auto* counter = static_cast<unsigned*>(data);
    GstBuffer* buffer = gst_buffer_make_writable(gst_pad_probe_info_get_buffer(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
        const unsigned number = (*counter)++ & 0xffffu;
        for (int bit = 0; bit < 16; ++bit) {
            const std::uint8_t luma = (number >> (15 - bit)) & 1u ? 235 : 16;
            for (int row = 0; row < 24; ++row) {
                std::memset(map.data + row * 640 + bit * 40, luma, 40);
            }
        }
        for (int plane = 0; plane < 2; ++plane) {
            std::memset(map.data + 640 * 360 + plane * 320 * 180, 128, 320 * 12);
        }
        gst_buffer_unmap(buffer, &map);
    }
    return GST_PAD_PROBE_OK;
}

GstFlowReturn pictureArrived(GstElement* sink, gpointer data)
{
    GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
    if (!sample) {
        return GST_FLOW_OK;
    }
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstStructure* caps = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
    playerapi::VideoFrame frame;
    gst_structure_get_int(caps, "width", &frame.width);
    gst_structure_get_int(caps, "height", &frame.height);
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(gst_buffer_get_size(buffer));
    gst_buffer_extract(buffer, 0, pixels->data(), pixels->size());
    frame.pixels = pixels;
    static_cast<Sightings*>(data)->see(playerapi::frameNumber(frame));
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

void BM_Direct(benchmark::State& state)
{
    gst_init(nullptr, nullptr);
    Sightings camera;
    Sightings window;
    GstElement* sender = gst_parse_launch(
        "videotestsrc is-live=true pattern=smpte name=pattern ! "
        "video/x-raw,format=I420,width=640,height=360,framerate=25/1 ! tee name=t "
        "t. ! queue max-size-buffers=2 leaky=downstream ! videoconvert ! "
        "video/x-raw,format=BGRx ! appsink name=camera sync=false emit-signals=true "
        "t. ! queue max-size-buffers=3 leaky=downstream ! "
        "x264enc tune=zerolatency speed-preset=ultrafast key-int-max=25 bitrate=1000 ! "
        "h264parse ! queue ! flvmux name=mux streamable=true ! "
        "tcpserversink name=out host=127.0.0.1 port=0 sync=false "
        "audiotestsrc is-live=true wave=sine freq=440 volume=0.5 ! audioconvert ! "
        "audioresample ! audio/x-raw,rate=44100,channels=2 ! queue ! voaacenc bitrate=96000 ! "
        "aacparse ! queue ! mux.",
        nullptr);
    GstElement* pattern = gst_bin_get_by_name(GST_BIN(sender), "pattern");
    GstPad* pad = gst_element_get_static_pad(pattern, "src");
    unsigned counter = 0;
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, numberPicture, &counter, nullptr);
    gst_object_unref(pad);
    gst_object_unref(pattern);
    GstElement* cameraSink = gst_bin_get_by_name(GST_BIN(sender), "camera");
    g_signal_connect(cameraSink, "new-sample", G_CALLBACK(pictureArrived), &camera);
    gst_element_set_state(sender, GST_STATE_PLAYING);
    gst_element_get_state(sender, nullptr, nullptr, GST_CLOCK_TIME_NONE);
    GstElement* out = gst_bin_get_by_name(GST_BIN(sender), "out");
    int port = 0;
    g_object_get(out, "current-port", &port, nullptr);
    const std::string receive =
        "tcpclientsrc host=127.0.0.1 port=" + std::to_string(port) +
        " ! flvdemux name=d d.video ! queue ! h264parse ! queue ! avdec_h264 ! videoconvert ! "
        "video/x-raw,format=BGRx ! appsink name=window sync=false emit-signals=true "
        "max-buffers=4 drop=true d.audio ! queue ! aacparse ! avdec_aac ! audioconvert ! "
        "fakesink";
    GstElement* receiver = gst_parse_launch(receive.c_str(), nullptr);
    GstElement* windowSink = gst_bin_get_by_name(GST_BIN(receiver), "window");
    g_signal_connect(windowSink, "new-sample", G_CALLBACK(pictureArrived), &window);
    for (auto _ : state) {
        gst_element_set_state(receiver, GST_STATE_PLAYING);
        const auto from = Clock::now() + std::chrono::seconds(2);
        const auto to = from + std::chrono::seconds(periodSeconds());
        std::this_thread::sleep_until(to + std::chrono::seconds(1));
        g_direct = compare(camera, window, from, to);
    }
    gst_element_set_state(receiver, GST_STATE_NULL);
    gst_element_set_state(sender, GST_STATE_NULL);
    gst_object_unref(windowSink);
    gst_object_unref(cameraSink);
    gst_object_unref(out);
    gst_object_unref(receiver);
    gst_object_unref(sender);
    state.counters["sent"] = g_direct.sent;
    state.counters["delivered"] = g_direct.delivered;
    state.counters["latency_ms"] = g_direct.medianLatencyMs;
}

BENCHMARK(BM_Direct)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Engine)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Lumo_destroy();
    if (g_engine.delivered > 0 && g_direct.medianLatencyMs > 0) {
        std::printf("pictures sent %.0f, delivered %.0f (direct: %.0f of %.0f)\n", g_engine.sent,
                    g_engine.delivered, g_direct.delivered, g_direct.sent);
        std::printf("ratio delivered/sent %.3f (target >= 0.96)\n",
                    g_engine.delivered / g_engine.sent);
        std::printf("median latency engine %.1f ms, direct %.1f ms\n", g_engine.medianLatencyMs,
                    g_direct.medianLatencyMs);
        std::printf("ratio latency engine/direct %.2f (target <= 1.5)\n",
                    g_engine.medianLatencyMs / g_direct.medianLatencyMs);
    } else {
        std::printf("no pictures were delivered\n");
        return 1;
    }
    return 0;
}
