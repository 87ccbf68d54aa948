/*
 * Runs the service program as a child process, learns its ports from the lines it prints, and logs
 * a user in through the client's network library. The ServiceChild constructor returns only after
 * the "ready" line, so a LoggedInUser can take the access port from it at once. Login and entering
 * a room are asynchronous: a callback stores the answer under m_mutex and notifies, while waitFor
 * blocks the caller until its condition holds. The child has to be running while a user logs in or
 * enters a room.
 */
#include "ServiceChild.h"

#include "IKoraCommon.h"
#include "RoomAnswerRecords.h"
#include "RoomRequestRecords.h"
#include "WebSession.h"

#include <QDir>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace servicetest {
namespace {

template <std::size_t N>
void setText(char (&field)[N], const char* text)
{
    // Clearing the whole field and copying at most N - 1 characters keeps a terminating zero at
    // the end; a longer text is cut.
    std::memset(field, 0, N);
    std::strncpy(field, text, N - 1);
}

} // namespace

ServiceChild::ServiceChild(const std::filesystem::path& runDir)
{
    if (runDir.empty()) {
        m_ownFolder.emplace();
        m_runDir = m_ownFolder->path();
    } else {
        m_runDir = runDir;
    }
    std::filesystem::create_directories(pictureRoot());
    // Only standard output stays readable here, which carries the port lines; error output goes
    // straight to the test's own.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(KORA_LOCALSERVICE_PROGRAM),
                    {"--access-port", "0", "--mts-port", "0", "--lb-port", "0", "--web-port", "0",
                     "--run-folder", QString::fromStdString(m_runDir.string()), "--picture-root",
                     QString::fromStdString(pictureRoot().string()), "--seed",
                     QStringLiteral(KORA_LOCALSERVICE_SOURCE_SEED)});
    if (!m_process.waitForStarted(10000)) {
        throw std::runtime_error("the service program does not start");
    }
    // One "name 127.0.0.1:port" line per listener, then "ready".
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        while (!m_process.canReadLine()) {
            // A second without output is no failure by itself: the loop gives up only when the
            // deadline has passed or the process has ended.
            if (std::chrono::steady_clock::now() > deadline || !m_process.waitForReadyRead(1000)) {
                if (std::chrono::steady_clock::now() > deadline
                    || m_process.state() != QProcess::Running) {
                    throw std::runtime_error("the service program did not get ready");
                }
            }
        }
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        if (line == QLatin1String("ready")) {
            break;
        }
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() == 2) {
            m_ports.insert(parts[0], parts[1].section(QLatin1Char(':'), 1).toUShort());
        }
    }
}

ServiceChild::~ServiceChild()
{
    stop();
}

void ServiceChild::stop()
{
    if (m_process.state() == QProcess::NotRunning) {
        return;
    }
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString ServiceChild::webAddress() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port(QStringLiteral("web")));
}

QString ServiceChild::caFile() const
{
    return QString::fromStdString((m_runDir / "tls" / "ca.pem").string());
}

LoggedInUser::LoggedInUser(const ServiceChild& service, const char* login, const char* password)
{
    m_library = CreateIKoraCommon();
    m_library->Init(this);
    if (m_library->Start() != 1) {
        throw std::runtime_error("the network library does not start");
    }
    LogonRequest_t logon{};
    setText(logon.host, "127.0.0.1");
    logon.port = service.port(QStringLiteral("access"));
    setText(logon.login_name, login);
    setText(logon.password, password);
    logon.online_state = 1;
    logon.terminal_type = 6;
    // A refused login leaves m_loggedIn false, so it also ends here, after the full ten seconds of
    // waiting.
    if (m_library->Login(&logon) == 0 || !waitFor([this] { return m_loggedIn; })) {
        throw std::runtime_error("no login answer");
    }
    WebSession::setLogin(static_cast<qint64>(m_id), m_token);
}

LoggedInUser::~LoggedInUser()
{
    WebSession::clear();
    m_library->Stop();
    m_library->Release();
}

void LoggedInUser::enter(quint64 roomId)
{
    // Taken before the request goes out, so an answer that comes before the wait begins still
    // counts and an earlier one does not.
    const int before = m_enters;
    EnterChannelRequest_s request{roomId, m_id, 6, 0};
    if (m_library->EnterChannel(&request) == 0
        || !waitFor([this, before] { return m_enters > before; })) {
        throw std::runtime_error("no entering answer");
    }
}

void LoggedInUser::RecvMsg_LoginResponse(const char* data, int)
{
    LoginResponse_t answer;
    std::memcpy(&answer, data, sizeof answer);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_id = answer.user_id;
        // strnlen stops at the end of the field when the token fills it without a terminating
        // zero.
        m_token = QString::fromLatin1(answer.token, static_cast<int>(strnlen(answer.token, sizeof answer.token)));
        m_loggedIn = answer.code == 0;
    }
    m_changed.notify_all();
}

void LoggedInUser::OnEnterChannel(const EnterChannelResponse_s&, int, int, const char*)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_enters;
    }
    m_changed.notify_all();
}

bool LoggedInUser::waitFor(const std::function<bool()>& condition)
{
    // The condition is tested under the lock before the first wait too, so an earlier notification
    // is not lost; false means ten seconds went by.
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(10), condition);
}

} // namespace servicetest
