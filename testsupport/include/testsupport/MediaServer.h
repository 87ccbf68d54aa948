#pragma once

#include <string>
#include <sys/types.h>

namespace testsupport {

// The media server (nginx with its RTMP module, through scripts/media-server)
// as a child process on a free port of 127.0.0.1, with its configuration and
// logs in `folder`. Stopped (killed) when the object goes away.
class MediaServer
{
public:
    explicit MediaServer(std::string folder);
    ~MediaServer();
    MediaServer(const MediaServer&) = delete;
    MediaServer& operator=(const MediaServer&) = delete;

    // Starts the server on a free port (the same port again after stop);
    // returns whether it accepts connections.
    bool start();
    // Kills the server and waits for it to end.
    void stop();
    bool running() const { return m_pid > 0; }
    int port() const { return m_port; }
    std::string address() const { return "127.0.0.1"; }

private:
    bool startOn(int port);

    std::string m_folder;
    int m_port = 0;
    pid_t m_pid = -1;
};

} // namespace testsupport
