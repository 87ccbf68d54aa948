#include "LocalService.h"

#include "net/LibraryLog.h"
#include "ops/OperationTable.h"

#include <Poco/Net/Context.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace kora::localservice {
namespace {

// The web port's TLS side: the server certificate made by the service's own
// authority, modern protocols only; clients are not asked for certificates.
Poco::Net::Context::Ptr serverContext(const TlsFiles& files)
{
    Poco::Net::Context::Ptr context(new Poco::Net::Context(
        Poco::Net::Context::TLS_SERVER_USE, files.serverKey, files.serverCertificate, "",
        Poco::Net::Context::VERIFY_NONE, 9, false, "HIGH:!aNULL:!MD5:!RC4"));
    context->disableProtocols(Poco::Net::Context::PROTO_SSLV2 | Poco::Net::Context::PROTO_SSLV3
                              | Poco::Net::Context::PROTO_TLSV1
                              | Poco::Net::Context::PROTO_TLSV1_1);
    return context;
}

std::string pictureRootOf(const ServiceOptions& options)
{
    return options.pictureRoot.empty() ? std::string("skin") : options.pictureRoot;
}

// A fresh folder of this service when it has no run folder.
std::string privateFolderFor(const ServiceOptions& options)
{
    if (!options.runFolder.empty()) {
        return std::string();
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "kora-localservice-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a private folder for the service");
    }
    return pattern;
}

} // namespace

LocalService::LocalService(SeedStore seed, const ServiceOptions& options)
    : m_seed(std::move(seed))
    , m_store(options.runFolder.empty() ? std::string(":memory:")
                                        : ServiceStore::pathIn(options.runFolder))
    , m_privateFolder(privateFolderFor(options))
    , m_webFolder(options.runFolder.empty() ? m_privateFolder : options.runFolder)
    , m_tls(ensureCertificates(m_webFolder))
    , m_state(m_seed, m_store)
    , m_webStore(std::make_unique<StoredWebStore>(m_store))
    , m_im(m_state)
    , m_rooms(m_state)
    , m_access(m_state, m_im, m_rooms)
    , m_mts(m_state)
    , m_loadBalancer(m_state)
    , m_webApi(m_state, *m_webStore, m_webFolder, pictureRootOf(options), options.updateFolder)
{
    routeLibraryLines();
    ListenerLimits limits;
    limits.idleTimeout = std::chrono::seconds(options.idleTimeoutSeconds);
    limits.loginCommand = Command::Login;
    m_accessListener = std::make_unique<FrameListener>(
        "access", options.accessPort,
        [this](const FrameConnection::Pointer& c, Frame& f) { m_access.onFrame(c, f); },
        [this](const FrameConnection::Pointer& c) { m_access.onClosed(c); }, limits,
        &m_sendBudget);
    limits.loginCommand = Command::LoginMts;
    m_mtsListener = std::make_unique<FrameListener>(
        "mts", options.mtsPort,
        [this](const FrameConnection::Pointer& c, Frame& f) { m_mts.onFrame(c, f); },
        [this](const FrameConnection::Pointer& c) { m_mts.onClosed(c); }, limits, &m_sendBudget);
    // The load balancer answers from memory at once: a few workers do.
    HttpLimits lbLimits;
    lbLimits.threads = 4;
    m_lbListener = std::make_unique<HttpListener>(
        "lb", options.lbPort,
        [this](auto& request, auto& response) { m_loadBalancer.handle(request, response); },
        nullptr, lbLimits);
    // A body above its kind's limit is refused before it is read.
    HttpLimits webLimits;
    webLimits.bodyLimit = [this](const std::string& uri) { return m_webApi.maxBodyFor(uri); };
    m_webListener = std::make_unique<HttpListener>(
        "web", options.webPort,
        [this](auto& request, auto& response) { m_webApi.handle(request, response); },
        serverContext(m_tls), webLimits);

    auto guard = m_state.lock();
    Endpoints& endpoints = m_state.endpoints();
    endpoints.host = "127.0.0.1";
    endpoints.accessPort = m_accessListener->port();
    endpoints.mtsPort = m_mtsListener->port();
    endpoints.mediaAddress = options.mediaAddress;

    std::ofstream(std::filesystem::path(m_webFolder) / "client-webapi.ini", std::ios::trunc)
        << clientSettingsText();
}

std::string LocalService::clientSettingsText() const
{
    const std::string web = "127.0.0.1:" + std::to_string(webPort());
    const std::string ca =
        std::filesystem::absolute(m_tls.caCertificate).lexically_normal().string();
    return "; The client's web settings for this service (webapi.ini beside the client).\n"
           "[webapi]\n"
           "host=" + web + "\n"
           "lookupHost=127.0.0.1\n"
           "lookupPort=" + std::to_string(lbPort()) + "\n"
           "imageHost=" + web + "\n"
           "imageScheme=https\n"
           "caFile=" + ca + "\n"
           "\n[lobby]\n"
           "roomListHost=" + web + "\n"
           "userCentreHost=" + web + "\n";
}

std::vector<std::string> LocalService::unansweredOperations() const
{
    return checkOperations(m_im.commands(), m_rooms.commands(), MtsProtocol::commands());
}

LocalService::~LocalService()
{
    stop();
    if (!m_privateFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_privateFolder, ignored);
    }
}

void LocalService::start()
{
    if (m_started) {
        return;
    }
    m_started = true;
    m_accessListener->start();
    m_mtsListener->start();
    m_lbListener->start();
    m_webListener->start();
}

void LocalService::stop()
{
    // Each listener waits up to a poll period for its accept loop; stopping
    // them side by side keeps a stop short. The close handlers that end the
    // sessions take the state lock like every other handler.
    std::thread web([this] { m_webListener->stop(); });
    std::thread lb([this] { m_lbListener->stop(); });
    std::thread mts([this] { m_mtsListener->stop(); });
    m_accessListener->stop();
    mts.join();
    lb.join();
    web.join();
    // The listeners' event loops end with the listeners, which go before
    // the protocol that owns the line writer: no line may be handed out
    // after this point.
    m_mts.finishLines();
    libraryLog().writeAll();
}

std::vector<std::string> LocalService::listenerLines() const
{
    std::vector<std::string> lines;
    const std::pair<const char*, std::uint16_t> listeners[] = {
        {"access", accessPort()}, {"mts", mtsPort()}, {"lb", lbPort()}, {"web", webPort()}};
    for (const auto& listener : listeners) {
        lines.push_back(std::string(listener.first) + " 127.0.0.1:" + std::to_string(listener.second));
    }
    return lines;
}

} // namespace kora::localservice
