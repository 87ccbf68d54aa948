// The full-package road: download one installation package over HTTPS,
// check it and hand it to the desktop's file handler.

#include "DownloadFileName.h"
#include "HttpDownLoadMgr.h"
#include "LumoUpdateMgr.h"
#include "LumoUpdateProgress.h"
#include "UpdateFileTool.h"
#include "UpdateMetaList.h"
#include "UpdateUrls.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSettings>
#include <QUrl>

using upgrader::detail::MetaItem;
using upgrader::detail::MetaListError;

namespace {

// Beside a package that this road downloaded and accepted: its digest and
// address, so that it is opened again later without a second download.
QString acceptedNote(const QString& package)
{
    return package + QStringLiteral(".accepted");
}

} // namespace

std::optional<QString> LumoUpdateMgr::listedPackageDigest(const QString& name)
{
    // The version's file list need not name the package; when it does, over
    // HTTPS, its digest must match.
    const QString url = m_runRecord.m_strUpdateMetaFile;
    if (!upgrader::detail::isTrustedListUrl(url)) {
        return std::nullopt;
    }
    const QString folder = m_downloadDir + QStringLiteral("/packagelist");
    QDir().mkpath(folder);
    const QString list = folder + QLatin1Char('/') + upgrader::detail::kListName;
    QFile::remove(list);
    if (HttpDownLoadMgr::instance()->AddHttpDownTask(url, folder, nullptr,
                                                     HttpDownLoadMgr::Redirects::SameHost) != 0) {
        return std::nullopt;
    }
    QList<MetaItem> items;
    if (upgrader::detail::readMetaItems(list, &items) != MetaListError::None) {
        return std::nullopt;
    }
    for (const MetaItem& item : qAsConst(items)) {
        if (item.fileName == name) {
            return item.md5;
        }
    }
    return std::nullopt;
}

bool LumoUpdateMgr::isAcceptedPackage(const QString& package, const QString& url) const
{
    const QSettings note(acceptedNote(package), QSettings::IniFormat);
    const QString md5 = note.value(QStringLiteral("package/md5")).toString();
    return !md5.isEmpty() && note.value(QStringLiteral("package/url")).toString() == url &&
           UpdateFileTool().fileMd5(package) == md5;
}

void LumoUpdateMgr::runInstallThread()
{
    m_runRecord = currentRecord();
    const QString url = m_runRecord.m_strInstallFile;
    ensureDownloadFolder();
    const QString name = commonutil::downloadFileName(url);
    // No signature check exists for the package here: what is opened is
    // what the service's own host sent over HTTPS (no redirection off that
    // host or off HTTPS), and matches the version's list when it names it.
    if (name.isEmpty() || !upgrader::detail::isHttps(QUrl(url, QUrl::StrictMode))) {
        log(QStringLiteral("安装包地址不可信 %1\n").arg(upgrader::detail::loggedUrl(url)),
            __LINE__);
        setPrompt(QStringLiteral("下载安装包失败"));
        return;
    }
    const QString package = m_downloadDir + QLatin1Char('/') + name;
    {
        QMutexLocker locker(&m_packageMutex);
        m_packagePath = package;
    }
    const std::optional<QString> listed = listedPackageDigest(name);

    const bool present =
        QFileInfo::exists(package) &&
        (listed ? UpdateFileTool().fileMd5(package) == *listed : isAcceptedPackage(package, url));
    if (present) {
        setPrompt(QStringLiteral("下载安装包成功"));
    } else {
        // A file of that name that this road cannot vouch for is fetched anew.
        QFile::remove(package);
        QFile::remove(acceptedNote(package));
        LumoUpdateProgress* progress = nullptr;
        const bool created = onGui(
            [this, &progress] {
                m_pPackageProgress = std::make_unique<LumoUpdateProgress>();
                m_pPackageProgress->setWindowFlags(Qt::WindowCloseButtonHint);
                progress = m_pPackageProgress.get();
            },
            true);
        if (!created) {
            return;
        }
        if (HttpDownLoadMgr::instance()->AddHttpDownTask(
                url, m_downloadDir, progress, HttpDownLoadMgr::Redirects::SameHost) != 0) {
            setPrompt(QStringLiteral("下载安装包失败"));
            return;
        }
        setPrompt(QStringLiteral("下载安装包成功"));
        log(QStringLiteral("下载地址 %1\n").arg(package), __LINE__);
        const QString md5 = UpdateFileTool().fileMd5(package);
        if (listed && md5 != *listed) {
            QFile::remove(package);
            log(QStringLiteral("安装包校验失败 %1\n").arg(package), __LINE__);
            setPrompt(QStringLiteral("下载安装包失败"));
            return;
        }
        QSettings note(acceptedNote(package), QSettings::IniFormat);
        note.setValue(QStringLiteral("package/md5"), md5);
        note.setValue(QStringLiteral("package/url"), url);
    }

    // The desktop's file handler opens the package; the path is handed over
    // as one address, never as a command line.
    onGui([package] { QDesktopServices::openUrl(QUrl::fromLocalFile(package)); }, true);
    setPrompt(QStringLiteral("请先升级再登陆"));
}
