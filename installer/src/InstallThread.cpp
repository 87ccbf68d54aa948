#include "InstallThread.h"

#include "InstallManifest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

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

} // namespace

CInstallThread::CInstallThread() = default;

CInstallThread::~CInstallThread()
{
    // The pass runs to its end; then the window that owns us may go.
    Stop();
}

QString CInstallThread::GetCurFileName() const
{
    std::lock_guard<std::mutex> lock(m_lockCurFile);
    return m_strCurFile;
}

int CInstallThread::GetProgressPercent() const
{
    std::lock_guard<std::mutex> lock(m_lockCurFile);
    return m_progressPercent;
}

int CInstallThread::ProgressPercent(const std::vector<qint64>& sizes, int done)
{
    // About one block of the file system: what making a file costs beside
    // writing its bytes.
    constexpr qint64 kEntryCost = 4096;
    qint64 total = 0;
    qint64 written = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const qint64 weight = qMax<qint64>(sizes[i], 0) + kEntryCost;
        total += weight;
        if (static_cast<int>(i) < done) {
            written += weight;
        }
    }
    if (total == 0) {
        return 0;
    }
    return static_cast<int>(written * 100 / total);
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
    }
    Post(WM_UNZIP_FAILED);
}

bool CInstallThread::Run()
{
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
    std::vector<qint64> sizes;
    for (int i = 0; i < count; ++i) {
        ZIPENTRY entry;
        if (failed(zip.GetZipItem(i, &entry), readError) ||
            failed(zip.CheckZipItem(i), unzipError.arg(entry.name))) {
            return false;
        }
        sizes.push_back(entry.unc_size);
    }
    if (failed(zip.SetUnzipBaseDir(m_strInstallDir), QStringLiteral("SetUnzipBaseDir error: "))) {
        return false;
    }
    // What this pass writes, and what an earlier installation into the same
    // folder wrote, is what the uninstaller will remove. A folder is the
    // installation's only when this pass made it: what the user had before
    // stays theirs.
    InstallManifest manifest;
    InstallManifest earlier;
    const bool hadEarlier = earlier.Load(m_strInstallDir);
    const QDir root(m_strInstallDir);
    QStringList dataBefore;
    for (const QString& folder : InstallManifest::DataFolders()) {
        if (QFileInfo::exists(root.filePath(folder))) {
            dataBefore << folder;
        }
    }
    for (int i = 0; i < count; ++i) {
        ZIPENTRY entry;
        if (failed(zip.GetZipItem(i, &entry), readError)) {
            saveAfterFailure(manifest, earlier, hadEarlier, m_strInstallDir);
            return false;
        }
        const QStringList made = missingFolders(root, entry.name, entry.directory);
        if (failed(zip.UnzipItem(i, entry.name), unzipError.arg(entry.name))) {
            for (const QString& folder : made) {
                if (QFileInfo(root.filePath(folder)).isDir()) {
                    manifest.AddFolder(folder);
                }
            }
            saveAfterFailure(manifest, earlier, hadEarlier, m_strInstallDir);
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
            m_strCurFile = entry.name;
            m_progressPercent = ProgressPercent(sizes, i + 1);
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
    if (hadEarlier) {
        manifest.Merge(earlier);
    }
    if (!manifest.Save(m_strInstallDir)) {
        Fail(ManifestFailedText());
        return false;
    }
    Post(WM_UNZIP_FINISHED);
    return false;
}
