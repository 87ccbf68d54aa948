// The engine against a real media server on a free loopback port: the test
// devices published by a host and played by a player (pictures of the right
// size that change, sound that is heard), the microphone's volume, the group
// chat with two speakers, recording, the report, and a server that goes away
// and comes back.

#include "PlayerApi.h"
#include "PlayerApiMedia.h"
#include "testsupport/MediaServer.h"
#include "testsupport/TempDir.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>
#include <map>
#include <mutex>

using namespace std::chrono_literals;
using namespace playerapi;
using testsupport::waitUntil;

namespace {

constexpr int kRoom = 1001;
constexpr unsigned int kAnchor = 7;

std::atomic<int> g_netBroken{0};
std::atomic<int> g_lost{0};
std::atomic<int> g_floorAsked{0};

void onNetBroken()
{
    ++g_netBroken;
}

void onPlayer(int, void*, int code)
{
    if (code == -1) {
        ++g_lost;
    }
}

int grantFloor(char*, int)
{
    ++g_floorAsked;
    return 0;
}

void onStopSpeak() {}

// A window of the test: what the engine drew into it.
struct Window
{
    std::mutex mutex;
    std::vector<VideoFrame> frames;

    void* id() { return this; }
    std::size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return frames.size();
    }
    VideoFrame last()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return frames.empty() ? VideoFrame{} : frames.back();
    }
    // The pictures drawn that show the camera (not the black pictures a
    // host sends while its video is off).
    std::size_t cameraPictures()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::size_t result = 0;
        for (const auto& frame : frames) {
            result += showsCamera(frame) ? 1 : 0;
        }
        return result;
    }
    static bool showsCamera(const VideoFrame& frame)
    {
        if (!frame.pixels || frame.width < 14 || frame.height < 5) {
            return false;
        }
        // Across the colour bars, a little below the top.
        const int row = frame.height * 2 / 5;
        for (int bar = 0; bar < 7; ++bar) {
            const int column = frame.width * (2 * bar + 1) / 14;
            const std::uint8_t* pixel =
                frame.pixels->data() + (std::size_t(row) * frame.width + column) * 4;
            if (pixel[0] > 60 || pixel[1] > 60 || pixel[2] > 60) {
                return true;
            }
        }
        return false;
    }
    std::vector<int> numbers()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<int> result;
        for (const auto& frame : frames) {
            result.push_back(frameNumber(frame));
        }
        return result;
    }
};

class EngineMediaServerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        setTestDevices(true);
        ASSERT_EQ(Lumo_init(32, &onNetBroken), 0);
    }
    static void TearDownTestSuite() { Lumo_destroy(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_server.start());
        connect();
        g_lost = 0;
        g_netBroken = 0;
    }
    void TearDown() override
    {
        for (void* player : m_players) {
            Lumo_playerDestroy(player);
        }
        if (m_host) {
            Lumo_hostDestroy(m_host, 0);
        }
        clearWindowSink(m_hostWindow.id());
        clearWindowSink(m_playWindow.id());
        clearWindowSink(m_lateWindow.id());
        setTestSpeakerDelay(0);
        Lumo_leaveRoom(kRoom);
        Lumo_serverClose();
    }

    void connect()
    {
        std::string address = m_server.address();
        ASSERT_EQ(Lumo_serverConnect(kAnchor, address.data(), m_server.port()), 0);
        ASSERT_EQ(Lumo_enterRoom(kRoom, 0), 0);
    }

    // The host on the microphone (create, start) with its preview, picture
    // and sound turned on, unless `live` is false: then nothing is turned on.
    void publish(bool live = true)
    {
        setWindowSink(m_hostWindow.id(), [this](const VideoFrame& frame) {
            std::lock_guard<std::mutex> lock(m_hostWindow.mutex);
            m_hostWindow.frames.push_back(frame);
        });
        int value = -1;
        std::string camera = kTestCamera;
        std::string microphone = kTestMicrophone;
        m_host = Lumo_hostCreate(m_hostWindow.id(), camera.data(), microphone.data(), &value, 0);
        ASSERT_NE(m_host, nullptr);
        ASSERT_EQ(Lumo_hostStart(m_host), 0);
        if (live) {
            ASSERT_EQ(Lumo_hostStartPreview(m_host), 0);
            ASSERT_EQ(Lumo_hostStartVideo(m_host), 0);
            ASSERT_EQ(Lumo_hostStartAudio(m_host), 0);
        }
    }

    void* play(unsigned int userId = kAnchor) { return play(m_playWindow, userId); }
    void* play(Window& window, unsigned int userId = kAnchor)
    {
        setWindowSink(window.id(), [&window](const VideoFrame& frame) {
            std::lock_guard<std::mutex> lock(window.mutex);
            window.frames.push_back(frame);
        });
        int three = 3;
        std::string speaker = kTestSpeaker;
        void* player = Lumo_playerCreate(userId, &three, window.id(), window.id(), &onPlayer,
                                         speaker.data());
        EXPECT_NE(player, nullptr);
        EXPECT_EQ(Lumo_playerStart(player), 0);
        EXPECT_EQ(Lumo_playerStartAudio(player), 0);
        EXPECT_EQ(Lumo_playerStartVideo(player), 0);
        EXPECT_EQ(Lumo_playerSetVolume(player, 80), 0);
        m_players.push_back(player);
        return player;
    }

    static PlayerStats stats(void* player)
    {
        PlayerStats result;
        playerStats(player, result);
        return result;
    }

    testsupport::TempDir m_dir;
    testsupport::MediaServer m_server{(m_dir.path() / "media").string()};
    Window m_hostWindow;
    Window m_playWindow;
    Window m_lateWindow; // of a player that joins later
    void* m_host = nullptr;
    std::vector<void*> m_players;
};

TEST_F(EngineMediaServerTest, PlayedPicturesArriveInTheWindowAtTheirSizeAndChange)
{
    publish();
    void* player = play();
    ASSERT_TRUE(waitUntil([&] { return m_playWindow.count() >= 25; }, 15s));
    const VideoFrame frame = m_playWindow.last();
    EXPECT_EQ(frame.width, 640);
    EXPECT_EQ(frame.height, 360);
    // The pictures are the camera's, in order, and they move on (a picture
    // the camera was late with is repeated to keep the rate).
    const std::vector<int> numbers = m_playWindow.numbers();
    ASSERT_GE(numbers.size(), 25u);
    EXPECT_GE(numbers.front(), 0);
    EXPECT_GT(numbers.back(), numbers.front());
    for (std::size_t i = 1; i < numbers.size(); ++i) {
        EXPECT_GE(numbers[i], numbers[i - 1]) << "picture " << i;
    }
    // The host's own window shows its camera too.
    EXPECT_GT(m_hostWindow.count(), 0u);
    EXPECT_EQ(frameNumber(m_hostWindow.last()) >= 0, true);
    // The tone is heard.
    ASSERT_TRUE(waitUntil([&] { return stats(player).peakLevel > 0.05; }, 15s));
    EXPECT_EQ(g_lost.load(), 0);
}

