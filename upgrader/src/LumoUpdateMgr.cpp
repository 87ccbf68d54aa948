/*
 * Turns the server's answer about updates into an action: slot_UpdateInfo starts the worker thread
 * for a mandatory version, offers an optional one in a dialog, or says that the client is up to
 * date. The manager is itself the thread object. run() picks one of two roads from the current
 * record, the full package or the file-by-file update, and the roads reach widgets through onGui.
 * The record is shared between threads and is read as a copy under its mutex. Construction also
 * reports how the previous update ended, and destruction stops the worker before any member goes.
 */
#include "LumoUpdateMgr.h"

#include "DataIntActGlobalSignal.h"
#include "HttpDownLoadMgr.h"
#include "HttpReqAndRes.h"
#include "LumoUpdateEnquire.h"
#include "LumoUpdateProgress.h"
#include "LumoUpdatePush.h"
#include "LumoUpdateUptodate.h"
#include "QLoginManger.h"
#include "QUpdateManger.h"
#include "WebApiSettings.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QProcess>
#include <QSemaphore>
#include <QSettings>
#include <QStringList>

LumoUpdateMgr* LumoUpdateMgr::m_pUpdateInstance = nullptr;

LumoUpdateMgr* LumoUpdateMgr::instance()
{
    // Created on the GUI thread before any other thread can reach it: the
    // constructor builds widgets.
    if (!m_pUpdateInstance) {
        m_pUpdateInstance =
            new LumoUpdateMgr; // owned through m_pUpdateInstance; release() deletes it
    }
    return m_pUpdateInstance;
}

bool LumoUpdateMgr::isInstance()
{
    return m_pUpdateInstance != nullptr;
}

void LumoUpdateMgr::release()
{
    LumoUpdateMgr* manager = m_pUpdateInstance;
    // Cleared before the delete, so that isInstance() already answers false while the destructor
    // waits for the worker.
    m_pUpdateInstance = nullptr;
    delete manager;
}

LumoUpdateMgr::LumoUpdateMgr()
{
    // The dialogs are made when an answer first shows one: the manager is
    // created while the client starts, and most starts show none of them.
    QDir root(binFolder());
    // With a bin folder of /opt/lumo/bin the root is /opt/lumo. When there is no parent folder the
    // root stays empty, and steps such as recordWrites and startProcess then give up.
    m_appRoot = root.cdUp() ? root.path() : QString();
    DataIntActGlobalSignal::instance();
    connect(g_pDataGloSignal, SIGNAL(UpdateUpdateInfo_signle()), this, SLOT(slot_UpdateInfo()),
            Qt::AutoConnection);
    // m_pUpdateInstance is still null here, so nothing reached from this call may use
    // LumoUpdateMgr::instance(): it would construct another manager.
    tellLastUpdate();
}

void LumoUpdateMgr::tellLastUpdate()
{
    QFile note(binFolder() + QStringLiteral("/log/update.outcome"));
    if (!note.open(QIODevice::ReadOnly)) {
        return;
    }
    const QString line = QString::fromUtf8(note.read(4096)).section(QLatin1Char('\n'), 0, 0);
    note.close();
    note.remove(); // told once
    const QString kind = line.section(QLatin1Char(' '), 0, 0);
    const QString offered = line.section(QLatin1Char(' '), 1).trimmed();
    const QString installed = getVersion();
    QString text;
    if (kind == QLatin1String("updated")) {
        setPrompt(UpdatedPrompt(installed));
        return;
    }
    if (kind == QLatin1String("finished")) {
        // The update program was cut off; this start finished its work.
        text = QStringLiteral("上次升级被中断，已在本次启动时完成。\n已更新到版本 %1。")
                   .arg(installed);
    } else if (kind == QLatin1String("refused")) {
        text = QStringLiteral("更新文件不完整，未能更新到版本 %1。\n仍在使用旧版本 %2。")
                   .arg(offered, installed);
    } else if (kind == QLatin1String("restored")) {
        text = QStringLiteral("更新到版本 %1 失败，已恢复旧文件。\n仍在使用旧版本 %2。")
                   .arg(offered, installed);
    } else {
        return;
    }
    log(QStringLiteral("上次更新未完成：%1\n").arg(kind), __LINE__);
    setPrompt(kind == QLatin1String("finished")
                  ? UpdatedPrompt(installed)
                  : QStringLiteral("更新失败，仍在使用旧版本 %1").arg(installed));
    // The dialog and its connection are made together and once, so that closing the notice runs
    // the handler a single time.
    if (!m_pOutcome) {
        m_pOutcome = std::make_unique<LumoUpdateUptodate>();
        // Above the login window, which takes the focus when it appears.
        m_pOutcome->setWindowFlag(Qt::WindowStaysOnTopHint);
        connect(m_pOutcome.get(), &LumoUpdateUptodate::dismissed, this, [this] {
            if (!m_offerWaits) {
                return;
            }
            m_offerWaits = false;
            // Still offered: a later answer may have said otherwise.
            const UpdateInfoDef record = currentRecord();
            // A mandatory version is not offered here, because slot_UpdateInfo starts that one
            // without asking.
            if (record.m_bResult && !record.m_bMandatory) {
                offerUpdate();
            }
        });
    }
    m_pOutcome->setMessage(text);
    m_pOutcome->show();
    m_pOutcome->raise();
}

