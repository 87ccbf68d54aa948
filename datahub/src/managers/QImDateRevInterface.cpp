// Connection events, the login manager's answers and the callbacks handled
// at once on the network thread. The room answers and notifications that go
// through the callback queue are in QImDateRevInterface_Room.cpp.

#include "managers/QImDateRevInterface.h"

#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "GlobalSignal.h"
#include "HttpReqAndRes.h"
#include "QImDataGlobalSingle.h"
#include "QLoginManger.h"
#include "QUpdateManger.h"
#include "ShowDataManager.h"
#include "managers/TopicLog.h"
#include "web/JsonReading.h"

#include <QMutexLocker>

#include <cstring>

// ---- Connection events ---------------------------------------------------

void QImDateRevInterface::OnSocketError(int /*code*/, const char* /*text*/, int /*length*/)
{
}

void QImDateRevInterface::OnServerConnected()
{
    m_bLoginPwdWrong = false;
    m_bSwitchAccount = false;
    m_bConnected = true;
}

void QImDateRevInterface::RegisterInterestNotify()
{
    QImDataGlobalSingle::instance()->RegisterInterestNotify();
}

void QImDateRevInterface::OnServerDisconnected(const char* /*text*/)
{
    // An expected disconnection clears its flag and reports nothing; the
    // password flag is looked at first.
    if (m_bLoginPwdWrong.exchange(false)) {
        return;
    }
    if (m_bSwitchAccount.exchange(false)) {
        return;
    }
    m_bConnected = false;
    GlobalSignal::instance()->ServerDisconnected();
    KORA_TOPIC_LOG(QStringLiteral("ReConnectLog.txt"),
                   QStringLiteral("QImDateRevInterface::OnServerDisconnected:IM服务断开，销毁本地视频."));
    if (ShowDataManager* const manager = ShowDataManager::instance()) {
        manager->DestroyPlayWidget();
    }
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    hub->SetPlayOrNoPicture(false);
    hub->SetVedioAndAudioState(2);
}

void QImDateRevInterface::OnServerRecovered()
{
    GlobalSignal::instance()->ServerRecovered();
    if (m_bConnected) {
        return; // the loss was expected, or none was seen
    }
    QLoginManger* const login = QLoginManger::instance();
    if (!login) {
        return; // released: nobody logs in again
    }
    const LogonRequest_t block = login->logonRequestForRelogin();
    // Never makes a network object: during the release this runs on a
    // network thread that the release waits for.
    int sequence = 0;
    DataManager::withInstance(
        [&](DataManager& manager) { sequence = manager.Send_LoginSever(block); });
    if (sequence == 0) {
        return;
    }
    // The media connection is rebuilt once the login has been sent again.
    if (ShowDataManager* const manager = ShowDataManager::instance()) {
        manager->RestartAVServer();
    }
}

// ---- Login manager -------------------------------------------------------

void QImDateRevInterface::RecvMsg_LoginResponse(const char* pData, int seq)
{
    if (QLoginManger* const manager = QLoginManger::instance()) {
        manager->RecvMsg_LoginResponse(pData, seq);
    }
}

void QImDateRevInterface::RecvMsg_KeepLiveResponse(int value)
{
    if (QLoginManger* const manager = QLoginManger::instance()) {
        manager->RecvMsg_KeepLiveResponse(value);
    }
}

void QImDateRevInterface::RecvMsg_LogoutResponse(const char* pData, int seq)
{
    if (QLoginManger* const manager = QLoginManger::instance()) {
        manager->RecvMsg_LogoutResponse(pData, seq);
    }
}

void QImDateRevInterface::RecvMsg_KickUserOffline(const char* pData)
{
    if (QLoginManger* const manager = QLoginManger::instance()) {
        manager->RecvMsg_KickUserOffline(pData);
    }
}

// ---- Handled at once on the network thread -------------------------------

void QImDateRevInterface::OnNotifyLiveStarted(const LiveStartedNotify_s& record, int value,
                                              const char* /*text*/)
{
    if (value != 0) {
        return;
    }
    // The whole notice goes on: ids, texts (zero-terminated by the network
    // library) and the numbers after them.
    DataIntActGlobalSignal::instance()->ShowLiveNotifyWdg(record);
}

void QImDateRevInterface::OnNotifySetUpdateConfig(const SetUpdateConfigNotify_s& record,
                                                  int value, const char* /*text*/)
{
    namespace json = datahub::web::detail;
    if (value != 0 || record.json_length == 0 || !record.json) {
        return;
    }
    const QJsonValue res = json::member(
        json::parseReply(QString::fromUtf8(record.json, static_cast<int>(record.json_length))),
        "res");
    const auto text = [&res](const char* key) { return json::readText(json::member(res, key)); };
    UpdateInfoDef info;
    info.m_bResult = text("result") == QLatin1String("ok");
    info.m_strVersion = text("version");
    info.m_strVersionNote = text("version_note");
    info.m_strMinVersion = text("min_version");
    info.m_strUpdateMetaFile = text("update_meta_file");
    info.m_nDevice = json::toUInt16(json::member(res, "device"));
    info.m_strProduct = text("product");
    info.m_strUpdateType = text("update_type");
    info.m_bMandatory = text("mandatory") != QLatin1String("false");
    info.m_strClientVersion = text("client_version");
    info.m_bInstall = text("update_file_type") == QLatin1String("install");
    info.m_strInstallFile = text("install_file");

    QUpdateManger* const owner = QUpdateManger::instance();
    if (!owner) {
        return;
    }
    {
        QMutexLocker locker(HttpReqAndRes::replyDataMutex());
        owner->m_updateInfo = info;
    }
    DataIntActGlobalSignal::instance()->UpdateUpdateInfo();
}