// The host's user turns her picture and her sound on and off, more than once:
// nothing leaves her camera or her microphone before its start call or after
// its stop call, and a player that joins while they are off receives what a
// player that was there receives: nothing, then the same pictures.
TEST_F(EngineMediaServerTest, AStartedHostSendsPictureAndSoundOnlyFromTheirStartToTheirStop)
{
    // One player was there before the host went on the microphone, the
    // other joins once she is on it.
    void* there = play();
    publish(false);
    void* late = play(m_lateWindow);
    // Three seconds on the microphone: nothing of the camera drawn (black
    // pictures only; not even the host's own preview), nothing heard.
    EXPECT_FALSE(waitUntil(
        [&] {
            return m_playWindow.cameraPictures() + m_lateWindow.cameraPictures() > 0 ||
                   stats(there).peakLevel > 0.01 || stats(late).peakLevel > 0.01 ||
                   m_hostWindow.count() > 0;
        },
        3s, 50ms))
        << m_playWindow.cameraPictures() << " and " << m_lateWindow.cameraPictures()
        << " pictures of the camera, host window " << m_hostWindow.count();

    // The picture, twice on and off: both players show the camera while it
    // is on, and neither while it is off.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::size_t before[2] = {m_playWindow.cameraPictures(),
                                       m_lateWindow.cameraPictures()};
        ASSERT_EQ(Lumo_hostStartVideo(m_host), 0);
        EXPECT_TRUE(waitUntil(
            [&] {
                return m_playWindow.cameraPictures() >= before[0] + 25 &&
                       m_lateWindow.cameraPictures() >= before[1] + 25;
            },
            15s))
            << m_playWindow.cameraPictures() << " and " << m_lateWindow.cameraPictures()
            << " pictures of the camera";
        EXPECT_GE(frameNumber(m_playWindow.last()), 0);
        EXPECT_GE(frameNumber(m_lateWindow.last()), 0);
        ASSERT_EQ(Lumo_hostStopVideo(m_host), 0);
        // What was on its way when the switch turned arrives; then nothing
        // of the camera, while the stream's pictures go on.
        std::size_t shown[2] = {0, 0};
        waitUntil(
            [&] {
                const std::size_t now[2] = {m_playWindow.cameraPictures(),
                                            m_lateWindow.cameraPictures()};
                const bool still = now[0] == shown[0] && now[1] == shown[1];
                shown[0] = now[0];
                shown[1] = now[1];
                return still;
            },
            5s, 500ms);
        const std::size_t drawn = m_playWindow.count();
        ASSERT_FALSE(waitUntil(
            [&] {
                return m_playWindow.cameraPictures() > shown[0] ||
                       m_lateWindow.cameraPictures() > shown[1];
            },
            2s))
            << "pictures of the camera arrive after the video was stopped";
        EXPECT_GT(m_playWindow.count(), drawn);
    }
    // No sound so far; the sound on, then off.
    for (void* player : {there, late}) {
        EXPECT_LT(stats(player).peakLevel, 0.01);
    }
    ASSERT_EQ(Lumo_hostStartAudio(m_host), 0);
    EXPECT_TRUE(waitUntil(
        [&] { return stats(there).lastLevel > 0.05 && stats(late).lastLevel > 0.05; }, 15s));
    ASSERT_EQ(Lumo_hostStopAudio(m_host), 0);
    EXPECT_TRUE(waitUntil(
        [&] { return stats(there).lastLevel < 0.001 && stats(late).lastLevel < 0.001; }, 15s));
    EXPECT_EQ(g_lost.load(), 0);
}

// An anchor who speaks without ever starting her picture: the players hear
// her from the start and get no picture at all.
TEST_F(EngineMediaServerTest, SoundAloneGoesOutWhileThePictureWasNeverStarted)
{
    publish(false);
    ASSERT_EQ(Lumo_hostStartAudio(m_host), 0);
    void* player = play();
    ASSERT_TRUE(waitUntil([&] { return stats(player).lastLevel > 0.05; }, 15s));
    EXPECT_EQ(m_playWindow.cameraPictures(), 0u);
}

