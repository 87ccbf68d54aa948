// Arbitrary frames to the loopback service's frame ports, the whole way a
// peer's frames go: the event loop's reading (FrameConnection), the workers
// and the dispatch of both protocols (the access server with its
// instant-messaging and room handlers, the message transfer server), before
// a login and in a live session.
//
// Input: one byte of flags, then the bytes the peer sends.
//   bit 0: 0 the access port, 1 the message-transfer port;
//   bit 1: 0 a fresh connection that has not logged in, 1 the session of the
//          room's owner (logged in on both ports and inside her room);
//   bit 2: 0 one frame, whose magic and body length are set to the frame's
//          own; 1 the bytes as they are (any number of frames, or junk).
// A keep-alive follows them; its answer shows that everything before it was
// handled, since a connection's frames are handled in order. When the bytes
// end inside a frame, the peer closes its side instead and waits for the
// service to close the connection. A connection the service closes is an
// answer too; one that does neither is a finding.

#include "ServicePeer.h"

#include "MessageTransferServer.pb.h"
#include "roomserver-v1.74.pb.h"
#include "terminal_protocol.pb.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace kora;
using kora::fuzz::FramePeer;

constexpr std::uint16_t kLogin = 0x4101;
constexpr std::uint16_t kAccessKeepAlive = 0x4102;
constexpr std::uint16_t kMtsKeepAlive = 0x4200;
constexpr std::uint16_t kMtsLogin = 0x4201;
constexpr std::uint16_t kRegisterInterest = 0x4211;
constexpr std::uint16_t kEnterChannel = 0x3008;

// True when the service reads `bytes` to their end as whole frames (or stops
// reading them at bytes without the frame's magic, closing the connection):
// a keep-alive after them is then read as a frame of its own.
bool endsOnAFrame(const std::string& bytes)
{
    std::size_t at = 0;
    while (bytes.size() - at >= kHeaderSize) {
        const PacketHeader header = readHeader(bytes.data() + at);
        if (header.magic[0] != 'K' || header.magic[1] != 'R') {
            return true;
        }
        if (bytes.size() - at - kHeaderSize < header.bodyLength) {
            return false;
        }
        at += kHeaderSize + header.bodyLength;
    }
    return at == bytes.size();
}

struct Session
{
    std::unique_ptr<FramePeer> access;
    std::unique_ptr<FramePeer> mts;

    bool live() const { return access && mts && access->open() && mts->open(); }
    void end()
    {
        access.reset();
        mts.reset();
    }
};

// Logs the room's owner in on both ports and takes her into her room, as
// the client does; a login the service does not answer is a finding.
void establish(Session& session)
{
    localservice::LocalService& service = fuzz::service();
    session.end();
    session.access = std::make_unique<FramePeer>(service.accessPort());
    TerminalProtocol::LoginRequest login;
    login.set_login_name(fuzz::kUserLogin);
    login.set_password(fuzz::kUserPassword);
    login.set_online_state(1);
    login.set_terminal_type(6);
    login.set_mac_addr("00-11-22-33-44-55");
    login.set_has_camera(0);
    login.set_login_type(0);
    const auto answer = session.access->call(kLogin, login.SerializeAsString());
    TerminalProtocol::LoginResponse reply;
    if (!answer || !reply.ParseFromString(answer->body) || reply.result().code() != 0) {
        fuzz::serviceHangs("the room owner's login was refused");
    }
    session.mts = std::make_unique<FramePeer>(service.mtsPort());
    lumo_mts::LoginRequest mtsLogin;
    mtsLogin.set_user_id(fuzz::kUserId);
    mtsLogin.set_dev_type(6);
    mtsLogin.set_token(reply.token());
    mtsLogin.mutable_access_addr()->set_ip("127.0.0.1");
    mtsLogin.mutable_access_addr()->set_port(service.accessPort());
    const auto mtsAnswer = session.mts->call(kMtsLogin, mtsLogin.SerializeAsString());
    if (!mtsAnswer || mtsAnswer->header.status != 200) {
        fuzz::serviceHangs("the room owner's message-transfer login was refused");
    }
    for (const std::uint64_t number : {fuzz::kRoomId, ~std::uint64_t{0}}) {
        lumo_mts::RegisterInterestGroupIdRequest interest;
        interest.set_user_id(fuzz::kUserId);
        lumo_im_group::GroupId* group = interest.add_groupid_list();
        group->set_number(number);
        group->set_type(lumo_im_group::COMPERE_GROUP_TYPE);
        session.mts->call(kRegisterInterest, interest.SerializeAsString());
    }
    roomserver::enter_info enter;
    enter.set__uid(fuzz::kUserId);
    enter.set__channel_id(fuzz::kRoomId);
    enter.set__cmd(roomserver::platform_pc);
    enter.set__lumoid(0);
    session.access->call(kEnterChannel, enter.SerializeAsString());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::service();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    const bool toMts = (data[0] & 1) != 0;
    const bool loggedIn = (data[0] & 2) != 0;
    const bool raw = (data[0] & 4) != 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (!raw) {
        if (bytes.size() < kHeaderSize) {
            return 0;
        }
        PacketHeader header = readHeader(bytes.data());
        header.magic[0] = 'K';
        header.magic[1] = 'R';
        header.bodyLength = static_cast<std::uint32_t>(bytes.size() - kHeaderSize);
        std::memcpy(&bytes[0], &header, kHeaderSize);
    }
    static Session session;
    std::unique_ptr<FramePeer> fresh;
    FramePeer* peer = nullptr;
    if (loggedIn) {
        if (!session.live()) {
            establish(session);
        }
        peer = toMts ? session.mts.get() : session.access.get();
    } else {
        localservice::LocalService& service = fuzz::service();
        fresh = std::make_unique<FramePeer>(toMts ? service.mtsPort() : service.accessPort());
        peer = fresh.get();
    }
    FramePeer::Outcome outcome = FramePeer::Outcome::Closed;
    const bool whole = endsOnAFrame(bytes);
    if (whole) {
        static std::uint32_t sentinel = 0x7ff00000;
        ++sentinel;
        bytes += localservice::encodeFrame(toMts ? kMtsKeepAlive : kAccessKeepAlive,
                                           FrameKind::Request, sentinel, 200);
        if (peer->send(bytes)) {
            outcome = peer->awaitAnswer(sentinel, fuzz::kAnswerDeadline);
        }
    } else if (peer->send(bytes)) {
        outcome = peer->finishAndAwaitClose(fuzz::kAnswerDeadline);
    }
    if (outcome == FramePeer::Outcome::TimedOut) {
        fuzz::serviceHangs(whole ? "no answer to a keep-alive after the frames"
                                               : "the connection stays open after the peer's end");
    }
    if (loggedIn && outcome != FramePeer::Outcome::Answered) {
        session.end(); // logged in again for the next input
    }
    return 0;
}
