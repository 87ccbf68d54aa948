/*
 * Runs a small HTTP or HTTPS server on the loopback address that gives canned or computed answers
 * by path and records the requests it gets. Each connection carries one request: bytes gather on
 * the socket until head and body are complete, then the request is recorded, its handler is looked
 * up, and the reply is written at once or after a delay. Replies can honour byte ranges, break off
 * early or stall. For HTTPS a self-signed certificate is made once per process, and clients must
 * be told to trust it, for one configuration or for the process default.
 */
#include "testsupport/qt/HttpTestServer.h"

#include <QFile>
#include <QHostAddress>
#include <QLocale>
#include <QMutexLocker>
#include <QPointer>
#include <QProcess>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

namespace testsupport {

namespace {

// Requests are small in tests; a head beyond this is refused.
constexpr int kMaxHeadBytes = 64 * 1024;
// Bytes received so far live on the socket itself, so they go away with the connection.
const char* const kBufferProperty = "testsupport.buffer";

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 416:
        return "Range Not Satisfiable";
    case 500:
        return "Internal Server Error";
    // Clients act on the number, so a status not listed here still gets a well-formed status line.
    default:
        return "Status";
    }
}

QByteArray httpDate(const QDateTime& time)
{
    // The C locale keeps day and month names English on every machine, and the time is turned to
    // UTC because the text ends in a literal GMT.
    return QLocale::c()
        .toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
        .toLatin1();
}

// "bytes=N-" or "bytes=N-M" -> first and last byte (last -1 when open).
bool parseRange(const QByteArray& value, qint64* first, qint64* last)
{
    const QByteArray text = value.trimmed();
    if (!text.startsWith("bytes=") || text.contains(',')) {
        return false;
    }
    const QByteArray spec = text.mid(6);
    const int dash = spec.indexOf('-');
    // A dash at the start, as in "bytes=-500", is refused like a missing one; send() then answers
    // with the whole body and status 200.
    if (dash <= 0) {
        return false;
    }
    bool ok = false;
    *first = spec.left(dash).toLongLong(&ok);
    if (!ok || *first < 0) {
        return false;
    }
    const QByteArray end = spec.mid(dash + 1);
    if (end.isEmpty()) {
        *last = -1;
        return true;
    }
    *last = end.toLongLong(&ok);
    return ok && *last >= *first;
}

void addHeader(HttpHeaderList& headers, const QByteArray& name, const QByteArray& value)
{
    headers.append(qMakePair(name, value));
}

bool parseHead(const QByteArray& head, HttpRequestRecord* request)
{
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() takes off.
    const QList<QByteArray> lines = head.split('\n');
    if (lines.isEmpty()) {
        return false;
    }
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3) {
        return false;
    }
    request->method = requestLine.at(0);
    request->target = requestLine.at(1);
    // Handlers are found by path alone: for "/a?b=1" the path is "/a", while the target keeps the
    // query.
    const int query = request->target.indexOf('?');
    request->path = query < 0 ? request->target : request->target.left(query);
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty()) {
            continue;
        }
        const int colon = line.indexOf(':');
        // A line without a colon, or with nothing before it, fails the whole head, and the client
        // gets a 400.
        if (colon <= 0) {
            return false;
        }
        addHeader(request->headers, line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    return true;
}

} // namespace

// Names match in any case, and the first of several equal headers wins. An absent header and an
// empty one both return an empty value; hasHeader() tells them apart.
QByteArray HttpRequestRecord::header(const QByteArray& name) const
{
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            return header.second;
        }
    }
    return {};
}

