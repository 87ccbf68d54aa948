#include "testsupport/MediaServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <fstream>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef KORA_SOURCE_DIR
#error "KORA_SOURCE_DIR names the source tree (for scripts/media-server)"
#endif

namespace testsupport {

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port that was free a moment ago.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

bool accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(port);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

bool pidFileNames(const std::string& file, pid_t pid)
{
    std::ifstream in(file);
    long written = 0;
    return static_cast<bool>(in >> written) && written == static_cast<long>(pid);
}

} // namespace

MediaServer::MediaServer(std::string folder) : m_folder(std::move(folder)) {}

MediaServer::~MediaServer()
{
    stop();
}

bool MediaServer::start()
{
    if (m_pid > 0) {
        return true;
    }
    if (m_port) {
        return startOn(m_port);
    }
    // Another process may take the free port first: then try another.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int port = freePort();
        if (port && startOn(port)) {
            m_port = port;
            return true;
        }
    }
    return false;
}

bool MediaServer::startOn(int port)
{
    const std::string script = std::string(KORA_SOURCE_DIR) + "/scripts/media-server";
    const std::string portText = std::to_string(port);
    // nginx writes its pid file once it listens; one left by a killed server
    // must not count.
    const std::string pidFile = m_folder + "/nginx.pid";
    ::unlink(pidFile.c_str());
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(script.c_str(), script.c_str(), m_folder.c_str(), portText.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid < 0) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            return false; // it ended: the port was taken or nginx failed
        }
        // Another program may have taken the port in the meantime and
        // answer there while this server fails to bind: the server is up
        // when its own pid file names it (the script execs nginx).
        if (pidFileNames(pidFile, pid) && accepts(port)) {
            m_pid = pid;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return false;
}

void MediaServer::stop()
{
    if (m_pid <= 0) {
        return;
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

} // namespace testsupport
