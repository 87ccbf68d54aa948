/*
 * Keeps one TCP connection to a server, sends framed packets over it and passes queued incoming
 * frames to a dispatcher. A receive thread supplied by the caller, a process thread and a
 * reconnect thread run beside the callers; m_socketMutex guards the shared socket, and a sender
 * works on its own shared copy of it. A failed send raises m_error, and reconnectPass then
 * replaces the socket unless m_closedByUser is set. The close epoch cancels a connect overtaken by
 * a close, and login numbers keep a replaced login off a newer connection. attach must come before
 * ProcessPacket can deliver anything.
 */
#include "transport/CKoraSocket.h"

#include "IKoraCallBackNotify.h"
#include "dispatch/ImDispatcher.h"
#include "dispatch/ShowResponseDispatcher.h"
#include "log/SdkLogger.h"
#include "transport/FrameText.h"

#include <Poco/Exception.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Timespan.h>
#include <google/protobuf/message_lite.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/socket.h>
#include <system_error>

namespace kora {
namespace {

constexpr int kSocketBufferSize = 0x28000;

// Poco::Timespan counts microseconds, so 1500 ms becomes 1500000. The cast comes before the
// multiplication because an int would overflow from 2147484 ms upwards.
Poco::Timespan millis(int ms)
{
    return Poco::Timespan(static_cast<Poco::Timespan::TimeDiff>(ms) * 1000);
}

// The monotonic clock to the kernel's tick (a few milliseconds), which is
// all a send limit of seconds needs: reading it costs a frame far less than
// the exact clock, which on a virtual machine is one of the dearer steps of
// a send.
std::chrono::steady_clock::time_point coarseNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec)));
}

// A timed-out socket call may arrive as Poco's own exception type or as a plain error code, so
// both forms are tested. POSIX allows EAGAIN and EWOULDBLOCK to differ, hence the two names.
bool isTimeout(const Poco::Exception& e)
{
    return dynamic_cast<const Poco::TimeoutException*>(&e) != nullptr || e.code() == EAGAIN ||
           e.code() == EWOULDBLOCK;
}

void shutdownQuietly(Poco::Net::StreamSocket& socket)
{
    try {
        socket.shutdown();
    } catch (...) {
        // Not connected any more: nothing to end.
    }
}

} // namespace

// Uses the exception's own code if it has one. A code of 0 means it carries none, and the calling
// thread's errno is taken instead.
int socketErrorCode(int exceptionCode)
{
    return exceptionCode != 0 ? exceptionCode : errno;
}

CKoraSocket::CKoraSocket(const char* name) : m_name(name) {}

CKoraSocket::~CKoraSocket()
{
    // The threads must be ended before the members go: destroying a std::thread that is still
    // joinable terminates the process.
    Stop();
}

CKoraSocket::Current CKoraSocket::current() const
{
    // Socket, generation and login are copied under one lock, so they belong to the same
    // connection. The shared pointer in the copy keeps the socket object alive after m_socket is
    // replaced.
    std::lock_guard<std::mutex> lock(m_socketMutex);
    return Current{m_socket, m_generation, m_login};
}

void CKoraSocket::SetIp(const std::string& ip)
{
    std::lock_guard<std::mutex> lock(m_addressMutex);
    m_ip = ip;
}

std::string CKoraSocket::GetIp() const
{
    std::lock_guard<std::mutex> lock(m_addressMutex);
    return m_ip;
}

void CKoraSocket::SetPort(std::uint16_t port)
{
    std::lock_guard<std::mutex> lock(m_addressMutex);
    m_port = port;
}

std::uint16_t CKoraSocket::GetPort() const
{
    std::lock_guard<std::mutex> lock(m_addressMutex);
    return m_port;
}

int CKoraSocket::Connect()
{
    return connect(nullptr, 0);
}

int CKoraSocket::connectForLogin(std::uint64_t login)
{
    return connect(nullptr, login);
}

namespace {
// Serialises "reconnected, is the partner up?" of both connections.
std::mutex& recoveryMutex()
{
    static std::mutex* mutex = new std::mutex; // used by threads running at exit
    return *mutex;
}
} // namespace

