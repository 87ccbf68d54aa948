#include "http/HttpConnection.h"

#include "http/BufferedExchange.h"
#include "net/EventLoop.h"
#include "net/LibraryLog.h"
#include "net/PeerLog.h"
#include "net/WorkerPool.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/String.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <sys/epoll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <vector>

namespace kora::localservice {
namespace {

// The first byte of a TLS connection: a handshake record.
constexpr unsigned char kTlsHandshakeRecord = 0x16;
constexpr std::size_t kReadChunk = 64u << 10;
const std::string kHeadEnd = "\r\n\r\n";
// The listener looks at its connections within this after one closed or
// bytes arrived, so that it lets the closed ones go and weighs what the
// waiting ones hold.
constexpr std::chrono::milliseconds kLetGoWithin(100);

// What a worker's failure is answered with: nothing of the handler's reply
// can be trusted then.
const std::string kInternalError = "HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/plain"
                                   "\r\nContent-Length: 15\r\nConnection: close\r\n\r\n"
                                   "internal error\n";

// How a request's body is delimited, read from its head. Anything that
// leaves two readings of where the body ends (two lengths, a length beside
// chunks, a length that is no number or does not fit one, a coding other
// than chunked) is refused: the bytes after it could be taken for the next
// request.
struct BodyFraming
{
    bool valid = true;
    bool chunked = false;
    std::uint64_t length = 0;
};

BodyFraming bodyFramingOf(const Poco::Net::HTTPRequest& request)
{
    std::vector<std::string> lengths;
    std::vector<std::string> codings;
    for (const auto& field : request) {
        if (Poco::icompare(field.first, Poco::Net::HTTPMessage::CONTENT_LENGTH) == 0) {
            lengths.push_back(field.second);
        } else if (Poco::icompare(field.first, Poco::Net::HTTPMessage::TRANSFER_ENCODING) == 0) {
            codings.push_back(field.second);
        }
    }
    BodyFraming framing;
    if (!codings.empty()) {
        framing.chunked = true;
        framing.valid =
            lengths.empty() && codings.size() == 1
            && Poco::icompare(codings.front(), Poco::Net::HTTPMessage::CHUNKED_TRANSFER_ENCODING)
                   == 0;
        return framing;
    }
    if (lengths.empty()) {
        return framing;
    }
    const std::string& text = lengths.front();
    framing.valid = lengths.size() == 1 && !text.empty();
    for (const char c : text) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (c < '0' || c > '9'
            || framing.length > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
            framing.valid = false;
            break;
        }
        framing.length = framing.length * 10 + digit;
    }
    return framing;
}

} // namespace

HttpConnection::HttpConnection(Poco::Net::StreamSocket socket, HttpShared& shared)
    : m_socket(std::move(socket))
    , m_fd(static_cast<int>(m_socket.impl()->sockfd()))
    , m_shared(shared)
{
    try {
        m_peer = m_socket.peerAddress();
        m_local = m_socket.address();
        m_peerHost = m_peer.host().toString();
        m_socket.setBlocking(false);
        m_socket.setNoDelay(true);
    } catch (const Poco::Exception&) {
        // Gone already: the first read tells.
    }
}

HttpConnection::~HttpConnection()
{
    if (m_ssl) {
        SSL_free(m_ssl);
    }
}

void HttpConnection::start()
{
    const std::shared_ptr<HttpConnection> self = shared_from_this();
    m_interest = EPOLLIN | EPOLLRDHUP;
    m_shared.loop.watch(m_fd, m_interest, [self](std::uint32_t events) { self->onEvents(events); });
    m_shared.loop.wakeAt(deadline());
}

bool HttpConnection::waiting() const
{
    return m_step == Step::Opening || m_step == Step::Handshake || m_step == Step::Head
           || m_step == Step::Body || m_step == Step::Draining;
}

void HttpConnection::enter(Step step)
{
    // What the TLS layer waited for belongs to the step before.
    m_tlsWantsRead = m_tlsWantsWrite = false;
    m_step = step;
    m_stepSince = Clock::now();
    updateInterest();
    // A step may end sooner than the one before (a kept-alive connection
    // after its reply): the loop is to look then.
    m_shared.loop.wakeAt(deadline());
}

