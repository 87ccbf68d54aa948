/*
 * Carries the client's sign-in traffic: login, logout and keep-alive requests go out through a
 * worker thread, and the answers come in through the RecvMsg methods. The Send methods hand their
 * request to queue(), which gets the worker going. A login, logout or kick block is copied out of
 * the raw bytes and its result stored before QImDataGlobalSingle is told, so listeners find the
 * new state. The last logon request, the logout result and the kick notice share m_dataMutex,
 * while the signed-in profile is held by QUserManger.
 */
#include "QLoginManger.h"

#include "DataManager.h"
#include "QImDataGlobalSingle.h"
#include "QUserManger.h"
#include "WebSession.h"
#include "managers/BoundedCopy.h"
#include "managers/QIMDateMangerThread.h"
#include "managers/SingletonSlot.h"
#include "managers/TopicLog.h"

#include <QMutexLocker>

#include <cstring>

QLoginManger* QLoginManger::m_pLoginInstance = nullptr;
QLoginManger* g_pGlobal_LoginMer = nullptr;

namespace {

// The slot is a function-local static, so it is built on first use, by one thread only, whichever
// of instance(), isInstance() or release() comes first. It writes both pointers above; nothing
// else here may assign them.
datahub::detail::SingletonSlot<QLoginManger>& loginManagerSlot()
{
    static datahub::detail::SingletonSlot<QLoginManger> slot(QLoginManger::m_pLoginInstance,
                                                             &g_pGlobal_LoginMer);
    return slot;
}

// A text field of a received block: bytes up to the NUL, never past the
// array.
template <std::size_t N>
QString blockText(const char (&field)[N])
{
    return QString::fromUtf8(field, static_cast<int>(strnlen(field, N)));
}

} // namespace

// Can return null: off the application's thread when no manager is published, and on any thread
// once release() has unpublished it.
QLoginManger* QLoginManger::instance()
{
    // owned through m_pLoginInstance; release() deletes it
    return loginManagerSlot().instance([] { return new QLoginManger; });
}

bool QLoginManger::isInstance()
{
    return loginManagerSlot().existing() != nullptr;
}

void QLoginManger::release()
{
    loginManagerSlot().release(
        [](QLoginManger& manager) {
            // The wait is bounded by kStopWaitMs. True lets the slot run the delete below, whose
            // destructor calls Shutdown() once more on the ended worker.
            if (manager.m_pThread->Shutdown(kStopWaitMs)) {
                return true;
            }
            KORA_TOPIC_LOG(QStringLiteral("loginIM.txt"),
                           QStringLiteral("login worker still sending at release; the login "
                                          "manager is left to it"));
            // False makes the slot unpublish the manager without deleting it, because the worker
            // still uses m_pThread.
            return false;
        },
        [](QLoginManger* manager) { delete manager; });
}

QLoginManger::QLoginManger()
    : QObject(nullptr), m_pThread(std::make_unique<QIMDateMangerThread>())
{
}

QLoginManger::~QLoginManger()
{
    m_pThread->Shutdown();
}

// Builds one worker request of the given kind; a null pointer leaves that part at its default. The
// parts are copied, so the callers may pass the address of their own parameters. The worker is
// started only when Append() accepts the request.
void QLoginManger::queue(int kind, const LogonRequest_t* logon, const KeepLiveInfo_t* keepLive,
                         const LogoutRequest_t* logout)
{
    QIMDateMangerThread::Request request;
    request.m_nType = kind;
    if (logon) {
        request.m_logonRequest = *logon;
    }
    if (keepLive) {
        request.m_keepLiveInfo = *keepLive;
    }
    if (logout) {
        request.m_logoutRequest = *logout;
    }
    if (m_pThread->Append(request)) {
        m_pThread->StartIfPending();
    }
}

int QLoginManger::Send_LoginSever(LogonRequest_t request)
{
    {
        // The inner block frees the lock before queue() runs, so the worker's own locking is never
        // entered with m_dataMutex held.
        QMutexLocker locker(&m_dataMutex);
        m_logonRequest = request;
    }
    queue(QIMDateMangerThread::kLogin, &request, nullptr, nullptr);
    // The 1 says nothing about delivery: it is returned even when Append() refuses the request.
    // The outcome arrives through RecvMsg_LoginResponse().
    return 1;
}

int QLoginManger::Send_Logout(LogoutRequest_t request)
{
    queue(QIMDateMangerThread::kLogout, nullptr, nullptr, &request);
    return 1;
}

void QLoginManger::Send_KeepLive(KeepLiveInfo_t request)
{
    queue(QIMDateMangerThread::kKeepLive, nullptr, &request, nullptr);
}