// The picture and the sound started far apart (more than a player waits
// for the second of them to begin), in either order: a player that was there
// from the first one gets the second one too.
TEST_F(EngineMediaServerTest, APictureOrSoundStartedLongAfterTheOtherStillArrives)
{
    const struct
    {
        const char* name;
        int (*first)(void*);
        int (*second)(void*);
    } cases[] = {{"picture, then sound", &Lumo_hostStartVideo, &Lumo_hostStartAudio},
                 {"sound, then picture", &Lumo_hostStartAudio, &Lumo_hostStartVideo}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        publish(false);
        void* player = play();
        ASSERT_EQ(c.first(m_host), 0);
        ASSERT_TRUE(waitUntil(
            [&] { return m_playWindow.cameraPictures() > 0 || stats(player).lastLevel > 0.05; },
            15s));
        const auto firstSeen = std::chrono::steady_clock::now();
        // Eight seconds of the first one alone.
        waitUntil([&] { return std::chrono::steady_clock::now() - firstSeen > 8s; }, 10s, 100ms);
        ASSERT_EQ(c.second(m_host), 0);
        EXPECT_TRUE(waitUntil(
            [&] { return m_playWindow.cameraPictures() >= 25 && stats(player).lastLevel > 0.05; },
            15s))
            << m_playWindow.cameraPictures() << " pictures of the camera, level "
            << stats(player).lastLevel;
        {
            std::lock_guard<std::mutex> lock(m_playWindow.mutex);
            m_playWindow.frames.clear();
        }
        ASSERT_EQ(Lumo_playerDestroy(player), 0);
        m_players.clear();
        ASSERT_EQ(Lumo_hostDestroy(m_host, 0), 0);
        m_host = nullptr;
    }
}

// The host's own window shows her camera only while her preview is on.
TEST_F(EngineMediaServerTest, TheHostsPreviewShowsFromItsStartToItsStop)
{
    publish(false);
    ASSERT_FALSE(waitUntil([&] { return m_hostWindow.count() > 0; }, 2s));
    ASSERT_EQ(Lumo_hostStartPreview(m_host), 0);
    ASSERT_TRUE(waitUntil([&] { return m_hostWindow.count() >= 10; }, 15s));
    EXPECT_GE(frameNumber(m_hostWindow.last()), 0);
    ASSERT_EQ(Lumo_hostStopPreview(m_host), 0);
    const std::size_t shown = m_hostWindow.count();
    // At most the pictures already on their way when the switch turned.
    EXPECT_FALSE(waitUntil([&] { return m_hostWindow.count() > shown + 2; }, 2s));
}

TEST_F(EngineMediaServerTest, SoundPlaysBeforeTheFirstPictureAndLaterPicturesAreShown)
{
    // A stream whose pictures begin long after its sound (a player that
    // joins while the publisher's camera is off, or between two key pictures
    // on a busy machine): the sound plays from the start, and the pictures
    // that come seconds later, more sound than the player's queues hold, are
    // shown.
    publish();
    void* first = play();
    ASSERT_TRUE(waitUntil([&] { return m_playWindow.count() > 0; }, 15s));
    ASSERT_EQ(Lumo_playerDestroy(first), 0);
    m_players.clear();
    ASSERT_EQ(Lumo_hostStopVideo(m_host), 0);
    {
        std::lock_guard<std::mutex> lock(m_playWindow.mutex);
        m_playWindow.frames.clear();
    }

    void* player = play();
    // Four seconds of the tone played (a level report every 0.1 s) and no
    // picture of the camera yet.
    ASSERT_TRUE(waitUntil([&] { return stats(player).soundBuffers >= 40; }, 15s));
    EXPECT_GT(stats(player).peakLevel, 0.05);
    EXPECT_EQ(m_playWindow.cameraPictures(), 0u);

    ASSERT_EQ(Lumo_hostStartVideo(m_host), 0);
    ASSERT_TRUE(waitUntil([&] { return m_playWindow.cameraPictures() >= 25; }, 15s));
    EXPECT_GE(frameNumber(m_playWindow.last()), 0);
    EXPECT_EQ(g_lost.load(), 0);
}

TEST_F(EngineMediaServerTest, PicturesStayOutOfTheWindowWhileTheVideoIsOff)
{
    publish();
    void* player = play();
    ASSERT_TRUE(waitUntil([&] { return m_playWindow.count() > 0; }, 15s));
    ASSERT_EQ(Lumo_playerStopVideo(player), 0);
    const std::uint64_t decoded = stats(player).videoFrames;
    const std::size_t shown = m_playWindow.count();
    ASSERT_TRUE(waitUntil([&] { return stats(player).videoFrames >= decoded + 10; }, 15s));
    // At most a picture already on its way when the switch turned.
    EXPECT_LE(m_playWindow.count(), shown + 1);
}

