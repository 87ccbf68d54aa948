#pragma once

// The programs of the end-to-end tests: the loopback service and the host,
// each a child process on 127.0.0.1.

#include "ChildProcess.h"

#include "testsupport/TempDir.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hosttest {

// The ports of the service's four listeners.
struct ServicePorts
{
    std::uint16_t access = 0;
    std::uint16_t mts = 0;
    std::uint16_t lb = 0;
    std::uint16_t web = 0;
    // The service's certificate authority (tls/ca.pem of its run folder),
    // which a client is told to trust; empty until the service is ready.
    std::string caFile;
};

// kora-localservice as a child, started on the given ports (0: ephemeral)
// and waited for until it has printed "ready". `mediaAddress` ("ip:port") is
// the media server it gives each room (none when empty). It keeps its
// database and certificate authority in `runFolder` (empty: a folder of its
// own, so that it starts from the seed); a service started again on the same
// folder finds both, as a restarted service does.
class ServiceChild
{
public:
    // `extraArguments` are added to the service's command line (for
    // example "--update-folder" and a folder).
    explicit ServiceChild(const ServicePorts& ports = {}, const std::string& mediaAddress = {},
                          const std::string& runFolder = {},
                          const std::vector<std::string>& extraArguments = {});
    const ServicePorts& ports() const { return m_ports; }
    bool ready() const { return m_ready; }
    ChildProcess& process() { return *m_process; }
    // Ends the service at once (SIGKILL): its clients see their connections
    // drop without any goodbye.
    void kill();

private:
    testsupport::TempDir m_ownRunFolder;
    std::unique_ptr<ChildProcess> m_process;
    ServicePorts m_ports;
    bool m_ready = false;
};

struct HostLogin
{
    std::string user;
    std::string password;
    std::uint64_t room = 1001;
    std::vector<std::string> extraArguments = {};
};

// kora-host as a child in `folder` (its log files go there; its standard
// error to folder/stderr.txt), pointed at a load balancer and a web API.
std::unique_ptr<ChildProcess> startHost(const HostLogin& login, std::uint16_t lbPort,
                                        std::uint16_t webPort, const std::string& folder);

// A regular expression that matches `text` literally.
std::string escapeRegex(const std::string& text);

} // namespace hosttest
