#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// A sound server of the test's own: PulseAudio in user mode as a child
// process, with its runtime folder, socket and log in `folder`, a null
// speaker and a null microphone as its default devices, no session bus and
// no system service. It ends by itself once it has had no client for a
// while, and is killed when the object goes away. Clients reach it through
// PULSE_SERVER=address().
class SoundServer
{
public:
    // The devices' names on the server.
    static constexpr const char* kSpeaker = "kora_speaker";
    static constexpr const char* kMicrophone = "kora_microphone";

    // `microphoneChannels`: 1 models the many microphones that record mono.
    explicit SoundServer(std::string folder, int microphoneChannels = 2);
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Starts the server; returns whether it answers. When it does not,
    // error() says why.
    bool start();
    void stop();
    bool running() const { return m_pid > 0; }
    // "unix:<socket>", the value for PULSE_SERVER.
    std::string address() const;
    const std::string& error() const { return m_error; }

    // Runs pactl against this server; its standard output, or nothing when
    // it failed.
    std::optional<std::string> pactl(const std::vector<std::string>& arguments) const;

    // The highest level (0 silence to 1 full scale) of `milliseconds` of
    // sound recorded from `source` (for what a speaker plays:
    // "<speaker>.monitor"); nothing when it cannot be recorded.
    std::optional<double> peakLevel(const std::string& source, int milliseconds) const;

private:
    std::string m_folder;
    int m_microphoneChannels;
    pid_t m_pid = -1;
    std::string m_error;
};

} // namespace testsupport