QString LumoUpdateMgr::HandedOverPrompt()
{
    return QStringLiteral("升级文件已准备好，关闭Lumo后完成升级，现在可以登陆了");
}

QString LumoUpdateMgr::UpdatedPrompt(const QString& version)
{
    return QStringLiteral("增量升级完成，已更新到版本 %1，现在可以登陆了").arg(version);
}

LumoUpdateMgr::~LumoUpdateMgr()
{
    // A road that waits for the GUI thread gives up; a download in progress
    // is aborted, and the road starts no other one. Interruption first, so
    // that a download about to begin is refused rather than missed.
    m_stopping = true;
    if (isRunning()) {
        requestInterruption();
        if (HttpDownLoadMgr::isInstance()) {
            HttpDownLoadMgr::instance()->AbortDownloads(this);
        }
        // The worker uses this object's members, so run() must have returned before they are
        // destroyed. A worker waiting in onGui notices m_stopping within about 50 ms.
        wait();
    }
}

void LumoUpdateMgr::checkForUpdateManual()
{
    QUpdateManger::instance()->GetUpdateInfo();
}

// Marks the next answer as belonging to a login, so that slot_UpdateInfo stays silent when there
// is no new version. The mark is good for one answer.
void LumoUpdateMgr::SetLoginUpdateState(bool state)
{
    m_bLoginCheck = state;
}

bool LumoUpdateMgr::GetLoginUpdateState() const
{
    return m_bLoginCheck;
}

// More than a query: for a mandatory full package it also sets the prompt and may start the
// worker. A mandatory file-by-file update returns false.
bool LumoUpdateMgr::isMustUpdateVersion()
{
    const UpdateInfoDef record = currentRecord();
    if (record.m_bResult && record.m_bInstall && record.m_bMandatory) {
        ExecuteInstallPackage();
        return true;
    }
    return false;
}

bool LumoUpdateMgr::isNeedUpdate() const
{
    return currentRecord().m_bResult;
}

bool LumoUpdateMgr::isMustUpdate() const
{
    return m_bMandatory;
}

bool LumoUpdateMgr::GetUpdateType() const
{
    // Stored when run() begins, so it tells the road of the latest run and not what the record
    // says now.
    return m_bInstallType;
}

void LumoUpdateMgr::beginUpdate()
{
    // The road is not chosen here but in run(), from the record. QThread ignores start() while a
    // run is under way.
    start(QThread::InheritPriority);
}

void LumoUpdateMgr::beginInstall()
{
    start(QThread::InheritPriority);
}

void LumoUpdateMgr::ExecuteInstallPackage()
{
    setPrompt(QStringLiteral("请先升级再登陆"));
    QString package;
    {
        QMutexLocker locker(&m_packageMutex);
        package = m_packagePath;
    }
    // Only a package whose path an earlier run stored, and which still exists, starts the worker.
    // That run checks the digest again before opening the file.
    if (!package.isEmpty() && QFile::exists(package)) {
        start(QThread::InheritPriority);
    }
}

QString LumoUpdateMgr::getVersion() const
{
    const QSettings readme(binFolder() + QStringLiteral("/readme.txt"), QSettings::IniFormat);
    return readme.value(QStringLiteral("data/version")).toString();
}

bool LumoUpdateMgr::compareWithCurrentVersion(const QString& version) const
{
    const QStringList installed = getVersion().split(QLatin1Char('.'), Qt::KeepEmptyParts);
    const QStringList offered = version.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (installed.size() != 4 || offered.size() != 4) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        const int mine = installed.at(i).toInt();
        const int theirs = offered.at(i).toInt();
        if (mine != theirs) {
            return mine < theirs;
        }
    }
    return false;
}

