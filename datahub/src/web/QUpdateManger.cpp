#include "QUpdateManger.h"

#include "WebApiSettings.h"
#include "WebForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>

namespace {

QMutex& updateManagerInstanceLock()
{
    static QMutex lock;
    return lock;
}

// The installed version: "data/version" of "readme.txt" in the installed
// client's folder; empty without the file or the key. Every request reads the
// same file, whatever the working folder.
QString installedVersion()
{
    const QString path =
        QDir(WebApiSettings::installFolder()).filePath(QStringLiteral("readme.txt"));
    QSettings readme(path, QSettings::IniFormat);
    return readme.value(QStringLiteral("data/version")).toString();
}

} // namespace

QUpdateManger* QUpdateManger::m_pUpdateInstance = nullptr;
QUpdateManger* g_pGlobal_UpdateManger = nullptr;

QUpdateManger::QUpdateManger()
    : QObject(nullptr), m_pHttpManager(std::make_unique<HttpReqAndResManager>())
{
    m_pHttpManager->setParent(this); // moves with the singleton
}

QUpdateManger::~QUpdateManger()
{
    // A reply being read may still write m_updateInfo: let it finish first.
    m_pHttpManager.reset();
    QMutexLocker locker(&updateManagerInstanceLock());
    if (m_pUpdateInstance == this) {
        m_pUpdateInstance = nullptr;
        g_pGlobal_UpdateManger = nullptr;
    }
}

QUpdateManger* QUpdateManger::instance()
{
    QMutexLocker locker(&updateManagerInstanceLock());
    if (!m_pUpdateInstance) {
        auto* manager = new QUpdateManger(); // owned through the static pointer
        QCoreApplication* app = QCoreApplication::instance();
        if (app && manager->thread() != app->thread()) {
            manager->moveToThread(app->thread());
        }
        m_pUpdateInstance = manager;
    }
    g_pGlobal_UpdateManger = m_pUpdateInstance;
    return m_pUpdateInstance;
}

bool QUpdateManger::isInstance()
{
    QMutexLocker locker(&updateManagerInstanceLock());
    return m_pUpdateInstance != nullptr;
}

void QUpdateManger::release()
{
    QUpdateManger* manager = nullptr;
    {
        QMutexLocker locker(&updateManagerInstanceLock());
        manager = m_pUpdateInstance;
    }
    delete manager; // unpublishes itself
}

void QUpdateManger::GetUpdateInfo()
{
    const QByteArray form = WebForm()
                                .add("device", 6)
                                .add("version", installedVersion())
                                .add("product", 1)
                                .add("tag", 0)
                                .encodedWithTrailingSeparator();
    HttpReqAndRes& request = m_pHttpManager->m_reqUpdateInfo;
    request.SetPostDataForUpdate(form);
    request.PostRequest();
}

void QUpdateManger::crashLog(QString content)
{
    uploadLog(QStringLiteral("testcrash.log"), content);
}

void QUpdateManger::upLog(QString fileName, QString content)
{
    uploadLog(fileName, content);
}

void QUpdateManger::uploadLog(const QString& fileName, const QString& content)
{
    const QByteArray form = WebForm()
                                .add("device", 6)
                                .add("version", installedVersion())
                                .add("product", 1)
                                .add("filename", fileName)
                                .add("type", 1)
                                .add("error_level", 1)
                                .add("error_level_content", content)
                                .encoded();
    HttpReqAndRes& request = m_pHttpManager->m_reqUploadLog;
    request.SetPostDataForUpdate(form);
    request.PostRequest();
}
