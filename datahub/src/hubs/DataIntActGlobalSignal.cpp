/*
 * Holds the single hub object that turns plain method calls into Qt signals. instance() makes it
 * on first use and release() deletes it; m_pInstance and g_pDataGloSignal change together under
 * one lock. A second lock, m_storeMutex, guards the replaceable store that SetChannelWriteLimit
 * calls before it signals.
 */
#include "DataIntActGlobalSignal.h"

#include <mutex>

DataIntActGlobalSignal* DataIntActGlobalSignal::m_pInstance = nullptr;
DataIntActGlobalSignal* g_pDataGloSignal = nullptr;

namespace {

std::mutex& actionHubInstanceLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

DataIntActGlobalSignal::DataIntActGlobalSignal()
    : QObject(nullptr)
{
    registerDataHubMetaTypes();
}

DataIntActGlobalSignal::~DataIntActGlobalSignal()
{
    const std::lock_guard<std::mutex> locker(actionHubInstanceLock());
    if (m_pInstance == this) {
        m_pInstance = nullptr;
        g_pDataGloSignal = nullptr;
    }
}

DataIntActGlobalSignal* DataIntActGlobalSignal::instance()
{
    const std::lock_guard<std::mutex> locker(actionHubInstanceLock());
    if (!m_pInstance) {
        m_pInstance = new DataIntActGlobalSignal; // owned through m_pInstance; release() deletes it
        g_pDataGloSignal = m_pInstance;
    }
    return m_pInstance;
}

bool DataIntActGlobalSignal::isInstance()
{
    const std::lock_guard<std::mutex> locker(actionHubInstanceLock());
    return m_pInstance != nullptr;
}

void DataIntActGlobalSignal::release()
{
    DataIntActGlobalSignal* hub = nullptr;
    {
        const std::lock_guard<std::mutex> locker(actionHubInstanceLock());
        hub = m_pInstance;
        m_pInstance = nullptr;
        g_pDataGloSignal = nullptr;
    }
    // Deleted after the lock is given up: the destructor takes the same non-recursive mutex, so
    // deleting inside the block would deadlock.
    delete hub;
}

void DataIntActGlobalSignal::setChannelLimitTypeStore(ChannelLimitTypeStore store)
{
    const std::lock_guard<std::mutex> locker(m_storeMutex);
    m_channelLimitTypeStore = std::move(store);
}

void DataIntActGlobalSignal::CreatePlayWidget(qulonglong userId)
{
    emit Signal_CreatePlayWidget(userId, true);
}

void DataIntActGlobalSignal::GetChnInfo(qlonglong nChnId)
{
    emit GetChnInfo_signle(nChnId);
}

void DataIntActGlobalSignal::GetChnInfo(qlonglong /*nChnId*/, bool from)
{
    // The channel id is dropped; receivers get the flag alone.
    emit SetChnInfo_from(from);
}

void DataIntActGlobalSignal::SetChannelWriteLimit(qlonglong limitType)
{
    // Copied under the lock and called outside it, so a store may itself call
    // setChannelLimitTypeStore without deadlock.
    ChannelLimitTypeStore store;
    {
        const std::lock_guard<std::mutex> locker(m_storeMutex);
        store = m_channelLimitTypeStore;
    }
    if (store) {
        store(static_cast<int>(limitType));
    }
    emit SendMsg_SetChannelWriteLimit_signle(limitType);
}

void DataIntActGlobalSignal::GetMicHostID(quint64& hostId)
{
    // Nothing here sets hostId; only a receiver that runs during the emit can, so callers should
    // give it a start value.
    emit Signal_GetMicHostID(hostId);
}

void DataIntActGlobalSignal::RefuseUserVoice(qlonglong nUserId, bool refuse)
{
    emit RefuseUserVoice_signle(nUserId, refuse);
}
