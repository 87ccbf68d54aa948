// The two update roads and their steps. They run on the manager's own
// thread; every widget operation goes through onGui.

#include "DownloadFileName.h"
#include "HttpDownLoadMgr.h"
#include "LumoUpdateMgr.h"
#include "LumoUpdateProgress.h"
#include "UpdateFileTool.h"
#include "UpdateFileWriter.h"
#include "UpdateMetaList.h"
#include "UpdateRecord.h"
#include "UpdateSettings.h"
#include "UpdateUrls.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QProcess>
#include <QSaveFile>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <system_error>

using upgrader::detail::MetaItem;
using upgrader::detail::MetaListError;
using upgrader::detail::isTrustedListUrl;
using upgrader::detail::kListName;
using upgrader::detail::loggedUrl;

namespace {

// Puts a verified file in place: a copy beside the target first, then one
// rename over it, so that the target is either the old or the new file.
bool placeFile(const QString& source, const QString& target)
{
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(source, part)) {
        return false;
    }
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(part).toStdString(),
                            QFile::encodeName(target).toStdString(), error);
    if (error) {
        QFile::remove(part);
        return false;
    }
    QFile::remove(source);
    return true;
}

} // namespace

void LumoUpdateMgr::recordWrites(const QList<PendingDownload>& staged,
                                 const QList<PendingDownload>& downloads) const
{
    if (m_appRoot.isEmpty()) {
        return;
    }
    UpdateRecord record;
    record.load(m_appRoot); // a new record when there is none
    if (!m_downloadDir.isEmpty()) {
        record.addCache(QDir(m_downloadDir).absolutePath(), m_madeDownloadFolder);
    }
    for (const PendingDownload& file : staged) {
        record.addStaged(file.url, file.md5);
    }
    for (const PendingDownload& file : downloads) {
        record.addDownload(file.url, file.md5);
    }
    if (!record.save(m_appRoot)) {
        log(QStringLiteral("无法写更新记录 %1/%2\n").arg(m_appRoot, UpdateRecord::FileName()),
            __LINE__);
    }
}

void LumoUpdateMgr::ensureDownloadFolder()
{
    if (m_downloadDir.isEmpty()) {
        m_downloadDir = QDir::cleanPath(UpdateSettings::current().downloadFolder);
    }
    if (!QFileInfo::exists(m_downloadDir) && QDir().mkpath(m_downloadDir)) {
        m_madeDownloadFolder = true;
    }
}

QString LumoUpdateMgr::updateFileBase() const
{
    const QUrl base(UpdateSettings::current().staticFileServer + QStringLiteral("/pc/Lumo/") +
                    m_runRecord.m_strVersion + QStringLiteral("/Lumo"));
    return base.toString(QUrl::FullyEncoded);
}

QString LumoUpdateMgr::updateFileUrl(const QString& key) const
{
    // Each segment is percent-encoded, so that the downloader's name for the
    // file (the decoded last segment) is the listed FileName.
    QString url = updateFileBase();
    const QStringList segments =
        key.mid(upgrader::detail::versionPlaceholder().size()).split(QLatin1Char('/'));
    for (int i = 1; i < segments.size(); ++i) {
        url += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(segments.at(i)));
    }
    return url;
}

QString LumoUpdateMgr::getDownLoadDir(const QString& url) const
{
    const QString prefix = updateFileBase() + QStringLiteral("/bin");
    const int cut = url.lastIndexOf(QLatin1Char('/'));
    if (cut < 0) {
        return QString();
    }
    const QString folder = url.left(cut);
    if (folder != prefix && !folder.startsWith(prefix + QLatin1Char('/'))) {
        return QString(); // not below the bin tree: it has no staging folder
    }
    const QString below = QUrl::fromPercentEncoding(folder.mid(prefix.size()).toUtf8());
    if (!upgrader::detail::isSafeItemPath(upgrader::detail::versionPlaceholder() +
                                          QStringLiteral("/bin") + below)) {
        return QString();
    }
    return m_appRoot + QStringLiteral("/temp") + below;
}

