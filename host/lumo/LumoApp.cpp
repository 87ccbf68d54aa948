#include "LumoApp.h"

#include "AudioAndVideoControl.h"
#include "AvSettingsDialog.h"
#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "DataManagersRelease.h"
#include "DialogPlacement.h"
#include "FirstPaint.h"
#include "GlobalSignal.h"
#include "HttpDownLoadMgr.h"
#include "LoginPrompt.h"
#include "LoginWindow.h"
#include "LumoSession.h"
#include "LumoSettings.h"
#include "LumoUpdateMgr.h"
#include "QChanelDateManger.h"
#include "QGroupManger.h"
#include "QImDataGlobalSingle.h"
#include "QLoginManger.h"
#include "QUpdateManger.h"
#include "QUserManger.h"
#include "ShowDataManager.h"
#include "ShowGlobalSignal.h"
#include "StopSignals.h"
#include "TestControl.h"
#include "UserDBControl.h"
#include "WebWarningPrompt.h"
#include "WindowActivation.h"

#include <QApplication>
#include <QDir>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <optional>

namespace lumo {

namespace {

// How often a retired session's windows are looked at again while a nested
// event loop runs.
constexpr int kRetiredRetryMs = 200;

// When the login window has not been painted by then (a window system that
// never exposes it), the rest of the start follows anyway.
constexpr std::chrono::milliseconds kLatestStartAfterShow{1000};

QStringList takeDevices(bool (AudioAndVideoControl::*read)(char**&, int&),
                        AudioAndVideoControl* control)
{
    char** list = nullptr;
    int count = 0;
    QStringList names;
    if ((control->*read)(list, count) && list) {
        for (int i = 0; i < count; ++i) {
            names << QString::fromLocal8Bit(list[i]);
        }
    }
    AudioAndVideoControl::FreeDeviceList(list, count);
    return names;
}

// On the listing thread: the media engine started and its three lists.
std::optional<DeviceLists> listEngineDevices()
{
    AudioAndVideoControl* control = AudioAndVideoControl::CreateInstance();
    if (!control) {
        return std::nullopt; // no media engine: the room shows no video, the rest works
    }
    DeviceLists devices;
    devices.cameras = takeDevices(&AudioAndVideoControl::GetVideoDeviceList, control);
    devices.microphones = takeDevices(&AudioAndVideoControl::GetAudioMicDeviceList, control);
    devices.speakers = takeDevices(&AudioAndVideoControl::GetAudioSpeakerDeviceList, control);
    return devices;
}

// The server look-up's failure texts go to the login window's prompt line
// (kept for the failure sentence) instead of a modal box.
class PromptLineWarning final : public WebWarningPrompt
{
public:
    explicit PromptLineWarning(QString& lastWarning) : m_lastWarning(lastWarning) {}
    void showWarning(const QString& title, const QString& text) override
    {
        Q_UNUSED(title);
        m_lastWarning = text;
    }

private:
    QString& m_lastWarning;
};

} // namespace

LumoApp::LumoApp() = default;

LumoApp::~LumoApp()
{
    shutdown();
}

bool LumoApp::startUp()
{
    // The client works in its "bin" folder, wherever it was started from.
    if (!QDir::setCurrent(QCoreApplication::applicationDirPath())) {
        return false;
    }
    QDir().mkpath(QStringLiteral("log"));
    // The lobby closing itself is no reason to end: the login window comes
    // back. The program ends when the login window is closed.
    QApplication::setQuitOnLastWindowClosed(false);

    checkSettings();
    createLoginServices();

    m_stops = std::make_unique<host::StopSignals>();
    connect(m_stops.get(), &host::StopSignals::stopRequested, this, &LumoApp::requestQuit);

    m_login = std::make_unique<LoginWindow>();
    connect(m_login.get(), &LoginWindow::loginRequested, this, &LumoApp::onLoginRequested);
    connect(m_login.get(), &LoginWindow::closeRequested, this, &LumoApp::requestQuit);
    connectLogin();
    m_control = TestControl::fromEnvironment();

    const bool usable = m_settingsProblems.isEmpty();
    if (!usable) {
        m_login->setLoginBlocked(true);
        showLogin(m_settingsProblems.join(QLatin1Char('\n')), true);
    } else {
        showLogin(QString(), false);
    }
    // The rest of the start once the window is seen.
    m_firstPaint = std::make_unique<FirstPaint>(
        m_login.get(),
        [this, usable] {
            if (usable) {
                TestControl::noteStamp(QStringLiteral("login-window"));
            }
            finishStartUp();
        },
        kLatestStartAfterShow);
    return true;
}

void LumoApp::finishStartUp()
{
    if (m_started || m_shutDown) {
        return;
    }
    m_started = true;
    // The web settings (hosts, schemes, the trusted authorities) are read
    // before anything can send a request.
    applyPageHosts();
    createServices();
    if (!m_settingsProblems.isEmpty()) {
        return;
    }
    // The update check in login mode: an answer without update stays
    // silent; a mandatory update blocks the login (onLoginRequested).
    LumoUpdateMgr* updater = LumoUpdateMgr::instance();
    updater->SetLoginUpdateState(true);
    updater->checkForUpdateManual();
}

void LumoApp::checkSettings()
{
    const QDir bin(QCoreApplication::applicationDirPath());
    m_settingsProblems = checkWebApiSettings(bin.filePath(QStringLiteral("webapi.ini")));
    m_settingsProblems << checkUpdateSettings(bin.filePath(QStringLiteral("update.ini")));
}

void LumoApp::createLoginServices()
{
    // What the login window and the login flow connect to. Singletons that
    // own threads or network access are made on the GUI thread, before any
    // worker can reach them.
    DataIntActGlobalSignal::instance();
    QImDataGlobalSingle::instance();
    GlobalSignal::instance();
    ShowGlobalSignal::instance();

    QLoginManger::instance();
}

void LumoApp::createServices()
{
    // Before the listing thread, which logs through it.
    HttpDownLoadMgr::instance();

    QUserManger::instance();
    QGroupManger::instance();
    QChanelDateManger::instance()->setWarningPrompt(
        std::make_unique<PromptLineWarning>(m_lookupWarning));
    QUpdateManger::instance();
    ShowDataManager::instance();

    DataManager::CreateInstance();

    readDeviceLists(&listEngineDevices);

    LumoUpdateMgr::instance();
}

void LumoApp::readDeviceLists(DeviceListing::Lister lister)
{
    m_listing = std::make_unique<DeviceListing>();
    connect(m_listing.get(), &DeviceListing::listed, this, [this] { takeDeviceLists(0); });
    m_listing->start(std::move(lister));
}

void LumoApp::takeDeviceLists(int waitMs)
{
    if (m_devicesTaken || !m_listing) {
        return;
    }
    // A layer that has let one deadline pass is not waited for again (the
    // next login, the exit): its lists come with `listed` if ever.
    const std::optional<DeviceLists>& found = m_listing->lists(m_listing->timedOut() ? 0 : waitMs);
    if (m_listing->timedOut()) {
        // The device layer has not answered in time: go on without lists,
        // as without a media engine; `listed` brings them if they come.
        HttpDownLoadMgr::instance()->PrintLog(
            QStringLiteral("device lists not answered within %1 ms; going on without them")
                .arg(waitMs),
            QStringLiteral("LumoApp.cpp"), QString::number(__LINE__), QStringLiteral("./log"),
            QStringLiteral("devices.txt"));
        return;
    }
    m_devicesTaken = true;
    m_hasMedia = found.has_value();
    if (!found) {
        return;
    }
    m_devices = *found;
    UserDBControl store;
    AvSettingsDialog::preselectTestDevices(m_devices, store);
}

const DeviceLists& LumoApp::devices()
{
    takeDeviceLists(m_deviceWaitAtLoginMs);
    return m_devices;
}

void LumoApp::connectLogin()
{
    m_flow = std::make_unique<host::LoginFlow>();
    host::LoginFlow* flow = m_flow.get();
    connect(flow, &host::LoginFlow::lookupRetrying, this,
            [this] { m_login->setPrompt(tr("正在重新查找服务器…")); });
    connect(flow, &host::LoginFlow::lookupFailed, this, [this] {
        QString words = tr("无法连接服务器，请检查网络后再试");
        if (!m_lookupWarning.isEmpty()) {
            words += QLatin1Char('\n') + m_lookupWarning;
            m_lookupWarning.clear();
        }
        showLogin(words, true);
    });
    connect(flow, &host::LoginFlow::loginSent, this,
            [this] { m_login->setPrompt(tr("正在登录…")); });
    connect(flow, &host::LoginFlow::loginRefused, this, [this](int code, const QString& text) {
        QString words = loginRefusalText(code, text);
        if (m_session) {
            // The data library's own login after a recovered connection:
            // the service came back without this session.
            words = tr("服务器已重启，请重新登录。") + words;
            m_endReason = words;
            m_endIsError = true;
            endSession();
            return;
        }
        showLogin(words, true);
    });
    connect(flow, &host::LoginFlow::loginTimedOut, this,
            [this] { showLogin(tr("服务器没有响应，无法登录，请稍后再试"), true); });
    connect(flow, &host::LoginFlow::loggedIn, this, &LumoApp::onLoggedIn);
    connect(flow, &host::LoginFlow::kickedOffline, this, [this] {
        m_endReason = tr("您的账号已在其他地方登录，您已下线");
        m_endIsError = true;
        endSession();
    });
    connect(flow, &host::LoginFlow::disconnected, this, [this] {
        if (m_session) {
            m_session->showReconnecting();
        }
    });
    connect(flow, &host::LoginFlow::recovered, this, [this] {
        if (m_session) {
            m_session->showRecovered();
        }
    });
    connect(flow, &host::LoginFlow::loggedOut, this, &LumoApp::onLoggedOut);
}

void LumoApp::showLogin(const QString& prompt, bool error)
{
    m_login->setBusy(false);
    m_login->setPrompt(prompt, error);
    if (!m_login->isVisible()) {
        // The first time in the middle of the screen; shown again after a
        // log-out, where it was. Without a place of its own a window
        // manager placed it afresh, in the screen's top-left corner.
        if (m_login->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
            DialogPlacement::keepLastPlace(m_login.get());
        } else {
            DialogPlacement::centreOnScreen(m_login.get());
        }
    }
    m_login->show();
    m_login->raise();
    // A login finished before the X server maps the window hides it again:
    // the activation waits for the window to be on the screen.
    WindowActivation::activateWhenExposed(m_login.get());
}

void LumoApp::onLoginRequested(const QString& user, const QString& password)
{
    if (m_flow->phase() != host::LoginFlow::Phase::Idle || m_session) {
        return;
    }
    // A login faster than the window's first paint: the start comes first.
    finishStartUp();
    // A mandatory update must be installed first; the updater has written
    // why into the prompt line.
    if (LumoUpdateMgr::instance()->isMustUpdateVersion()) {
        return;
    }
    m_login->setBusy(true);
    m_login->setPrompt(tr("正在连接服务器…"));
    m_flow->start(user, password);
}

void LumoApp::onLoggedIn(quint64 userId, const QString& nickName, bool again)
{
    Q_UNUSED(nickName);
    if (m_quitting) {
        return;
    }
    if (again) {
        if (m_session) {
            m_session->loggedInAgain();
        }
        return;
    }
    m_login->hide();
    m_login->setPrompt(QString());
    // The session's windows (the audio/video settings, the room going live
    // with the preselected test devices) need the whole lists.
    m_session = std::make_unique<LumoSession>(userId, devices());
    // Queued: the lobby asks from inside its own close handler, and the
    // logout may end the session (and the lobby) at once.
    connect(m_session.get(), &LumoSession::logoutRequested, this, &LumoApp::logout,
            Qt::QueuedConnection);
    m_session->start();
}

void LumoApp::logout()
{
    if (!m_session) {
        return;
    }
    m_endReason = tr("您已退出登录");
    m_endIsError = false;
    m_session->leaveRoom();
    m_flow->logout();
}

void LumoApp::onLoggedOut(bool answered)
{
    if (m_quitting) {
        // Said where the program's errors go: a stop request (SIGTERM, an
        // installer or uninstaller ending the client) ends here, signed out.
        qInfo("Lumo: left the room and logged out (%s), quitting",
              answered ? "answered" : "no answer");
    }
    endSession();
}

void LumoApp::endSession()
{
    // The windows of the session go before anything else is asked of the
    // data layer; a kicked or refused session is logged out already.
    if (m_session) {
        m_session->disconnect(this);
        // Every ending takes the same road out of the room: a log-out has
        // left it already, a session put off-line or refused has not, and
        // would leave the media engine in it (connected, its players and
        // its host up) for the next log-in, which then played nothing.
        m_session->dropRoom();
        m_session->hideWindows();
        m_retired.push_back(std::move(m_session));
        ShowDataManager::instance()->ResetShowDate();
        // The friends, groups and profile of this user go too: the next
        // log-in in this process loads only its own.
        datahub::clearSignedInUser();
        destroyRetired();
    }
    if (m_quitting) {
        QCoreApplication::quit();
        return;
    }
    showLogin(m_endReason, m_endIsError);
    m_endReason.clear();
    m_endIsError = false;
}

void LumoApp::destroyRetired()
{
    // A room widget may be waiting in a nested event loop (a picture
    // download blocks that way) and would resume inside a deleted window:
    // the session's windows are hidden at once and destroyed once no such
    // loop runs any more.
    if (QThread::currentThread()->loopLevel() > 1) {
        QTimer::singleShot(kRetiredRetryMs, this, &LumoApp::destroyRetired);
        return;
    }
    m_retired.clear();
}

void LumoApp::requestQuit()
{
    if (m_quitting) {
        return;
    }
    m_quitting = true;
    if (m_session && m_flow->online()) {
        m_session->leaveRoom();
        m_flow->logout(); // loggedOut ends the session, then the loop
        return;
    }
    QCoreApplication::quit();
}

void LumoApp::shutdown()
{
    if (m_shutDown) {
        return;
    }
    m_shutDown = true;
    m_firstPaint.reset();
    // The listing thread logs through the download manager and may start
    // the media engine: it ends before anything goes.
    if (m_listing) {
        // Bounded: a device layer that never answers is left behind (its
        // thread ends on its own) and the engine, which it may be stuck in,
        // is not destroyed.
        takeDeviceLists(m_deviceWaitAtExitMs);
        m_listing.reset();
    }
    m_control.reset();
    LumoUpdateMgr::release();
    DataManager::release();

    m_session.reset();
    m_retired.clear();
    m_login.reset();
    m_flow.reset();
    m_stops.reset();

    // The media engine goes before the room manager: its threads call back
    // into the manager, and destroying the engine waits for them.
    if (m_hasMedia) {
        AudioAndVideoControl::CreateInstance()->Destroy();
    }
    datahub::releaseDataManagers();
    HttpDownLoadMgr::release();

    ShowGlobalSignal::release();
    DataIntActGlobalSignal::release();
    QImDataGlobalSingle::release();
}

} // namespace lumo
