#include "WebApiTrust.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSslConfiguration>

namespace {

struct TrustStore
{
    QMutex mutex;
    QString caFile;
    QList<QSslCertificate> added;
};

TrustStore& trust()
{
    static TrustStore instance;
    return instance;
}

} // namespace

void WebApiTrust::setCaFile(const QString& path)
{
    TrustStore& t = trust();
    QMutexLocker locker(&t.mutex);
    if (path.isEmpty() && t.added.isEmpty()) {
        t.caFile.clear();
        return;
    }
    // The file is read again on every call: a service may have made a new
    // authority under the same name.
    t.caFile = path;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> authorities = configuration.caCertificates();
    if (authorities.isEmpty()) {
        // The system's list loads on demand until a list is set: set it in full.
        authorities = QSslConfiguration::systemCaCertificates();
    }
    for (const QSslCertificate& certificate : qAsConst(t.added)) {
        authorities.removeAll(certificate);
    }
    t.added = path.isEmpty() ? QList<QSslCertificate>() : QSslCertificate::fromPath(path, QSsl::Pem);
    authorities += t.added;
    configuration.setCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

QString WebApiTrust::caFile()
{
    TrustStore& t = trust();
    QMutexLocker locker(&t.mutex);
    return t.caFile;
}

QList<QSslCertificate> WebApiTrust::authorities()
{
    TrustStore& t = trust();
    QMutexLocker locker(&t.mutex);
    return t.added;
}