void LumoUpdateMgr::removeStaleStaging(const QString& temp, const QSet<QString>& staged)
{
    QDirIterator files(temp, QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QString listed = path;
        // A partial download of a listed file is kept for its resume.
        for (const char* suffix : {".tmp", ".cfg"}) {
            if (listed.endsWith(QLatin1String(suffix))) {
                listed.chop(4);
                break;
            }
        }
        if (!staged.contains(path) && !staged.contains(listed)) {
            QFile::remove(path);
            log(QStringLiteral("清理暂存文件 %1\n").arg(path), __LINE__);
        }
    }
    // Folders left empty go too, deepest first.
    QStringList folders;
    QDirIterator dirs(temp, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                      QDirIterator::Subdirectories);
    while (dirs.hasNext()) {
        folders.append(dirs.next());
    }
    std::sort(folders.begin(), folders.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& folder : qAsConst(folders)) {
        QDir().rmdir(folder); // only succeeds when empty
    }
}

void LumoUpdateMgr::CreateLumoUpdateDir(const QString& path)
{
    // Only the containing folders are made here; the download creates the
    // last level itself.
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
    }
}

void LumoUpdateMgr::createLocalUpdateFile()
{
    if (m_downloadDir.isEmpty()) {
        ensureDownloadFolder();
    }
    if (m_appRoot.isEmpty()) {
        return;
    }
    const QString path = m_downloadDir + QStringLiteral("/local.xml");
    UpdateFileWriter writer;
    writer.open(path); // a failure shows when the list is read
    writer.writeFileList(m_appRoot, getVersion());
    writer.save();
}

bool LumoUpdateMgr::GetMetaFile()
{
    ensureDownloadFolder();
    const QString local = m_downloadDir + QStringLiteral("/local.xml");
    recordWrites({}, {{QDir(m_downloadDir).absoluteFilePath(QStringLiteral("local.xml")), {}},
                      {QDir(m_downloadDir).absoluteFilePath(kListName), {}}});
    if (QFile::exists(local)) {
        QFile::remove(local);
    }
    createLocalUpdateFile();
    setStep(6);
    const QString url = m_runRecord.m_strUpdateMetaFile;
    // The files are fetched from the same host below (updateFileBase), so
    // this check also refuses a configured host that is not HTTPS.
    if (!isTrustedListUrl(url, UpdateSettings::current().staticFileServer)) {
        log(QStringLiteral("文件列表地址不可信 %1\n").arg(loggedUrl(url)), __LINE__);
        return false;
    }
    const int result = HttpDownLoadMgr::instance()->AddHttpDownTask(
        url, m_downloadDir, nullptr, HttpDownLoadMgr::Redirects::SameHost);
    setStep(12);
    return result == 0;
}

bool LumoUpdateMgr::GetUpdateFileList()
{
    // Every run plans afresh: entries of an earlier run (perhaps of another
    // version) must never be staged over this run's files.
    m_downloadList.clear();
    m_copyList.clear();
    m_rootFileList.clear();
    m_stagedList.clear();

    if (!m_reader.open(m_downloadDir + QStringLiteral("/local.xml"))) {
        return false;
    }
    QList<MetaItem> items;
    const MetaListError error =
        upgrader::detail::readMetaItems(m_downloadDir + QLatin1Char('/') + kListName, &items);
    if (error != MetaListError::None ||
        !upgrader::detail::isSafeVersion(m_runRecord.m_strVersion)) {
        log(QStringLiteral("文件列表无效 %1\n").arg(static_cast<int>(error)), __LINE__);
        m_reader.close();
        return false;
    }
    const UpdateFileTool tool;
    const int placeholder = upgrader::detail::versionPlaceholder().size();
    const QString binKey = upgrader::detail::versionPlaceholder() + QStringLiteral("/bin");
    const QString temp = m_appRoot + QStringLiteral("/temp");
    QSet<QString> staged;
    for (const MetaItem& item : qAsConst(items)) {
        if (!item.isRootItem()) {
            staged.insert(temp + item.key().mid(binKey.size()));
            m_stagedList.append({item.key().mid(binKey.size() + 1), item.md5});
        }
    }
    // Everything this run may stage is on record before the first of it is
    // written: the uninstaller tells it from the user's files by name and
    // digest.
    QList<PendingDownload> toStage;
    for (const PendingDownload& file : qAsConst(m_stagedList)) {
        toStage.append({QStringLiteral("temp/") + file.url, file.md5});
    }
    recordWrites(toStage, {});
    // Whatever an earlier run left in the staging folder that this version
    // does not list would otherwise reach the bin folder with it.
    removeStaleStaging(temp, staged);
    for (const MetaItem& item : items) {
        const QString key = item.key();
        if (m_reader.hasSameFile(key, item.md5)) {
            m_copyList.append(m_appRoot + key.mid(placeholder));
        } else if (item.isRootItem()) {
            m_rootFileList.append({updateFileUrl(key), item.md5});
        } else {
            const QString url = updateFileUrl(key);
            const QString folder = getDownLoadDir(url);
            if (folder.isEmpty()) {
                m_reader.close();
                return false;
            }
            const QString staged = folder + QLatin1Char('/') + item.fileName;
            if (QFileInfo::exists(staged) && tool.fileMd5(staged) == item.md5) {
                continue; // staged by an earlier run already
            }
            m_downloadList.append({url, item.md5});
        }
    }
    m_reader.close();
    setStep(20);
    return true;
}