// Opens the connection in three steps: note the close epoch, connect without holding a lock, then
// install the socket if nothing has changed meanwhile. Returns 1 when a connection exists, even
// one made by another thread, and 0 otherwise. A non-null recovered marks a call from the
// reconnect thread, which keeps the stored login and also learns whether the partner is up.
int CKoraSocket::connect(bool* recovered, std::uint64_t login)
{
    std::uint64_t epoch = 0;
    {
        std::lock_guard<std::mutex> lock(m_socketMutex);
        if (m_socket) {
            return 1;
        }
        // Compared again after connecting. If the epoch is 4 here and Close raises it to 5
        // meanwhile, the new socket is dropped instead of installed.
        epoch = m_closeEpoch;
    }
    std::string ip;
    std::uint16_t port = 0;
    {
        std::lock_guard<std::mutex> lock(m_addressMutex);
        ip = m_ip;
        port = m_port;
    }

    // Local until it is installed below, so the slow connect holds up neither Close nor a sender.
    // On an early return the last reference goes and the socket is closed.
    auto socket = std::make_shared<Poco::Net::StreamSocket>();
    try {
        // The address is built inside the try, so an address Poco rejects is reported like a
        // failed connect.
        socket->connect(Poco::Net::SocketAddress(ip, port), millis(SocketTimeouts::kConnectMs));
        socket->setReceiveBufferSize(kSocketBufferSize);
        socket->setSendBufferSize(kSocketBufferSize);
        socket->setSendTimeout(millis(SocketTimeouts::kSendSliceMs));
        socket->setReceiveTimeout(millis(SocketTimeouts::kReceiveMs));
    } catch (const Poco::Exception& e) {
        const int code = socketErrorCode(e.code());
        char text[1024];
        std::snprintf(text, sizeof text, "connect server failed! ip:%s,port:%d. error msg:%s",
                      ip.c_str(), static_cast<int>(port), e.displayText().c_str());
        SdkLogger::Error(text);
        m_notify.call([&](IKoraCallBackNotify& n) {
            n.OnSocketError(code, text, static_cast<int>(std::strlen(text)));
        });
        return 0;
    }

    {
        std::unique_lock<std::mutex> recovery;
        // Held while this side is marked connected and the partner is looked at. When both
        // connections come back together, the first finds its partner still down and the second
        // finds it up, so the recovery is reported once and not twice. It is taken before
        // m_socketMutex, and that order must stay.
        if (recovered != nullptr) {
            recovery = std::unique_lock<std::mutex>(recoveryMutex());
        }
        std::lock_guard<std::mutex> lock(m_socketMutex);
        if (m_closeEpoch != epoch) {
            // Closed while connecting: the connection was not wanted any more.
            return 0;
        }
        if (m_socket) {
            return 1; // another thread connected first
        }
        if (recovered == nullptr) {
            // The answer of a replaced login opens nothing for the newer one.
            if (!isCurrentLogin(login)) {
                return 0;
            }
            // Login 0 means the caller named none, so the connection is put under the login
            // current now. closeForLogin and armReconnect compare against this value later.
            m_login = login != 0 ? login : currentLogin();
        }
        m_socket = socket;
        ++m_generation;
        // Refreshed before m_connected turns true, so a thread that sees the new connection does
        // not find the time left by the old one.
        m_lastHeardMs = steadyMilliseconds();
        m_connected = true;
        if (recovered != nullptr) {
            m_error = false;
            m_closedByUser = false;
            CKoraSocket* partner = m_partner.load();
            *recovered = partner != nullptr && partner->isConnected();
        }
    }
    wake();
    return 1;
}

void CKoraSocket::Close()
{
    closeForLogin(0);
}

// Login 0 closes unconditionally. Otherwise the login must be both the one the connection was
// opened for and the current one, or nothing changes and false is returned. True does not mean
// that a socket was open.
bool CKoraSocket::closeForLogin(std::uint64_t login)
{
    SocketPtr socket;
    {
        std::lock_guard<std::mutex> lock(m_socketMutex);
        // A login that has been replaced closes nothing: not the newer one's
        // connection, nor (by a new close epoch) its connect under way.
        if (login != 0 && (login != m_login || !isCurrentLogin(login))) {
            return false;
        }
        m_connected = false;
        m_closedByUser = true;
        m_error = false;
        socket = std::move(m_socket);
        m_socket.reset();
        ++m_generation;
        // Raised even if there was no socket, because a connect may be under way that has not
        // installed one yet.
        ++m_closeEpoch;
    }
    // A thread blocked on the socket wakes up and fails on its own copy; the
    // descriptor is closed when the last holder lets go of it.
    if (socket) {
        shutdownQuietly(*socket);
    }
    return true;
}