void LumoUpdateMgr::GetErrorState()
{
    QString package;
    {
        QMutexLocker locker(&m_packageMutex);
        package = m_packagePath;
    }
    // 0 stands both for no process object and for QProcess::NotRunning.
    const int state = m_pProcess ? static_cast<int>(m_pProcess->state()) : 0;
    log(QStringLiteral("下载地址 %1 erro_no %2\n").arg(package).arg(state), __LINE__);
}

void LumoUpdateMgr::slot_UpdateInfo()
{
    const UpdateInfoDef record = currentRecord();
    if (record.m_bResult) {
        if (record.m_bMandatory) {
            m_bMandatory = true;
            start(QThread::InheritPriority); // a run under way is not disturbed
        } else {
            m_bMandatory = false;
            log(QStringLiteral("有新版本 %1 可以更新\n").arg(record.m_strVersion), __LINE__);
            offerUpdate();
        }
    } else if (m_bLoginCheck) {
        if (m_pUptodate) {
            m_pUptodate->hide();
        }
    } else {
        if (!m_pUptodate) {
            m_pUptodate = std::make_unique<LumoUpdateUptodate>();
        }
        m_pUptodate->show();
    }
    m_bLoginCheck = false;
}

void LumoUpdateMgr::offerUpdate()
{
    if (m_pOutcome && m_pOutcome->isVisible()) {
        m_offerWaits = true; // shown when the notice is closed
        return;
    }
    setPrompt(QStringLiteral("请选择是否升级"));
    if (!m_pEnquire) {
        m_pEnquire = std::make_unique<LumoUpdateEnquire>();
    }
    m_pEnquire->show();
}

void LumoUpdateMgr::run()
{
    m_bInstallType = currentRecord().m_bInstall;
    if (m_bInstallType) {
        runInstallThread();
    } else {
        runUpdateThread();
    }
}

UpdateInfoDef LumoUpdateMgr::currentRecord() const
{
    QUpdateManger* updates = QUpdateManger::instance();
    // The lock covers just the copy, so callers work on a consistent record without holding up the
    // thread that stores replies.
    QMutexLocker locker(HttpReqAndRes::replyDataMutex());
    return updates->m_updateInfo;
}

QString LumoUpdateMgr::binFolder() const
{
    return WebApiSettings::installFolder();
}

QString LumoUpdateMgr::applicationRoot() const
{
    return m_appRoot;
}

void LumoUpdateMgr::setPrompt(const QString& text) const
{
    QLoginManger::instance()->SetLoginPromptInfo(text);
}

void LumoUpdateMgr::log(const QString& message, int line) const
{
    HttpDownLoadMgr::instance()->PrintLog(message, QStringLiteral("lumoupdatemgr"),
                                          QString::number(line), QStringLiteral("./log"),
                                          QStringLiteral("update.txt"));
}

// Returns false only when the manager is being destroyed during the wait; without a wait, true
// means no more than queued. Work that captures the caller's locals by reference must be passed
// with wait set.
bool LumoUpdateMgr::onGui(std::function<void()> work, bool wait)
{
    // thread() is the thread the manager lives in, not the worker. Queuing and waiting there would
    // block the very event loop that has to run the work.
    if (QThread::currentThread() == thread()) {
        work();
        return true;
    }
    // Shared with the queued work, since a caller that does not wait, or gives up, leaves before
    // the semaphore is released.
    auto done = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        this,
        [work = std::move(work), done] {
            work();
            done->release();
        },
        Qt::QueuedConnection);
    if (!wait) {
        return true;
    }
    // Wait in slices, so that a manager being destroyed (its GUI thread then
    // waits for this thread) is never dead-locked.
    while (!done->tryAcquire(1, 50)) {
        if (m_stopping) {
            return false;
        }
    }
    return true;
}

void LumoUpdateMgr::setStep(int percent)
{
    // Not waited for, so a busy GUI does not slow the download. The dialog is tested inside the
    // work because it is created on the GUI thread.
    onGui([this, percent] {
        if (m_pUpdateProgress) {
            m_pUpdateProgress->setUpdateStep(percent);
        }
    });
}

void LumoUpdateMgr::hideProgress()
{
    onGui([this] {
        if (m_pUpdateProgress) {
            m_pUpdateProgress->hide();
        }
    });
}
