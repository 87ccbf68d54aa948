#include "ShowDataManager.h"

#include "DataIntActGlobalSignal.h"
#include "managers/GuiThread.h"
#include "managers/PictureDownloads.h"
#include "show/MicRequestBounds.h"
#include "show/QCallbackThread.h"

#include <QMutexLocker>

ShowDataManager* ShowDataManager::m_pInstance = nullptr;
ShowDataManager* g_pGlobal_Data = nullptr;

namespace {

QMutex& showDataInstanceLock()
{
    static QMutex lock;
    return lock;
}

} // namespace

ShowDataManager* ShowDataManager::instance()
{
    {
        QMutexLocker locker(&showDataInstanceLock());
        if (m_pInstance) {
            g_pGlobal_Data = m_pInstance;
            return m_pInstance;
        }
    }
    if (!detail::onApplicationThread()) {
        // Built on the application's thread; the lock is not held while
        // waiting, so that thread may use it meanwhile.
        detail::runOnApplicationThread([] { instance(); });
        QMutexLocker locker(&showDataInstanceLock());
        return m_pInstance;
    }
    QMutexLocker locker(&showDataInstanceLock());
    if (!m_pInstance) {
        m_pInstance = new ShowDataManager; // owned through m_pInstance; release() deletes it
    }
    g_pGlobal_Data = m_pInstance;
    return m_pInstance;
}

ShowDataManager* ShowDataManager::existingInstance()
{
    QMutexLocker locker(&showDataInstanceLock());
    return m_pInstance;
}

bool ShowDataManager::isInstance()
{
    QMutexLocker locker(&showDataInstanceLock());
    return m_pInstance != nullptr;
}

void ShowDataManager::release()
{
    ShowDataManager* instance = nullptr;
    {
        QMutexLocker locker(&showDataInstanceLock());
        instance = m_pInstance;
        m_pInstance = nullptr;
        g_pGlobal_Data = nullptr;
    }
    delete instance;
}

ShowDataManager::ShowDataManager()
    : QObject(nullptr), m_pictureDownloads(std::make_unique<datahub::detail::PictureDownloads>()),
      m_micRequests(std::make_unique<datahub::detail::MicRequestBounds>())
{
    ResetShowDate();
    InitSingles();
    ConnectSinglesForCPPServer();

    m_nChannelBlackListPart = 0;
    m_nUserBlackListPart = 0;
    m_nOnlineUserPage = 0;
    m_authorityMap.clear();
    m_programClassList.clear();
    m_bMicSpeakState = false;
    m_bMicSpeakRet = false;
    m_nPendingChannelId = 0;
    m_channelSetMap.clear();

    m_bMicCtrlFlag = false;
    m_bMicCtrlFlag2 = false;
    m_bBalanceUpdated = false;
    m_bBalanceQueried = false;
    m_bHeartEnabled = true;
    m_bPlayerUpFlag = false;
    m_strAVServerIp.clear();
    m_nAVServerPort = 0;
    m_bLeftRoom = false;
    m_bAVServerConnected = false;
    m_bHostLightUserFound = false;

    // The hub stores the room's write-limit type here when it forwards the
    // request that changes it.
    DataIntActGlobalSignal::instance()->setChannelLimitTypeStore(
        [this](int limitType) { m_nChannelLimitType = limitType; });

    // Created here, started by the first queued callback.
    m_pCallbackThread = std::make_unique<QCallbackThread>(
        [this](const CALLBACK_DATA& data) { dispatchCallback(data); });
}

ShowDataManager::~ShowDataManager()
{
    if (m_pCallbackThread) {
        // No record is handled after this, and the thread has ended before
        // the members go.
        m_pCallbackThread->Shutdown();
        m_pCallbackThread.reset();
    }
    // Nothing queues pictures any more: abort the downloads; no catalogue is
    // announced after this.
    m_pictureDownloads->release();
    if (DataIntActGlobalSignal::isInstance()) {
        DataIntActGlobalSignal::instance()->setChannelLimitTypeStore(nullptr);
    }
}
