// The full-package road: download one installation package from the update
// host, check it against the version's list and hand it to the desktop's
// file handler.

#include "DownloadFileName.h"
#include "HttpDownLoadMgr.h"
#include "LumoUpdateMgr.h"
#include "LumoUpdateProgress.h"
#include "UpdateFileTool.h"
#include "UpdateMetaList.h"
#include "UpdateSettings.h"
#include "UpdateUrls.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QUrl>

using upgrader::detail::MetaItem;
using upgrader::detail::MetaListError;

std::optional<QString> LumoUpdateMgr::listedPackageDigest(const QString& name)
{
    // The version's list, fetched from the update host, is the only thing
    // that vouches for a package.
    const QString url = m_runRecord.m_strUpdateMetaFile;
    if (!upgrader::detail::isTrustedListUrl(url, UpdateSettings::current().staticFileServer)) {
        log(QStringLiteral("文件列表地址不可信 %1\n").arg(upgrader::detail::loggedUrl(url)),
            __LINE__);
        return std::nullopt;
    }
    const QString folder = m_downloadDir + QStringLiteral("/packagelist");
    QDir().mkpath(folder);
    const QString list = folder + QLatin1Char('/') + upgrader::detail::kListName;
    recordWrites({}, {{QDir(list).absolutePath(), {}}});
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
        if (item.isRootItem() && item.fileName == name) {
            return item.md5;
        }
    }
    return std::nullopt;
}

LumoUpdateProgress* LumoUpdateMgr::packageDialog()
{
    if (!m_pPackageProgress) {
        m_pPackageProgress = std::make_unique<LumoUpdateProgress>();
        m_pPackageProgress->setWindowFlags(Qt::WindowCloseButtonHint);
    }
    return m_pPackageProgress.get();
}

void LumoUpdateMgr::refusePackage(const QString& reason, int line)
{
    log(reason + QLatin1Char('\n'), line);
    setPrompt(QStringLiteral("下载安装包失败"));
    onGui([this, reason] { packageDialog()->showFailure(reason); });
}

void LumoUpdateMgr::runInstallThread()
{
    m_runRecord = currentRecord();
    const QString url = m_runRecord.m_strInstallFile;
    ensureDownloadFolder();
    const QString name = commonutil::downloadFileName(url);
    // No signature check exists for the package here: what is opened is
    // what the update host sent over HTTPS (no redirection off that host or
    // off HTTPS) and what the version's list, from the same host, names with
    // the same digest. Anything else is never opened.
    if (name.isEmpty() ||
        !upgrader::detail::isFromUpdateHost(QUrl(url, QUrl::StrictMode),
                                            UpdateSettings::current().staticFileServer)) {
        log(QStringLiteral("安装包地址不可信 %1\n").arg(upgrader::detail::loggedUrl(url)),
            __LINE__);
        refusePackage(QStringLiteral("安装包不是来自更新服务器，未打开"), __LINE__);
        return;
    }
    const QString package = m_downloadDir + QLatin1Char('/') + name;
    {
        QMutexLocker locker(&m_packageMutex);
        m_packagePath = package;
    }
    const std::optional<QString> listed = listedPackageDigest(name);
    if (!listed) {
        refusePackage(QStringLiteral("更新文件列表中没有这个安装包，未打开"), __LINE__);
        return;
    }

    if (QFileInfo::exists(package) && UpdateFileTool().fileMd5(package) == *listed) {
        setPrompt(QStringLiteral("下载安装包成功"));
    } else {
        // A file of that name that the list does not vouch for is fetched anew.
        recordWrites({}, {{QDir(package).absolutePath(), *listed}});
        QFile::remove(package);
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
        if (UpdateFileTool().fileMd5(package) != *listed) {
            QFile::remove(package);
            refusePackage(QStringLiteral("安装包校验失败，已删除，未打开"), __LINE__);
            return;
        }
    }

    // The desktop's file handler opens the package; the path is handed over
    // as one address, never as a command line. Without a handler the user
    // is told where the package lies, to open it by hand.
    bool opened = false;
    onGui([package, &opened] { opened = QDesktopServices::openUrl(QUrl::fromLocalFile(package)); },
          true);
    if (!opened) {
        log(QStringLiteral("无法打开安装包 %1\n").arg(package), __LINE__);
        onGui([this, package] { packageDialog()->showPackageLocation(package); });
    }
    // Only a mandatory update keeps the login closed (isMustUpdateVersion);
    // after an optional one the user may log in, and is told so, and told
    // what became of the package.
    if (m_runRecord.m_bMandatory) {
        setPrompt(QStringLiteral("请先升级再登陆"));
    } else {
        setPrompt(opened ? QStringLiteral("安装包已打开，现在也可以登陆")
                         : LumoUpdateProgress::PackageNotOpenedText() +
                               QStringLiteral("，现在也可以登陆"));
    }
}
