// The session's frame: hub connections, the look-up, the login, lost and
// recovered connections, the logout and the end.

#include "HostSession.h"

#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "FixedText.h"
#include "GlobalSignal.h"
#include "HostCommand.h"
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

} // namespace

HostSession::HostSession(const HostOptions& options, bool webConfigured, OutputSink& out,
                         QObject* parent)
    : QObject(parent), m_options(options), m_webConfigured(webConfigured), m_out(out)
{
    m_logoutTimer.setSingleShot(true);
    m_logoutTimer.setInterval(kLogoutWaitMs);
    connect(&m_logoutTimer, &QTimer::timeout, this, [this] {
        print(QStringLiteral("host logout unanswered"));
        finish(0);
    });
    m_enterTimer.setSingleShot(true);
    m_enterTimer.setInterval(options.enterTimeoutSeconds * 1000);
    connect(&m_enterTimer, &QTimer::timeout, this, &HostSession::onEnterTimeout);
    connectHubs();
}

HostSession::~HostSession() = default;

void HostSession::print(const QString& line)
{
    m_out.writeLine(line);
}

void HostSession::connectHubs()
{
    QImDataGlobalSingle* im = QImDataGlobalSingle::instance();
    connect(im, &QImDataGlobalSingle::Signal_DnsIpForLogin, this, &HostSession::onLookupDone,
            Qt::QueuedConnection);
    connect(im, &QImDataGlobalSingle::Signal_LoginResponse, this, &HostSession::onLoginResponse,
            Qt::QueuedConnection);
    connect(im, &QImDataGlobalSingle::Signal_LogoutResponse, this, &HostSession::onLogoutResponse,
            Qt::QueuedConnection);
    connect(im, &QImDataGlobalSingle::Signal_KickUserOffline, this, &HostSession::onKickedOffline,
            Qt::QueuedConnection);
    // A friend's message: read during the emission, while it is the last.
    connect(
        im, &QImDataGlobalSingle::Signal_RecvMessage, this,
        [this] {
            const RecvMsgRequest_t message = QImDataGlobalSingle::instance()->lastRecvMsg();
            const int length =
                static_cast<int>(qMin<std::size_t>(message.message_len, sizeof(message.message)));
            print(QStringLiteral("host pm-received from=%1 text=%2")
                      .arg(quint64{message.from_user_id})
                      .arg(quoted(QString::fromUtf8(message.message, length))));
        },
        Qt::DirectConnection);

    GlobalSignal* global = GlobalSignal::instance();
    connect(global, &GlobalSignal::sigServerDisconnected, this, &HostSession::onDisconnected,
            Qt::QueuedConnection);
    connect(global, &GlobalSignal::sigServerRecovered, this, &HostSession::onRecovered,
            Qt::QueuedConnection);
    connect(global, &GlobalSignal::sigLoginAgain, this, &HostSession::onLookupRetry,
            Qt::QueuedConnection);
    connect(global, &GlobalSignal::sigLoginCancel, this, &HostSession::onLookupCancelled,
            Qt::QueuedConnection);

    DataIntActGlobalSignal* room = DataIntActGlobalSignal::instance();
    connect(room, &DataIntActGlobalSignal::UpDataUI_EnterChannel_signle, this,
            &HostSession::onEntered, Qt::QueuedConnection);
    connect(
        room, &DataIntActGlobalSignal::ForbidEnterChannel_signal, this,
        [this] { onEnterRefused(QStringLiteral("banned")); }, Qt::QueuedConnection);
    connect(
        room, &DataIntActGlobalSignal::BeTickoutChannel_signal, this,
        [this] { onEnterRefused(QStringLiteral("kicked")); }, Qt::QueuedConnection);
    connect(
        room, &DataIntActGlobalSignal::EnterRoomfailed_signle, this,
        [this] { onEnterRefused(QStringLiteral("not-sent")); }, Qt::QueuedConnection);
    connect(room, &DataIntActGlobalSignal::UpDataUI_ExitChannel_signle, this, &HostSession::onLeft,
            Qt::QueuedConnection);
    connect(
        room, &DataIntActGlobalSignal::UpdataUI_KickChannelUser_signal, this,
        [this](bool ownUser, const QString&, const QString&, int) {
            if (ownUser && m_phase == Phase::InRoom) {
                print(QStringLiteral("host kicked-from-room room=%1").arg(m_wantedRoom));
                m_wantedRoom = 0;
                onLeft();
            }
        },
        Qt::QueuedConnection);

    // The audience: printed when it has changed.
    connect(room, &DataIntActGlobalSignal::UpDataUI_GetOnlineUserInfo_signle, this,
            &HostSession::printUsersIfChanged, Qt::QueuedConnection);
    connect(room, &DataIntActGlobalSignal::UpdataUI_NotifyUserIntoStatusLamp_signle, this,
            &HostSession::printUsersIfChanged, Qt::QueuedConnection);
    connect(room, &DataIntActGlobalSignal::UpDataUI_NotifyExitChannel_signle, this,
            &HostSession::printUsersIfChanged, Qt::QueuedConnection);

    connect(room, &DataIntActGlobalSignal::UpDataUI_GetAnchorInfo_signle, this,
            &HostSession::printAnchorIfChanged, Qt::QueuedConnection);

    // Data read during the emission (see the declarations).
    connect(room, &DataIntActGlobalSignal::UpDateUI_ReceiveGift_signle, this,
            &HostSession::takeReceivedGifts, Qt::DirectConnection);
    connect(room, QOverload<>::of(&DataIntActGlobalSignal::UpDateUI_ReceiveGiftFlash_signle), this,
            &HostSession::takeGiftCombos, Qt::DirectConnection);
    connect(room, &DataIntActGlobalSignal::UpdateUI_GetUserOnlineStateResponse_signle, this,
            &HostSession::copyChatPartners, Qt::DirectConnection);
}

