#pragma once

#include "UiKitExport.h"

#include <QObject>

// The process-wide hub through which the data library announces connection
// and login events to the host's windows.
//
// The announcing calls may come from any thread (network receive and
// reconnect threads, web reply threads) and always return at once. Each
// call's signal is emitted on the hub's own thread, the application's (GUI)
// thread, so its receivers there run on that thread whatever their connection
// type.
class UIKIT_EXPORT GlobalSignal : public QObject
{
    Q_OBJECT

public:
    // The one hub of the process; never null. Created on the first call and
    // kept until the process ends; it lives in the application's thread.
    static GlobalSignal* instance();

    // The instant-messaging connection was lost without being expected.
    void ServerDisconnected();
    // The connection recovered (before any re-login).
    void ServerRecovered();
    // A server look-up failed and will be tried again.
    void loginAgain();
    // The server look-up gave up: the login cannot go on.
    void loginCancel();
    // The web API answered a change of the signed-in user's own profile.
    void updateUserInfo(quint64 userId);

signals:
    void sigServerDisconnected();
    void sigServerRecovered();
    void sigLoginAgain();
    void sigLoginCancel();
    void sigUpdateUserInfo(quint64 userId);

private:
    GlobalSignal();
    ~GlobalSignal() override;
    friend struct GlobalSignalHolder;

    // Runs emitSignal now when called on the hub's thread, else queues it
    // there and returns.
    template <typename Emit>
    void announce(Emit emitSignal);
};
