/*
 * Builds the command lines of the service and the host and starts each as a ChildProcess.
 * ServiceChild waits for the service's "ready" and reads the ports it really listens on from the
 * lines printed before it. Those ports are what a test can hand to startHost, which returns as
 * soon as the host is spawned, without waiting for any output.
 */
#include "HostHarness.h"

#include <csignal>
#include <regex>

namespace hosttest {

namespace {

std::vector<std::string> portArguments(const ServicePorts& ports)
{
    return {"--access-port", std::to_string(ports.access), "--mts-port", std::to_string(ports.mts),
            "--lb-port",     std::to_string(ports.lb),     "--web-port", std::to_string(ports.web),
            "--seed",        KORA_LOCALSERVICE_SEED};
}

} // namespace

ServiceChild::ServiceChild(const ServicePorts& ports, const std::string& mediaAddress,
                           const std::string& runFolder,
                           const std::vector<std::string>& extraArguments)
{
    const std::string folder = runFolder.empty() ? m_ownRunFolder.str() : runFolder;
    ChildProcess::Options options;
    options.program = KORA_LOCALSERVICE_PROGRAM;
    options.arguments = portArguments(ports);
    options.arguments.insert(options.arguments.end(), {"--run-folder", folder});
    if (!mediaAddress.empty()) {
        options.arguments.insert(options.arguments.end(), {"--media-address", mediaAddress});
    }
    options.arguments.insert(options.arguments.end(), extraArguments.begin(), extraArguments.end());
    m_process = std::make_unique<ChildProcess>(options);
    // A service that does not get ready throws nothing: m_ready stays false and the ports stay 0,
    // so a caller has to check ready() before using them.
    const auto ready = m_process->waitForExactLine("ready", 0, 10s);
    if (!ready) {
        return;
    }
    static const std::regex listener(R"(^(access|mts|lb|web) 127\.0\.0\.1:(\d+)$)");
    for (std::size_t i = 0; i < *ready; ++i) {
        const std::string line = m_process->line(i);
        std::smatch match;
        if (!std::regex_match(line, match, listener)) {
            continue;
        }
        const auto port = static_cast<std::uint16_t>(std::stoul(match[2].str()));
        const std::string name = match[1].str();
        (name == "access" ? m_ports.access
         : name == "mts"  ? m_ports.mts
         : name == "lb"   ? m_ports.lb
                          : m_ports.web) = port;
    }
    // Uses the folder actually passed to the service, whether given or its own. The service counts
    // as ready only when all four listeners have reported a port other than 0.
    m_ports.caFile = folder + "/tls/ca.pem";
    m_ready = m_ports.access && m_ports.mts && m_ports.lb && m_ports.web;
}

void ServiceChild::kill()
{
    // SIGKILL cannot be caught, so the service runs no clean-up of its own. waitExit then collects
    // the process; its result is not passed on.
    m_process->signal(SIGKILL);
    m_process->waitExit(10s);
}

// `folder` serves as install folder, working directory and place of stderr.txt. It must exist
// before the call, since opening the error file creates the file but no folders.
std::unique_ptr<ChildProcess> startHost(const HostLogin& login, std::uint16_t lbPort,
                                        std::uint16_t webPort, const std::string& folder)
{
    ChildProcess::Options options;
    options.program = KORA_HOST_PROGRAM;
    options.arguments = {"--lb",
                         "127.0.0.1:" + std::to_string(lbPort),
                         "--web",
                         "127.0.0.1:" + std::to_string(webPort),
                         "--web-scheme",
                         "http",
                         "--install-folder",
                         folder,
                         "--user",
                         login.user,
                         "--password",
                         login.password,
                         "--room",
                         std::to_string(login.room)};
    options.arguments.insert(options.arguments.end(), login.extraArguments.begin(),
                             login.extraArguments.end());
    options.workingDirectory = folder;
    options.stderrFile = folder + "/stderr.txt";
    return std::make_unique<ChildProcess>(options);
}

std::string escapeRegex(const std::string& text)
{
    // Each character is looked at once, so an added backslash is not escaped again: "a.b (1)"
    // becomes "a\.b \(1\)". A "-" is left alone, so the result belongs outside a bracket
    // expression.
    static const std::string special = R"(\^$.|?*+()[]{})";
    std::string out;
    for (const char c : text) {
        if (special.find(c) != std::string::npos) {
            out += '\\';
        }
        out += c;
    }
    return out;
}

} // namespace hosttest