void QLoginManger::RecvMsg_LoginResponse(const char* pData, int /*seq*/)
{
    if (!pData) {
        return;
    }
    LoginResponse_t answer;
    // Copying avoids reading the fields through a pointer that may be misaligned. The block must
    // hold at least sizeof(answer) bytes, as no length is passed in to check.
    std::memcpy(&answer, pData, sizeof(answer));

    USER_INFO profile;
    profile.m_nUserType = static_cast<qint16>(answer.code);
    profile.m_strExtra1 = blockText(answer.msg);
    profile.m_nUserID = static_cast<qint64>(answer.user_id);
    profile.m_nLumonum = static_cast<qint64>(answer.lumo_number);
    profile.m_strNickName = blockText(answer.nick_name);
    profile.m_strSign.clear();
    // Two bytes, the second staying NUL, turn the first byte of avatar_id into a text of at most
    // one character; a first byte of 0 gives an empty text.
    char headPicId[2] = {};
    std::memcpy(headPicId, &answer.avatar_id, 1);
    profile.m_strHeadPicId = blockText(headPicId);
    profile.m_strExtra2 = blockText(answer.avatar);
    profile.m_strExtra3 = blockText(answer.token);
    // The friends manager holds the signed-in profile.
    QUserManger* const users = QUserManger::instance();
    if (!users) {
        return; // released while the answer arrived: nobody waits for it
    }
    // Stored for a refused login too, so the result code and the error text in m_strExtra1 can be
    // read from the profile.
    users->setSignedInProfile(profile);

    // Only code 0 opens the web session, and it does so before the user's own details are
    // requested, with the same id in both fields.
    if (answer.code == 0) {
        WebSession::setLogin(profile.m_nUserID, profile.m_strExtra3);
        users->Send_GetUserInfoRequest(GetUserInfoRequest_t{answer.user_id, answer.user_id});
    }

    // The token stays out of the log.
    KORA_TOPIC_LOG(QStringLiteral("loginIM.txt"),
                   QStringLiteral("result=%1,user_id=%2,lumo_number=%3,error_msg=%4\n")
                       .arg(answer.code)
                       .arg(quint64{answer.user_id})
                       .arg(quint64{answer.lumo_number})
                       .arg(profile.m_strExtra1));

    QImDataGlobalSingle::instance()->RecvMsg_LoginResponse();
}

void QLoginManger::RecvMsg_LogoutResponse(const char* pData, int /*seq*/)
{
    // A null block still ends the session and tells the listeners; only the stored result stays as
    // it was. The lock ends with this block, so it is not held during the calls below.
    if (pData) {
        LogoutResponse_t answer;
        std::memcpy(&answer, pData, sizeof(answer));
        QMutexLocker locker(&m_dataMutex);
        m_logoutInfo.m_nUserId = answer.user_id;
        m_logoutInfo.m_nResult = answer.code;
    }
    WebSession::clear();
    QImDataGlobalSingle::instance()->RecvMsg_LogoutResponse();
}

void QLoginManger::RecvMsg_KickUserOffline(const char* pData)
{
    if (pData) {
        KickUserOffline_t push;
        std::memcpy(&push, pData, sizeof(push));
        QMutexLocker locker(&m_dataMutex);
        m_kickOfflineInfo.m_nResult = push.code;
        detail::copyBounded(m_kickOfflineInfo.m_szMessage, push.msg, sizeof(push.msg));
        detail::copyBounded(m_kickOfflineInfo.m_szAddress, push.ip, sizeof(push.ip));
        m_kickOfflineInfo.m_nPort = push.port;
    }
    QImDataGlobalSingle::instance()->RecvMsg_KickUserOffline();
}

void QLoginManger::RecvMsg_KeepLiveResponse(int result)
{
    QImDataGlobalSingle::instance()->RecvMsg_KeepLiveResponse(result);
}

void QLoginManger::SetLoginPromptInfo(QString strPrompt)
{
    emit SetLoginPromptInfo_Signal(strPrompt);
}

void QLoginManger::SetLoginWidgetEnable(bool bEnable)
{
    emit SetLoginWidgetEnable_Signal(bEnable);
}

// Replaces the remembered request without sending anything; logonRequestForRelogin() hands it out
// later.
void QLoginManger::setLogonRequest(const LogonRequest_t& request)
{
    QMutexLocker locker(&m_dataMutex);
    m_logonRequest = request;
}

LogonRequest_t QLoginManger::logonRequestForRelogin() const
{
    QMutexLocker locker(&m_dataMutex);
    return m_logonRequest;
}

USER_INFO QLoginManger::signedInProfile() const
{
    // The profile has one home, the friends manager. Without that manager the caller gets a
    // default record, not an error.
    const QUserManger* const users = QUserManger::instance();
    return users ? users->signedInProfile() : USER_INFO{};
}

LogoutInfo QLoginManger::logoutInfo() const
{
    QMutexLocker locker(&m_dataMutex);
    return m_logoutInfo;
}

KickOfflineInfo QLoginManger::kickOfflineInfo() const
{
    QMutexLocker locker(&m_dataMutex);
    return m_kickOfflineInfo;
}
