#include "InstallThread.h"

#include "ClientProcess.h"
#include "InstallJournal.h"
#include "InstallManifest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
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

QString CInstallThread::PayloadMissingText(const QString& path)
{
    return QString::fromUtf8("找不到安装包文件 %1，无法安装。请重新下载安装包，"
                             "并把它和安装程序放在同一目录中。")
        .arg(QDir::toNativeSeparators(path));
}

QString CInstallThread::UnpackFailedText(const QString& path, ZRESULT code, int systemError)
{
    const QString where = QDir::toNativeSeparators(path);
    const QString again = QString::fromUtf8("请解决问题或选择其他安装目录后重新安装。");
    switch (systemError) {
    case ENOSPC:
    case EDQUOT:
        return QString::fromUtf8("磁盘空间不足，无法写入 %1。").arg(where) + again;
    case EACCES:
    case EPERM:
    case EROFS:
        return QString::fromUtf8("没有权限写入 %1。").arg(where) + again;
    default:
        break;
    }
    switch (code) {
    case ZipCode::Outside:
        return QString::fromUtf8("安装包中的 %1 会写到安装目录之外，已拒绝安装。").arg(where);
    case ZipCode::Corrupt:
    case ZipCode::Read:
    case ZipCode::Flate:
    case ZipCode::Password:
        return QString::fromUtf8("安装包已损坏，无法释放 %1。请重新下载安装包。").arg(where);
    default:
        break;
    }
    return QString::fromUtf8("无法写入 %1（错误 %2）。")
               .arg(where)
               .arg(systemError != 0 ? QString::number(systemError)
                                     : QStringLiteral("0x%1").arg(code, 0, 16)) +
           again;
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
        if (!file.exists()) {
            Fail(PayloadMissingText(m_strPayloadPath));
            return false;
        }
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
    // Reports a failed step of entry `name` (none: of the archive itself)
    // in the user's words (the archive's own reason goes to the log); true
    // when it failed.
    const QDir target(m_strInstallDir);
    const auto failed = [this, &zip, &target](ZRESULT rc, const QString& name,
                                              bool written = false) {
        if (rc == ZipCode::Ok) {
            return false;
        }
        const int systemError = written ? zip.LastSystemError() : 0;
        qWarning() << "install: entry" << name << "failed:" << ZipErrorText(rc) << "errno"
                   << systemError;
        Fail(UnpackFailedText(name.isEmpty() ? m_strPayloadPath
                                             : QDir::cleanPath(target.filePath(name)),
                              rc, systemError));
        return true;
    };
    ZIPENTRY all;
    if (failed(zip.GetZipItem(-1, &all), QString())) {
        return false;
    }
    const int count = all.index;
    // Nothing is written from an archive that holds one entry we refuse.
    for (int i = 0; i < count; ++i) {
        ZIPENTRY entry;
        if (failed(zip.GetZipItem(i, &entry), QString()) ||
            failed(zip.CheckZipItem(i), entry.name)) {
            return false;
        }
    }
    // A pass that was killed here before is taken back (or finished) first.
    InstallJournal::Recover(m_strInstallDir);
    InstallManifest manifest;
    InstallManifest earlier;
    bool hadEarlierList = false;
    InstallJournal journal;
    const auto cancelled = [&] {
        journal.TakeBack();
        Post(WM_UNZIP_CANCELLED);
        return false;
    };
    if (!GoOn()) {
        return cancelled();
    }
    QStringList madeForFolder;
    if (!PrepareFolder(&madeForFolder) || zip.SetUnzipBaseDir(m_strInstallDir) != ZipCode::Ok ||
        !journal.Begin(m_strInstallDir, madeForFolder)) {
        journal.TakeBack();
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
    // before stays theirs. Each step is on record (the journal) before it
    // is done, and every file the pass replaces is only moved aside until
    // the pass is complete.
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
    // A failure after the first write: the files the pass replaced come
    // back, what it wrote besides stays, listed for the uninstaller.
    const auto settleAfterFailure = [&] {
        QStringList partsLeft;
        const QStringList putBack = journal.PutBack(&partsLeft);
        for (const QString& path : putBack) {
            manifest.RemoveFile(path);
        }
        for (const QString& part : partsLeft) {
            manifest.AddFile(part);
        }
        saveAfterFailure(manifest, earlier, hadEarlierList, m_strInstallDir);
    };
    const auto failAfterWriting = [&](const QString& text) {
        settleAfterFailure();
        Fail(text);
        return false;
    };
    const QString journalError =
        QString::fromUtf8("无法写入安装记录 %1").arg(root.filePath(InstallJournal::FileName()));
    // Records the folders about to be made; false when it cannot.
    const auto recordFolders = [&](const QStringList& folders) {
        return std::all_of(folders.begin(), folders.end(),
                           [&](const QString& folder) { return journal.MakingFolder(folder); });
    };
    for (int i = 0; i < count; ++i) {
        if (!GoOn()) {
            return cancelled();
        }
        ZIPENTRY entry;
        const ZRESULT read = zip.GetZipItem(i, &entry);
        if (read != ZipCode::Ok) {
            settleAfterFailure();
            failed(read, QString());
            return false;
        }
        QStringList parts;
        detail::splitEntryName(entry.name, &parts); // checked before the pass began
        const QString name = parts.join(QLatin1Char('/'));
        const QStringList made = missingFolders(root, entry.name, entry.directory);
        if (!recordFolders(made)) {
            return failAfterWriting(journalError);
        }
        QString part;
        if (!entry.directory) {
            const QFileInfo target(root.filePath(name));
            if ((target.exists() || target.isSymLink()) && !target.isDir() &&
                !journal.KeepAside(name)) {
                return failAfterWriting(QString::fromUtf8("无法保留原有文件 %1")
                                            .arg(QDir::cleanPath(root.filePath(name))));
            }
            part = CZipReader::PartNameFor(name);
            const QString partPath =
                parts.size() > 1
                    ? QStringList(parts.mid(0, parts.size() - 1)).join(QLatin1Char('/')) +
                          QLatin1Char('/') + part
                    : part;
            if (!journal.WritingPart(partPath) || !journal.Placing(name)) {
                return failAfterWriting(journalError);
            }
        }
        const ZRESULT written = zip.UnzipItem(i, entry.name, part);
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
            settleAfterFailure();
            failed(written, entry.name, true);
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
        QStringList made = missingFolders(root, folder, true);
        made.removeAll(folder);
        if (!recordFolders(made) || !journal.MakingRunTimeFolder(folder)) {
            return failAfterWriting(journalError);
        }
        if (root.mkpath(folder)) {
            for (const QString& parent : qAsConst(made)) {
                manifest.AddFolder(parent);
            }
            manifest.AddData(folder);
        }
    }
    InstallManifest written = manifest;
    if (hadEarlierList) {
        manifest.Merge(earlier);
    }
    // The earlier list is moved aside like any replaced file, and comes
    // back when the pass is stopped after all.
    const QString listName = InstallManifest::FileName();
    if (QFileInfo::exists(root.filePath(listName)) && !journal.KeepAside(listName)) {
        return failAfterWriting(ManifestFailedText());
    }
    if (!journal.Placing(listName) || !manifest.Save(m_strInstallDir)) {
        manifest = written;
        return failAfterWriting(ManifestFailedText());
    }
    manifest = written;
    // The last point where a cancel takes everything back.
    if (!GoOn(true)) {
        return cancelled();
    }
    if (!journal.Commit()) {
        qWarning() << "cannot close the installation's journal in" << m_strInstallDir;
    }
    Post(WM_UNZIP_FINISHED);
    return false;
}
