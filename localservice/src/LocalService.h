#pragma once

// The whole loopback service in one object: the access server, the message
// transfer server, the load balancer and the web API over one shared state.
//
//     LocalService service(SeedStore::fromFile(path), options); // ports bound
//     service.start();
//     service.accessPort();  ...
//     service.stop();        // or the destructor

#include "ServiceOptions.h"
#include "access/AccessProtocol.h"
#include "access/ImQueries.h"
#include "http/HttpListener.h"
#include "http/LoadBalancer.h"
#include "http/WebApi.h"
#include "http/WebStore.h"
#include "mts/MtsProtocol.h"
#include "net/FrameListener.h"
#include "rooms/RoomService.h"
#include "seed/SeedStore.h"
#include "state/ServiceState.h"
#include "store/ServiceStore.h"
#include "tls/CertificateAuthority.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kora::localservice {

class LocalService
{
public:
    // The bytes all frame connections may keep queued for peers that read
    // slowly, together (each has its own limit besides).
    static constexpr std::size_t kSendBudgetBytes = 256u << 20;

    // Opens the store in the options' run folder (a private in-memory one
    // when no folder is given), makes the certificate authority of the web
    // port there when it has none (in a private folder removed at the end
    // when no run folder is given) and binds the four ports (throws
    // Poco::Exception when one is taken, StoreError when the store fails,
    // std::runtime_error when the certificates cannot be made).
    LocalService(SeedStore seed, const ServiceOptions& options);
    ~LocalService();
    LocalService(const LocalService&) = delete;
    LocalService& operator=(const LocalService&) = delete;

    void start();
    // Closes every connection; no handler runs after it returns.
    void stop();

    std::uint16_t accessPort() const { return m_accessListener->port(); }
    std::uint16_t mtsPort() const { return m_mtsListener->port(); }
    std::uint16_t lbPort() const { return m_lbListener->port(); }
    std::uint16_t webPort() const { return m_webListener->port(); }

    // One "name address:port" line per listener, in the order access, mts,
    // lb, web: what the program prints on start.
    std::vector<std::string> listenerLines() const;

    ServiceState& state() { return m_state; }
    WebStore& webStore() { return *m_webStore; }
    // The certificate authority and server certificate of the web port.
    const TlsFiles& tlsFiles() const { return m_tls; }
    // The client's web settings for this service, written at start as
    // client-webapi.ini in the run folder.
    std::string clientSettingsText() const;

    // Request operations of the client that nothing here answers (empty
    // when every operation has its handler).
    std::vector<std::string> unansweredOperations() const;

private:
    const SeedStore m_seed;
    ServiceStore m_store;
    // Made when no run folder is given, removed with the service.
    const std::string m_privateFolder;
    // Where the certificates, uploads and client settings are kept.
    const std::string m_webFolder;
    const TlsFiles m_tls;
    ServiceState m_state;
    std::unique_ptr<WebStore> m_webStore;
    ImQueries m_im;
    RoomService m_rooms;
    AccessProtocol m_access;
    MtsProtocol m_mts;
    LoadBalancer m_loadBalancer;
    WebApi m_webApi;
    // What every frame connection together may keep queued for slow peers
    // (declared before the listeners, which hand it to their connections).
    SendBudget m_sendBudget{kSendBudgetBytes};
    std::unique_ptr<FrameListener> m_accessListener;
    std::unique_ptr<FrameListener> m_mtsListener;
    std::unique_ptr<HttpListener> m_lbListener;
    std::unique_ptr<HttpListener> m_webListener;
    bool m_started = false;
};

} // namespace kora::localservice
