#include "transport/CKoraSocketAccess.h"

#include "IKoraCallBackNotify.h"
#include "dispatch/ImDispatcher.h"
#include "dispatch/ShowResponseDispatcher.h"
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

CKoraSocketAccess::CKoraSocketAccess() : CKoraSocket("access") {}

CKoraSocketAccess* CKoraSocketAccess::GetInstance()
{
    static CKoraSocketAccess* instance = new CKoraSocketAccess; // lives until the process ends
    return instance;
}

int CKoraSocketAccess::Init(CKoraSocket* partner, IKoraCallBackNotify* notify)
{
    if (partner == nullptr || notify == nullptr) {
        return 0;
    }
    setPartner(partner);
    m_notify.set(notify);
    SetPort(kDefaultAccessPort);
    auto im = std::make_shared<const dispatch::ImDispatcher>(m_notify, *this);
    auto show = std::make_shared<const dispatch::ShowResponseDispatcher>(m_notify, *this);
    std::lock_guard<std::mutex> lock(m_dispatchMutex);
    m_imDispatcher = std::move(im);
    m_showDispatcher = std::move(show);
    return 1;
}

int CKoraSocketAccess::Start()
{
    stopConnectionsAtExit();
    return startThreads(&CKoraSocketAccess::ReceiveThread, "Start Access Recv And Process Thread!");
}

void CKoraSocketAccess::ReceiveThread(void* connection)
{
    auto* self = static_cast<CKoraSocketAccess*>(connection);
    self->receiveLoop();
    self->Close();
}

int CKoraSocketAccess::ProcessPacket(const char* frame)
{
    if (frame == nullptr) {
        return 0;
    }
    std::shared_ptr<const dispatch::ImDispatcher> im;
    std::shared_ptr<const dispatch::ShowResponseDispatcher> show;
    {
        std::lock_guard<std::mutex> lock(m_dispatchMutex);
        im = m_imDispatcher;
        show = m_showDispatcher;
    }
    if (isRoomCommand(readHeader(frame).commandId)) {
        return show ? show->Process(frame) : 0;
    }
    return im ? im->Process(frame) : 0;
}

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
        report("get server address failed!");
        return -1;
    }
}

} // namespace kora
