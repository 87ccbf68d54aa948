#include "QUpdateManger.h"

#include "WebApiSettings.h"
#include "WebForm.h"
#include "managers/SingletonSlot.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>

namespace {

// `pointer` is the class's private static pointer, which only its members
// can name.
datahub::detail::SingletonSlot<QUpdateManger>& updateManagerSlot(QUpdateManger*& pointer)
{
    static datahub::detail::SingletonSlot<QUpdateManger> slot(pointer, &g_pGlobal_UpdateManger);
    return slot;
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
    // release() has ended the reading threads already, while the manager was
    // published; this only covers a manager deleted otherwise.
    m_pHttpManager.reset();
}

QUpdateManger* QUpdateManger::instance()
{
    // Network access and request threads belong to the application's thread,
    // where it is built; owned through m_pUpdateInstance, release() deletes it.
    return updateManagerSlot(m_pUpdateInstance).instance([] { return new QUpdateManger; });
}

bool QUpdateManger::isInstance()
{
    return updateManagerSlot(m_pUpdateInstance).existing() != nullptr;
}

void QUpdateManger::release()
{
    updateManagerSlot(m_pUpdateInstance)
        .release(
            [](QUpdateManger& manager) {
                // Replies being read still reach the manager through instance():
                // they finish while it is whole and published.
                manager.m_pHttpManager.reset();
                return true;
            },
            [](QUpdateManger* manager) { delete manager; });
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
