#pragma once

// Helpers shared by the reply methods of the web request object.

#include "HttpDownLoadMgr.h"
#include "HttpReqAndRes.h"
#include "WebReplyTarget.h"
#include "managers/PictureDownloads.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QString>

#include <memory>

namespace datahub::web::detail {

// Appends one line to a topic log under "./log" with the calling source file
// and line. Never pass a secret (token, password, credential) in message.
inline void webLog(const QString& message, const char* sourceFile, int line,
                   const QString& fileName)
{
    HttpDownLoadMgr::instance()->PrintLog(message,
                                          QFileInfo(QString::fromUtf8(sourceFile)).fileName(),
                                          QString::number(line), QStringLiteral("./log"), fileName);
}

// Runs store(target) with the reply data lock held, when a reply target is
// installed. store only copies values (see WebReplyTarget).
template <typename Store> void storeInTarget(Store store)
{
    const std::shared_ptr<WebReplyTarget> target = HttpReqAndRes::replyTarget();
    if (!target) {
        return;
    }
    QMutexLocker locker(HttpReqAndRes::replyDataMutex());
    store(*target);
}

// Runs write() with the reply data lock held (for this client's own lists).
template <typename Write> void writeLocked(Write write)
{
    QMutexLocker locker(HttpReqAndRes::replyDataMutex());
    write();
}

// The local path of a picture address in a folder (folder + the safe file
// name of the address), after adding its download to `batch`; nothing is
// added and the path is empty when the address gives no safe file name or is
// no http(s) address. A failed download still gives the path.
QString queuePicture(const QString& url, const QString& folder,
                     datahub::detail::PictureBatch& batch);

// The folder of pictures of lists and anchors.
inline QString imageFolder()
{
    return QStringLiteral("./skin/image/");
}

} // namespace datahub::web::detail

#define WEB_LOG(message, fileName)                                                                 \
    ::datahub::web::detail::webLog((message), __FILE__, __LINE__, (fileName))