bool HttpRequestRecord::hasHeader(const QByteArray& name) const
{
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

HttpResponse HttpResponse::file(const QByteArray& content, const QDateTime& lastModified)
{
    HttpResponse response;
    response.body = content;
    response.lastModified = lastModified;
    // Lets send() answer a Range header with 206 or 416 instead of the whole content.
    response.ranges = true;
    return response;
}

HttpResponse HttpResponse::redirect(const QByteArray& location, int status)
{
    HttpResponse response;
    response.status = status;
    addHeader(response.headers, "Location", location);
    response.body = "moved";
    return response;
}

HttpResponse HttpResponse::withStatus(int status, const QByteArray& body)
{
    HttpResponse response;
    response.status = status;
    response.body = body;
    return response;
}

// Built for testing timeouts: send() writes the head, then none of the body, and leaves the
// connection open. A HEAD request is still closed as usual.
HttpResponse HttpResponse::stalledFile()
{
    HttpResponse response = file("never sent");
    response.cutAfter = 0;
    response.stall = true;
    return response;
}

HttpTestServer::HttpTestServer(Scheme scheme, QObject* parent)
    : QTcpServer(parent), m_scheme(scheme)
{
    if (m_scheme == Scheme::Https) {
        const TestCertificate& generated = testCertificate();
        m_certificate = generated.certificate;
        m_key = generated.key;
    }
}

HttpTestServer::~HttpTestServer() = default;

// Returns false for HTTPS if no certificate could be made, so a test fails here and not later in a
// handshake. Port 0 lets the system pick a free port, so url() is of use only after this has
// succeeded.
bool HttpTestServer::start()
{
    if (m_scheme == Scheme::Https && (m_certificate.isNull() || m_key.isNull())) {
        return false;
    }
    return listen(QHostAddress::LocalHost, 0);
}

QUrl HttpTestServer::url(const QString& pathAndQuery) const
{
    const QString scheme =
        m_scheme == Scheme::Https ? QStringLiteral("https") : QStringLiteral("http");
    // The path is filled in last, so a percent escape in it, such as "%20", is not taken for a
    // placeholder. It must bring its own leading slash.
    return QUrl(
        QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(serverPort()).arg(pathAndQuery));
}

void HttpTestServer::setResponse(const QByteArray& path, const HttpResponse& response)
{
    // The handler holds its own copy of the response, so later changes to the caller's object have
    // no effect. A second call for the same path replaces the first.
    m_handlers.insert(path, [response](const HttpRequestRecord&) { return response; });
}

void HttpTestServer::setHandler(const QByteArray& path, Handler handler)
{
    m_handlers.insert(path, std::move(handler));
}

QList<HttpRequestRecord> HttpTestServer::requests() const
{
    // The caller gets a copy made under the lock and can walk it while new requests come in.
    QMutexLocker locker(&m_recordMutex);
    return m_requests;
}

QList<HttpRequestRecord> HttpTestServer::requests(const QByteArray& path) const
{
    QList<HttpRequestRecord> matching;
    for (const HttpRequestRecord& request : requests()) {
        if (request.path == path) {
            matching.append(request);
        }
    }
    return matching;
}

int HttpTestServer::getCount(const QByteArray& path) const
{
    int count = 0;
    for (const HttpRequestRecord& request : requests(path)) {
        count += request.method == "GET" ? 1 : 0;
    }
    return count;
}

void HttpTestServer::clearRequests()
{
    QMutexLocker locker(&m_recordMutex);
    m_requests.clear();
}

QSslConfiguration HttpTestServer::trustingConfiguration() const
{
    // Trust is added to a copy of the default configuration, so only requests given this copy
    // accept the server; ScopedSslTrust changes the default itself.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    if (!m_certificate.isNull()) {
        configuration.addCaCertificate(m_certificate);
    }
    return configuration;
}

void HttpTestServer::incomingConnection(qintptr socketDescriptor)
{
    QTcpSocket* socket = nullptr;
    if (m_scheme == Scheme::Https) {
        auto* tls = new QSslSocket(this); // child of the server; deleted when closed
        // Certificate and key must be in place before the handshake starts below.
        tls->setLocalCertificate(m_certificate);
        tls->setPrivateKey(m_key);
        socket = tls;
    } else {
        socket = new QTcpSocket(this); // child of the server; deleted when closed
    }
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        socket->deleteLater();
        return;
    }
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { handleReadable(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (auto* tls = qobject_cast<QSslSocket*>(socket)) {
        // A client that refuses the certificate closes the connection.
        connect(tls, qOverload<const QList<QSslError>&>(&QSslSocket::sslErrors), tls,
                [tls](const QList<QSslError>&) { tls->abort(); });
        // The handshake needs the descriptor set above. From here on readyRead reports decrypted
        // bytes, so handleReadable() serves both schemes alike.
        tls->startServerEncryption();
    }
}

// Runs for every chunk that arrives and looks at the whole buffer again each time, so a request
// may be split anywhere. Nothing is recorded or answered until the head and the announced body are
// both there.
void HttpTestServer::handleReadable(QTcpSocket* socket)
{
    QByteArray buffer = socket->property(kBufferProperty).toByteArray() + socket->readAll();
    socket->setProperty(kBufferProperty, buffer);
    // One answer per connection: bytes that follow the first request are kept in the buffer but
    // not acted on.
    if (socket->property("testsupport.answered").toBool()) {
        return;
    }
    const int headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (buffer.size() > kMaxHeadBytes) {
            socket->abort();
        }
        return;
    }
    HttpRequestRecord request;
    if (!parseHead(buffer.left(headEnd), &request)) {
        socket->setProperty("testsupport.answered", true);
        send(socket, request, HttpResponse::withStatus(400));
        return;
    }
    bool ok = true;
    const QByteArray lengthText = request.header("Content-Length");
    // No Content-Length means no body; one that is not a number, or is negative, gets a 400.
    // Requests refused this way are not recorded.
    const qint64 length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&ok);
    if (!ok || length < 0) {
        socket->setProperty("testsupport.answered", true);
        send(socket, request, HttpResponse::withStatus(400));
        return;
    }
    // The 4 is the blank line that ends the head. With the head's end found at 100 and a length of
    // 20, 124 bytes must have arrived.
    if (buffer.size() - (headEnd + 4) < length) {
        return; // the body is still on its way
    }
    request.body = buffer.mid(headEnd + 4, static_cast<int>(length));
    // Set before answering, because a delayed answer returns to the event loop, where more bytes
    // could otherwise start a second one.
    socket->setProperty("testsupport.answered", true);
    {
        // Recorded before the handler runs, so a client that has its reply will find its request
        // in the list. The lock ends with this block and is not held while the handler runs.
        QMutexLocker locker(&m_recordMutex);
        m_requests.append(request);
    }
    answer(socket, request);
}

