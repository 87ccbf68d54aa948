#include "LocalService.h"

#include "ops/OperationTable.h"

#include <thread>

namespace kora::localservice {

LocalService::LocalService(SeedStore seed, const ServiceOptions& options)
    : m_seed(std::move(seed))
    , m_store(options.runFolder.empty() ? std::string(":memory:")
                                        : ServiceStore::pathIn(options.runFolder))
    , m_state(m_seed, m_store)
    , m_im(m_state)
    , m_rooms(m_state)
    , m_access(m_state, m_im, m_rooms)
    , m_mts(m_state)
    , m_loadBalancer(m_state)
    , m_webApi(m_state)
{
    const std::chrono::milliseconds idle(std::chrono::seconds(options.idleTimeoutSeconds));
    m_accessListener = std::make_unique<FrameListener>(
        "access", options.accessPort,
        [this](const FrameConnection::Pointer& c, const Frame& f) { m_access.onFrame(c, f); },
        [this](const FrameConnection::Pointer& c) { m_access.onClosed(c); }, idle);
    m_mtsListener = std::make_unique<FrameListener>(
        "mts", options.mtsPort,
        [this](const FrameConnection::Pointer& c, const Frame& f) { m_mts.onFrame(c, f); },
        [this](const FrameConnection::Pointer& c) { m_mts.onClosed(c); }, idle);
    m_lbListener = std::make_unique<HttpListener>(
        "lb", options.lbPort,
        [this](auto& request, auto& response) { m_loadBalancer.handle(request, response); });
    m_webListener = std::make_unique<HttpListener>(
        "web", options.webPort,
        [this](auto& request, auto& response) { m_webApi.handle(request, response); });

    auto guard = m_state.lock();
    Endpoints& endpoints = m_state.endpoints();
    endpoints.host = "127.0.0.1";
    endpoints.accessPort = m_accessListener->port();
    endpoints.mtsPort = m_mtsListener->port();
    endpoints.mediaAddress = options.mediaAddress;
}

std::vector<std::string> LocalService::unansweredOperations() const
{
    return checkOperations(m_im.commands(), m_rooms.commands(), MtsProtocol::commands());
}

LocalService::~LocalService()
{
    stop();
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
