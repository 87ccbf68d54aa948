/*
 * Turns a head picture id into the signed-in user's pixmap, at once for a stock picture or later
 * from a downloaded file. The signal about the user's own record, or a direct call, leads to
 * show(), and both kinds of picture end in place(). m_wantedFile decides which finished download
 * may still be placed, while m_downloads keeps an address from being fetched twice at once.
 */
#include "OwnHeadPicture.h"

#include "BackgroundDownload.h"
#include "DataIntActGlobalSignal.h"
#include "DownloadFileName.h"
#include "GlobalSignal.h"
#include "LumoSession.h"
#include "QUserManger.h"
#include "ShowDataManager.h"
#include "WebApiSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QUrl>

namespace lumo {

namespace {

// Head picture ids whose file name is shorter than this are stock picture
// numbers, as the room cards read them.
constexpr int kSystemPictureIdLength = 10;
const char* const kHeadPictureFolder = "./skin/image/";

} // namespace

OwnHeadPicture::OwnHeadPicture(QObject* parent) : QObject(parent)
{
    connect(DataIntActGlobalSignal::instance(),
            &DataIntActGlobalSignal::SendMsg_CurUserheaderpic_signle, this,
            [this] { show(ShowDataManager::instance()->currentUserInfo().m_strHeadPicId); });
}

void OwnHeadPicture::show(const QString& pictureId)
{
    // An id given as a path or a full address is judged by its last part alone, without any query.
    const QString pictureName =
        QFileInfo(QUrl(pictureId, QUrl::TolerantMode).path(QUrl::FullyDecoded)).fileName();
    if (pictureName.size() < kSystemPictureIdLength) {
        // With no file wanted, a download still running cannot replace the stock picture when it
        // ends.
        m_wantedFile.clear();
        place(LumoSession::systemHeadPicture(pictureName.toInt()));
        return;
    }
    const QString address = WebApiSettings::imageUrl(pictureId);
    const QString fileName = commonutil::downloadFileName(address);
    if (fileName.isEmpty()) {
        return;
    }
    const QString localPath = QString::fromLatin1(kHeadPictureFolder) + fileName;
    // Set before the look at m_downloads: after A, B and A again, the first download of A is still
    // running and places its picture.
    m_wantedFile = localPath;
    if (m_downloads.contains(address)) {
        return; // the download under way places it
    }
    m_downloads.insert(address);
    // The download manager makes one missing folder level only.
    QDir().mkpath(QString::fromLatin1(kHeadPictureFolder));
    commonutil::downloadInBackground(address, QString::fromLatin1(kHeadPictureFolder), this,
                                     [this, address, localPath](int) {
                                         // Freed whatever the result, so that a later show() can
                                         // fetch the address again. Whether the file loads as a
                                         // picture decides, not the result number.
                                         m_downloads.remove(address);
                                         if (m_wantedFile != localPath) {
                                             return;
                                         }
                                         const QPixmap picture(localPath);
                                         if (!picture.isNull()) {
                                             place(picture);
                                         }
                                     });
}

void OwnHeadPicture::place(const QPixmap& picture)
{
    // Stored before the announcement, so that a receiver that asks the user manager finds the new
    // picture.
    QUserManger::instance()->setSignedInHeadPixmap(picture);
    GlobalSignal::instance()->UpdateHeadPixmapForShow();
}

} // namespace lumo