TEST_F(EngineMediaServerTest, MicrophoneVolumeTurnsTheHeardLevelDownAndUp)
{
    publish();
    void* player = play();
    ASSERT_TRUE(waitUntil([&] { return stats(player).lastLevel > 0.05; }, 15s));
    ASSERT_EQ(Lumo_hosterSetVolume(m_host, 0), 0);
    EXPECT_EQ(Lumo_hosterGetVolume(m_host), 0);
    EXPECT_TRUE(waitUntil([&] { return stats(player).lastLevel < 0.001; }, 15s));
    ASSERT_EQ(Lumo_hosterSetVolume(m_host, 100), 0);
    EXPECT_TRUE(waitUntil([&] { return stats(player).lastLevel > 0.05; }, 15s));
    EXPECT_NE(Lumo_hosterSetVolume(m_host, 101), 0);
}

TEST_F(EngineMediaServerTest, Mp4RecordingIsFinishedOnStopWithItsDuration)
{
    publish();
    void* player = play();
    ASSERT_TRUE(waitUntil([&] { return m_playWindow.count() > 0; }, 15s));
    const std::string file = (m_dir.path() / "record.mp4").string();
    std::string path = file;
    ASSERT_EQ(Lumo_playerStartMp4(player, path.data()), 0);
    const std::uint64_t start = stats(player).videoFrames;
    // Two seconds of pictures at 25 a second.
    ASSERT_TRUE(waitUntil([&] { return stats(player).videoFrames >= start + 50; }, 10s));
    ASSERT_EQ(Lumo_playerStopMp4(player), 0);

    GError* error = nullptr;
    GstDiscoverer* discoverer = gst_discoverer_new(5 * GST_SECOND, &error);
    ASSERT_NE(discoverer, nullptr);
    const std::string uri = "file://" + file;
    GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri.c_str(), &error);
    ASSERT_NE(info, nullptr) << (error ? error->message : "");
    EXPECT_EQ(gst_discoverer_info_get_result(info), GST_DISCOVERER_OK);
    const double seconds = double(gst_discoverer_info_get_duration(info)) / GST_SECOND;
    // From the first key picture (at most a second after the start) to the stop.
    EXPECT_GT(seconds, 0.9);
    EXPECT_LT(seconds, 3.5);
    GList* videos = gst_discoverer_info_get_video_streams(info);
    ASSERT_NE(videos, nullptr);
    auto* video = GST_DISCOVERER_VIDEO_INFO(videos->data);
    EXPECT_EQ(gst_discoverer_video_info_get_width(video), 640u);
    EXPECT_EQ(gst_discoverer_video_info_get_height(video), 360u);
    GList* sounds = gst_discoverer_info_get_audio_streams(info);
    EXPECT_NE(sounds, nullptr);
    gst_discoverer_stream_info_list_free(videos);
    gst_discoverer_stream_info_list_free(sounds);
    gst_discoverer_info_unref(info);
    g_object_unref(discoverer);
    // A second stop finds nothing to finish.
    EXPECT_EQ(Lumo_playerStopMp4(player), 0);
}

TEST_F(EngineMediaServerTest, RecordingStartsCheckThePlayerTheFileAndARunningRecording)
{
    publish();
    void* player = play();
    ASSERT_TRUE(waitUntil([&] { return m_playWindow.count() > 0; }, 15s));
    struct Kind
    {
        const char* name;
        int (*start)(void*, char*);
        int (*stop)(void*);
    };
    const Kind kinds[] = {{"mp4", &Lumo_playerStartMp4, &Lumo_playerStopMp4},
                          {"mp3", &Lumo_playerStartMp3, &Lumo_playerStopMp3}};
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::string path = (m_dir.path() / (std::string("record.") + kind.name)).string();
        std::string empty;
        int unknown = 0;
        EXPECT_EQ(kind.start(&unknown, path.data()), Lumo_ErrBadHandle);
        EXPECT_EQ(kind.start(player, nullptr), Lumo_ErrBadArgument);
        EXPECT_EQ(kind.start(player, empty.data()), Lumo_ErrBadArgument);
        ASSERT_EQ(kind.start(player, path.data()), 0);
        EXPECT_EQ(kind.start(player, path.data()), Lumo_ErrState); // one at a time
        EXPECT_EQ(kind.stop(&unknown), Lumo_ErrBadHandle);
    }
    // Each kind has its own recording: both are running, and both stop.
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        EXPECT_EQ(kind.stop(player), 0);
    }
}