void HostSession::start()
{
    m_wantedRoom = m_options.room;
    m_phase = Phase::LookingUp;
    print(QStringLiteral("host lookup"));
    QChanelDateManger::instance()->Post_LoginIpPost();
}

void HostSession::onLookupRetry()
{
    if (m_phase != Phase::LookingUp) {
        return;
    }
    print(QStringLiteral("host lookup retry"));
    QChanelDateManger::instance()->Post_LoginIpPost();
}

void HostSession::onLookupCancelled()
{
    if (m_phase != Phase::LookingUp) {
        return;
    }
    print(QStringLiteral("host lookup failed"));
    finish(1);
}

void HostSession::onLookupDone()
{
    if (m_phase != Phase::LookingUp) {
        return;
    }
    QChanelDateManger* lookup = QChanelDateManger::instance();
    print(QStringLiteral("host lookup access=%1:%2")
              .arg(lookup->m_strIMServerIp)
              .arg(lookup->m_nIMServerPort));
    if (lookup->m_strIMServerIp.isEmpty() || lookup->m_nIMServerPort == 0) {
        print(QStringLiteral("host lookup failed"));
        finish(1);
        return;
    }
    sendLogin();
}

void HostSession::sendLogin()
{
    QChanelDateManger* lookup = QChanelDateManger::instance();
    LogonRequest_t request{};
    copyText(request.host, lookup->m_strIMServerIp.toUtf8());
    request.port = lookup->m_nIMServerPort;
    copyText(request.login_name, m_options.user.toUtf8());
    QByteArray password = m_options.password.toUtf8();
    copyText(request.password, password);
    password.fill('\0');
    request.online_state = kOnlineState;
    request.terminal_type = kTerminalType;
    m_phase = Phase::LoggingIn;
    print(QStringLiteral("host login user=%1").arg(quoted(m_options.user)));
    QLoginManger::instance()->Send_LoginSever(request);
    wipePassword(request);
}

void HostSession::onLoginResponse()
{
    if (m_phase == Phase::Quitting || m_phase == Phase::Done) {
        return;
    }
    const USER_INFO profile = QLoginManger::instance()->signedInProfile();
    if (profile.m_nUserType != 0) {
        print(QStringLiteral("host login failed code=%1 text=%2")
                  .arg(profile.m_nUserType)
                  .arg(quoted(profile.m_strExtra1)));
        // The service closes the connection of a refused login: expected.
        if (DataManager::isInstance()) {
            DataManager::CreateInstance()->SetLoginPwdWrong();
        }
        finish(1);
        return;
    }
    m_userId = static_cast<quint64>(profile.m_nUserID);
    const bool again = m_loggedIn;
    m_loggedIn = true;
    m_phase = Phase::Online;
    print(QStringLiteral("host login ok user=%1 nick=%2%3")
              .arg(m_userId)
              .arg(quoted(profile.m_strNickName))
              .arg(again ? QStringLiteral(" again=1") : QString()));
    if (m_wantedRoom != 0) {
        enterRoom(m_wantedRoom);
    }
}

void HostSession::onKickedOffline()
{
    print(QStringLiteral("host kicked-offline"));
    m_loggedIn = false;
    finish(1);
}

void HostSession::onDisconnected()
{
    if (m_phase == Phase::Quitting || m_phase == Phase::Done) {
        return;
    }
    print(QStringLiteral("host disconnected"));
    m_enterTimer.stop();
    if (m_phase == Phase::InRoom || m_phase == Phase::Entering) {
        // Entered again after the re-login.
        m_phase = Phase::Online;
    }
}

void HostSession::onRecovered()
{
    if (m_phase == Phase::Quitting || m_phase == Phase::Done) {
        return;
    }
    // The data library sends the login again by itself; its answer may be
    // handled here before this notice (both come queued from different
    // threads), so the phase is left to the answer.
    print(QStringLiteral("host recovered"));
}

void HostSession::logout()
{
    m_phase = Phase::Quitting;
    if (!m_loggedIn || m_userId == 0) {
        finish(0);
        return;
    }
    LogoutRequest_t request{};
    request.user_id = m_userId;
    request.terminal_type = kTerminalType;
    print(QStringLiteral("host logout user=%1").arg(m_userId));
    QLoginManger::instance()->Send_Logout(request);
    m_logoutTimer.start();
}

void HostSession::onLogoutResponse()
{
    if (m_phase != Phase::Quitting) {
        return;
    }
    m_logoutTimer.stop();
    m_loggedIn = false;
    print(QStringLiteral("host logged-out"));
    finish(0);
}

void HostSession::finish(int exitCode)
{
    if (m_phase == Phase::Done) {
        return;
    }
    m_phase = Phase::Done;
    m_logoutTimer.stop();
    m_enterTimer.stop();
    print(QStringLiteral("host exit code=%1").arg(exitCode));
    emit finished(exitCode);
}

} // namespace host
