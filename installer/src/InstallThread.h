#pragma once

#include "ServiceThread.h"
#include "UIDefine.h"
#include "UIZip.h"

#include <QString>

#include <mutex>
#include <vector>

class QObject;

// Messages the worker posts to the installer window.
// WM_UNZIP_PROGRESS: first parameter the number of entries, second the index
// of the entry just written (from 0). WM_UNZIP_FINISHED: every entry written.
// WM_UNZIP_FAILED: the pass stopped; GetErrorText() says why.
constexpr DuiLib::UINT WM_UNZIP_PROGRESS = 3025;
constexpr DuiLib::UINT WM_UNZIP_FINISHED = 3026;
constexpr DuiLib::UINT WM_UNZIP_FAILED = 3027;

// Unpacks the payload archive into the installation folder on its own
// thread, one pass, reporting each entry and the end by posted messages.
// Before anything is written every entry is checked: an archive with an
// entry that would land outside the folder installs nothing and fails.
// What was written is listed in the folder's installation manifest
// (InstallManifest), which the uninstaller reads.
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
    // Makes the pass refuse an archive whose SHA-256 (lower-case hex) is not
    // this one; an empty digest refuses every archive.
    void SetPayloadDigest(const QByteArray& sha256Hex)
    {
        m_verifyPayload = true;
        m_payloadDigest = sha256Hex.trimmed().toLower();
    }

    // The name of the entry written last.
    QString GetCurFileName() const;
    // How much of the archive is written, in percent (ProgressPercent of
    // the entries written so far).
    int GetProgressPercent() const;

    // The share of an archive that its first `done` entries make, in
    // percent (truncated): each entry weighs its size plus the cost of
    // making a file, so that the bar follows the bytes where a few large
    // files (the libraries) hold most of them, and still moves for each of
    // many small ones.
    static int ProgressPercent(const std::vector<qint64>& sizes, int done);
    // Why the pass failed; empty while none did.
    QString GetErrorText() const;

    static QString ZipErrorText(DuiLib::ZRESULT code);

    // The shown texts of failures.
    static QString OpenFailedText();
    static QString PayloadRejectedText();
    static QString ManifestFailedText();

protected:
    bool Run() override;

private:
    void Fail(const QString& text);
    void Post(DuiLib::UINT message, DuiLib::WPARAM wParam = 0, DuiLib::LPARAM lParam = 0);

    QObject* m_hNotifyWnd = nullptr;
    QString m_strInstallDir;
    QString m_strPayloadPath;
    bool m_verifyPayload = false;
    QByteArray m_payloadDigest;
    mutable std::mutex m_lockCurFile; // guards m_strCurFile, m_strError, m_progressPercent
    QString m_strCurFile;
    QString m_strError;
    int m_progressPercent = 0;
};
