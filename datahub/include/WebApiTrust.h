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
    static void setCaFile(const QString& path);
    static QString caFile();
    // The authorities read from the file (empty when none).
    static QList<QSslCertificate> authorities();
};
