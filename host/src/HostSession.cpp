// The session's frame: hub connections, the look-up, the login, lost and
// recovered connections, the logout and the end.

#include "HostSession.h"

#include "DataIntActGlobalSignal.h"
#include "RecordText.h"
#include "HostCommand.h"
#include "QImDataGlobalSingle.h"

namespace host {

// All signals are connected here, before start() can set anything off, so no report of the look-up
// or login is missed. The timer is only prepared; the default of 15 seconds becomes an interval of
// 15000 ms.
HostSession::HostSession(const HostOptions& options, bool webConfigured, OutputSink& out,
                         QObject* parent)
    : QObject(parent), m_options(options), m_webConfigured(webConfigured), m_out(out)
{
    m_enterTimer.setSingleShot(true);
    m_enterTimer.setInterval(options.enterTimeoutSeconds * 1000);
    connect(&m_enterTimer, &QTimer::timeout, this, &HostSession::onEnterTimeout);
    connectLogin();
    connectHubs();
}

HostSession::~HostSession() = default;

void HostSession::print(const QString& line)
{
    m_out.writeLine(line);
}

// Turns the flow's reports into output lines and phase changes. A failed look-up, a refused or
// unanswered login and being kicked offline each end the session with exit code 1; a lost
// connection does not.
void HostSession::connectLogin()
{
    connect(&m_flow, &LoginFlow::lookupRetrying, this,
            [this] { print(QStringLiteral("host lookup retry")); });
    connect(&m_flow, &LoginFlow::lookupDone, this, [this](const QString& host, int port) {
        print(QStringLiteral("host lookup access=%1:%2").arg(host).arg(port));
    });
    connect(&m_flow, &LoginFlow::lookupFailed, this, [this] {
        print(QStringLiteral("host lookup failed"));
        finish(1);
    });
    connect(&m_flow, &LoginFlow::loginSent, this, [this](const QString& user) {
        m_phase = Phase::LoggingIn;
        print(QStringLiteral("host login user=%1").arg(quoted(user)));
    });
    connect(&m_flow, &LoginFlow::loginRefused, this, [this](int code, const QString& text) {
        print(QStringLiteral("host login failed code=%1 text=%2").arg(code).arg(quoted(text)));
        finish(1);
    });
    connect(&m_flow, &LoginFlow::loginTimedOut, this, [this] {
        // Uses the same line format as a refused login, with code 0, so a reader of the output
        // needs to handle only one form.
        print(QStringLiteral("host login failed code=0 text=%1").arg(quoted(QStringLiteral("no answer"))));
        finish(1);
    });
    connect(&m_flow, &LoginFlow::loggedIn, this, &HostSession::onLoggedIn);
    connect(&m_flow, &LoginFlow::kickedOffline, this, [this] {
        print(QStringLiteral("host kicked-offline"));
        finish(1);
    });
    connect(&m_flow, &LoginFlow::disconnected, this, &HostSession::onDisconnected);
    // Only prints. The room is entered again from onLoggedIn, once the flow reports the new login.
    connect(&m_flow, &LoginFlow::recovered, this, [this] {
        if (m_phase != Phase::Quitting && m_phase != Phase::Done) {
            print(QStringLiteral("host recovered"));
        }
    });
    connect(&m_flow, &LoginFlow::loggedOut, this, [this](bool answered) {
        // Only a logout this session asked for may end it here; logout() sets Quitting before it
        // calls the flow. A missing answer still counts as a normal end, with exit code 0.
        if (m_phase != Phase::Quitting) {
            return;
        }
        print(answered ? QStringLiteral("host logged-out") : QStringLiteral("host logout unanswered"));
        finish(0);
    });
}

void HostSession::connectHubs()
{
    QImDataGlobalSingle* im = QImDataGlobalSingle::instance();
    // A friend's message: read during the emission, while it is the last.
    connect(
        im, &QImDataGlobalSingle::Signal_RecvMessage, this,
        [this] {
            const RecvMsgRequest_t message = QImDataGlobalSingle::instance()->lastRecvMsg();
            // The length given in the record is capped at the size of its text array, so the read
            // stays inside the array. Passing the length to fromUtf8 also means that no
            // terminating zero is needed.
            const int length =
                static_cast<int>(qMin<std::size_t>(message.message_len, sizeof(message.message)));
            print(QStringLiteral("host pm-received from=%1 text=%2")
                      .arg(quint64{message.from_user_id})
                      .arg(quoted(QString::fromUtf8(message.message, length))));
        },
        Qt::DirectConnection);

    // A queued slot runs later than the event it reports, and the phase may have changed in
    // between. Handlers must therefore check m_phase when they run and not assume the state at the
    // time of the signal.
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
            // Other users' removals are ignored. The line is printed before m_wantedRoom is
            // cleared because it shows that number; clearing it keeps a later re-login from
            // entering the same room again.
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

    // The microphone queue: its order, when it has changed, and the
    // managers' moves on it.
    connect(room, &DataIntActGlobalSignal::UpDataUI_GetMicUserList_signle, this,
            &HostSession::printQueueIfChanged, Qt::QueuedConnection);
    connect(room, &DataIntActGlobalSignal::MicControlOp, this, &HostSession::printQueueIfChanged,
            Qt::QueuedConnection);
    // The same signal is connected twice on purpose. The direct slot reads the record while it
    // exists, and the queued one looks at the queue afterwards, so the line about the action comes
    // before the line about the new order.
    connect(room, &DataIntActGlobalSignal::MicControlMenuOP2, this, &HostSession::printQueueAction,
            Qt::DirectConnection);
    connect(room, &DataIntActGlobalSignal::MicControlMenuOP2, this,
            &HostSession::printQueueIfChanged, Qt::QueuedConnection);

    // Data read during the emission (see the declarations).
    connect(room, &DataIntActGlobalSignal::UpDateUI_ReceiveGift_signle, this,
            &HostSession::takeReceivedGifts, Qt::DirectConnection);
    // The signal is overloaded; QOverload<> picks the form without parameters.
    connect(room, QOverload<>::of(&DataIntActGlobalSignal::UpDateUI_ReceiveGiftFlash_signle), this,
            &HostSession::takeGiftCombos, Qt::DirectConnection);
    connect(room, &DataIntActGlobalSignal::UpdateUI_GetUserOnlineStateResponse_signle, this,
            &HostSession::copyChatPartners, Qt::DirectConnection);
    connect(room, &DataIntActGlobalSignal::UpdateUI_GetUserOnlineStateFailed_signle, this,
            &HostSession::onPartnerUnreachable, Qt::QueuedConnection);
}

// The wanted room is set first because onLoggedIn enters whatever m_wantedRoom holds. The phase
// and the first line also precede the flow's start, so that even an immediate report finds them in
// place.
void HostSession::start()
{
    m_wantedRoom = m_options.room;
    m_phase = Phase::LookingUp;
    print(QStringLiteral("host lookup"));
    m_flow.start(m_options.user, m_options.password);
}

void HostSession::onLoggedIn(quint64 userId, const QString& nickName, bool again)
{
    // Without this check a login that completes during quitting would set the phase back to
    // Online. The loggedOut handler would then ignore the logout answer and the session would not
    // end.
    if (m_phase == Phase::Quitting || m_phase == Phase::Done) {
        return;
    }
    m_userId = userId;
    m_phase = Phase::Online;
    print(QStringLiteral("host login ok user=%1 nick=%2%3")
              .arg(m_userId)
              .arg(quoted(nickName))
              .arg(again ? QStringLiteral(" again=1") : QString()));
    // Zero after a leave command or a removal from the room; the session then stays online without
    // a room.
    if (m_wantedRoom != 0) {
        enterRoom(m_wantedRoom);
    }
}

// m_wantedRoom is kept, so the next login leads back into the room. Stopping the timer keeps an
// entry cut off by the lost connection from being reported as timed out too. With the phase back
// at Online, say, pm and gift are refused until the room is entered again.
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

// Ends at once when there is no login to close. Otherwise the end comes through the flow's
// loggedOut signal, with or without an answer.
void HostSession::logout()
{
    m_phase = Phase::Quitting;
    if (!m_flow.online() || m_userId == 0) {
        // A login still under way is answered to nobody: the session ends.
        finish(0);
        return;
    }
    print(QStringLiteral("host logout user=%1").arg(m_userId));
    m_flow.logout();
}

// The first call wins: if logout() has ended the session with 0, a late kickedOffline calling
// finish(1) changes nothing. Done is set before finished() is emitted, so a call made by a
// receiver of that signal returns at once too.
void HostSession::finish(int exitCode)
{
    if (m_phase == Phase::Done) {
        return;
    }
    m_phase = Phase::Done;
    m_enterTimer.stop();
    print(QStringLiteral("host exit code=%1").arg(exitCode));
    emit finished(exitCode);
}

} // namespace host
