#include "InstallThread.h"

#include "ClientProcess.h"
#include "InstallManifest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <algorithm>
#include <chrono>
#include <unistd.h>
#include <utility>

using namespace DuiLib;

namespace {

// The folders on the way to an entry (and the entry itself when it is a
// folder) that are not there yet, outermost first: the ones writing the
// entry makes.
QStringList missingFolders(const QDir& root, const QString& name, bool isFolder)
{
    QStringList parts;
    if (!detail::splitEntryName(name, &parts)) {
        return {};
    }
    if (!isFolder) {
        parts.removeLast();
    }
    QStringList missing;
    QString path;
    for (const QString& part : parts) {
        path = path.isEmpty() ? part : path + QLatin1Char('/') + part;
        const QFileInfo info(root.filePath(path));
        if (!info.exists() && !info.isSymLink()) {
            missing << path;
        }
    }
    return missing;
}

// After a failed pass: what was written stays, and the list lets the
// uninstaller take it.
void saveAfterFailure(InstallManifest& manifest, const InstallManifest& earlier, bool hadEarlier,
                      const QString& folder)
{
    if (hadEarlier) {
        manifest.Merge(earlier);
    }
    manifest.Save(folder);
}

// Removes the folders, deepest first, each only when it is empty.
void removeEmptyFolders(QStringList folders)
{
    std::stable_sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) {
        return a.count(QLatin1Char('/')) > b.count(QLatin1Char('/'));
    });
    for (const QString& folder : qAsConst(folders)) {
        ::rmdir(QFile::encodeName(folder).constData());
    }
}

} // namespace

void CInstallThread::TakeBack(const QString& folder, const InstallManifest& written,
                              const InstallManifest& earlier, bool hadEarlier, bool savedManifest,
                              const QStringList& madeForFolder)
{
    const QDir root(folder);
    for (const QString& file : written.Files()) {
        if (!earlier.Files().contains(file)) {
            QFile::remove(root.filePath(file)); // a link would go as a link
        }
    }
    QStringList folders;
    for (const QString& made : written.Data() + written.Folders()) {
        folders << root.filePath(made);
    }
    removeEmptyFolders(folders);
    if (savedManifest) {
        if (hadEarlier) {
            earlier.Save(folder);
        } else {
            QFile::remove(root.filePath(InstallManifest::FileName()));
        }
    }
    removeEmptyFolders(madeForFolder);
}

CInstallThread::CInstallThread() = default;

CInstallThread::~CInstallThread()
{
    // A pass still running stops at its next entry and takes back what it
    // wrote; then the window that owns us may go.
    Cancel();
    Stop();
}

bool CInstallThread::Pause()
{
    std::lock_guard<std::mutex> lock(m_lockCurFile);
    if (m_pastReturn || !IsRunning()) {
        return false;
    }
    m_paused = true;
    return true;
}

void CInstallThread::Resume()
{
    {
        std::lock_guard<std::mutex> lock(m_lockCurFile);
        m_paused = false;
    }
    m_controlChanged.notify_all();
}

void CInstallThread::Cancel()
{
    {
        std::lock_guard<std::mutex> lock(m_lockCurFile);
        m_cancelled = true;
    }
    m_controlChanged.notify_all();
}

bool CInstallThread::GoOn(bool last)
{
    std::unique_lock<std::mutex> lock(m_lockCurFile);
    // The user answers the window's question in his own time; the wait ends
    // with his answer or with the window (which cancels).
    while (m_paused && !m_cancelled) {
        m_controlChanged.wait_for(lock, std::chrono::milliseconds(200));
    }
    if (m_cancelled) {
        m_pastReturn = true;
        return false;
    }
    if (last) {
        m_pastReturn = true;
    }
    return true;
}

bool CInstallThread::WroteAnything() const
{
    std::lock_guard<std::mutex> lock(m_lockCurFile);
    return m_wroteAnything;
}

bool CInstallThread::FolderUnusable() const
{
    std::lock_guard<std::mutex> lock(m_lockCurFile);
    return m_folderUnusable;
}

QString CInstallThread::GetCurFileName() const
{
    std::lock_guard<std::mutex> lock(m_lockCurFile);
    return m_strCurFile;
}

QString CInstallThread::GetErrorText() const
{
    std::lock_guard<std::mutex> lock(m_lockCurFile);
    return m_strError;
}

QString CInstallThread::OpenFailedText()
{
    return QString::fromUtf8("打开Zip文件失败！");
}

QString CInstallThread::PayloadRejectedText()
{
    return QString::fromUtf8("安装包校验失败！");
}

QString CInstallThread::ManifestFailedText()
{
    return QString::fromUtf8("写入安装清单失败！");
}

