#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <QUrl>

#include <functional>

namespace testsupport {

using HttpHeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request as the server received it.
struct HttpRequestRecord
{
    QByteArray method; // "GET", "HEAD", "POST", ...
    QByteArray target; // path and query, as sent
    QByteArray path;   // path without the query
    HttpHeaderList headers;
    QByteArray body;

    // The value of a header (name compared without case); empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
};

// How the server answers a path.
struct HttpResponse
{
    int status = 200;
    HttpHeaderList headers; // sent after the server's own headers
    QByteArray body;
    QDateTime lastModified; // sent as Last-Modified when valid
    bool ranges = false;    // answer "Range: bytes=N-" and "bytes=N-M" with 206 (or 416)
    bool sendLength = true; // false: no Content-Length; the body ends with the connection
    int delayMs = 0;        // wait this long before answering
    qint64 cutAfter = -1;   // >= 0: send only this many body bytes, then ...
    bool stall = false;     // ... keep the connection open without sending more (else close it)

    // A file: 200 with its length and time, HEAD and ranges supported.
    static HttpResponse file(const QByteArray& content, const QDateTime& lastModified = {});
    // A redirection to an absolute or relative location.
    static HttpResponse redirect(const QByteArray& location, int status = 302);
    static HttpResponse withStatus(int status, const QByteArray& body = {});
    // A file whose head is sent and whose body never comes: the connection
    // stays open and silent (a stalled download).
    static HttpResponse stalledFile();
};

// A loopback HTTP/1.1 server for tests, plain or over TLS, on 127.0.0.1 with
// an ephemeral port. It lives in the thread that creates it and serves while
// that thread runs its event loop (a blocking download on the same thread
// runs one). Every connection carries one request and is closed after the
// answer ("Connection: close"). Unknown paths get 404.
//
// HTTPS uses a certificate for 127.0.0.1 generated once per test process.
// The server never weakens the client: a test trusts the certificate by adding
// it as a CA (trustingConfiguration() for one request, ScopedSslTrust for the
// process's default configuration).
class HttpTestServer : public QTcpServer
{
    Q_OBJECT

public:
    enum class Scheme
    {
        Http,
        Https
    };

    explicit HttpTestServer(Scheme scheme = Scheme::Http, QObject* parent = nullptr);
    ~HttpTestServer() override;

    // Listens on 127.0.0.1, port 0. False when that fails.
    bool start();
    // "http://127.0.0.1:<port>" or "https://..." followed by pathAndQuery.
    QUrl url(const QString& pathAndQuery) const;

    using Handler = std::function<HttpResponse(const HttpRequestRecord&)>;

    // The answer for one path (any method; HEAD gets the head only). Replaces
    // what the path had.
    void setResponse(const QByteArray& path, const HttpResponse& response);
    // Computes the answer for one path from each request (for answers that
    // differ by method, header or count). Replaces what the path had.
    void setHandler(const QByteArray& path, Handler handler);

    // Requests received so far, in arrival order (all, or those of one path).
    QList<HttpRequestRecord> requests() const;
    QList<HttpRequestRecord> requests(const QByteArray& path) const;
    // How many GET requests one path received (a download may also send a
    // HEAD first, which does not count).
    int getCount(const QByteArray& path) const;
    void clearRequests();

    // The server's certificate (HTTPS only; null for HTTP).
    QSslCertificate certificate() const { return m_certificate; }
    // The process's default client configuration with this certificate added
    // as a trusted CA, for a request of the test.
    QSslConfiguration trustingConfiguration() const;

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void handleReadable(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const HttpRequestRecord& request);
    void send(QTcpSocket* socket, const HttpRequestRecord& request, HttpResponse response);

    Scheme m_scheme;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QMap<QByteArray, Handler> m_handlers;
    mutable QMutex m_recordMutex;
    QList<HttpRequestRecord> m_requests;
};

// Adds a certificate as a trusted CA to the process's default TLS client
// configuration for the lifetime of the object, and restores the previous
// default afterwards. Lets a test reach an HTTPS test server through code
// that builds its own requests, with verification fully on.
class ScopedSslTrust
{
public:
    explicit ScopedSslTrust(const QSslCertificate& certificate);
    ~ScopedSslTrust();
    ScopedSslTrust(const ScopedSslTrust&) = delete;
    ScopedSslTrust& operator=(const ScopedSslTrust&) = delete;

private:
    QSslConfiguration m_previous;
};

// A key and self-signed certificate for 127.0.0.1 (and "localhost"),
// generated with the openssl tool the first time it is asked for in a
// process. Null objects when generation failed.
struct TestCertificate
{
    QSslCertificate certificate;
    QSslKey key;
};
const TestCertificate& testCertificate();

} // namespace testsupport
