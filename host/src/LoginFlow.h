#pragma once

// The login as both host programs drive it (the terminal host and the
// desktop client):
//
//   1. The server look-up (QChanelDateManger::Post_LoginIpPost), tried again
//      when the look-up asks for it and given up when it cancels.
//   2. The login through QLoginManger with the looked-up address; a login
//      that gets no answer within kLoginWaitMs is given up. An accepted
//      login is reported once its message-transfer connection has logged in
//      too (the network library sends that login after the access answer):
//      until then the service cannot push anything to this client, and a
//      room entered in between would miss its members' arrivals.
//   3. While logged in: a lost connection and its recovery are reported; the
//      data library logs in again by itself after a recovery, and that
//      answer is reported as a login "again".
//   4. The logout, waiting a bounded time for its answer.
//
// The password is held only until the login block has been sent; it is never
// printed or logged. Everything here runs on the GUI thread; the hubs'
// signals reach it queued.

#include <QObject>
#include <QString>
#include <QTimer>

namespace host {

class LoginFlow : public QObject
{
    Q_OBJECT

public:
    // How long the flow waits for the logout answer before it ends anyway.
    static constexpr int kLogoutWaitMs = 3000;
    // How long the flow waits for the login answer.
    static constexpr int kLoginWaitMs = 15000;

    enum class Phase
    {
        Idle,
        LookingUp,
        LoggingIn,
        Online,
        LoggingOut,
    };

    explicit LoginFlow(QObject* parent = nullptr);
    ~LoginFlow() override;

    // Starts the look-up, then logs in. Ignored unless idle.
    void start(const QString& user, const QString& password);
    // Sends the logout when logged in (loggedOut follows, answered or not);
    // otherwise stops whatever is under way and reports loggedOut at once.
    void logout();

    Phase phase() const { return m_phase; }
    bool online() const { return m_phase == Phase::Online; }
    quint64 userId() const { return m_userId; }

signals:
    void lookupRetrying();
    // The look-up gave no usable access server (or gave up).
    void lookupFailed();
    void lookupDone(const QString& host, int port);
    void loginSent(const QString& user);
    // `again` for the data library's own login after a recovered connection.
    void loggedIn(quint64 userId, const QString& nickName, bool again);
    // The service refused the login (code and text of its answer).
    void loginRefused(int code, const QString& text);
    // The login got no answer in time.
    void loginTimedOut();
    // The same account logged in elsewhere; the flow is idle again.
    void kickedOffline();
    void disconnected();
    void recovered();
    // The flow is idle again after a logout; `answered` tells whether the
    // service confirmed it.
    void loggedOut(bool answered);

private:
    friend struct LoginFlowTestAccess;

    void connectHubs();
    void onLookupDone();
    void onLookupRetry();
    void onLookupCancelled();
    void sendLogin();
    void onLoginResponse();
    void onTransferLoggedIn();
    void onKickedOffline();
    void onDisconnected();
    void onRecovered();
    void onLogoutResponse();
    void endLogout(bool answered);

    Phase m_phase = Phase::Idle;
    QString m_user;
    QString m_password; // cleared once the login block is sent
    quint64 m_userId = 0;
    bool m_everLoggedIn = false; // this login has been answered once
    // An accepted login answer waits for its message-transfer login; the
    // nickname it gave is reported with it.
    bool m_awaitingTransfer = false;
    QString m_nickName;
    QTimer m_logoutTimer;
    QTimer m_loginTimer;
};

} // namespace host
