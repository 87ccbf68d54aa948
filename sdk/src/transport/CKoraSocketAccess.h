#pragma once

// The connection to the access server: login, its keep-alive, every
// instant-messaging and room request, their answers and the server's pushes.

#include "KoraLoginRecords.h"
#include "transport/CKoraSocket.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace kora {

class CKoraSocketAccess : public CKoraSocket
{
public:
    // The one access connection, created when the library is loaded.
    static CKoraSocketAccess* GetInstance();

    // Stores partner and receiver, sets the default port 8001 and replaces the
    // decoders; 0 when either argument is null (nothing changes).
    int Init(CKoraSocket* partner, IKoraCallBackNotify* notify);
    int Start() override;
    // Sets the port from the login block and picks the next address of its
    // host: 1 when set, 0 when the host has no address, -1 on another error.
    int ResolveServer() override;
    // Sends the login frame; its sequence number, or 0 when nothing was sent.
    std::uint32_t Login();

    void setLogonRequest(const LogonRequest_t& request);
    LogonRequest_t logonRequest() const;
    std::uint64_t userId() const { return m_userId.load(); }
    void setUserId(std::uint64_t userId) { m_userId.store(userId); }
    std::string token() const;
    void setToken(const std::string& token);

    static void ReceiveThread(void* connection);

protected:
    void keepAliveLoop() override;
    const char* keepAliveStartedText() const override { return "Start Access KeepLive Thread!"; }

private:
    CKoraSocketAccess();

    std::atomic<std::uint64_t> m_userId{0};
    mutable std::mutex m_loginMutex; // guards the token and the login block
    char m_token[64] = {};
    LogonRequest_t m_logonRequest{};
};

namespace detail {
// Test hook: the address index of ResolveServer (next position to use).
void setAddressIndex(unsigned index);
} // namespace detail

} // namespace kora
