// The program as the run command starts it: a child process on ephemeral
// ports that prints its listeners and stops cleanly on SIGTERM and SIGINT.

#include "FrameClient.h"

#include "roomserver-v1.74.pb.h"
#include "terminal_protocol.pb.h"

#include "testsupport/TempDir.h"

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/StreamCopier.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kora::localservice::test {
namespace {

using testsupport::TempDir;

// The child process, its standard output read line by line.
class ServiceProcess
{
public:
    explicit ServiceProcess(std::vector<std::string> arguments)
    {
        std::signal(SIGPIPE, SIG_IGN);
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) {
            throw std::runtime_error("pipe failed");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        arguments.insert(arguments.begin(), KORA_LOCALSERVICE_PROGRAM);
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        const int rc = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        m_out = pipeFds[0];
        if (rc != 0) {
            throw std::runtime_error("cannot start the service program");
        }
    }

    ~ServiceProcess()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_out);
    }

    // The next line of output, or nothing when none comes within 10 s.
    std::optional<std::string> readLine()
    {
        for (;;) {
            const std::size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            pollfd fd{m_out, POLLIN, 0};
            if (::poll(&fd, 1, 10000) <= 0) {
                return std::nullopt;
            }
            char chunk[512];
            const ssize_t n = ::read(m_out, chunk, sizeof chunk);
            if (n <= 0) {
                return std::nullopt;
            }
            m_buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // Sends the signal and returns the exit status (-1 when it did not exit
    // normally within 10 s).
    int stopWith(int signal)
    {
        ::kill(m_pid, signal);
        for (int i = 0; i < 1000; ++i) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            ::usleep(10000);
        }
        return -1;
    }

    int waitExit()
    {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
};

const std::vector<std::string> kEphemeral = {"--access-port", "0", "--mts-port", "0",
                                             "--lb-port",     "0", "--web-port", "0"};

std::map<std::string, std::uint16_t> readListeners(ServiceProcess& process)
{
    std::map<std::string, std::uint16_t> ports;
    for (;;) {
        const auto line = process.readLine();
        if (!line || *line == "ready") {
            return ports;
        }
        const std::size_t space = line->find(' ');
        const std::size_t colon = line->rfind(':');
        ports[line->substr(0, space)] =
            static_cast<std::uint16_t>(std::stoul(line->substr(colon + 1)));
    }
}

class ProgramStop : public ::testing::TestWithParam<int>
{
};

TEST_P(ProgramStop, PrintsItsListenersServesAndStopsCleanly)
{
    const TempDir runFolder;
    std::vector<std::string> arguments = kEphemeral;
    arguments.insert(arguments.end(), {"--run-folder", runFolder.str()});
    ServiceProcess process(arguments);
    const auto ports = readListeners(process);
    ASSERT_EQ(ports.size(), 4u);
    for (const char* name : {"access", "mts", "lb", "web"}) {
        ASSERT_TRUE(ports.count(name)) << name;
        EXPECT_NE(ports.at(name), 0) << name;
    }

    Poco::Net::HTTPClientSession session("127.0.0.1", ports.at("lb"));
    Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, "/");
    session.sendRequest(request);
    Poco::Net::HTTPResponse response;
    std::string text;
    Poco::StreamCopier::copyToString(session.receiveResponse(response), text);
    EXPECT_EQ(text, "127.0.0.1:" + std::to_string(ports.at("access")));

    // A logged-in client is still connected when the signal comes.
    FrameClient client(ports.at("access"));
    TerminalProtocol::LoginRequest login;
    login.set_login_name("alice");
    login.set_password("alice-pw");
    login.set_online_state(1);
    login.set_terminal_type(6);
    const auto answer = client.waitForAnswer(client.request(0x4101, login));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->header.status, kStatusOk);

    EXPECT_EQ(process.stopWith(GetParam()), 0);
    EXPECT_TRUE(client.waitClosed());
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramStop, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == SIGTERM ? "Sigterm" : "Sigint";
                         });

// Logs in on a fresh connection; throws unless the login succeeds.
std::unique_ptr<FrameClient> logIn(std::uint16_t port, const std::string& name,
                                   const std::string& password)
{
    auto client = std::make_unique<FrameClient>(port);
    TerminalProtocol::LoginRequest login;
    login.set_login_name(name);
    login.set_password(password);
    login.set_online_state(1);
    login.set_terminal_type(6);
    const auto answer = client->waitForAnswer(client->request(0x4101, login));
    if (!answer || answer->header.status != kStatusOk) {
        throw std::runtime_error("login of " + name + " failed");
    }
    return client;
}

TEST(ProgramTest, AnAcknowledgedChangeSurvivesTheProgramBeingKilled)
{
    const TempDir runFolder;
    std::vector<std::string> arguments = kEphemeral;
    arguments.insert(arguments.end(), {"--run-folder", runFolder.str()});
    constexpr std::uint64_t kRoom = 1001;
    const std::string notice = "notice that must survive";
    {
        ServiceProcess process(arguments);
        const auto ports = readListeners(process);
        ASSERT_TRUE(ports.count("access"));
        auto erin = logIn(ports.at("access"), "erin", "erin-pw");
        roomserver::channel_base_info change;
        change.set__uid(10005);
        change.set__channel_id(kRoom);
        change.set__channel_noitce(notice);
        const auto answer = erin->waitForAnswer(erin->request(0x3009, change));
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->header.status, kStatusOk);
        // The process is killed here (SIGKILL), with no chance to tidy up.
    }
    ServiceProcess again(arguments);
    const auto ports = readListeners(again);
    ASSERT_TRUE(ports.count("access"));
    auto bob = logIn(ports.at("access"), "bob", "bob-pw");
    roomserver::cmd_req query;
    query.set__uid(10002);
    query.set__channel_id(kRoom);
    const auto answer = bob->waitForAnswer(bob->request(0x3109, query));
    ASSERT_TRUE(answer);
    roomserver::channel_base_info stored;
    ASSERT_TRUE(stored.ParseFromString(answer->body));
    EXPECT_EQ(stored._channel_noitce(), notice);
}

TEST(ProgramTest, RefusesABadCommandLine)
{
    ServiceProcess process({"--access-port", "70000"});
    EXPECT_EQ(process.waitExit(), 2);
}

TEST(ProgramTest, FailsOnAMissingSeed)
{
    std::vector<std::string> arguments = kEphemeral;
    arguments.insert(arguments.end(), {"--seed", "/nonexistent/seed.json"});
    ServiceProcess process(arguments);
    EXPECT_EQ(process.waitExit(), 1);
}

} // namespace
} // namespace kora::localservice::test
