#pragma once

// One connection of an HTTP listener, driven by the listener's event loop:
// it tells TLS from plain HTTP by the first byte, completes the TLS
// handshake, reads a request's head and body as they come, and only then
// hands the whole request to a worker; the reply is written back by the
// loop. So a peer that trickles its bytes holds a socket and its buffers,
// never a worker. Every step has a deadline (see HttpLimits).
//
// Everything but the worker's run happens on the loop's thread.

#include "http/HttpListener.h"

#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/StreamSocket.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace kora::localservice {

class EventLoop;
class WorkerPool;

// What the connections of one listener share; outlives them.
struct HttpShared
{
    EventLoop& loop;
    WorkerPool& workers;
    const HttpListener::Handler& handler;
    const HttpLimits& limits;
    const Poco::Net::HTTPServerParams& params;
    SSL_CTX* tls; // null: plain HTTP only
    PeerLog& log; // the lines its peers cause (summarised)
};

class HttpConnection : public std::enable_shared_from_this<HttpConnection>
{
public:
    using Clock = std::chrono::steady_clock;

    HttpConnection(Poco::Net::StreamSocket socket, HttpShared& shared);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    void start();
    void close();
    // Closes the connection when its current step is past its deadline.
    // Returns when it is to be looked at next (max() once closed).
    Clock::time_point checkDeadline(Clock::time_point now);

    // Not handed to a worker: opening, in its handshake, or reading a
    // request (an idle kept-alive connection included).
    bool waiting() const;
    bool closed() const { return m_step == Step::Closed; }
    // Since when it waits in its current step.
    Clock::time_point stepSince() const { return m_stepSince; }
    std::size_t bufferedBytes() const { return m_in.size(); }
    // The peer's host (without the port).
    const std::string& peerHost() const { return m_peerHost; }

private:
    // Draining: the reply is sent and the connection ends; what the peer
    // still sends is read and dropped until it closes, so that the reply is
    // not lost to a reset.
    enum class Step { Opening, Handshake, Head, Body, Handling, Replying, Draining, Closed };

    void onEvents(std::uint32_t events);
    void step(std::uint32_t events);
    // Runs a step of the connection; an exception it throws ends the
    // connection (answered 400 while its request is read), never the loop.
    template <typename Work> void guarded(Work&& work);
    void fail(const char* what);
    void sniff();
    void handshake();
    // Reads what the request still needs and takes it, until the socket
    // (and the TLS layer) has nothing more or the request is whole.
    void readInput();
    enum class Fill { Full, Drained, Ended };
    // One pass of reading: until the request's window is full, the socket
    // has nothing more now, or the peer's side has ended (the connection
    // then replies or is closed).
    Fill fillInput();
    void takeRequest();
    // Decodes what came of a chunked body; true once it is whole, false when
    // more must come or it was refused (the connection then replies or ends).
    bool takeChunks();
    void dispatch(std::string body);
    void replyReady(std::string bytes, bool keepAlive);
    void writeOutput();
    void drain();
    // A reply made here, without a worker; the connection closes after it.
    void refuse(int status, const std::string& reason);
    void enter(Step step);
    // When the current step ends at the latest.
    Clock::time_point deadline() const;
    void updateInterest();
    // >0: bytes moved; 0: not now; <0: the connection is over.
    long receive(char* data, std::size_t size);
    long transmit(const char* data, std::size_t size);
    long tlsResult(int result);

    Poco::Net::StreamSocket m_socket;
    const int m_fd;
    HttpShared& m_shared;
    Poco::Net::SocketAddress m_peer;
    Poco::Net::SocketAddress m_local;
    std::string m_peerHost;
    SSL* m_ssl = nullptr;
    bool m_tlsWantsWrite = false; // the TLS layer waits for the socket to take bytes
    bool m_tlsWantsRead = false;

    Step m_step = Step::Opening;
    Clock::time_point m_stepSince = Clock::now();
    Clock::time_point m_requestSince = Clock::now();
    std::uint32_t m_interest = 0;

    std::string m_in;   // received, not yet taken
    std::string m_head; // the request waiting for its body
    std::size_t m_bodyLength = 0;
    std::size_t m_bodyLimit = 0;
    // A body sent in chunks: what has come of it, and where the decoding is.
    bool m_chunked = false;
    std::string m_chunkedBody;
    std::size_t m_chunkLeft = 0;
    bool m_chunkEndDue = false;  // the CRLF after a chunk's data
    bool m_lastChunkSeen = false; // reading the trailer
    std::size_t m_trailerBytes = 0;
    bool m_bodySkipped = false; // larger than the limit: handed over without it
    bool m_headOnly = false;    // a HEAD request
    bool m_keepAlive = false;

    std::string m_out;
    std::size_t m_outSent = 0;
    bool m_closeAfterReply = false;
};

} // namespace kora::localservice
