#pragma once

// The desktop client's frame: what the program creates at start-up and in
// which order, the login window and the login, the logged-in session and
// the way back to the login window, and the shutdown.
//
// Start-up, on the GUI thread: the hubs and the login manager, then the
// login window, shown. Once it has been painted (so that nothing it does not
// need holds it up) follow the web settings, the download manager, the other
// data managers, DataManager (the owner of the network library), the
// audio/video control with its three device lists (read on a thread of their
// own, see DeviceListing), the update manager and the update check. A login
// asked for before that has happened finishes the start first. Shutdown in
// the reverse order: the device listing thread is waited for (a bounded
// time), then the update manager, DataManager (no network callback arrives after it), the
// windows, the other managers and the hubs.
//
// The program works in its own folder (the client's "bin" folder): logs go
// to "./log", pictures to "./skin/", and "webapi.ini" and "update.ini" are
// read from there.

#include "DeviceListing.h"
#include "LoginFlow.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

namespace host {
class StopSignals;
}

namespace lumo {

class FirstPaint;
class LoginWindow;
class LumoSession;
class TestControl;

class LumoApp : public QObject
{
    Q_OBJECT

public:
    LumoApp();
    ~LumoApp() override;

    // Creates everything and shows the login window. False only when the
    // program cannot run at all (its folder cannot be entered).
    bool startUp();
    // Leaves the room, logs out (bounded wait) and quits the event loop.
    void requestQuit();

    LoginWindow* loginWindow() const { return m_login.get(); }
    LumoSession* session() const { return m_session.get(); }
    // The device lists, whole: waits at most kDeviceWaitAtLoginMs for the
    // listing thread while it runs, then gives none (see DeviceListing).
    const DeviceLists& devices();

    // The bounds of the waits for the device lists: at login (the session
    // is made without lists when they pass) and at exit (the listing thread
    // is left to end on its own, and the engine is not destroyed).
    static constexpr int kDeviceWaitAtLoginMs = 10000;
    static constexpr int kDeviceWaitAtExitMs = 3000;

private:
    void createLoginServices();
    void finishStartUp();
    void createServices();
    void readDeviceLists(DeviceListing::Lister lister);
    // Takes the lists once the listing has them, waiting at most `waitMs`.
    void takeDeviceLists(int waitMs);
    void checkSettings();
    void connectLogin();
    void showLogin(const QString& prompt, bool error);
    void onLoginRequested(const QString& user, const QString& password);
    void onLoggedIn(quint64 userId, const QString& nickName, bool again);
    void onLoggedOut(bool answered);
    void endSession();
    void destroyRetired();
    void logout();
    void shutdown();

    std::unique_ptr<host::LoginFlow> m_flow;
    std::unique_ptr<LoginWindow> m_login;
    std::unique_ptr<LumoSession> m_session;
    // Ended sessions whose windows wait to be destroyed (see destroyRetired).
    std::vector<std::unique_ptr<LumoSession>> m_retired;
    std::unique_ptr<host::StopSignals> m_stops;
    std::unique_ptr<TestControl> m_control;
    std::unique_ptr<FirstPaint> m_firstPaint;
    std::unique_ptr<DeviceListing> m_listing;
    // Filled once, whole, when the listing hands its lists over.
    DeviceLists m_devices;
    QStringList m_settingsProblems;
    // The server look-up's last failure text.
    QString m_lookupWarning;
    // Why the session ended, shown in the login window once logged out.
    QString m_endReason;
    bool m_endIsError = false;
    bool m_hasMedia = false;
    int m_deviceWaitAtLoginMs = kDeviceWaitAtLoginMs;
    int m_deviceWaitAtExitMs = kDeviceWaitAtExitMs;
    bool m_devicesTaken = false;
    bool m_started = false;
    bool m_quitting = false;
    bool m_shutDown = false;

    // The shut-down tests reach m_hasMedia, the listing and its bounds.
    friend struct LumoAppTestAccess;
};

} // namespace lumo