void HttpConnection::close()
{
    if (m_step == Step::Closed) {
        return;
    }
    m_step = Step::Closed;
    m_shared.loop.forget(m_fd);
    if (m_ssl) {
        SSL_shutdown(m_ssl); // a close notice when the socket takes it; never waited for
    }
    try {
        m_socket.shutdown();
    } catch (const Poco::Exception&) {
    }
    try {
        m_socket.close();
    } catch (const Poco::Exception&) {
    }
    m_in.clear();
    m_out.clear();
    // The listener lets it go at its next look.
    m_shared.loop.wakeAt(Clock::now() + kLetGoWithin);
}

HttpConnection::Clock::time_point HttpConnection::deadline() const
{
    const HttpLimits& limits = m_shared.limits;
    return (m_step == Step::Opening || m_step == Step::Handshake || m_step == Step::Head
            || m_step == Step::Draining)
               ? m_stepSince + limits.headDeadline
               : m_requestSince + limits.requestDeadline;
}

HttpConnection::Clock::time_point HttpConnection::checkDeadline(Clock::time_point now)
{
    if (m_step == Step::Closed) {
        return Clock::time_point::max();
    }
    if (now > deadline()) {
        close();
        return Clock::time_point::max();
    }
    return deadline();
}

void HttpConnection::updateInterest()
{
    if (m_step == Step::Closed) {
        return;
    }
    std::uint32_t events = 0;
    switch (m_step) {
    case Step::Opening:
    case Step::Head:
    case Step::Body:
    case Step::Draining:
        events = EPOLLIN | EPOLLRDHUP;
        break;
    case Step::Handshake:
    case Step::Replying:
        events = m_step == Step::Replying ? EPOLLOUT : EPOLLIN;
        break;
    case Step::Handling:
    case Step::Closed:
        break;
    }
    if (m_tlsWantsWrite) {
        events |= EPOLLOUT;
    }
    if (m_tlsWantsRead) {
        events |= EPOLLIN;
    }
    if (events != m_interest) {
        m_interest = events;
        m_shared.loop.change(m_fd, events);
    }
}

template <typename Work>
void HttpConnection::guarded(Work&& work)
{
    try {
        work();
    } catch (const std::exception& e) {
        fail(e.what());
    } catch (...) {
        fail("an exception of no known type");
    }
}

void HttpConnection::fail(const char* what)
{
    // Logged once: the connection ends here, so nothing of it fails again.
    m_shared.log.note("web connections failed",
                      "a web connection from " + m_peerHost + " failed: " + what);
    const bool reading = m_step == Step::Head || m_step == Step::Body;
    try {
        if (reading) {
            refuse(400, "Bad Request"); // what it sent could not be read
            return;
        }
    } catch (...) {
    }
    close();
}

void HttpConnection::onEvents(std::uint32_t events)
{
    // Nothing a peer sends may end the loop that serves every connection.
    guarded([&] { step(events); });
}

void HttpConnection::step(std::uint32_t events)
{
    if (m_step == Step::Handling && (events & (EPOLLHUP | EPOLLERR))) {
        close(); // the peer is gone: its reply is dropped when it comes
        return;
    }
    switch (m_step) {
    case Step::Opening:
        sniff();
        break;
    case Step::Handshake:
        handshake();
        break;
    case Step::Head:
    case Step::Body:
        readInput();
        break;
    case Step::Replying:
        writeOutput();
        break;
    case Step::Draining:
        drain();
        break;
    case Step::Handling:
    case Step::Closed:
        break;
    }
    if (waiting() && !m_in.empty()) {
        // What the waiting peers hold together is weighed at the listener's
        // next look.
        m_shared.loop.wakeAt(Clock::now() + kLetGoWithin);
    }
}