bool LumoUpdateMgr::downloadVerified(const QString& url, const QString& folder, const QString& md5)
{
    if (m_stopping) {
        return false;
    }
    if (!upgrader::detail::isFromUpdateHost(QUrl(url, QUrl::StrictMode),
                                            UpdateSettings::current().staticFileServer)) {
        log(QStringLiteral("文件地址不可信 %1\n").arg(loggedUrl(url)), __LINE__);
        return false;
    }
    if (HttpDownLoadMgr::instance()->AddHttpDownTask(url, folder, nullptr,
                                                     HttpDownLoadMgr::Redirects::SameHost) != 0) {
        return false;
    }
    const QString stored = folder + QLatin1Char('/') + commonutil::downloadFileName(url);
    if (UpdateFileTool().fileMd5(stored) != md5) {
        QFile::remove(stored);
        log(QStringLiteral("校验失败 %1\n").arg(loggedUrl(url)), __LINE__);
        return false;
    }
    keepExecutable(url, stored);
    return true;
}

void LumoUpdateMgr::keepExecutable(const QString& url, const QString& stored) const
{
    // A list carries no file modes and a download has none: a program keeps
    // its right to run when the file it replaces had it, and the client and
    // the update program always have it, so that the restarted client (or
    // the next update) can run.
    const QString relative = QUrl::fromPercentEncoding(url.mid(updateFileBase().size()).toUtf8());
    const UpdateSettings::Values settings = UpdateSettings::current();
    const bool program =
        relative == QStringLiteral("/bin/") + settings.clientExecutable ||
        (settings.updateProgram.isEmpty() && relative == QStringLiteral("/LumoUpdate"));
    const QFileInfo installed(m_appRoot + relative);
    if (!program && !(installed.isFile() && installed.isExecutable())) {
        return;
    }
    QFile::setPermissions(stored, QFile::permissions(stored) | QFileDevice::ExeOwner |
                                      QFileDevice::ExeUser | QFileDevice::ExeGroup |
                                      QFileDevice::ExeOther);
}

bool LumoUpdateMgr::DownLoadUpdateExeFile()
{
    // Files of the root are fetched into a holding folder; they are put in
    // place only once the whole bin tree is staged (placeRootFiles), so that
    // a failed run never leaves new root files beside an old client.
    const QString holding = rootHoldingFolder();
    QDir(holding).removeRecursively();
    QDir().mkpath(holding);
    for (const PendingDownload& file : qAsConst(m_rootFileList)) {
        if (!downloadVerified(file.url, holding, file.md5)) {
            return false;
        }
    }
    return true;
}

QString LumoUpdateMgr::rootHoldingFolder() const
{
    return m_downloadDir + QStringLiteral("/rootfiles");
}