// Takes a broken socket out of use and asks for a reconnect. Only the caller whose socket is still
// the installed one gets true, so a thread that notices the failure late cannot tear down the
// replacement. The close epoch stays, as this is not a wanted close.
bool CKoraSocket::retire(const SocketPtr& socket)
{
    {
        std::lock_guard<std::mutex> lock(m_socketMutex);
        if (!socket || m_socket != socket) {
            return false;
        }
        m_socket.reset();
        ++m_generation;
        m_connected = false;
        m_error = true;
    }
    // Done after the lock is released; the caller's pointer keeps the socket alive although
    // m_socket has let go of it.
    shutdownQuietly(*socket);
    return true;
}

// Allows reconnecting again after a Close. Without a socket m_error becomes true and the next
// reconnectPass connects; with one there is nothing to repair. A nonzero login that does not own
// the connection changes nothing.
void CKoraSocket::armReconnect(std::uint64_t login)
{
    std::lock_guard<std::mutex> lock(m_socketMutex);
    if (login != 0 && login != m_login) {
        return;
    }
    m_closedByUser = false;
    m_error = !m_socket;
}

// Sends one complete frame, header included, and returns 1 once its last byte is handed to the
// socket, else 0. A frame with a wrong header or length is refused before logging and without a
// socket error callback.
int CKoraSocket::Send(const char* frame, std::uint32_t size)
{
    if (frame == nullptr) {
        return 0;
    }
    const SocketPtr socket = current().socket;
    if (!socket || size < kHeaderSize) {
        return 0;
    }
    const PacketHeader header = readHeader(frame);
    // The length is added up in 64 bits: a bodyLength near 4294967295 would wrap in 32 bits and
    // could match a small size.
    if (header.magic[0] != 'K' || header.magic[1] != 'R' ||
        static_cast<std::uint64_t>(size) != kHeaderSize + std::uint64_t{header.bodyLength}) {
        return 0;
    }

    const FrameText text("send", header);
    if (!isKeepAliveCommand(header.commandId)) {
        SdkLogger::Debug(text.view());
    }
    m_notify.call([&](IKoraCallBackNotify& n) { n.OnLog(0, text.text); });

    std::string error;
    int errorCode = 0;
    {
        // Keeps frames whole: without it, the partial writes of two threads could mix on the
        // stream. The time limit starts after the lock is obtained, so waiting for another sender
        // does not count.
        std::lock_guard<std::mutex> lock(m_sendMutex);
        // The whole frame must be out within the send limit: a peer that
        // reads slowly or not at all cannot hold this thread (and the send
        // mutex) for longer.
        const auto deadline = coarseNow() + std::chrono::milliseconds(SocketTimeouts::kSendMs);
        std::uint32_t sent = 0;
        int timeouts = 0;
        while (sent < size) {
            try {
                if (coarseNow() >= deadline) {
                    // Thrown inside the try so that the handler below ends the loop: it is a
                    // timeout, but the deadline has passed, so it is not retried.
                    throw Poco::TimeoutException("frame not sent within the send time limit");
                }
                // A call may take part of the frame: if 60 of 100 bytes go out, the next one sends
                // 40 from offset 60. MSG_NOSIGNAL turns a write to a closed peer into an error
                // instead of a SIGPIPE, which by default ends the process.
                const int n =
                    socket->sendBytes(frame + sent, static_cast<int>(size - sent), MSG_NOSIGNAL);
                if (n > 0) {
                    sent += static_cast<std::uint32_t>(n);
                }
                // Only timeouts in a row count. Three are retried and the fourth gives up, even
                // before the deadline.
                timeouts = 0;
            } catch (const Poco::Exception& e) {
                if (e.code() == EINTR) {
                    continue;
                }
                if (isTimeout(e) && ++timeouts <= 3 && coarseNow() < deadline) {
                    continue;
                }
                error = e.displayText();
                errorCode = socketErrorCode(e.code());
                break;
            }
        }
    }
    if (error.empty()) {
        return 1;
    }

    {
        std::lock_guard<std::mutex> lock(m_socketMutex);
        if (m_socket == socket) {
            m_error = true; // a failure of a replaced socket says nothing of the new one
        }
    }
    SdkLogger::Error(error);
    m_notify.call([&](IKoraCallBackNotify& n) {
        n.OnSocketError(errorCode, error.c_str(), static_cast<int>(error.size()));
    });
    return 0;
}

