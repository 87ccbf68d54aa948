#pragma once

// Logs the user in to the instant-messaging server, logs out, and reports the
// outcome. Requests go to the login worker, which sends them through
// DataManager in the order they were made; the answers arrive from the
// callback receiver on a network thread and are re-emitted through
// QImDataGlobalSingle (Signal_LoginResponse, Signal_LogoutResponse,
// Signal_KickUserOffline, Signal_KeepLiveResponse).
//
// The login answer fills the signed-in profile that QUserManger holds
// (result code in m_nUserType, error text in m_strExtra1, user id, public
// number, nick name, avatar in m_strExtra2, token in m_strExtra3); a
// successful login also asks QUserManger for the full profile and hands the
// user id and the token to the web API client (WebSession). Neither the token
// nor the password is ever written to a log.
//
// A singleton that owns a worker thread: created on the application's thread
// (DataManager::CreateInstance creates it at start-up; a first call from
// another thread has it built there).

#include "DataHubExport.h"
#include "DataHubRecords.h"
#include "IKoraCommon.h"
#include "ManagerRequestRecords.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QIMDateMangerThread;

// The last logout answer.
struct DATAHUB_EXPORT LogoutInfo
{
    quint64 m_nUserId = 0;
    quint16 m_nResult = 0;
};

// The last kick-offline push: the same account logged in elsewhere.
struct DATAHUB_EXPORT KickOfflineInfo
{
    quint16 m_nResult = 0;
    char m_szMessage[128] = {};
    char m_szAddress[32] = {};
    quint32 m_nPort = 0;
};

class DATAHUB_EXPORT QLoginManger : public QObject
{
    Q_OBJECT

public:
    // Built only on the application's thread, never during release(); on
    // another thread the instance there is, or null (never built there, never
    // waited for).
    static QLoginManger* instance();
    static bool isInstance();
    // Deletes the instance after its worker has returned (waited for at most
    // kStopWaitMs, the instance still published meanwhile); clears
    // m_pLoginInstance and g_pGlobal_LoginMer. An instance whose worker is
    // still sending then is left undeleted (logged).
    static void release();
    static constexpr int kStopWaitMs = 5000;

    static QLoginManger* m_pLoginInstance;

    ~QLoginManger() override;

    // Queue a request for the worker and start it; the outcome arrives as a
    // signal or not at all. The login block is also kept for the re-login
    // after a recovered connection.
    int Send_LoginSever(LogonRequest_t request);
    int Send_Logout(LogoutRequest_t request);
    // Reaches DataManager::Send_KeepLive, which sends nothing: the network
    // library keeps its connections alive itself.
    void Send_KeepLive(KeepLiveInfo_t request);

    // Answers (callback receiver, network thread).
    void RecvMsg_LoginResponse(const char* pData, int seq);
    void RecvMsg_LogoutResponse(const char* pData, int seq);
    void RecvMsg_KickUserOffline(const char* pData);
    void RecvMsg_KeepLiveResponse(int result);

    void SetLoginPromptInfo(QString strPrompt);
    void SetLoginWidgetEnable(bool bEnable);
    bool GetBeingLogin() const { return m_bBeingLogin; }
    void SetBeingLogin(bool bBeingLogin) { m_bBeingLogin = bBeingLogin; }

    // The block the re-login after a recovered connection sends: the host's
    // (setLogonRequest), or else the block of the last Send_LoginSever; all
    // zero before either.
    void setLogonRequest(const LogonRequest_t& request);
    LogonRequest_t logonRequestForRelogin() const;

    // The signed-in profile (QUserManger's).
    USER_INFO signedInProfile() const;

signals:
    void SetLoginWidgetEnable_Signal(bool bEnable);
    void SetLoginPromptInfo_Signal(QString strPrompt);

private:
    QLoginManger();

    void queue(int kind, const LogonRequest_t* logon, const KeepLiveInfo_t* keepLive,
               const LogoutRequest_t* logout);

    mutable QMutex m_dataMutex; // guards the records below
    KickOfflineInfo m_kickOfflineInfo;
    LogoutInfo m_logoutInfo;
    LogonRequest_t m_logonRequest{};

    std::unique_ptr<QIMDateMangerThread> m_pThread;
    std::atomic<bool> m_bBeingLogin{false};

    // Kept for the tests, which reach them through QLoginMangerTestAccess.
    friend struct QLoginMangerTestAccess;
    KickOfflineInfo kickOfflineInfo() const;
    LogoutInfo logoutInfo() const;
};

extern DATAHUB_EXPORT QLoginManger* g_pGlobal_LoginMer;
