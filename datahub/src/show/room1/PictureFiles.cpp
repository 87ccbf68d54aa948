#include "show/room1/PictureFiles.h"

#include "DownloadFileName.h"
#include "HttpDownLoadMgr.h"
#include "WebApiSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace room1::detail {

QString roomPictureFolder()
{
    return WebApiSettings::installFolder() + QStringLiteral("/skin/gift/");
}

QString fetchRoomPicture(const QString& pictureName, const QString& folder)
{
    const QString address = WebApiSettings::imageUrl(pictureName);
    // Read the way the download reads it, so that both name the same file.
    const QUrl url(address, QUrl::TolerantMode);
    const QString fileName = commonutil::downloadFileName(address);
    if (fileName.isEmpty()) {
        return QString();
    }
    const QString path = QDir(folder).filePath(fileName);
    if (!QFileInfo::exists(path) && commonutil::isDownloadableUrl(url)) {
        QDir().mkpath(folder);
        // The result is not needed: a missing file is fetched again by the
        // next catalogue.
        HttpDownLoadMgr::instance()->AddHttpDownTask(address, folder, nullptr);
    }
    return path;
}

} // namespace room1::detail
