#pragma once

// The service program as a child process on ephemeral ports with a run
// folder and a picture root of the test's own, and a login of a seed user
// through the client's network library that gives the web session.

#include "IKoraCallBackNotify.h"
#include "KoraLoginRecords.h"

#include "testsupport/TempDir.h"

#include <QMap>
#include <QProcess>
#include <QString>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

class IKoraCommon;

namespace servicetest {

class ServiceChild
{
public:
    // Starts the program on `runDir` (empty: a fresh folder) and waits for
    // its listeners; throws std::runtime_error when it does not get ready.
    explicit ServiceChild(const std::filesystem::path& runDir = {});
    ~ServiceChild();
    ServiceChild(const ServiceChild&) = delete;
    ServiceChild& operator=(const ServiceChild&) = delete;

    quint16 port(const QString& listener) const { return m_ports.value(listener); }
    // "127.0.0.1:<web port>"
    QString webAddress() const;
    const std::filesystem::path& runDir() const { return m_runDir; }
    std::filesystem::path pictureRoot() const { return m_runDir / "pictures"; }
    QString caFile() const;

    // Ends the program (SIGTERM) and waits for it.
    void stop();

private:
    std::optional<testsupport::TempDir> m_ownFolder;
    std::filesystem::path m_runDir;
    QProcess m_process;
    QMap<QString, quint16> m_ports;
};

// A user logged in through the network library; the web session
// (WebSession) carries its id and token while the object lives.
class LoggedInUser final : public IKoraCallBackNotify
{
public:
    LoggedInUser(const ServiceChild& service, const char* login, const char* password);
    ~LoggedInUser();
    LoggedInUser(const LoggedInUser&) = delete;
    LoggedInUser& operator=(const LoggedInUser&) = delete;

    quint64 id() const { return m_id; }
    QString token() const { return m_token; }
    // Enters a room through the library and waits for the answer.
    void enter(quint64 roomId);

    void OnSocketError(int, const char*, int) override {}
    void RecvMsg_LoginResponse(const char* data, int length) override;
    void OnEnterChannel(const EnterChannelResponse_s& answer, int sequence, int error,
                        const char* text) override;

private:
    bool waitFor(const std::function<bool()>& condition);

    IKoraCommon* m_library = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_loggedIn = false;
    int m_enters = 0;
    quint64 m_id = 0;
    QString m_token;
};

} // namespace servicetest