// Builds both dispatchers before taking the lock and swaps them in together, so ProcessPacket
// never picks up one old and one new. Replaced ones live on until a ProcessPacket still using them
// returns.
int CKoraSocket::attach(CKoraSocket* partner, IKoraCallBackNotify* notify)
{
    if (partner == nullptr || notify == nullptr) {
        return 0;
    }
    setPartner(partner);
    m_notify.set(notify);
    auto im = std::make_shared<const dispatch::ImDispatcher>(m_notify, *this);
    auto show = std::make_shared<const dispatch::ShowResponseDispatcher>(m_notify, *this);
    std::lock_guard<std::mutex> lock(m_dispatchMutex);
    m_imDispatcher = std::move(im);
    m_showDispatcher = std::move(show);
    return 1;
}

// Routes a frame by its command id: room commands go to the show dispatcher, others to the other
// one. No size is passed, so the caller must guarantee a complete header. Returns 0 if attach has
// not yet supplied the dispatcher.
int CKoraSocket::ProcessPacket(const char* frame, std::uint64_t login)
{
    if (frame == nullptr) {
        return 0;
    }
    // The decoders are taken out under the lock and run without it: Init may
    // replace them meanwhile, and no callback runs with a library lock held.
    std::shared_ptr<const dispatch::ImDispatcher> im;
    std::shared_ptr<const dispatch::ShowResponseDispatcher> show;
    {
        std::lock_guard<std::mutex> lock(m_dispatchMutex);
        im = m_imDispatcher;
        show = m_showDispatcher;
    }
    if (isRoomCommand(readHeader(frame).commandId)) {
        return show ? show->Process(frame, login) : 0;
    }
    return im ? im->Process(frame, login) : 0;
}

// Returns the sequence number of the sent frame, or 0 if the message is incomplete, too large or
// not sent.
std::uint32_t CKoraSocket::sendOwnMessage(std::uint16_t commandId,
                                          const google::protobuf::MessageLite& message)
{
    constexpr std::size_t kFrameCapacity = 1024;
    if (!message.IsInitialized()) {
        return 0;
    }
    std::string body;
    // Header and body must share the 1024-byte stack buffer, so the limit is what the header
    // leaves; this check is what keeps the memcpy below in bounds.
    if (!message.SerializeToString(&body) || body.size() > kFrameCapacity - kHeaderSize) {
        return 0;
    }
    char frame[kFrameCapacity] = {};
    auto* header = reinterpret_cast<PacketHeader*>(frame);
    m_packetBuilder.MakeHeader(header, static_cast<std::uint32_t>(body.size()), commandId,
                               FrameKind::Request);
    std::memcpy(frame + kHeaderSize, body.data(), body.size());
    const std::uint32_t sequence = header->sequence;
    return Send(frame, kHeaderSize + static_cast<std::uint32_t>(body.size())) == 1 ? sequence : 0;
}

int CKoraSocket::startThreads(void (*receiveThread)(void*), const char* startedText)
{
    std::lock_guard<std::mutex> lock(m_threadMutex);
    // The exchange reads and sets the flag in one step, so a second start finds it true and
    // reports success without creating more threads.
    if (m_running.exchange(true)) {
        return 1;
    }
    // A stop before this start no longer holds for the new threads' pushes.
    m_packetQueue.reopen();
    try {
        m_receiveThread = std::thread(receiveThread, this);
        m_processThread = std::thread(&CKoraSocket::ProcessThread, this);
        m_reconnectThread = std::thread(&CKoraSocket::ReconnectThread, this);
    } catch (const std::system_error& e) {
        SdkLogger::Error(e.what());
        return 0;
    }
    SdkLogger::Information(startedText);
    return 1;
}