bool LumoUpdateMgr::placeRootFiles()
{
    // All or nothing: each replaced file is kept aside until every new one
    // is in place, and put back when one cannot be placed.
    const QString holding = rootHoldingFolder();
    QStringList placed;
    bool ok = true;
    for (const PendingDownload& file : qAsConst(m_rootFileList)) {
        const QString name = commonutil::downloadFileName(file.url);
        const QString target = m_appRoot + QLatin1Char('/') + name;
        const QString kept = holding + QLatin1Char('/') + name + QStringLiteral(".old");
        QFile::remove(kept);
        if (QFileInfo::exists(target) && !QFile::copy(target, kept)) {
            ok = false;
        } else if (!placeFile(holding + QLatin1Char('/') + name, target)) {
            ok = false;
        }
        if (!ok) {
            log(QStringLiteral("替换文件失败 %1\n").arg(name), __LINE__);
            break;
        }
        placed.append(name);
    }
    if (!ok) {
        for (const QString& name : qAsConst(placed)) {
            const QString kept = holding + QLatin1Char('/') + name + QStringLiteral(".old");
            const QString target = m_appRoot + QLatin1Char('/') + name;
            if (QFileInfo::exists(kept)) {
                placeFile(kept, target);
            } else {
                QFile::remove(target); // it was new
            }
        }
    }
    // Every old one back: the copies kept aside are of no further use.
    // Every new one in place: the copies stay for the update program, which
    // puts them back when it does not apply the update (and drops them
    // when it does), so that a refused update leaves no new root file
    // beside the old client.
    if (!ok) {
        for (const PendingDownload& file : qAsConst(m_rootFileList)) {
            QFile::remove(holding + QLatin1Char('/') + commonutil::downloadFileName(file.url) +
                          QStringLiteral(".old"));
        }
    }
    QDir().rmdir(holding);
    return ok;
}