TEST_F(EngineMediaServerTest, ReportWritesTheLastPictureAndTheLastSound)
{
    publish();
    void* player = play();
    ASSERT_TRUE(waitUntil([&] { return m_playWindow.count() >= 30; }, 15s));
    ASSERT_TRUE(waitUntil([&] { return stats(player).soundBuffers > 10; }, 15s));
    // Pictures are drawn on the streaming thread, which the stop joins: after
    // it the window's last picture is the player's last one. (Stopping the
    // video first would let pictures arrive undrawn between the two calls.)
    ASSERT_EQ(Lumo_playerStop(player), 0);
    const VideoFrame shown = m_playWindow.last();
    const std::string prefix = (m_dir.path() / "Report_7_").string();
    std::string path = prefix;
    ASSERT_EQ(Lumo_playerReport(player, path.data()), 0);

    // The PNG decodes to the last picture: same size, same picture number.
    GstElement* decode = gst_parse_launch(("filesrc location=" + prefix +
                                           "picture.png ! pngdec ! videoconvert ! "
                                           "video/x-raw,format=BGRx ! appsink name=out")
                                              .c_str(),
                                          nullptr);
    ASSERT_NE(decode, nullptr);
    GstElement* out = gst_bin_get_by_name(GST_BIN(decode), "out");
    gst_element_set_state(decode, GST_STATE_PLAYING);
    GstSample* sample = nullptr;
    g_signal_emit_by_name(out, "pull-sample", &sample);
    ASSERT_NE(sample, nullptr);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstStructure* caps = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
    int width = 0;
    int height = 0;
    gst_structure_get_int(caps, "width", &width);
    gst_structure_get_int(caps, "height", &height);
    EXPECT_EQ(width, shown.width);
    EXPECT_EQ(height, shown.height);
    VideoFrame read;
    read.width = width;
    read.height = height;
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(gst_buffer_get_size(buffer));
    gst_buffer_extract(buffer, 0, pixels->data(), pixels->size());
    read.pixels = pixels;
    EXPECT_EQ(frameNumber(read), frameNumber(shown));
    gst_sample_unref(sample);
    gst_element_set_state(decode, GST_STATE_NULL);
    gst_object_unref(out);
    gst_object_unref(decode);

    // The voice clip is an MP3 of some length.
    EXPECT_GT(std::filesystem::file_size(prefix + "voice.mp3"), 1000u);
}

TEST_F(EngineMediaServerTest, LostServerIsReportedAndTheReconnectedPlayerPlaysAgain)
{
    publish();
    void* player = play();
    ASSERT_TRUE(waitUntil([&] { return m_playWindow.count() > 0; }, 15s));

    m_server.stop();
    EXPECT_TRUE(waitUntil([] { return g_lost.load() == 1; }, 10s));
    EXPECT_TRUE(waitUntil([] { return g_netBroken.load() == 1; }, 10s));

    // What the reconnect does: take the player down, leave, close, connect
    // again, enter again and set the player up again.
    ASSERT_EQ(Lumo_playerDestroy(player), 0);
    m_players.clear();
    Lumo_leaveRoom(kRoom);
    ASSERT_EQ(Lumo_serverClose(), 0);
    std::string address = m_server.address();
    EXPECT_NE(Lumo_serverConnect(kAnchor, address.data(), m_server.port()), 0);
    ASSERT_TRUE(m_server.start());
    connect();
    const std::size_t before = m_playWindow.count();
    void* again = play();
    ASSERT_TRUE(waitUntil([&] { return m_playWindow.count() >= before + 25; }, 15s));
    EXPECT_GT(stats(again).videoFrames, 0u);
}