int CKoraSocket::StartKeepAlive()
{
    std::lock_guard<std::mutex> lock(m_threadMutex);
    if (m_keepAliveRunning.exchange(true)) {
        return 1;
    }
    try {
        m_keepAliveThread = std::thread([this] { keepAliveLoop(); });
    } catch (const std::system_error& e) {
        SdkLogger::Error(e.what());
        return 0;
    }
    SdkLogger::Information(keepAliveStartedText());
    return 1;
}

// Calls sendOne once the interval has passed, counted from the end of the previous call or from
// the start of the loop. While disconnected, last stays put: with an interval of 30 s and a
// connection back after 75 s, the first check after that sends at once.
void CKoraSocket::runKeepAlive(std::chrono::seconds interval, int checkMs,
                               const std::function<void()>& sendOne)
{
    auto last = std::chrono::steady_clock::now();
    while (m_keepAliveRunning.load()) {
        if (std::chrono::steady_clock::now() - last >= interval && m_connected.load()) {
            sendOne();
            last = std::chrono::steady_clock::now();
        }
        pause(checkMs);
    }
}

void CKoraSocket::Stop()
{
    // The flags are cleared before the wake-ups, because a thread woken earlier would still read
    // true and go back to waiting. Close then ends a blocking socket call, and only after that are
    // the threads joined.
    m_running = false;
    m_keepAliveRunning = false;
    signalStop();
    m_packetQueue.wake();
    Close();
    std::lock_guard<std::mutex> lock(m_threadMutex);
    for (std::thread* thread :
         {&m_receiveThread, &m_processThread, &m_reconnectThread, &m_keepAliveThread}) {
        if (!thread->joinable()) {
            continue;
        }
        // Stop may run on one of these threads, for instance from a callback. A thread cannot join
        // itself, so it is detached instead.
        if (thread->get_id() == std::this_thread::get_id()) {
            thread->detach();
        } else {
            thread->join();
        }
    }
}

void CKoraSocket::waitConnected(int ms)
{
    if (!m_connected.load()) {
        pause(ms);
    }
}

void CKoraSocket::ProcessThread(void* connection)
{
    static_cast<CKoraSocket*>(connection)->processLoop();
}

void CKoraSocket::processLoop()
{
    while (m_running.load()) {
        // The wait is limited to 300 ms, so m_running is looked at again even when no frame
        // arrives; an empty result just starts the next round.
        std::unique_ptr<KoraMessage> frame = m_packetQueue.waitPop(std::chrono::milliseconds(300));
        if (!frame) {
            continue;
        }
        // An exception leaving a thread's function would terminate the process, so one bad frame
        // costs only itself and the loop goes on.
        try {
            ProcessPacket(frame->GetBuffer(), frame->login());
        } catch (...) {
            SdkLogger::Error("frame processing failed");
        }
    }
}

void CKoraSocket::ReconnectThread(void* connection)
{
    auto* self = static_cast<CKoraSocket*>(connection);
    while (self->m_running.load()) {
        self->reconnectPass();
    }
}

// One round of the reconnect thread. After a successful connect it returns at once; with nothing
// to repair, or after a failed attempt, it pauses for 1000 ms, which also spaces out the retries.
void CKoraSocket::reconnectPass()
{
    if (m_error.load() && !m_closedByUser.load()) {
        {
            // The failed socket has to go first, since connect returns 1 straight away while
            // m_socket is set.
            std::lock_guard<std::mutex> lock(m_socketMutex);
            if (m_socket) {
                // A send failed on it: replace it, whatever state it is in.
                shutdownQuietly(*m_socket);
                m_socket.reset();
                ++m_generation;
                m_connected = false;
            }
        }
        bool recovered = false;
        if (connect(&recovered, 0) == 1) {
            // Stays false if the partner is down, or if another thread had already connected, so
            // the callback runs only when this pass completed the pair.
            if (recovered) {
                m_notify.call([](IKoraCallBackNotify& n) { n.OnServerRecovered(); });
            }
            return;
        }
    }
    pause(1000);
}

} // namespace kora
