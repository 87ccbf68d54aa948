#include "DataManager.h"

#include "DataIntActGlobalSignal.h"
#include "DataManagersRelease.h"
#include "GlobalSignal.h"
#include "ImSeCodeLink.h"
#include "QChanelDateManger.h"
#include "QGroupManger.h"
#include "QImDataGlobalSingle.h"
#include "QLoginManger.h"
#include "QUpdateManger.h"
#include "QUserManger.h"
#include "ShowDataManager.h"
#include "managers/GuiThread.h"
#include "managers/QImDateRevInterface.h"
#include "managers/TopicLog.h"
#include "show/ShowSeCodeLink.h"

#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

DataManager* DataManager::m_DataManager = nullptr;
DataManager* DataManager::m_PThis = nullptr;

namespace {

QMutex& dataManagerInstanceLock()
{
    static QMutex lock;
    return lock;
}

// The uses through withInstance under way (guarded by the instance lock).
// release() takes the instance away first, so that no new use begins, then
// waits for these to end. A new use never waits: a callback that sends while
// the network object is being released (and whose return Release waits for)
// finds no instance and goes on.
int g_usesUnderWay = 0;

QWaitCondition& usesEnded()
{
    static QWaitCondition condition;
    return condition;
}

detail::KoraCommonFactory g_factory = &CreateIKoraCommon;

// The singletons that the callback receiver reaches from the network
// library's threads exist before the network object starts, so none of them
// is first created on such a thread.
void createReceiverSingletons()
{
    ShowSeCodeLink::instance();
    ImSeCodeLink::instance();
    DataIntActGlobalSignal::instance();
    QImDataGlobalSingle::instance();
    GlobalSignal::instance();
    QLoginManger::instance();
    QUserManger::instance();
    QGroupManger::instance();
    QUpdateManger::instance();
    ShowDataManager::instance();
}

} // namespace

namespace detail {

KoraCommonFactory setKoraCommonFactory(KoraCommonFactory factory)
{
    QMutexLocker locker(&dataManagerInstanceLock());
    const KoraCommonFactory previous = g_factory;
    g_factory = factory ? factory : &CreateIKoraCommon;
    return previous;
}

} // namespace detail

DataManager* DataManager::CreateInstance()
{
    {
        QMutexLocker locker(&dataManagerInstanceLock());
        if (m_DataManager) {
            m_PThis = m_DataManager;
            return m_DataManager;
        }
    }
    if (!detail::onApplicationThread()) {
        // Built only on the application's thread (the host's start-up):
        // another thread neither builds it nor waits for that thread, which
        // may be waiting for it.
        return nullptr;
    }
    createReceiverSingletons();
    QMutexLocker locker(&dataManagerInstanceLock());
    if (!m_DataManager) {
        m_DataManager = new DataManager; // owned through m_DataManager; release() deletes it
    }
    m_PThis = m_DataManager;
    return m_DataManager;
}

bool DataManager::isInstance()
{
    QMutexLocker locker(&dataManagerInstanceLock());
    return m_DataManager != nullptr;
}

bool DataManager::withInstance(const std::function<void(DataManager&)>& use)
{
    DataManager* instance = nullptr;
    {
        QMutexLocker locker(&dataManagerInstanceLock());
        instance = m_DataManager;
        if (!instance) {
            return false;
        }
        ++g_usesUnderWay;
    }
    struct UseEnd
    {
        ~UseEnd()
        {
            QMutexLocker locker(&dataManagerInstanceLock());
            if (--g_usesUnderWay == 0) {
                usesEnded().wakeAll();
            }
        }
    } useEnd;
    if (use) {
        use(*instance);
    }
    return true;
}

void DataManager::release()
{
    DataManager* instance = nullptr;
    {
        QMutexLocker locker(&dataManagerInstanceLock());
        instance = m_DataManager;
        m_DataManager = nullptr;
        m_PThis = nullptr;
        // A thread still sending through the instance finishes first; none
        // can begin now.
        while (g_usesUnderWay > 0) {
            usesEnded().wait(&dataManagerInstanceLock());
        }
    }
    delete instance;
}

namespace datahub {

void releaseDataManagers()
{
    ShowDataManager::release();
    QGroupManger::release();
    QUserManger::release();
    QLoginManger::release();
    QChanelDateManger::release();
    QUpdateManger::release();
    ImSeCodeLink::release();
}

void clearSignedInUser()
{
    if (QUserManger::isInstance()) {
        QUserManger::instance()->clearSignedInState();
    }
    if (QGroupManger::isInstance()) {
        QGroupManger::instance()->clearSignedInState();
    }
    if (ImSeCodeLink::isInstance()) {
        ImSeCodeLink::instance()->clear();
    }
}

} // namespace datahub

DataManager::DataManager()
    : m_pRevInterface(new QImDateRevInterface) // owned; deleted after Release
{
    m_pCommon = g_factory();
    if (m_pCommon) {
        m_pCommon->Init(m_pRevInterface);
        m_pCommon->Start();
    }
}

DataManager::~DataManager()
{
    if (m_pCommon) {
        m_pCommon->Stop();
        // No callback reaches the receiver once Release has returned.
        m_pCommon->Release();
        m_pCommon = nullptr;
    }
    delete m_pRevInterface;
    m_pRevInterface = nullptr;
}

int DataManager::Send_LoginSever(LogonRequest_t request)
{
    const int result = m_pCommon ? m_pCommon->Login(&request) : 0;
    KORA_TOPIC_LOG(QStringLiteral("loginIM.txt"),
                   result != 0 ? QStringLiteral("Send_LoginSever:: loginRequest success \n")
                               : QStringLiteral("Send_LoginSever:: loginRequest error \n"));
    return result;
}

int DataManager::Send_Logout(LogoutRequest_t request)
{
    return m_pCommon ? m_pCommon->Logout(&request) : 0;
}

void DataManager::Send_KeepLive(KeepLiveInfo_t /*request*/) {}

void DataManager::SetLoginPwdWrong()
{
    m_pRevInterface->setLoginPwdWrong();
}

void DataManager::SetSwitchAccFlag()
{
    m_pRevInterface->setSwitchAccount();
}
