#include "LoginFlow.h"

#include "DataManager.h"
#include "RecordText.h"
#include "GlobalSignal.h"
#include "QChanelDateManger.h"
#include "QImDataGlobalSingle.h"
#include "QLoginManger.h"

namespace host {

namespace {

// The platform code the room server knows the desktop client by.
constexpr quint16 kTerminalType = 6;
constexpr quint16 kOnlineState = 1;

// Overwrites the password bytes before the block goes out of scope.
void wipePassword(LogonRequest_t& request)
{
    volatile char* password = request.password;
    for (std::size_t i = 0; i < sizeof(request.password); ++i) {
        password[i] = 0;
    }
}

// The next loss of the connection is the user's own doing: the data library
// neither reports it nor logs in again when the connection comes back.
void expectDisconnection()
{
    DataManager::withInstance([](DataManager& manager) { manager.SetSwitchAccFlag(); });
}

void wipe(QString& text)
{
    text.fill(QChar(u'\0'));
    text.clear();
}

} // namespace

LoginFlow::LoginFlow(QObject* parent) : QObject(parent)
{
    m_logoutTimer.setSingleShot(true);
    m_logoutTimer.setInterval(kLogoutWaitMs);
    connect(&m_logoutTimer, &QTimer::timeout, this, [this] { endLogout(false); });
    m_loginTimer.setSingleShot(true);
    m_loginTimer.setInterval(kLoginWaitMs);
    connect(&m_loginTimer, &QTimer::timeout, this, [this] {
        if (m_phase != Phase::LoggingIn) {
            return;
        }
        m_awaitingTransfer = false;
        m_phase = Phase::Idle;
        emit loginTimedOut();
    });
    connectHubs();
}

LoginFlow::~LoginFlow()
{
    wipe(m_password);
}

void LoginFlow::connectHubs()
{
    QImDataGlobalSingle* im = QImDataGlobalSingle::instance();
    connect(im, &QImDataGlobalSingle::Signal_DnsIpForLogin, this, &LoginFlow::onLookupDone,
            Qt::QueuedConnection);
    connect(im, &QImDataGlobalSingle::Signal_LoginResponse, this, &LoginFlow::onLoginResponse,
            Qt::QueuedConnection);
    // Emitted after the login answer's own signal (the network library sends
    // the message-transfer login only once the answer has been handled), so
    // it comes here after it.
    connect(im, &QImDataGlobalSingle::Signal_RegisterInterestNotify, this,
            &LoginFlow::onTransferLoggedIn, Qt::QueuedConnection);
    connect(im, &QImDataGlobalSingle::Signal_LogoutResponse, this, &LoginFlow::onLogoutResponse,
            Qt::QueuedConnection);
    connect(im, &QImDataGlobalSingle::Signal_KickUserOffline, this, &LoginFlow::onKickedOffline,
            Qt::QueuedConnection);

    // The loss and the recovery come already queued onto this thread, in the
    // order the network library reported them: taken as they come, not
    // queued once more, so that the answer to the login the data library
    // sends after the recovery (queued in between) cannot overtake them.
    GlobalSignal* global = GlobalSignal::instance();
    connect(global, &GlobalSignal::sigServerDisconnected, this, &LoginFlow::onDisconnected);
    connect(global, &GlobalSignal::sigServerRecovered, this, &LoginFlow::onRecovered);
    connect(global, &GlobalSignal::sigLoginAgain, this, &LoginFlow::onLookupRetry,
            Qt::QueuedConnection);
    connect(global, &GlobalSignal::sigLoginCancel, this, &LoginFlow::onLookupCancelled,
            Qt::QueuedConnection);
}

void LoginFlow::start(const QString& user, const QString& password)
{
    if (m_phase != Phase::Idle) {
        return;
    }
    m_user = user;
    m_password = password;
    m_userId = 0;
    m_everLoggedIn = false;
    m_awaitingTransfer = false;
    m_phase = Phase::LookingUp;
    QChanelDateManger::instance()->Post_LoginIpPost();
}

void LoginFlow::onLookupRetry()
{
    if (m_phase != Phase::LookingUp) {
        return;
    }
    emit lookupRetrying();
    QChanelDateManger::instance()->Post_LoginIpPost();
}

void LoginFlow::onLookupCancelled()
{
    if (m_phase != Phase::LookingUp) {
        return;
    }
    m_phase = Phase::Idle;
    wipe(m_password);
    emit lookupFailed();
}

void LoginFlow::onLookupDone()
{
    if (m_phase != Phase::LookingUp) {
        return;
    }
    QChanelDateManger* lookup = QChanelDateManger::instance();
    emit lookupDone(lookup->m_strIMServerIp, lookup->m_nIMServerPort);
    if (m_phase != Phase::LookingUp) {
        return; // a receiver logged out meanwhile
    }
    if (lookup->m_strIMServerIp.isEmpty() || lookup->m_nIMServerPort == 0) {
        m_phase = Phase::Idle;
        wipe(m_password);
        emit lookupFailed();
        return;
    }
    sendLogin();
}

void LoginFlow::sendLogin()
{
    QChanelDateManger* lookup = QChanelDateManger::instance();
    LogonRequest_t request{};
    copyText(request.host, lookup->m_strIMServerIp.toUtf8());
    request.port = lookup->m_nIMServerPort;
    copyText(request.login_name, m_user.toUtf8());
    QByteArray password = m_password.toUtf8();
    copyText(request.password, password);
    password.fill('\0');
    wipe(m_password);
    request.online_state = kOnlineState;
    request.terminal_type = kTerminalType;
    m_phase = Phase::LoggingIn;
    emit loginSent(m_user);
    m_loginTimer.start();
    QLoginManger::instance()->Send_LoginSever(request);
    wipePassword(request);
}

void LoginFlow::onLoginResponse()
{
    // The first answer, or the data library's own login after a recovery.
    if (m_phase != Phase::LoggingIn && m_phase != Phase::Online) {
        return;
    }
    const USER_INFO profile = QLoginManger::instance()->signedInProfile();
    if (profile.m_nUserType != 0) {
        m_loginTimer.stop();
        m_awaitingTransfer = false;
        m_phase = Phase::Idle;
        // The service closes the connection of a refused login: expected.
        DataManager::withInstance([](DataManager& manager) { manager.SetLoginPwdWrong(); });
        emit loginRefused(profile.m_nUserType, profile.m_strExtra1);
        return;
    }
    m_userId = static_cast<quint64>(profile.m_nUserID);
    m_nickName = profile.m_strNickName;
    // The login timer keeps running: a message-transfer login that never
    // completes gives the login up like a missing answer.
    m_awaitingTransfer = true;
}

void LoginFlow::onTransferLoggedIn()
{
    if (!m_awaitingTransfer || (m_phase != Phase::LoggingIn && m_phase != Phase::Online)) {
        return;
    }
    m_awaitingTransfer = false;
    m_loginTimer.stop();
    const bool again = m_everLoggedIn;
    m_everLoggedIn = true;
    m_phase = Phase::Online;
    emit loggedIn(m_userId, m_nickName, again);
}

void LoginFlow::onKickedOffline()
{
    if (m_phase == Phase::Idle) {
        return;
    }
    m_loginTimer.stop();
    m_logoutTimer.stop();
    m_awaitingTransfer = false;
    m_phase = Phase::Idle;
    // The service closes the connection next: that loss is expected and
    // must not log this account in again (which would push the other
    // session out in turn).
    expectDisconnection();
    emit kickedOffline();
}

void LoginFlow::onDisconnected()
{
    if (m_phase != Phase::Online) {
        return;
    }
    // A login sent again and not complete is sent once more after the
    // recovery.
    m_awaitingTransfer = false;
    emit disconnected();
}

void LoginFlow::onRecovered()
{
    // The data library sends the login again by itself, after this notice;
    // the phase is left to its answer.
    if (m_phase != Phase::Online) {
        return;
    }
    emit recovered();
}

void LoginFlow::logout()
{
    m_loginTimer.stop();
    m_awaitingTransfer = false;
    wipe(m_password);
    if (m_phase != Phase::Online || m_userId == 0) {
        // Nothing to log out of; a look-up or login under way is dropped
        // (its answer finds the flow idle).
        m_phase = Phase::Idle;
        emit loggedOut(false);
        return;
    }
    m_phase = Phase::LoggingOut;
    expectDisconnection();
    LogoutRequest_t request{};
    request.user_id = m_userId;
    request.terminal_type = kTerminalType;
    QLoginManger::instance()->Send_Logout(request);
    m_logoutTimer.start();
}

void LoginFlow::onLogoutResponse()
{
    if (m_phase != Phase::LoggingOut) {
        return;
    }
    endLogout(true);
}

void LoginFlow::endLogout(bool answered)
{
    m_logoutTimer.stop();
    m_phase = Phase::Idle;
    m_userId = 0;
    emit loggedOut(answered);
}

} // namespace host