void HttpConnection::sniff()
{
    unsigned char first = 0;
    const ssize_t n = ::recv(m_fd, &first, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return;
    }
    if (n <= 0) {
        close();
        return;
    }
    if (m_shared.tls && first == kTlsHandshakeRecord) {
        m_ssl = SSL_new(m_shared.tls);
        if (!m_ssl || SSL_set_fd(m_ssl, m_fd) != 1) {
            close();
            return;
        }
        SSL_set_mode(m_ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        SSL_set_accept_state(m_ssl);
        m_step = Step::Handshake; // the handshake shares the head's deadline
        handshake();
        return;
    }
    enter(Step::Head);
    readInput();
}

void HttpConnection::handshake()
{
    ERR_clear_error();
    const int result = SSL_do_handshake(m_ssl);
    if (result == 1) {
        m_tlsWantsRead = m_tlsWantsWrite = false;
        m_step = Step::Head;
        updateInterest();
        readInput();
        return;
    }
    if (tlsResult(result) < 0) {
        close();
        return;
    }
    updateInterest();
}

long HttpConnection::tlsResult(int result)
{
    if (result > 0) {
        m_tlsWantsRead = m_tlsWantsWrite = false;
        return result;
    }
    switch (SSL_get_error(m_ssl, result)) {
    case SSL_ERROR_WANT_READ:
        m_tlsWantsRead = true;
        return 0;
    case SSL_ERROR_WANT_WRITE:
        m_tlsWantsWrite = true;
        return 0;
    default:
        ERR_clear_error();
        return -1;
    }
}

long HttpConnection::receive(char* data, std::size_t size)
{
    if (m_ssl) {
        ERR_clear_error();
        m_tlsWantsRead = m_tlsWantsWrite = false;
        return tlsResult(SSL_read(m_ssl, data, static_cast<int>(size)));
    }
    const ssize_t n = ::recv(m_fd, data, size, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return 0;
    }
    return n > 0 ? n : -1;
}

long HttpConnection::transmit(const char* data, std::size_t size)
{
    if (m_ssl) {
        ERR_clear_error();
        m_tlsWantsRead = m_tlsWantsWrite = false;
        return tlsResult(SSL_write(m_ssl, data, static_cast<int>(size)));
    }
    const ssize_t n = ::send(m_fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return 0;
    }
    return n > 0 ? n : -1;
}

void HttpConnection::readInput()
{
    for (;;) {
        const std::size_t held = m_in.size();
        const Step before = m_step;
        const Fill fill = fillInput();
        if (fill == Fill::Ended) {
            return;
        }
        takeRequest();
        // Stopped for want of room, not of bytes: what was taken made room
        // for more. Over TLS the rest may already wait, decrypted, inside
        // the TLS layer, where no readiness of the socket tells of it.
        const bool reading = m_step == Step::Head || m_step == Step::Body;
        const bool moved = m_step != before || m_in.size() < held;
        if (fill != Fill::Full || !reading || !moved) {
            break;
        }
    }
    updateInterest();
}

HttpConnection::Fill HttpConnection::fillInput()
{
    // Never more than what the request still may need: a head, then the
    // body of the announced length (the bytes after it wait in the socket),
    // or of a chunked body a window that holds the longest line it may have.
    const HttpLimits& limits = m_shared.limits;
    const std::size_t chunkWindow = std::max(kReadChunk, limits.maxHeadBytes + 2);
    char chunk[kReadChunk];
    for (;;) {
        std::size_t room = 0;
        if (m_step == Step::Head) {
            room = m_in.size() <= limits.maxHeadBytes
                       ? limits.maxHeadBytes + kHeadEnd.size() - m_in.size()
                       : 0;
        } else if (m_chunked) {
            room = m_in.size() < chunkWindow ? chunkWindow - m_in.size() : 0; // decoded as it comes
        } else {
            room = m_bodyLength > m_in.size() ? m_bodyLength - m_in.size() : 0;
        }
        if (room == 0) {
            return Fill::Full;
        }
        const long n = receive(chunk, std::min(room, sizeof chunk));
        if (n < 0) {
            // The peer is done sending (or gone): a request that came whole
            // before is still answered, then the connection ends.
            m_closeAfterReply = true;
            takeRequest();
            if (m_step == Step::Head || m_step == Step::Body) {
                close();
            }
            return Fill::Ended;
        }
        if (n == 0) {
            return Fill::Drained;
        }
        m_in.append(chunk, static_cast<std::size_t>(n));
    }
}

void HttpConnection::takeRequest()
{
    const HttpLimits& limits = m_shared.limits;
    if (m_step == Step::Head) {
        const std::size_t end = m_in.find(kHeadEnd);
        if (end == std::string::npos ? m_in.size() > limits.maxHeadBytes
                                     : end > limits.maxHeadBytes) {
            refuse(431, "Request Header Fields Too Large");
            return;
        }
        if (end == std::string::npos) {
            return;
        }
        m_head = m_in.substr(0, end + kHeadEnd.size());
        m_in.erase(0, end + kHeadEnd.size());
        m_requestSince = Clock::now();
        Poco::Net::HTTPRequest request;
        try {
            std::istringstream in(m_head);
            request.read(in);
        } catch (const Poco::Exception&) {
            refuse(400, "Bad Request");
            return;
        }
        const BodyFraming framing = bodyFramingOf(request);
        if (!framing.valid) {
            refuse(400, "Bad Request");
            return;
        }
        m_chunked = framing.chunked;
        m_chunkedBody.clear();
        m_chunkLeft = 0;
        m_chunkEndDue = m_lastChunkSeen = false;
        m_trailerBytes = 0;
        const std::uint64_t length = framing.length;
        m_headOnly = request.getMethod() == Poco::Net::HTTPRequest::HTTP_HEAD;
        m_keepAlive = request.getKeepAlive();
        // A body above the limit is not read: the handler refuses it by its
        // announced length, and the connection ends after the reply.
        const std::size_t limit =
            limits.bodyLimit ? limits.bodyLimit(request.getURI()) : limits.maxBodyBytes;
        m_bodyLimit = limit;
        m_bodySkipped = !m_chunked && length > limit;
        m_bodyLength = m_bodySkipped || m_chunked ? 0 : static_cast<std::size_t>(length);
        if ((m_bodyLength > 0 || m_chunked) && request.getExpectContinue()) {
            static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            transmit(kContinue.data(), kContinue.size());
        }
        m_step = Step::Body;
        m_stepSince = Clock::now();
    }
    if (m_step == Step::Body && m_chunked) {
        if (takeChunks()) {
            dispatch(std::move(m_chunkedBody));
        }
        return;
    }
    if (m_step == Step::Body && m_in.size() >= m_bodyLength) {
        std::string body = m_in.substr(0, m_bodyLength);
        m_in.erase(0, m_bodyLength);
        dispatch(std::move(body));
    }
}

void HttpConnection::drain()
{
    char chunk[kReadChunk];
    for (;;) {
        const long n = receive(chunk, sizeof chunk);
        if (n < 0) {
            close();
            return;
        }
        if (n == 0) {
            updateInterest();
            return;
        }
    }
}

bool HttpConnection::takeChunks()
{
    for (;;) {
        if (m_chunkLeft > 0) {
            const std::size_t take = std::min(m_chunkLeft, m_in.size());
            m_chunkedBody.append(m_in, 0, take);
            m_in.erase(0, take);
            m_chunkLeft -= take;
            if (m_chunkLeft > 0) {
                return false;
            }
            m_chunkEndDue = true;
        }
        if (m_chunkEndDue) {
            if (m_in.size() < 2) {
                return false;
            }
            if (m_in.compare(0, 2, "\r\n") != 0) {
                refuse(400, "Bad Request");
                return false;
            }
            m_in.erase(0, 2);
            m_chunkEndDue = false;
        }
        const std::size_t end = m_in.find("\r\n");
        if (end == std::string::npos) {
            // A chunk-size or trailer line longer than a head may be: the
            // read window holds one that long and its line end.
            if (m_in.size() > m_shared.limits.maxHeadBytes) {
                refuse(400, "Bad Request");
            }
            return false;
        }
        const std::string line = m_in.substr(0, end);
        m_in.erase(0, end + 2);
        if (m_lastChunkSeen) {
            if (line.empty()) {
                return true; // the end of the trailer
            }
            // The trailer is a head after the body: no longer than one.
            m_trailerBytes += end + 2;
            if (m_trailerBytes > m_shared.limits.maxHeadBytes) {
                refuse(400, "Bad Request");
                return false;
            }
            continue;
        }
        std::size_t size = 0;
        std::size_t digits = 0;
        for (; digits < line.size() && std::isxdigit(static_cast<unsigned char>(line[digits]));
             ++digits) {
            if (size > (m_bodyLimit >> 4)) {
                size = std::numeric_limits<std::size_t>::max(); // beyond the limit
                break;
            }
            size = size * 16 + static_cast<std::size_t>(std::stoi(line.substr(digits, 1), nullptr, 16));
        }
        // After the size only an extension may follow (";name=value").
        const std::size_t after = line.find_first_not_of("0123456789abcdefABCDEF");
        const std::size_t rest =
            after == std::string::npos ? after : line.find_first_not_of(" \t", after);
        if (digits == 0 || (rest != std::string::npos && line[rest] != ';')) {
            refuse(400, "Bad Request");
            return false;
        }
        if (size > m_bodyLimit || m_chunkedBody.size() + size > m_bodyLimit) {
            refuse(413, "Request Entity Too Large");
            return false;
        }
        if (size == 0) {
            m_lastChunkSeen = true;
        }
        m_chunkLeft = size;
    }
}

void HttpConnection::dispatch(std::string body)
{
    enter(Step::Handling);
    const std::shared_ptr<HttpConnection> self = shared_from_this();
    const bool keepAlive = m_keepAlive && !m_bodySkipped;
    m_shared.workers.run([self, body = std::move(body), keepAlive, head = m_head,
                          headOnly = m_headOnly]() mutable {
        // What a library writes meanwhile is summarised with the peers' lines.
        const LibraryLinesTo libraryLines(self->m_shared.log);
        std::string bytes;
        bool keep = keepAlive;
        std::optional<std::string> failure;
        try {
            BufferedResponse response;
            BufferedRequest request(head, std::move(body), self->m_peer, self->m_local,
                                    self->m_shared.params, response, self->m_ssl != nullptr);
            response.setVersion(request.getVersion());
            response.setKeepAlive(keepAlive);
            self->m_shared.handler(request, response);
            bytes = response.bytes(headOnly);
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = "an exception of no known type";
        }
        if (failure) {
            // Whatever the handler had written is dropped with it.
            self->m_shared.log.note("web requests failed", "a web request from " +
                                                               self->m_peerHost + " failed: " +
                                                               *failure);
            bytes = kInternalError;
            keep = false;
        }
        self->m_shared.loop.post([self, bytes = std::move(bytes), keep]() mutable {
            self->guarded([&] { self->replyReady(std::move(bytes), keep); });
        });
    });
}

void HttpConnection::refuse(int status, const std::string& reason)
{
    m_closeAfterReply = true;
    std::ostringstream reply;
    reply << "HTTP/1.1 " << status << ' ' << reason
          << "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    m_requestSince = Clock::now();
    replyReady(reply.str(), false);
}

void HttpConnection::replyReady(std::string bytes, bool keepAlive)
{
    if (m_step == Step::Closed) {
        return; // past its deadline, or the listener stopped
    }
    m_out = std::move(bytes);
    m_outSent = 0;
    m_closeAfterReply = m_closeAfterReply || !keepAlive;
    enter(Step::Replying);
    writeOutput();
}

void HttpConnection::writeOutput()
{
    while (m_outSent < m_out.size()) {
        const long n = transmit(m_out.data() + m_outSent, m_out.size() - m_outSent);
        if (n < 0) {
            close();
            return;
        }
        if (n == 0) {
            updateInterest();
            return;
        }
        m_outSent += static_cast<std::size_t>(n);
    }
    m_out.clear();
    m_outSent = 0;
    if (m_closeAfterReply) {
        if (m_ssl) {
            SSL_shutdown(m_ssl);
        }
        ::shutdown(m_fd, SHUT_WR);
        m_in.clear();
        enter(Step::Draining);
        drain();
        return;
    }
    // The next request on this connection; its bytes may be here already.
    m_head.clear();
    enter(Step::Head);
    takeRequest();
    if (m_step == Step::Head || m_step == Step::Body) {
        readInput();
    }
}

} // namespace kora::localservice