QString CInstallThread::FolderUnusableText(const QString& folder)
{
    return QString::fromUtf8("无法写入安装目录 %1：没有权限或目录无法创建。请选择其他安装目录。")
        .arg(QDir::toNativeSeparators(folder));
}

QString CInstallThread::ZipErrorText(ZRESULT code)
{
    static const std::pair<ZRESULT, const char*> texts[] = {
        {0x00000001, "but can be passed to FormatZipMessage"},
        {0x00000100, "couldn't duplicate the handle"},
        {0x00000200, "couldn't create/open the file"},
        {0x00000300, "failed to allocate some resource"},
        {0x00000400, "a general error writing to the file"},
        {0x00000500, "couldn't find that file in the zip"},
        {0x00000600, "there's still more data to be unzipped"},
        {0x00000700, "the zipfile is corrupt or not a zipfile"},
        {0x00000800, "a general error reading the file"},
        {0x00001000, "we didn't get the right password to unzip the file"},
        {0x0000FF00, "gen mask"},
        {0x00010000, "general mistake with the arguments"},
        {0x00020000,
         "tried to ZipGetMemory, but that only works on mmap zipfiles, which yours wasn't"},
        {0x00030000, "the memory size is too small"},
        {0x00040000, "the thing was already failed when you called this function"},
        {0x00050000, "the zip creation has already been closed"},
        {0x00060000, "the indicated input file size turned out mistaken"},
        {0x00070000, "the file had already been partially unzipped"},
        {0x00080000, "tried to mix creating/opening a zip"},
        {ZipCode::Outside, "the entry would be written outside the installation folder"},
        {0x00FF0000, "call er mask"},
        {0x01000000, "initialisation didn't work"},
        {0x02000000, "trying to seek in an unseekable file"},
        {0x04000000, "changed its mind on storage, but not allowed"},
        {0x05000000, "an internal error in the de/inflation code"},
        {0xFF000000, "bug mask"},
    };
    for (const auto& entry : texts) {
        if (entry.first == code) {
            return QString::fromLatin1(entry.second);
        }
    }
    return QStringLiteral("unknown error");
}

void CInstallThread::Post(UINT message, WPARAM wParam, LPARAM lParam)
{
    PostMessage(m_hNotifyWnd, message, wParam, lParam);
}

void CInstallThread::Fail(const QString& text)
{
    qWarning() << "install failed:" << text;
    {
        std::lock_guard<std::mutex> lock(m_lockCurFile);
        m_strError = text;
        m_pastReturn = true;
    }
    Post(WM_UNZIP_FAILED);
}

bool CInstallThread::PrepareFolder(QStringList* made)
{
    made->clear();
    const QString folder = QDir::cleanPath(m_strInstallDir);
    for (QString up = folder; up != QLatin1String("/") && !up.isEmpty();
         up = QFileInfo(up).path()) {
        const QFileInfo info(up);
        if (info.exists() || info.isSymLink()) {
            break;
        }
        made->prepend(up);
    }
    if (!QDir().mkpath(folder)) {
        removeEmptyFolders(*made); // the part of the way that could be made
        return false;
    }
    // Root may write almost anywhere; a read-only file system refuses even
    // root, and so does a folder below a file.
    if (!QFileInfo(folder).isDir() ||
        ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0) {
        removeEmptyFolders(*made);
        return false;
    }
    return true;
}

bool CInstallThread::OnStart()
{
    // A new pass (after one that found the folder unusable, say): Start
    // returns only after this, so the window's Pause comes later.
    std::lock_guard<std::mutex> lock(m_lockCurFile);
    m_strError.clear();
    m_strCurFile.clear();
    m_wroteAnything = false;
    m_folderUnusable = false;
    m_paused = false;
    m_cancelled = false;
    m_pastReturn = false;
    return true;
}

