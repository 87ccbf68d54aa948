/*
 * Forwards the panel's log lines to the download manager's logger and keeps the folder under which
 * pictures are looked up. The folder override and its mutex are shared by the reader and the
 * setter.
 */
#include "panel/PanelLog.h"

#include "HttpDownLoadMgr.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

namespace roompanel {
namespace detail {

const QString kReconnectLog = QStringLiteral("ReConnectLog.txt");
const QString kConnectMicLog = QStringLiteral("ConnectFisrtMic.txt");
const QString kVipLog = QStringLiteral("UpdateVipTopUser.txt");

namespace {
// Built on first use, so it also works while other files' globals are being constructed.
QMutex& folderMutex()
{
    static QMutex mutex;
    return mutex;
}
QString& folderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

void panelLog(const QString& file, const QString& message, int line)
{
    HttpDownLoadMgr::instance()->PrintLog(message, QStringLiteral("showpanelwidget"),
                                          QString::number(line), QStringLiteral("./log"), file);
}

QString applicationFolder()
{
    QMutexLocker lock(&folderMutex());
    // The returned copy is made while the lock is still held.
    return folderOverride().isEmpty() ? QCoreApplication::applicationDirPath() : folderOverride();
}

void setApplicationFolder(const QString& folder)
{
    QMutexLocker lock(&folderMutex());
    folderOverride() = folder;
}

} // namespace detail
} // namespace roompanel
