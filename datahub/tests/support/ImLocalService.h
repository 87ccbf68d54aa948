#pragma once

// The loopback service program (kora-localservice) as a child process on
// 127.0.0.1 with ephemeral ports, for tests that run the real network
// library against it. The program is looked for beside the test program.

#include <QProcess>
#include <QString>

#include <cstdint>

namespace imtest {

class ImLocalService
{
public:
    ImLocalService();
    ~ImLocalService(); // stops the program (SIGTERM) and waits for it

    ImLocalService(const ImLocalService&) = delete;
    ImLocalService& operator=(const ImLocalService&) = delete;

    // Where the program is expected; empty when it is not there.
    static QString programPath();

    // Starts the program and waits until it has printed its ports and
    // "ready". False (with the reason in error()) when that fails.
    bool start(int timeoutMs = 10000);
    QString error() const { return m_error; }

    std::uint16_t accessPort() const { return m_accessPort; }
    std::uint16_t mtsPort() const { return m_mtsPort; }

private:
    QProcess m_process;
    QString m_error;
    std::uint16_t m_accessPort = 0;
    std::uint16_t m_mtsPort = 0;
};

} // namespace imtest
