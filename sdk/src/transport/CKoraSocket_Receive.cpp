// The receive side of a connection: one step of the receive thread reads what
// the socket has of the current frame; a complete frame goes to the queue.

#include "IKoraCallBackNotify.h"
#include "log/SdkLogger.h"
#include "transport/CKoraSocket.h"
#include "transport/FrameText.h"

#include <Poco/Exception.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Timespan.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kora {
namespace {

// The peer ended the connection (a read returned no byte).
struct PeerClosed
{
};

const char* const kPeerClosedText = "server disconnect socket!";

} // namespace

// state.buffer points into m_pendingMessage, so the two are always dropped together. The
// generation is kept, since the next frame normally comes from the same socket.
void CKoraSocket::resetReceive(ReceiveState& state)
{
    const std::uint64_t generation = state.socketGeneration;
    state = ReceiveState{};
    state.socketGeneration = generation;
    m_pendingMessage.reset();
}

// True means all wanted bytes are in, false that the socket has no more for now. Either way
// received holds what did arrive, and the caller must add it to its progress or the next step
// would overwrite those bytes. With wanted at 0 it returns true without touching the socket.
bool CKoraSocket::ReceiveSome(Poco::Net::StreamSocket& socket, char* dest, int wanted,
                              int& received)
{
    while (received < wanted) {
        try {
            const int n = socket.receiveBytes(dest + received, wanted - received);
            if (n == 0) {
                // PeerClosed is not a Poco exception, so it passes the handlers below and reaches
                // the one in ReceivePacket.
                throw PeerClosed{};
            }
            received += n;
        } catch (const Poco::TimeoutException&) {
            return false; // the rest comes in a later step
        } catch (const Poco::Exception& e) {
            // A signal interrupted the read before any data came; the connection is still good, so
            // the read is repeated.
            if (e.code() == EINTR) {
                continue;
            }
            if (e.code() == EAGAIN || e.code() == EWOULDBLOCK) {
                return false;
            }
            throw;
        }
    }
    return true;
}

void CKoraSocket::ReceivePacket(ReceiveState& state)
{
    // The copy shares ownership of the socket, so the object stays alive through this step even if
    // another thread closes or replaces the connection meanwhile.
    const Current cur = current();
    if (!cur.socket) {
        resetReceive(state);
        return;
    }
    if (state.socketGeneration != cur.generation) {
        // A frame begun on an earlier socket never continues on this one.
        resetReceive(state);
        state.socketGeneration = cur.generation;
    }
    Poco::Net::StreamSocket& socket = *cur.socket;

    try {
        if (!socket.poll(Poco::Timespan(SocketTimeouts::kReadableWaitMs * 1000LL),
                         Poco::Net::Socket::SELECT_READ)) {
            // Silence is judged only when the poll found nothing to read, so data already waiting
            // always counts first. The exception is caught below and takes the same path as a
            // broken socket. With a limit of 40000 ms the text names 40 s.
            const std::int64_t limit = m_silenceLimitMs.load();
            if (limit > 0 && steadyMilliseconds() - m_lastHeardMs.load() > limit) {
                throw Poco::TimeoutException("no answer from the server for " +
                                             std::to_string(limit / 1000) + " s");
            }
            return;
        }
        m_lastHeardMs = steadyMilliseconds();
        // A header may arrive in pieces: if one step gets 5 bytes, headerBytes becomes 5 and the
        // next step reads on from offset 5. Once it is complete, the same step goes straight on to
        // the body.
        if (!state.headerDone) {
            int received = 0;
            const bool complete =
                ReceiveSome(socket, reinterpret_cast<char*>(&state.header) + state.headerBytes,
                            static_cast<int>(kHeaderSize - state.headerBytes), received);
            state.headerBytes += static_cast<std::uint32_t>(received);
            if (!complete) {
                return;
            }
            state.headerDone = 1;
        }

        const std::uint32_t bodyLength = state.header.bodyLength;
        // The length comes from the peer, so it is checked before it sizes the allocation and the
        // reads below. The stream cannot be continued past a refused frame, so the connection is
        // given up.
        if (bodyLength > kMaxBodyLength) {
            char text[128];
            std::snprintf(text, sizeof text, "packet too big! command_id=0x%x,size=%u",
                          static_cast<unsigned>(state.header.commandId),
                          static_cast<unsigned>(bodyLength));
            throw Poco::IOException(text);
        }
        // A null buffer marks the first body step of a frame. Later steps skip this block and go
        // on filling the same message, which holds header and body in one piece.
        if (state.buffer == nullptr) {
            state.totalSize = kHeaderSize + bodyLength;
            m_pendingMessage =
                std::make_unique<KoraMessage>(static_cast<std::int32_t>(state.totalSize));
            m_pendingMessage->setLogin(cur.login);
            state.buffer = m_pendingMessage->GetBuffer();
            state.bodyBytes = 0;
            std::memcpy(state.buffer, &state.header, kHeaderSize);
        }

        // A header-only frame has bodyLength 0 and is complete here at once, without waiting for
        // further data.
        int received = 0;
        const bool complete = ReceiveSome(socket, state.buffer + kHeaderSize + state.bodyBytes,
                                          static_cast<int>(bodyLength - state.bodyBytes), received);
        state.bodyBytes += static_cast<std::uint32_t>(received);
        if (!complete) {
            return;
        }

        if (!isKeepAliveCommand(state.header.commandId)) {
            SdkLogger::Debug(FrameText("recv", state.header).view());
        }
        // The queue now owns the message and state.buffer no longer belongs to this thread, so the
        // reset has to follow before another step runs.
        m_packetQueue.Push(std::move(m_pendingMessage));
        resetReceive(state);
    } catch (const PeerClosed&) {
        failReceive(cur.socket, state, kPeerClosedText, socketErrorCode(0));
    } catch (const Poco::Exception& e) {
        failReceive(cur.socket, state, e.displayText(), socketErrorCode(e.code()));
    } catch (const std::exception& e) {
        failReceive(cur.socket, state, e.what(), socketErrorCode(0));
    }
}

// Every failed step ends here, with the partial frame discarded first. When retire returns false,
// SetOnlineFlag is not even called, so the late error of an old socket cannot mark a newer
// connection offline or send the application a disconnect notice.
void CKoraSocket::failReceive(const SocketPtr& socket, ReceiveState& state, const std::string& text,
                              int code)
{
    resetReceive(state);
    onReceiveFailing();
    // Only a failure of the socket in service takes the connection down; the
    // late failure of a socket that was closed or replaced meanwhile is just
    // logged.
    const bool inService = retire(socket);
    SdkLogger::Error(text);
    if (inService && SetOnlineFlag(false)) {
        m_notify.call([&](IKoraCallBackNotify& n) {
            n.OnSocketError(code, text.c_str(), static_cast<int>(text.size()));
            n.OnServerDisconnected(text.c_str());
        });
    }
}

// The frame progress lives on this thread's stack and is carried from step to step. While
// disconnected the loop drops any partial frame and waits at most 1 s at a time, so a cleared
// m_running is noticed soon.
void CKoraSocket::receiveLoop()
{
    ReceiveState state;
    while (m_running.load()) {
        if (m_connected.load()) {
            ReceivePacket(state);
        } else {
            resetReceive(state);
            waitConnected(1000);
        }
    }
    resetReceive(state);
}

} // namespace kora
