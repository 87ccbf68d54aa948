#pragma once

#include "DataHubExport.h"

#include <QList>
#include <QSslCertificate>
#include <QString>

// The certificate authorities the client trusts besides the system's, for a
// service that has an authority of its own (the local service's
// "tls/ca.pem").
//
// Set from the key "caFile" of the web settings file (group "webapi" of
// "webapi.ini"; a relative path is taken from the file's folder) whenever
// WebApiSettings reads a file, or directly. Every HTTPS connection of the
// process trusts them (web requests, downloads, web views): they are added
// to the process's default TLS configuration. Certificate verification itself
// is never turned off. Safe to use from any thread.
class DATAHUB_EXPORT WebApiTrust
{
public:
    // Trusts the authorities of this PEM file and no earlier ones; an empty
    // path trusts none again. Nothing is changed while no file was ever named.
    // A file that is missing, cannot be read or holds no certificate is not
    // used: the call returns false, says why in `error` and problem(), and
    // no added authority is trusted (connections to a service that needs one
    // then fail their certificate check, as they must).
    static bool setCaFile(const QString& path, QString* error = nullptr);
    static QString caFile();
    // Why the last file named could not be used; empty when it was.
    static QString problem();
    // The authorities read from the file (empty when none).
    static QList<QSslCertificate> authorities();

    // Reads the certificates of a PEM file without trusting them; false, with
    // the reason in `error`, when there is none to use.
    static bool readAuthorities(const QString& path, QList<QSslCertificate>* authorities,
                                QString* error);
};
