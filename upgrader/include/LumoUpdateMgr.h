#pragma once

#include "DataHubRecords.h"
#include "UpdateFileReader.h"
#include "UpgraderExport.h"

#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class LumoUpdateEnquire;
class LumoUpdateProgress;
class LumoUpdatePush;
class LumoUpdateUptodate;
class QProcess;

// The client's updater. It reacts to every update answer that the data
// library publishes (DataIntActGlobalSignal::UpdateUpdateInfo_signle): it
// asks the user, starts at once when the update is mandatory, or says that
// the client is up to date. An update runs on this object's own thread and
// takes one of two roads:
// - incremental: list the installed files ("local.xml"), fetch the server's
//   list ("meta.xml", HTTPS only), download every changed file into the
//   staging folder <root>/temp, copy every unchanged file beside them and
//   start the update program, which replaces <root>/bin with the staging
//   folder;
// - full package: download one installation package over HTTPS and open it
//   with the desktop's file handler; when there is none, the package's
//   dialog tells the user where the package lies.
// Every file of an incremental update is checked against the MD5 that the
// server's list gives for it before it is staged or placed; a package is
// opened only when that list names it with the same digest. The list, the
// files and the package come only from the configured update host over HTTPS
// (UpdateUrls.h). A list whose names could lead outside the root or the
// staging folder is refused whole. Downloads follow no redirection off their
// host (or from HTTPS to HTTP).
//
// The object lives in the GUI thread. The roads never touch a widget
// themselves: every dialog operation is handed to the GUI thread. Each
// dialog is made when it is first shown, so that creating the manager at
// start-up builds no window.
class UPGRADER_EXPORT LumoUpdateMgr : public QThread
{
    Q_OBJECT

public:
    // Created on the first call, on the GUI thread.
    static LumoUpdateMgr* instance();
    static bool isInstance();
    // Deletes the manager (waiting for a run to end) and clears the pointer.
    static void release();

    static LumoUpdateMgr* m_pUpdateInstance;

    ~LumoUpdateMgr() override;

    // Asks the web API for the update information; the answer arrives later
    // through slot_UpdateInfo.
    void checkForUpdateManual();

    // While set, an answer without update is silent; every answer clears it.
    void SetLoginUpdateState(bool state);
    bool GetLoginUpdateState() const;

    // True (and the installation package is opened again) when the current
    // answer demands a mandatory full-package update: the user must not log
    // in before updating.
    bool isMustUpdateVersion();
    bool isNeedUpdate() const;
    bool isMustUpdate() const;
    bool GetUpdateType() const;

    // Start the thread; nothing happens while a run is under way.
    void beginUpdate();
    void beginInstall();
    void ExecuteInstallPackage();

    // Tells how the update program's latest run ended, once, at the first
    // start after it (its note "log/update.outcome" in the bin folder): the
    // prompt line after an update, and a notice besides when the update
    // was not applied or was undone, so that the user knows the old version
    // runs. The constructor calls it.
    void tellLastUpdate();

    // The prompt once the staged files are handed to the update program:
    // they are put in place when the client is closed.
    static QString HandedOverPrompt();
    // The prompt at the start after an update went through.
    static QString UpdatedPrompt(const QString& version);

    // The installed version: key data/version of "readme.txt" in the
    // client's bin folder.
    QString getVersion() const;
    void createLocalUpdateFile();

    void runUpdateThread();
    void runInstallThread();

protected:
    LumoUpdateMgr();

    void run() override;

    bool GetMetaFile();
    bool GetUpdateFileList();
    bool DownLoadUpdateExeFile();
    bool DownLoadUpdateFile();
    // False when an unchanged file could not be staged: the staging folder
    // would then be incomplete and must not be handed over.
    bool CopyLocalFile();
    void updateLocalMetaFile();
    // Writes the list of the staged tree into the staging folder (each
    // file's path, size and MD5, checked once more against the version's
    // list), after removing what the list does not name: the update program
    // applies exactly that set or nothing. False when a staged file is not
    // the listed one or the list cannot be written.
    bool writeStagedList();
    // False when the update program could not be started.
    bool startProcess();
    QString getDownLoadDir(const QString& url) const;
    void CreateLumoUpdateDir(const QString& path);
    bool compareWithCurrentVersion(const QString& version) const;
    void GetErrorState();

public slots:
    void slot_UpdateInfo();

private:
    struct PendingDownload
    {
        QString url;
        QString md5;
    };