bool CInstallThread::Run()
{
    // 1. Everything is checked before any program is ended or any file
    // written: a bad package, or a folder that cannot be written, leaves the
    // user's running client and the folder as they were.
    QByteArray payload;
    {
        QFile file(m_strPayloadPath);
        if (file.open(QIODevice::ReadOnly)) {
            payload = file.readAll();
        }
    }
    if (m_verifyPayload && (m_payloadDigest.isEmpty() ||
                            QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex() !=
                                m_payloadDigest)) {
        Fail(PayloadRejectedText());
        return false;
    }
    CZipReader zip;
    if (payload.isEmpty() || zip.OpenZip(payload) != ZipCode::Ok) {
        Fail(OpenFailedText());
        return false;
    }
    // Reports a failed step with the archive's reason; true when it failed.
    const auto failed = [this](ZRESULT rc, const QString& step) {
        if (rc == ZipCode::Ok) {
            return false;
        }
        Fail(step + ZipErrorText(rc));
        return true;
    };
    const QString readError = QStringLiteral("GetZipItem error: ");
    const QString unzipError = QStringLiteral("UnzipItem %1 error: ");
    ZIPENTRY all;
    if (failed(zip.GetZipItem(-1, &all), readError)) {
        return false;
    }
    const int count = all.index;
    // Nothing is written from an archive that holds one entry we refuse.
    for (int i = 0; i < count; ++i) {
        ZIPENTRY entry;
        if (failed(zip.GetZipItem(i, &entry), readError) ||
            failed(zip.CheckZipItem(i), unzipError.arg(entry.name))) {
            return false;
        }
    }
    InstallManifest manifest;
    InstallManifest earlier;
    bool hadEarlierList = false;
    bool savedManifest = false;
    QStringList madeForFolder;
    const auto cancelled = [&] {
        TakeBack(m_strInstallDir, manifest, earlier, hadEarlierList, savedManifest,
                 madeForFolder);
        Post(WM_UNZIP_CANCELLED);
        return false;
    };
    if (!GoOn()) {
        return cancelled();
    }
    if (!PrepareFolder(&madeForFolder) ||
        zip.SetUnzipBaseDir(m_strInstallDir) != ZipCode::Ok) {
        removeEmptyFolders(madeForFolder);
        {
            std::lock_guard<std::mutex> lock(m_lockCurFile);
            m_folderUnusable = true;
        }
        Fail(FolderUnusableText(m_strInstallDir));
        return false;
    }
    // 2. Only the installation's own programs that are about to be
    // replaced are ended, each by its exact path and each asked to stop
    // first: the client leaves its room and logs out.
    if (!m_programsToEnd.isEmpty()) {
        ClientProcess::EndPrograms(m_programsToEnd);
    }

    // 3. What this pass writes, and what an earlier installation into the
    // same folder wrote, is what the uninstaller will remove. A folder is
    // the installation's only when this pass made it: what the user had
    // before stays theirs.
    hadEarlierList = earlier.Load(m_strInstallDir);
    const QDir root(m_strInstallDir);
    for (const QString& made : madeForFolder) {
        if (made != QDir::cleanPath(m_strInstallDir)) {
            manifest.AddFolderAbove(made);
        }
    }
    QStringList dataBefore;
    for (const QString& folder : InstallManifest::DataFolders()) {
        if (QFileInfo::exists(root.filePath(folder))) {
            dataBefore << folder;
        }
    }
    for (int i = 0; i < count; ++i) {
        if (!GoOn()) {
            return cancelled();
        }
        ZIPENTRY entry;
        if (failed(zip.GetZipItem(i, &entry), readError)) {
            saveAfterFailure(manifest, earlier, hadEarlierList, m_strInstallDir);
            return false;
        }
        const QStringList made = missingFolders(root, entry.name, entry.directory);
        const ZRESULT written = zip.UnzipItem(i, entry.name);
        if (written != ZipCode::Ok) {
            bool any = false;
            for (const QString& folder : made) {
                if (QFileInfo(root.filePath(folder)).isDir()) {
                    manifest.AddFolder(folder);
                    any = true;
                }
            }
            {
                std::lock_guard<std::mutex> lock(m_lockCurFile);
                m_wroteAnything = m_wroteAnything || any;
            }
            saveAfterFailure(manifest, earlier, hadEarlierList, m_strInstallDir);
            failed(written, unzipError.arg(entry.name));
            return false;
        }
        for (const QString& folder : made) {
            manifest.AddFolder(folder);
        }
        if (!entry.directory) {
            manifest.AddFile(entry.name);
        }
        {
            std::lock_guard<std::mutex> lock(m_lockCurFile);
            m_wroteAnything = true;
            m_strCurFile = entry.name;
        }
        Post(WM_UNZIP_PROGRESS, static_cast<WPARAM>(count), static_cast<LPARAM>(i));
    }
    // The folders the programs fill at run time are made now, so that they
    // are the installation's and go with it; one the user had is left out.
    for (const QString& folder : InstallManifest::DataFolders()) {
        if (dataBefore.contains(folder)) {
            continue;
        }
        const QStringList made = missingFolders(root, folder, true);
        if (root.mkpath(folder)) {
            for (const QString& parent : made) {
                if (parent != folder) {
                    manifest.AddFolder(parent);
                }
            }
            manifest.AddData(folder);
        }
    }
    InstallManifest written = manifest;
    if (hadEarlierList) {
        manifest.Merge(earlier);
    }
    if (!manifest.Save(m_strInstallDir)) {
        Fail(ManifestFailedText());
        return false;
    }
    savedManifest = true;
    manifest = written;
    // The last point where a cancel takes everything back.
    if (!GoOn(true)) {
        return cancelled();
    }
    Post(WM_UNZIP_FINISHED);
    return false;
}
