#include "managers/QIMDateMangerThread.h"

#include "DataManager.h"

#include <QMutexLocker>

#include <cstring>

namespace {

// The password leaves no copy behind once its request is done.
void wipe(QIMDateMangerThread::Request& request)
{
    volatile char* password = request.m_logonRequest.password;
    for (std::size_t i = 0; i < sizeof(request.m_logonRequest.password); ++i) {
        password[i] = 0;
    }
}

} // namespace

QIMDateMangerThread::QIMDateMangerThread() = default;

QIMDateMangerThread::~QIMDateMangerThread()
{
    Shutdown();
}

bool QIMDateMangerThread::Append(const Request& request)
{
    QMutexLocker locker(&m_mutex);
    if (isClosedLocked()) {
        return false;
    }
    m_requests.push_back(request);
    return markAppendedLocked();
}

bool QIMDateMangerThread::takeNextLocked()
{
    if (m_requests.empty()) {
        return false;
    }
    m_current = m_requests.front();
    wipe(m_requests.front());
    m_requests.pop_front();
    return true;
}

void QIMDateMangerThread::runTaken()
{
    // The owner may release the data manager while a request is under way
    // (a logout just before the program ends): it waits for this one.
    DataManager::withInstance([this](DataManager& manager) {
        switch (m_current.m_nType) {
        case kLogin:
            manager.Send_LoginSever(m_current.m_logonRequest);
            break;
        case kKeepLive:
            manager.Send_KeepLive(m_current.m_keepLiveInfo);
            break;
        case kLogout:
            manager.Send_Logout(m_current.m_logoutRequest);
            break;
        default:
            break;
        }
    });
    wipe(m_current);
}

void QIMDateMangerThread::dropWaitingLocked()
{
    for (Request& request : m_requests) {
        wipe(request);
    }
    m_requests.clear();
}

void QIMDateMangerThread::releaseDropped() {}
