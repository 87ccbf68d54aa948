/*
 * Adds certificate authorities from a PEM file to Qt's process-wide default TLS configuration,
 * next to the system's own. One TrustStore, guarded by its mutex, remembers the file, the
 * certificates it gave and the last problem. Setting a file takes the earlier additions out of the
 * default configuration and puts the new ones in; the getters return copies from that store.
 */
#include "WebApiTrust.h"

#include <QDebug>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSslConfiguration>

namespace {

// An authority file is a few certificates; anything much larger is not one.
constexpr qint64 kMaxCaFileBytes = 1024 * 1024;

struct TrustStore
{
    QMutex mutex;
    QString caFile;
    QString problem;
    QList<QSslCertificate> added;
};

TrustStore& trust()
{
    static TrustStore instance;
    return instance;
}

} // namespace

// Returns true only when at least one certificate was parsed; on failure the list is empty and
// error holds the text. Both pointers must be non-null.
bool WebApiTrust::readAuthorities(const QString& path, QList<QSslCertificate>* authorities,
                                  QString* error)
{
    authorities->clear();
    QFile file(path);
    if (!file.exists()) {
        *error = QStringLiteral("the certificate authority file %1 does not exist").arg(path);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("the certificate authority file %1 cannot be read: %2")
                     .arg(path, file.errorString());
        return false;
    }
    // Checked before readAll() so that a huge file is not loaded; exactly 1048576 bytes still
    // pass.
    if (file.size() > kMaxCaFileBytes) {
        *error = QStringLiteral("the certificate authority file %1 is too large").arg(path);
        return false;
    }
    const QList<QSslCertificate> read = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    for (const QSslCertificate& certificate : read) {
        if (!certificate.isNull()) {
            authorities->append(certificate);
        }
    }
    if (authorities->isEmpty()) {
        *error =
            QStringLiteral("the certificate authority file %1 holds no PEM certificate").arg(path);
        return false;
    }
    return true;
}

bool WebApiTrust::setCaFile(const QString& path, QString* error)
{
    TrustStore& t = trust();
    QMutexLocker locker(&t.mutex);
    t.problem.clear();
    // With no file wanted and none added there is nothing to undo, so the default configuration
    // stays untouched.
    if (path.isEmpty() && t.added.isEmpty()) {
        t.caFile.clear();
        return true;
    }
    // The file is read again on every call: a service may have made a new
    // authority under the same name.
    QList<QSslCertificate> fresh;
    // A failed read does not return early: fresh stays empty, so the old additions are still taken
    // out below, and the path is kept for caFile().
    if (!path.isEmpty() && !readAuthorities(path, &fresh, &t.problem)) {
        qWarning().noquote() << "web settings:" << t.problem;
        if (error) {
            *error = t.problem;
        }
    }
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
    t.added = fresh;
    authorities += t.added;
    configuration.setCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return t.problem.isEmpty();
}

QString WebApiTrust::caFile()
{
    TrustStore& t = trust();
    QMutexLocker locker(&t.mutex);
    return t.caFile;
}

QString WebApiTrust::problem()
{
    TrustStore& t = trust();
    QMutexLocker locker(&t.mutex);
    return t.problem;
}

QList<QSslCertificate> WebApiTrust::authorities()
{
    TrustStore& t = trust();
    QMutexLocker locker(&t.mutex);
    return t.added;
}
