/*
 * Turns a picture name into its image address and then its local path, and appends a fetch to the
 * caller's batch when the file is absent.
 */
#include "show/room1/PictureFiles.h"

#include "DownloadFileName.h"
#include "WebApiSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace room1::detail {

QString roomPictureFolder()
{
    return WebApiSettings::installFolder() + QStringLiteral("/skin/gift/");
}

QString roomPicturePath(const QString& pictureName, const QString& folder,
                        datahub::detail::PictureBatch& missing)
{
    const QString address = WebApiSettings::imageUrl(pictureName);
    // Read the way the download reads it, so that both name the same file.
    const QUrl url(address, QUrl::TolerantMode);
    const QString fileName = commonutil::downloadFileName(address);
    if (fileName.isEmpty()) {
        return QString();
    }
    const QString path = QDir(folder).filePath(fileName);
    // The path is returned even when the file is absent and its address cannot be downloaded, so a
    // non-empty result does not mean that the file exists.
    if (!QFileInfo::exists(path) && commonutil::isDownloadableUrl(url)) {
        const bool listed = std::any_of(missing.cbegin(), missing.cend(),
                                        [&](const datahub::detail::PictureFetch& fetch) {
                                            return fetch.url == address && fetch.folder == folder;
                                        });
        // Address and folder must both match, so one picture wanted in two folders is listed
        // twice.
        if (!listed) { // a picture that several entries name is fetched once
            missing.append(datahub::detail::PictureFetch{address, folder});
        }
    }
    return path;
}

} // namespace room1::detail