void HttpTestServer::answer(QTcpSocket* socket, const HttpRequestRecord& request)
{
    const auto handler = m_handlers.constFind(request.path);
    // An empty handler counts as none and gives a 404.
    const HttpResponse response = handler != m_handlers.constEnd() && handler.value()
                                      ? handler.value()(request)
                                      : HttpResponse::withStatus(404, "not found");
    if (response.delayMs > 0) {
        // The client may hang up during the delay, which deletes the socket; the guard is then
        // null and nothing is sent. If the server goes first, the timer's callback is dropped with
        // it.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(response.delayMs, this, [this, guard, request, response] {
            if (guard) {
                send(guard, request, response);
            }
        });
        return;
    }
    send(socket, request, response);
}

// Takes the response by value because a range request rewrites its status and body.
void HttpTestServer::send(QTcpSocket* socket, const HttpRequestRecord& request,
                          HttpResponse response)
{
    const qint64 fullSize = response.body.size();
    HttpHeaderList headers;
    if (response.ranges && response.status == 200) {
        addHeader(headers, "Accept-Ranges", "bytes");
        qint64 first = 0;
        qint64 last = -1;
        if (request.hasHeader("Range") && parseRange(request.header("Range"), &first, &last)) {
            if (first >= fullSize) {
                response.status = 416;
                addHeader(headers, "Content-Range", "bytes */" + QByteArray::number(fullSize));
                response.body.clear();
            } else {
                if (last < 0 || last >= fullSize) {
                    last = fullSize - 1;
                }
                response.status = 206;
                addHeader(headers, "Content-Range",
                          "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) +
                              '/' + QByteArray::number(fullSize));
                response.body =
                    response.body.mid(static_cast<int>(first), static_cast<int>(last - first + 1));
            }
        }
    }
    if (response.lastModified.isValid()) {
        addHeader(headers, "Last-Modified", httpDate(response.lastModified));
    }
    // Counted after the range is cut out but before cutAfter shortens what is written, so a client
    // can notice that a cut body is incomplete.
    if (response.sendLength) {
        addHeader(headers, "Content-Length", QByteArray::number(response.body.size()));
    }
    addHeader(headers, "Connection", "close");
    headers.append(response.headers);

    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      reasonPhrase(response.status) + "\r\n";
    for (const auto& header : headers) {
        head += header.first + ": " + header.second + "\r\n";
    }
    head += "\r\n";
    socket->write(head);

    if (request.method != "HEAD") {
        // A negative cutAfter means the whole body, and 0 means none of it.
        if (response.cutAfter >= 0) {
            socket->write(response.body.left(static_cast<int>(response.cutAfter)));
            if (response.stall) {
                return; // the connection stays open and silent
            }
        } else {
            socket->write(response.body);
        }
    }
    // Closes only once the written bytes have gone out; the disconnected signal then deletes the
    // socket.
    socket->disconnectFromHost();
}

// Changes the default for the whole process and puts the former one back at the end of the scope.
// Nested objects must therefore end in reverse order.
ScopedSslTrust::ScopedSslTrust(const QSslCertificate& certificate)
    : m_previous(QSslConfiguration::defaultConfiguration())
{
    QSslConfiguration trusting = m_previous;
    trusting.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
}

ScopedSslTrust::~ScopedSslTrust()
{
    QSslConfiguration::setDefaultConfiguration(m_previous);
}

// The first call runs the openssl tool and waits for it; later calls return the same result. A
// failure is kept too: key and certificate then stay null for the rest of the process, and start()
// returns false for HTTPS.
const TestCertificate& testCertificate()
{
    static const TestCertificate generated = [] {
        TestCertificate result;
        QTemporaryDir dir;
        if (!dir.isValid()) {
            return result;
        }
        const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
        const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
        QProcess openssl;
        // The key is written without a pass phrase so it can be read back without one. The
        // alternative name holds the address that url() uses, since clients compare the host with
        // it.
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certPath,
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
        // Also covers a tool that is not installed: waiting for a process that did not start
        // returns false.
        if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit ||
            openssl.exitCode() != 0) {
            return result;
        }
        QFile keyFile(keyPath);
        QFile certFile(certPath);
        if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly)) {
            return result;
        }
        // Both files must be read here, as the temporary directory is removed when the lambda
        // returns.
        result.key = QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
        result.certificate = QSslCertificate(certFile.readAll(), QSsl::Pem);
        return result;
    }();
    return generated;
}

} // namespace testsupport
