#pragma once

#include "ServiceThread.h"
#include "UIDefine.h"
#include "UIZip.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <vector>

class InstallManifest;
class QObject;

// Messages the worker posts to the installer window.
// WM_UNZIP_PROGRESS: first parameter the number of entries, second the index
// of the entry just written (from 0). WM_UNZIP_FINISHED: every entry written.
// WM_UNZIP_FAILED: the pass stopped; GetErrorText() says why.
// WM_UNZIP_CANCELLED: the pass was cancelled (Cancel) and what it wrote is
// removed again.
constexpr DuiLib::UINT WM_UNZIP_PROGRESS = 3025;
constexpr DuiLib::UINT WM_UNZIP_FINISHED = 3026;
constexpr DuiLib::UINT WM_UNZIP_FAILED = 3027;
constexpr DuiLib::UINT WM_UNZIP_CANCELLED = 3028;

// Unpacks the payload archive into the installation folder on its own
// thread, one pass, reporting each entry and the end by posted messages.
// Before anything is ended or written, the archive is checked (its digest,
// every entry: one that would land outside the folder installs nothing) and
// the folder is made and found writable; only then are the installation's
// running programs (SetProgramsToEnd) ended and the entries written. What
// was written is listed in the folder's installation manifest
// (InstallManifest), which the uninstaller reads.
//
// Every step is recorded before it is done (InstallJournal), and a file the
// pass replaces (the user's own, an earlier installation's) is only moved
// aside until the pass is complete: a pass that is stopped puts everything
// back as it was, one that fails puts back what it replaced, and one that
// is killed is taken back at the next start of the installer or the
// uninstaller.
//
// The window may pause the pass (its user is asked whether to stop) and
// cancel it: the pass then stops before its next entry, or before it
// reports the end, and takes back what it did.
class CInstallThread : public CServiceThread
{
public:
    CInstallThread();
    ~CInstallThread() override;

    // Set before Start.
    void SetNotifyWnd(QObject* hWnd) { m_hNotifyWnd = hWnd; }
    void SetInstallDir(const QString& dir) { m_strInstallDir = dir; }
    // The archive: a Qt resource or a file.
    void SetPayloadPath(const QString& path) { m_strPayloadPath = path; }
    // The running programs to end once the archive and the folder are found
    // good (absolute paths, ClientProcess::ProgramsIn).
    void SetProgramsToEnd(const QStringList& programs) { m_programsToEnd = programs; }

    // Holds the pass before its next entry (or before it reports its end);
    // false when it is past that point already (it has ended, or is about
    // to report its end or a failure).
    bool Pause();
    // Lets a paused pass go on.
    void Resume();
    // Has the pass stop at its next point and remove what it wrote; a
    // paused pass stops at once.
    void Cancel();
    // Makes the pass refuse an archive whose SHA-256 (lower-case hex) is not
    // this one; an empty digest refuses every archive.
    void SetPayloadDigest(const QByteArray& sha256Hex)
    {
        m_verifyPayload = true;
        m_payloadDigest = sha256Hex.trimmed().toLower();
    }

    // The name of the entry written last.
    QString GetCurFileName() const;
    // Why the pass failed; empty while none did.
    QString GetErrorText() const;
    // After a failure: whether the pass wrote anything into the folder.
    bool WroteAnything() const;
    // After a failure: the folder cannot be made or written; nothing was
    // written and no program ended.
    bool FolderUnusable() const;

    static QString ZipErrorText(DuiLib::ZRESULT code);

    // The shown texts of failures.
    static QString OpenFailedText();
    static QString PayloadRejectedText();
    static QString ManifestFailedText();
    static QString FolderUnusableText(const QString& folder);
    static QString PayloadMissingText(const QString& path);
    // Why the archive's entry `path` (the full path it goes to) could not
    // be read or written, in the user's words: the archive's code `code`
    // and the system's error number `systemError` (CZipReader::
    // LastSystemError; 0 when none) tell a full disk, a missing right to
    // write and a damaged package apart.
    static QString UnpackFailedText(const QString& path, DuiLib::ZRESULT code, int systemError);

protected:
    bool OnStart() override;
    bool Run() override;

private:
    void Fail(const QString& text);
    void Post(DuiLib::UINT message, DuiLib::WPARAM wParam = 0, DuiLib::LPARAM lParam = 0);
    // Makes the folder (listing in `made` the folders made for it, outermost
    // first, the folder itself included) and checks that it can be written.
    bool PrepareFolder(QStringList* made);
    // Waits while the pass is paused; false when it is cancelled. With
    // `last`, a pass that goes on can no longer be paused.
    bool GoOn(bool last = false);

    QObject* m_hNotifyWnd = nullptr;
    QString m_strInstallDir;
    QString m_strPayloadPath;
    QStringList m_programsToEnd;
    bool m_verifyPayload = false;
    QByteArray m_payloadDigest;
    mutable std::mutex m_lockCurFile; // guards the members up to m_controlChanged
    QString m_strCurFile;
    QString m_strError;
    bool m_wroteAnything = false;
    bool m_folderUnusable = false;
    bool m_paused = false;
    bool m_cancelled = false;
    bool m_pastReturn = false; // no more pausing: the pass has ended or is ending
    std::condition_variable m_controlChanged;
};