    // Puts on the installation's record ("update.record" in the root, which
    // the uninstaller reads), before they are written: the download folder,
    // the files this run stages below the root (`staged`: path below the
    // root and MD5) and those it downloads outside it (`downloads`:
    // absolute path and MD5, empty when not known beforehand).
    void recordWrites(const QList<PendingDownload>& staged,
                      const QList<PendingDownload>& downloads) const;
    UpdateInfoDef currentRecord() const;
    QString applicationRoot() const;
    QString binFolder() const;
    QString updateFileBase() const;
    QString updateFileUrl(const QString& key) const;
    void ensureDownloadFolder();
    bool downloadVerified(const QString& url, const QString& folder, const QString& md5);
    // Makes a downloaded program runnable (see the definition).
    void keepExecutable(const QString& url, const QString& stored) const;
    // Deletes every file below the staging folder that is not one of the
    // files this run stages (or a partial download of one).
    void removeStaleStaging(const QString& temp, const QSet<QString>& staged);
    QString rootHoldingFolder() const;
    // Moves the verified root files from the holding folder into the root:
    // all of them, or none (the replaced ones are put back).
    bool placeRootFiles();
    // The MD5 that the version's list, from the update host, gives for a
    // package name (a root item); none when the list is not there or does
    // not name it.
    std::optional<QString> listedPackageDigest(const QString& name);
    // Tells the user, in the package's dialog and the prompt line, why the
    // package is not opened.
    void refusePackage(const QString& reason, int line);
    // The dialog of the package road, made when missing (GUI thread).
    LumoUpdateProgress* packageDialog();
    void setPrompt(const QString& text) const;
    // Shows the offer of an optional update; while the notice of the last
    // update is open, only once that is closed, so that the offer never
    // hides it.
    void offerUpdate();
    void log(const QString& message, int line) const;

    // Runs work on the GUI thread: at once when called there, else queued.
    // With wait, returns when the work has run, or false when the manager is
    // being destroyed before it could.
    bool onGui(std::function<void()> work, bool wait = false);
    void setStep(int percent);
    void hideProgress();

    std::unique_ptr<QProcess> m_pProcess;
    // The dialogs, each made when it is first shown (null until then).
    std::unique_ptr<LumoUpdateEnquire> m_pEnquire;
    std::unique_ptr<LumoUpdateProgress> m_pUpdateProgress;
    std::unique_ptr<LumoUpdatePush> m_pPush;
    std::unique_ptr<LumoUpdateUptodate> m_pUptodate;
    // The notice of an update that did not go through (tellLastUpdate).
    std::unique_ptr<LumoUpdateUptodate> m_pOutcome;
    bool m_offerWaits = false; // an offer waits for the notice to be closed
    // The progress dialog of the latest package download.
    std::unique_ptr<LumoUpdateProgress> m_pPackageProgress;
    UpdateFileReader m_reader;

    // Filled by GetUpdateFileList, never cleared.
    QList<PendingDownload> m_downloadList;
    QStringList m_copyList;
    QList<PendingDownload> m_rootFileList;
    // Every file of the new bin tree: its path below the bin folder (in
    // `url`) and its listed MD5.
    QList<PendingDownload> m_stagedList;
    // This manager made the download folder (it was missing).
    bool m_madeDownloadFolder = false;

    QString m_downloadDir;
    QString m_appRoot;
    QString m_packagePath; // guarded by m_packageMutex
    mutable QMutex m_packageMutex;
    // The answer a run works from, taken when the run starts.
    UpdateInfoDef m_runRecord;

    std::atomic<bool> m_bInstallType{false};
    std::atomic<bool> m_bLoginCheck{false};
    std::atomic<bool> m_bMandatory{false};
    std::atomic<bool> m_stopping{false};
};