bool LumoUpdateMgr::DownLoadUpdateFile()
{
    const int count = m_downloadList.size();
    int done = 0;
    for (const PendingDownload& file : qAsConst(m_downloadList)) {
        const QString folder = getDownLoadDir(file.url);
        if (folder.isEmpty()) {
            return false;
        }
        CreateLumoUpdateDir(folder);
        const bool ok = downloadVerified(file.url, folder, file.md5);
        setStep(30 + done * 50 / count);
        ++done;
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool LumoUpdateMgr::CopyLocalFile()
{
    const QString bin = m_appRoot + QStringLiteral("/bin");
    const QString temp = m_appRoot + QStringLiteral("/temp");
    for (const QString& source : qAsConst(m_copyList)) {
        // An unchanged file of the root stays where it is: it is not part of
        // the bin tree, and copying it onto itself would delete it.
        if (!source.startsWith(bin + QLatin1Char('/'))) {
            continue;
        }
        if (!QFileInfo::exists(source)) {
            log(QStringLiteral("文件不存在 %1\n").arg(source), __LINE__);
            return false;
        }
        const QString target = temp + source.mid(bin.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (QFileInfo::exists(target)) {
            QFile::remove(target);
        }
        if (!QFile::copy(source, target)) {
            log(QStringLiteral("复制文件失败 %1\n").arg(source), __LINE__);
            return false;
        }
    }
    return true;
}

bool LumoUpdateMgr::writeStagedList()
{
    const QString temp = m_appRoot + QStringLiteral("/temp");
    QByteArray text = "# Lumo staged files 1\nversion " + m_runRecord.m_strVersion.toUtf8() + '\n';
    QSet<QString> listed;
    const UpdateFileTool tool;
    for (const PendingDownload& file : qAsConst(m_stagedList)) {
        const QString path = temp + QLatin1Char('/') + file.url;
        if (listed.contains(path)) {
            continue; // a list that names a file twice stages it once
        }
        listed.insert(path);
        const QFileInfo info(path);
        if (!info.isFile() || info.isSymLink() || tool.fileMd5(path) != file.md5) {
            log(QStringLiteral("暂存文件与版本清单不符 %1\n").arg(file.url), __LINE__);
            return false;
        }
        text += "file " + file.md5.toLatin1() + ' ' + QByteArray::number(info.size()) + ' ' +
                file.url.toUtf8() + '\n';
    }
    // A partial download of an earlier run is no part of the new tree.
    QDirIterator files(temp, QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (!listed.contains(path)) {
            QFile::remove(path);
        }
    }
    for (const PendingDownload& file : qAsConst(m_rootFileList)) {
        text += "root " + commonutil::downloadFileName(file.url).toUtf8() + '\n';
    }
    text += (m_madeDownloadFolder ? "cache-made " : "cache ") +
            QDir(m_downloadDir).absolutePath().toUtf8() + '\n';
    recordWrites(
        {{QStringLiteral("temp/.staged.list"),
          QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex())}},
        {});
    // The update program's name for it (lumoupdate/src/StagedList.h).
    QSaveFile list(temp + QStringLiteral("/.staged.list"));
    if (!list.open(QIODevice::WriteOnly) || list.write(text) != text.size() || !list.commit()) {
        log(QStringLiteral("无法写暂存清单 %1\n").arg(list.fileName()), __LINE__);
        return false;
    }
    return true;
}

void LumoUpdateMgr::updateLocalMetaFile()
{
    const QString local = m_downloadDir + QStringLiteral("/local.xml");
    const QString meta = m_downloadDir + QLatin1Char('/') + kListName;
    if (QFile::exists(local)) {
        QFile::remove(local);
    }
    if (QFile::exists(meta)) {
        QFile::copy(meta, local);
    }
}

bool LumoUpdateMgr::startProcess()
{
    if (m_appRoot.isEmpty()) {
        return false;
    }
    const UpdateSettings::Values settings = UpdateSettings::current();
    const QString root = m_appRoot;
    const QString program = settings.updateProgram.isEmpty()
                                ? root + QStringLiteral("/LumoUpdate")
                                : settings.updateProgram;
    const QStringList arguments{
        QDir::toNativeSeparators(root + QStringLiteral("/bin")),
        QDir::toNativeSeparators(root + QStringLiteral("/temp")),
        QDir::toNativeSeparators(root + QStringLiteral("/bin/") + settings.clientExecutable)};
    bool started = false;
    // The update program outlives the client, which it replaces: it is
    // started detached, and never through a shell.
    onGui(
        [this, program, arguments, &started] {
            if (!m_pProcess) {
                m_pProcess = std::make_unique<QProcess>();
            }
            m_pProcess->setProcessChannelMode(QProcess::MergedChannels);
            // It writes its own log; it must not hold the client's standard
            // channels open after the client has ended (a parent that waits
            // for their end would wait for the restarted client too).
            m_pProcess->setStandardInputFile(QProcess::nullDevice());
            m_pProcess->setStandardOutputFile(QProcess::nullDevice());
            m_pProcess->setStandardErrorFile(QProcess::nullDevice());
            m_pProcess->setProgram(program);
            m_pProcess->setArguments(arguments);
            started = m_pProcess->startDetached();
        },
        true);
    if (!started) {
        log(QStringLiteral("启动升级程序失败 %1\n").arg(program), __LINE__);
        return false;
    }
    // Nothing is in place yet: the update program replaces the files once
    // the client is closed, and the client started after it says so.
    setPrompt(HandedOverPrompt());
    return true;
}

void LumoUpdateMgr::runUpdateThread()
{
    m_runRecord = currentRecord();
    const bool mandatory = m_runRecord.m_bMandatory;
    const QString note = m_runRecord.m_strVersionNote;
    const bool shown = onGui(
        [this, mandatory, note] {
            if (!m_pUpdateProgress) {
                m_pUpdateProgress = std::make_unique<LumoUpdateProgress>();
            }
            m_pUpdateProgress->setUpdateNote(note);
            m_pUpdateProgress->setUpdateStep(2);
            if (mandatory) {
                // No close button: a mandatory update cannot be dismissed.
                m_pUpdateProgress->setWindowFlags(Qt::CustomizeWindowHint |
                                                  Qt::WindowMinimizeButtonHint |
                                                  Qt::WindowMaximizeButtonHint);
            }
            m_pUpdateProgress->show();
        },
        true);
    if (!shown) {
        return;
    }
    // Every failed step is logged and told; a run cut short by the manager's
    // destruction is only logged.
    const auto fail = [this](const char* step) {
        // A set not handed over is never applied: a start of the client
        // finishes only what an update program was given.
        QFile::remove(m_appRoot + QStringLiteral("/temp/.staged.list"));
        hideProgress();
        log(QStringLiteral("增量升级失败 %1\n").arg(QLatin1String(step)), __LINE__);
        if (!m_stopping) {
            setPrompt(QStringLiteral("增量升级失败，现在可以登陆了"));
        }
    };
    if (!GetMetaFile()) {
        return fail("meta.xml");
    }
    if (!GetUpdateFileList()) {
        return fail("file list");
    }
    if (!DownLoadUpdateExeFile()) {
        return fail("root files");
    }
    setStep(30);
    if (!DownLoadUpdateFile()) {
        return fail("bin files");
    }
    setStep(80);
    if (!CopyLocalFile()) {
        return fail("copy");
    }
    if (!writeStagedList()) {
        return fail("staged list");
    }
    if (!placeRootFiles()) {
        return fail("root files in place");
    }
    updateLocalMetaFile();
    if (!startProcess()) {
        return fail("update program");
    }
    // Everything is staged and handed over: the dialog ends at 100 %.
    setStep(100);
}
