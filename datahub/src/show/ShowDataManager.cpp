#include "ShowDataManager.h"

#include "DataIntActGlobalSignal.h"
#include "managers/PictureDownloads.h"
#include "managers/SingletonSlot.h"
#include "managers/TopicLog.h"
#include "show/MicMediaState.h"
#include "show/MicRequestBounds.h"
#include "show/QCallbackThread.h"

ShowDataManager* ShowDataManager::m_pInstance = nullptr;
ShowDataManager* g_pGlobal_Data = nullptr;

namespace {

datahub::detail::SingletonSlot<ShowDataManager>& showDataSlot()
{
    static datahub::detail::SingletonSlot<ShowDataManager> slot(ShowDataManager::m_pInstance,
                                                                &g_pGlobal_Data);
    return slot;
}

} // namespace

ShowDataManager* ShowDataManager::instance()
{
    // owned through m_pInstance; release() deletes it
    return showDataSlot().instance([] { return new ShowDataManager; });
}

ShowDataManager* ShowDataManager::existingInstance()
{
    return showDataSlot().existing();
}

bool ShowDataManager::isInstance()
{
    return showDataSlot().existing() != nullptr;
}

void ShowDataManager::release()
{
    showDataSlot().release([](ShowDataManager& manager) { return manager.stopThreads(); },
                           [](ShowDataManager* manager) { delete manager; });
}

bool ShowDataManager::stopThreads()
{
    // The worker's last handler and the last announcement still find the
    // manager published and whole.
    bool stopped = true;
    if (m_pCallbackThread && !m_pCallbackThread->Shutdown(kStopWaitMs)) {
        KORA_TOPIC_LOG(QStringLiteral("CallbackThread.txt"),
                       QStringLiteral("room callback handler still running at release; the room "
                                      "manager is left to it"));
        stopped = false;
    }
    // Nothing queues pictures any more: abort the downloads; no catalogue is
    // announced after this.
    if (!m_pictureDownloads->release()) {
        stopped = false;
    }
    return stopped;
}

ShowDataManager::ShowDataManager()
    : QObject(nullptr), m_pictureDownloads(std::make_unique<datahub::detail::PictureDownloads>()),
      m_micRequests(std::make_unique<datahub::detail::MicRequestBounds>()),
      m_micMedia(std::make_unique<datahub::detail::MicMediaState>())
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
    // release() has stopped them (this repeats nothing then); the threads
    // have ended before the members go.
    stopThreads();
    m_pCallbackThread.reset();
    if (DataIntActGlobalSignal::isInstance()) {
        DataIntActGlobalSignal::instance()->setChannelLimitTypeStore(nullptr);
    }
}