TEST_F(EngineMediaServerTest, PlayerWaitsForAPublisherThatStopsAndComesBack)
{
    publish();
    void* player = play();
    ASSERT_TRUE(waitUntil([&] { return m_playWindow.count() > 0; }, 15s));
    ASSERT_EQ(Lumo_hostDestroy(m_host, 0), 0);
    m_host = nullptr;
    const std::uint64_t before = stats(player).videoFrames;
    publish();
    EXPECT_TRUE(waitUntil([&] { return stats(player).videoFrames >= before + 25; }, 15s));
    EXPECT_EQ(g_lost.load(), 0); // the server stayed: no lost connection
}

TEST_F(EngineMediaServerTest, PlayerIsBackBeforeTheSoundOfTheEndedStreamHasPlayedOut)
{
    // The speaker holds 1.5 s of sound: the end of a stream leaves the
    // player's pipeline that much later than it left the source.
    setTestSpeakerDelay(1500);
    publish();
    play();
    // Far enough into the camera's count that its restart shows.
    ASSERT_TRUE(waitUntil([&] { return frameNumber(m_playWindow.last()) >= 75; }, 15s));
    // From here on only the numbers of the pictures are kept.
    std::mutex mutex;
    std::vector<int> numbers;
    setWindowSink(m_playWindow.id(), [&](const VideoFrame& frame) {
        const int number = frameNumber(frame);
        std::lock_guard<std::mutex> lock(mutex);
        if (number >= 0) {
            numbers.push_back(number);
        }
    });
    ASSERT_EQ(Lumo_hostDestroy(m_host, 0), 0);
    m_host = nullptr;
    publish(); // straight back: the new camera counts from 0 again

    // The first picture of the new publication is the first that counts
    // down from the one before it.
    int first = -1;
    ASSERT_TRUE(waitUntil(
        [&] {
            std::lock_guard<std::mutex> lock(mutex);
            for (std::size_t i = 1; i < numbers.size(); ++i) {
                if (numbers[i] < numbers[i - 1]) {
                    first = numbers[i];
                    return true;
                }
            }
            return false;
        },
        15s))
        << "the player showed nothing of the new publication's first seconds";
    // The player asked for the stream again as the old one ended, not once
    // its sound had played out: it shows the new publication from one of its
    // first two key pictures (one every 25).
    EXPECT_LT(first, 50);
    clearWindowSink(m_playWindow.id());
}

TEST_F(EngineMediaServerTest, GroupChatSpeakersHearEachOther)
{
    void* first = Lumo_groupChatCreate(&grantFloor, &onStopSpeak, nullptr);
    void* second = Lumo_groupChatCreate(&grantFloor, &onStopSpeak, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    std::string microphone = kTestMicrophone;
    for (void* chat : {first, second}) {
        ASSERT_EQ(Lumo_groupChatCreateSpeaker(chat, microphone.data()), 0);
        ASSERT_EQ(Lumo_groupChatEnterRoom(chat), 0);
    }
    ASSERT_EQ(Lumo_groupChatStartSpeaker(first), 0);
    ASSERT_EQ(Lumo_groupChatStartSpeaker(second), 0);
    EXPECT_TRUE(waitUntil([] { return g_floorAsked.load() == 2; }, 15s));
    // Each speaker took a voice slot of its own and hears the other one.
    PlayerStats heard;
    EXPECT_TRUE(
        waitUntil([&] { return groupChatStats(first, heard) && heard.peakLevel > 0.05; }, 15s));
    EXPECT_TRUE(
        waitUntil([&] { return groupChatStats(second, heard) && heard.peakLevel > 0.05; }, 15s));
    for (void* chat : {first, second}) {
        EXPECT_EQ(Lumo_groupChatStopSpeaker(chat), 0);
        EXPECT_EQ(Lumo_groupChatLeaveRoom(chat), 0);
        EXPECT_EQ(Lumo_groupChatDestroy(chat), 0);
    }
}

} // namespace
