/*
 * Sets up the connection to the access server and picks the address it connects to. Init installs
 * the decoders, Start launches the worker threads, and the login block given to setLogonRequest is
 * what ResolveServer later turns into the port and IP, so it has to be stored first. The login
 * block and the token share one mutex and are handed out as copies, while the position in the
 * host's address list is a process-wide counter.
 */
#include "transport/CKoraSocketAccess.h"

#include "IKoraCallBackNotify.h"
#include "log/SdkLogger.h"
#include "transport/ConnectionLifetime.h"
#include "util/TextCopy.h"

#include <Poco/Net/DNS.h>
#include <Poco/Net/HostEntry.h>
#include <Poco/Net/NetException.h>

#include <cstdio>
#include <cstring>

namespace kora {
namespace {

constexpr std::uint16_t kDefaultAccessPort = 8001;

// Position of the next address to take from the access host's list; it goes on
// across Logins, so successive logins walk through the host's addresses.
std::atomic<unsigned> g_addressIndex{0};

} // namespace

namespace detail {
void setAddressIndex(unsigned index)
{
    g_addressIndex.store(index);
}
} // namespace detail

CKoraSocketAccess::CKoraSocketAccess() : CKoraSocket("access")
{
    // Keep-alives go every 10 s and each is answered: 40 s without a byte
    // is four unanswered ones.
    setSilenceLimit(std::chrono::seconds(40));
}

CKoraSocketAccess* CKoraSocketAccess::GetInstance()
{
    static CKoraSocketAccess* instance = new CKoraSocketAccess; // lives until the process ends
    return instance;
}

// The port is touched only after attach has accepted both pointers, so a refused call leaves the
// earlier port in place.
int CKoraSocketAccess::Init(CKoraSocket* partner, IKoraCallBackNotify* notify)
{
    if (attach(partner, notify) == 0) {
        return 0;
    }
    SetPort(kDefaultAccessPort);
    return 1;
}

int CKoraSocketAccess::Start()
{
    stopConnectionsAtExit();
    return startThreads(&CKoraSocketAccess::ReceiveThread, "Start Access Recv And Process Thread!");
}

// receiveLoop returns only once m_running is cleared, so the Close here belongs to the shutdown
// and not to a dropped connection.
void CKoraSocketAccess::ReceiveThread(void* connection)
{
    auto* self = static_cast<CKoraSocketAccess*>(connection);
    self->receiveLoop();
    self->Close();
}

// The whole block is copied under the lock, so a reader never sees half of an old login and half
// of a new one.
void CKoraSocketAccess::setLogonRequest(const LogonRequest_t& request)
{
    std::lock_guard<std::mutex> lock(m_loginMutex);
    m_logonRequest = request;
}

LogonRequest_t CKoraSocketAccess::logonRequest() const
{
    std::lock_guard<std::mutex> lock(m_loginMutex);
    return m_logonRequest;
}

std::string CKoraSocketAccess::token() const
{
    std::lock_guard<std::mutex> lock(m_loginMutex);
    return fixedText(m_token);
}

void CKoraSocketAccess::setToken(const std::string& token)
{
    std::lock_guard<std::mutex> lock(m_loginMutex);
    copyText(m_token, token);
}

// The port is set before the lookup and the IP only after it succeeds. A failed lookup therefore
// leaves the new port beside the previous IP, and the error texts below print that pair.
int CKoraSocketAccess::ResolveServer()
{
    const LogonRequest_t request = logonRequest();
    SetPort(request.port);
    const std::string host = fixedText(request.host);

    auto report = [this](const char* text) {
        SdkLogger::Error(text);
        const int code = socketErrorCode(0);
        m_notify.call([&](IKoraCallBackNotify& n) {
            n.OnSocketError(code, text, static_cast<int>(std::strlen(text)));
        });
    };

    char text[1024];
    try {
        const Poco::Net::HostEntry entry = Poco::Net::DNS::hostByName(host);
        const Poco::Net::HostEntry::AddressList& addresses = entry.addresses();
        if (addresses.empty()) {
            std::snprintf(text, sizeof text, "get host error: host:%s, host count:%d", host.c_str(),
                          0);
            report(text);
            return 0;
        }
        // The stored index may lie past the end, because the list was used up or this host has
        // fewer addresses than the last. With two addresses, successive calls take 0, then 1, then
        // find 2 stored and start again at 0.
        unsigned index = g_addressIndex.load();
        if (index >= addresses.size()) {
            index = 0;
        }
        g_addressIndex.store(index + 1);
        SetIp(addresses[index].toString());
        return 1;
    } catch (const Poco::Net::HostNotFoundException& e) {
        std::snprintf(text, sizeof text, "error msg:%s! ip:%s,port:%d.", e.displayText().c_str(),
                      GetIp().c_str(), static_cast<int>(GetPort()));
        report(text);
        return 0;
    } catch (const Poco::Net::NoAddressFoundException& e) {
        std::snprintf(text, sizeof text, "error msg:%s! ip:%s,port:%d.", e.displayText().c_str(),
                      GetIp().c_str(), static_cast<int>(GetPort()));
        report(text);
        return 0;
    } catch (const Poco::Exception&) {
        // Both handlers above catch classes derived from Poco::Exception, so they must stay ahead
        // of this one, or their 0 would turn into -1.
        report("get server address failed!");
        return -1;
    }
}

} // namespace kora
