/*
 * Gives the updater tests a throwaway installed client and ways to observe what a run does to it.
 * UpdateFixture points the process-wide settings at temporary paths before each test and puts them
 * back afterwards. A test typically sets a record, announces it, waits with finishRun, then looks
 * at the prompts, opened addresses, bar values or helper arguments collected meanwhile. The
 * observers work through Qt signals and events, so they see something only once the GUI thread has
 * processed it.
 */
#include "UpgraderTestSupport.h"

#include "DataIntActGlobalSignal.h"
#include "HttpReqAndRes.h"
#include "LumoUpdateMgr.h"
#include "LumoUpdateProgress.h"
#include "QLoginManger.h"
#include "QUpdateManger.h"
#include "testsupport/qt/QtWait.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QSettings>

namespace upgradertest {

QString md5Of(const QByteArray& content)
{
    // The digest comes out as 32 lower-case hex digits.
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
}

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // ASSERT returns from this function only: the test is marked as failed, but the caller carries
    // on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

PromptLog::PromptLog()
{
    // With this as the context object, a signal emitted on another thread is queued to the log's
    // own thread, and the connection ends with the log.
    connect(QLoginManger::instance(), &QLoginManger::SetLoginPromptInfo_Signal, this,
            [this](const QString& text) { texts.append(text); });
}

UrlCatcher::UrlCatcher(const QString& scheme) : m_scheme(scheme)
{
    // Qt calls the handler by its method name, so "open" must remain a slot with this exact name.
    QDesktopServices::setUrlHandler(scheme, this, "open");
}

UrlCatcher::~UrlCatcher()
{
    QDesktopServices::unsetUrlHandler(m_scheme);
}

void UrlCatcher::open(const QUrl& url)
{
    urls.append(url);
}

ProgressWatcher::ProgressWatcher()
{
    qApp->installEventFilter(this);
}

ProgressWatcher::~ProgressWatcher()
{
    qApp->removeEventFilter(this);
}

bool ProgressWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        auto* progress = qobject_cast<LumoUpdateProgress*>(watched);
        // Showing the same dialog again must not connect its bar twice, or each change would be
        // recorded twice. The QPointer clears itself when the dialog is deleted, so a later dialog
        // at the same address still counts as new.
        if (progress && progress != dialog) {
            dialog = progress;
            auto* bar = progress->findChild<QProgressBar*>(QStringLiteral("progressBar"));
            values.append(bar->value());
            connect(bar, &QProgressBar::valueChanged, this,
                    [this](int value) { values.append(value); });
        }
    }
    // Returning false lets the event go on to its receiver; the watcher only observes.
    return false;
}

void setRecord(const UpdateInfoDef& record)
{
    QUpdateManger* updates = QUpdateManger::instance();
    // The record is replaced under the reply data mutex, so code holding that lock never sees it
    // half written.
    QMutexLocker locker(HttpReqAndRes::replyDataMutex());
    updates->m_updateInfo = record;
}

void announce()
{
    DataIntActGlobalSignal::instance()->UpdateUpdateInfo();
}

bool finishRun(LumoUpdateMgr* manager, int timeoutMs)
{
    const bool ended =
        testsupport::qtWaitUntil([manager] { return manager->isFinished(); }, timeoutMs);
    // A finished thread may have left queued calls behind; they are delivered here, even after a
    // timeout, before the caller checks results.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return ended;
}

void UpdateFixture::SetUp()
{
    m_root = QString::fromStdString(m_dir.str()) + "/app";
    m_downloads = QString::fromStdString(m_dir.str()) + "/dl";
    m_helper = QString::fromStdString(m_dir.str()) + "/helper.sh";
    QDir().mkpath(bin());
    {
        // The inner scope matters: QSettings writes the file at the latest in its destructor, so
        // it is on disk before the test starts.
        QSettings readme(bin() + "/readme.txt", QSettings::IniFormat);
        readme.setValue("data/version", "1.0.0.1");
    }

    m_webApi = WebApiSettings::current();
    WebApiSettings::Values webApi = m_webApi;
    webApi.installFolder = bin();
    WebApiSettings::apply(webApi);

    UpdateSettings::Values settings = UpdateSettings::defaults();
    settings.downloadFolder = m_downloads;
    settings.updateProgram = m_helper;
    settings.staticFileServer = "http://127.0.0.1:9"; // replaced by tests that serve files
    UpdateSettings::apply(settings);

    // The arguments go to a ".part" file that is then renamed, so a test waiting for ".args" never
    // reads a partial list. Called with "a" and "b", the script leaves two lines.
    writeFile(
        m_helper,
        "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.part\" && mv \"$0.args.part\" \"$0.args\"\n");
    // Without the owner's execute permission the script could not be started as a program.
    QFile::setPermissions(m_helper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    m_promptOwner = std::make_unique<PromptLog>();
    m_prompts = m_promptOwner.get();
    setRecord(UpdateInfoDef());
}

void UpdateFixture::TearDown()
{
    // The manager goes first, while the temporary settings and the prompt log still exist; calls
    // it has queued are then delivered before either is taken away.
    LumoUpdateMgr::release();
    QCoreApplication::sendPostedEvents();
    setRecord(UpdateInfoDef());
    UpdateSettings::resetToDefaults();
    WebApiSettings::apply(m_webApi);
    m_promptOwner.reset();
}

void UpdateFixture::setStaticServer(const QString& address)
{
    // Starts from the current values, so the download folder and helper chosen in SetUp survive
    // the change of address.
    UpdateSettings::Values settings = UpdateSettings::current();
    settings.staticFileServer = address;
    UpdateSettings::apply(settings);
}

} // namespace upgradertest
