#pragma once

// The login worker: sends the login, keep-alive and logout requests that
// QLoginManger queues, one at a time and in the order they were queued, on
// its own thread, so the host's GUI thread never waits for a connection.

#include "IKoraCommon.h"
#include "ManagerRequestRecords.h"
#include "managers/OnDemandThread.h"

#include <deque>

class QIMDateMangerThread final : public OnDemandThread
{
    Q_OBJECT

public:
    enum RequestKind
    {
        kLogin = 4,
        kKeepLive = 5,
        kLogout = 6,
    };

    // One queued request: its kind and a copy of its record.
    struct Request
    {
        int m_nType = 0;
        LogonRequest_t m_logonRequest{};
        KeepLiveInfo_t m_keepLiveInfo{};
        LogoutRequest_t m_logoutRequest{};
    };

    QIMDateMangerThread();
    ~QIMDateMangerThread() override;

    // Queues a request; true when the caller must then call StartIfPending.
    bool Append(const Request& request);

private:
    bool takeNextLocked() override;
    void runTaken() override;
    void dropWaitingLocked() override;
    void releaseDropped() override;

    std::deque<Request> m_requests; // m_mutex
    Request m_current;              // worker thread only
};
