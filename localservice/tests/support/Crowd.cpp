/*
 * Plays many logged-in users against a local service over real loopback sockets, from within the
 * test process. Each user holds two connections, one for access and one for messages, and a few
 * reader threads watch them all through epoll. Requests are written on the caller's thread; the
 * readers cut the incoming bytes into frames, hand answers back to the waiting caller by
 * connection and sequence number, and pass group messages to the push callback. join() logs the
 * users in, and close() ends the connections and the readers. The helpers at the top provide the
 * crowd's accounts and measure or raise process limits.
 */
#include "Crowd.h"

#include "ServiceHarness.h"

#include "MessageTransferServer.pb.h"
#include "roomserver-v1.74.pb.h"
#include "terminal_protocol.pb.h"

#include <json/json.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace kora::localservice::test {
namespace {

constexpr std::chrono::seconds kAnswerTimeout(30);

} // namespace

// Linux lists one directory per thread under /proc/self/task, the calling thread included. Gives 0
// if the directory cannot be opened.
std::size_t processThreadCount()
{
    std::size_t count = 0;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(tasks)) {
            // Skips the "." and ".." entries; the others are thread ids.
            count += entry->d_name[0] != '.';
        }
        ::closedir(tasks);
    }
    return count;
}

// Lifts the soft limit to the hard one, which needs no privilege. Each crowd user takes two
// descriptors on the client side alone, so the default soft limit can run out. A failure is not
// reported.
void raiseDescriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Names and password must match those that seedWithCrowd() writes: index 3 is "crowd3" in both.
std::vector<std::pair<std::string, std::string>> crowdUsers(std::size_t count)
{
    std::vector<std::pair<std::string, std::string>> users;
    for (std::size_t i = 0; i < count; ++i) {
        users.emplace_back("crowd" + std::to_string(i), "crowd-pw");
    }
    return users;
}

// Adds the crowd to the shipped seed, whose own users stay. Ids and lumoids count up from a fixed
// start, so index 3 gets kFirstCrowdId + 3 and 900003.
SeedStore seedWithCrowd(std::size_t count)
{
    Json::Value seed = shippedSeedJson();
    for (std::size_t i = 0; i < count; ++i) {
        Json::Value user(Json::objectValue);
        user["id"] = Json::UInt64(kFirstCrowdId + i);
        user["login"] = "crowd" + std::to_string(i);
        user["password"] = "crowd-pw";
        user["lumoid"] = Json::UInt64(900000 + i);
        user["nick"] = "Crowd " + std::to_string(i);
        user["sex"] = 0;
        user["level"] = 1;
        seed["users"].append(user);
    }
    Json::StreamWriterBuilder writer;
    return SeedStore::fromJsonText(Json::writeString(writer, seed));
}

Crowd::Crowd(LocalService& service, Options options)
    : m_service(service)
    , m_options(options)
{
    // Every epoll exists before the first reader starts, because the readers index m_epolls
    // without a lock and the vector must not grow under them.
    for (std::size_t i = 0; i < m_options.readers; ++i) {
        const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
        if (epoll < 0) {
            throw std::runtime_error("no epoll for the crowd");
        }
        m_epolls.push_back(epoll);
    }
    for (std::size_t i = 0; i < m_options.readers; ++i) {
        m_readers.emplace_back([this, i] { read(i); });
    }
}

Crowd::~Crowd()
{
    // The readers must be joined before their epoll descriptors are closed.
    close();
    for (int epoll : m_epolls) {
        ::close(epoll);
    }
}

void Crowd::close()
{
    // Only the first call does the work, so the destructor may follow an explicit close(). It
    // joins the readers, so it must not be called from the push callback, which runs on one of
    // them.
    if (m_stopping.exchange(true)) {
        return;
    }
    // Shut down first but not yet closed: a reader may still be using the descriptor, and a closed
    // number could be given to another socket meanwhile. A user whose login failed may lack one
    // connection or both.
    for (const auto& user : m_users) {
        for (Connection* connection : {user->access.get(), user->mts.get()}) {
            if (connection && connection->fd >= 0) {
                ::shutdown(connection->fd, SHUT_RDWR);
            }
        }
    }
    for (std::thread& reader : m_readers) {
        reader.join();
    }
    for (const auto& user : m_users) {
        for (Connection* connection : {user->access.get(), user->mts.get()}) {
            if (connection && connection->fd >= 0) {
                ::close(connection->fd);
            }
        }
    }
}

// Opens a blocking loopback connection and hands it to its reader, so data is picked up from here
// on without any further step.
std::unique_ptr<Crowd::Connection> Crowd::connect(std::uint16_t port, std::size_t user, bool mts)
{
    auto connection = std::make_unique<Connection>();
    connection->user = user;
    connection->mts = mts;
    connection->fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connection->fd < 0
        || ::connect(connection->fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("crowd user " + std::to_string(user) + " cannot connect (errno "
                                 + std::to_string(errno) + ")");
    }
    // Turns off Nagle's algorithm, which could hold small frames back and add to the measured
    // delays.
    const int one = 1;
    ::setsockopt(connection->fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    epoll_event event{};
    event.events = EPOLLIN;
    // The reader gets the bare pointer, so the Connection must stay at its address while it is
    // registered. It lives on the heap, and moving the unique_ptr does not move it.
    event.data.ptr = connection.get();
    ::epoll_ctl(readerOf(user, mts), EPOLL_CTL_ADD, connection->fd, &event);
    return connection;
}

int Crowd::readerOf(std::size_t user, bool mts) const
{
    // The pushes come on the message connections: those are spread over
    // every reader (an index of user * 2 + 1 would give half the readers
    // every one of them, and the others none), the quiet access
    // connections beside them.
    return m_epolls[(user + (mts ? 0 : 1)) % m_epolls.size()];
}

// Writes one request and returns its sequence number without waiting for the answer.
std::uint32_t Crowd::send(Connection& connection, std::uint16_t command, const std::string& body)
{
    // Held from the numbering to the last byte, so frames of several threads neither mix on the
    // socket nor leave out of sequence.
    std::lock_guard<std::mutex> lock(connection.sendMutex);
    const std::uint32_t sequence = connection.nextSequence++;
    const std::string frame = encodeFrame(command, FrameKind::Request, sequence, kStatusOk, body);
    std::size_t sent = 0;
    while (sent < frame.size()) {
        // A send may take just part of the frame, hence the loop. MSG_NOSIGNAL turns a broken
        // connection into an error here instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(connection.fd, frame.data() + sent, frame.size() - sent,
                                 MSG_NOSIGNAL);
        if (n <= 0) {
            throw std::runtime_error("crowd user " + std::to_string(connection.user)
                                     + " lost its connection");
        }
        sent += static_cast<std::size_t>(n);
    }
    return sequence;
}

// Sends a request and blocks until a reader has stored its answer, or throws after kAnswerTimeout.
// Not for UplinkGroupMessage on a message connection: received() only counts those answers, so the
// wait would run out.
Frame Crowd::call(Connection& connection, std::uint16_t command, const std::string& body)
{
    const std::uint32_t sequence = send(connection, command, body);
    std::unique_lock<std::mutex> lock(m_answerMutex);
    // Each connection numbers its own requests, so the sequence alone would confuse two users.
    const auto key = std::make_pair(static_cast<const Connection*>(&connection), sequence);
    // The answer may already be stored before the wait begins; the predicate is checked first, so
    // it is not missed.
    if (!m_answered.wait_for(lock, kAnswerTimeout, [&] { return m_answers.count(key) > 0; })) {
        throw std::runtime_error("crowd user " + std::to_string(connection.user)
                                 + " got no answer to 0x" + std::to_string(command));
    }
    Frame answer = std::move(m_answers[key]);
    m_answers.erase(key);
    return answer;
}

// Takes one user through the whole login, where each step needs the one before: the access login
// yields the id, the token and the message port, and the message connection presents that token.
// Interests are registered before the user enters the room. Any refusal throws. Threads may run
// this at once for different indexes, as each touches only its own User.
void Crowd::logIn(std::size_t index, const std::string& name, const std::string& password,
                  std::uint64_t roomId)
{
    User& user = *m_users[index];
    user.access = connect(m_service.accessPort(), index, false);
    // The partial form serializes even if a required field is unset, where the plain one would
    // complain.
    const Frame login = call(*user.access, Cmd::Login,
                             loginRequest(name, password).SerializePartialAsString());
    TerminalProtocol::LoginResponse answer;
    if (!answer.ParseFromString(login.body) || answer.result().code() != 0) {
        throw std::runtime_error("crowd user " + name + " was refused its login");
    }
    user.id = answer.user_id();
    user.mts = connect(static_cast<std::uint16_t>(answer.mts_port()), index, true);
    lumo_mts::LoginRequest mtsLogin;
    mtsLogin.set_user_id(user.id);
    mtsLogin.set_dev_type(6);
    mtsLogin.set_token(answer.token());
    mtsLogin.mutable_access_addr()->set_ip("127.0.0.1");
    mtsLogin.mutable_access_addr()->set_port(m_service.accessPort());
    if (call(*user.mts, Cmd::MtsLogin, mtsLogin.SerializeAsString()).header.status != kStatusOk) {
        throw std::runtime_error("crowd user " + name + " was refused its message-transfer login");
    }
    lumo_mts::RegisterInterestGroupIdRequest interest;
    interest.set_user_id(user.id);
    // Two groups are registered: the room itself and the number with all 64 bits set.
    for (std::uint64_t number : {roomId, ~std::uint64_t{0}}) {
        lumo_im_group::GroupId* group = interest.add_groupid_list();
        group->set_number(number);
        group->set_type(lumo_im_group::COMPERE_GROUP_TYPE);
    }
    if (call(*user.mts, Cmd::RegisterInterest, interest.SerializeAsString()).header.status
        != kStatusOk) {
        throw std::runtime_error("crowd user " + name + " could not register its interests");
    }
    roomserver::enter_info enter;
    enter.set__uid(user.id);
    enter.set__channel_id(roomId);
    enter.set__cmd(roomserver::platform_pc);
    enter.set__lumoid(0);
    if (call(*user.access, Cmd::EnterChannel, enter.SerializePartialAsString()).header.status
        != kStatusOk) {
        throw std::runtime_error("crowd user " + name + " could not enter the room");
    }
}

// Logs the users in on several threads and returns when all are done; throws the first failure, if
// there was one. A later call adds to the crowd: with 100 users present, users[0] becomes index
// 100.
void Crowd::join(const std::vector<std::pair<std::string, std::string>>& users,
                 std::uint64_t roomId)
{
    const std::size_t first = m_users.size();
    // The vector grows here, before any login thread runs, because logIn() indexes it without a
    // lock.
    for (std::size_t i = 0; i < users.size(); ++i) {
        m_users.push_back(std::make_unique<User>());
    }
    std::atomic<std::size_t> next{0};
    std::mutex failureMutex;
    std::string failure;
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < m_options.loginThreads; ++t) {
        threads.emplace_back([&] {
            // The shared counter gives each index to exactly one thread, so a slow login holds up
            // only its own thread.
            for (std::size_t i = next++; i < users.size(); i = next++) {
                // An exception leaving a thread's function would end the process, so the message
                // is kept and thrown again on the caller's thread.
                try {
                    logIn(first + i, users[i].first, users[i].second, roomId);
                } catch (const std::exception& e) {
                    std::lock_guard<std::mutex> lock(failureMutex);
                    if (failure.empty()) {
                        failure = e.what();
                    }
                    // Moves the counter to the end, so the other threads finish their current
                    // login and take no more.
                    next = users.size();
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (!failure.empty()) {
        throw std::runtime_error(failure);
    }
}

// Does not wait: the answer is counted later by received() as acknowledged or refused. The line
// goes to kRoom, whichever room join() was given.
void Crowd::sendLine(std::size_t index, const std::string& text)
{
    User& user = *m_users[index];
    lumo_mts::UplinkGroupMessageRequest line;
    line.set_from_user_id(user.id);
    line.mutable_group_id()->set_number(kRoom);
    line.mutable_group_id()->set_type(lumo_im_group::COMPERE_GROUP_TYPE);
    line.set_message(text);
    line.set_message_type(0);
    line.set_message_priority(0);
    send(*user.mts, Cmd::UplinkGroupMessage, line.SerializeAsString());
}

// Makes a user that stays connected but no longer takes its messages. With the smallest receive
// buffer and no reader, unread data soon fills the connection and backs up to the service. The
// socket stays open until close().
void Crowd::stopReading(std::size_t index)
{
    Connection& connection = *m_users[index]->mts;
    const int smallest = 1; // the kernel raises it to its minimum
    ::setsockopt(connection.fd, SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest);
    ::epoll_ctl(readerOf(index, true), EPOLL_CTL_DEL, connection.fd, nullptr);
}

// Sorts one complete frame, on the reader's thread. Whatever the push callback does here holds up
// all connections of the same reader.
void Crowd::received(Connection& connection, const Frame& frame)
{
    if (frame.header.kind == FrameKind::Answer) {
        // Nobody waits for these answers, so storing them would only let the map grow.
        if (connection.mts && frame.header.commandId == Cmd::UplinkGroupMessage) {
            ++(frame.header.status == kStatusOk ? m_acknowledged : m_refused);
            return;
        }
        std::lock_guard<std::mutex> lock(m_answerMutex);
        // Stored as a copy, since the reader overwrites its frame with the next one.
        m_answers[std::make_pair(static_cast<const Connection*>(&connection),
                                 frame.header.sequence)] = frame;
        // Callers with different keys share this condition, so waking just one could wake the
        // wrong one.
        m_answered.notify_all();
        return;
    }
    if (connection.mts && frame.header.commandId == Cmd::DownlinkGroupMessage && m_onPush) {
        m_onPush(connection.user, frame);
    }
}

// Each connection is registered with one epoll, and each epoll has one reader, so
// connection.received needs no lock.
void Crowd::read(std::size_t reader)
{
    ::pthread_setname_np(::pthread_self(), "crowd reader");
    epoll_event events[128];
    char chunk[65536];
    // One frame reused: its body keeps its buffer, so that a thousand pushes
    // a second cost the reader no allocation each (the reader's own time is
    // part of every delivery it reports).
    Frame frame;
    while (!m_stopping.load()) {
        // The 50 ms limit lets an idle reader notice m_stopping. On an error the result is
        // negative and the loop below does nothing.
        const int ready = ::epoll_wait(m_epolls[reader], events, 128, 50);
        for (int i = 0; i < ready; ++i) {
            Connection& connection = *static_cast<Connection*>(events[i].data.ptr);
            // One read per event is enough: epoll is level-triggered here and reports the
            // connection again while bytes are left.
            const ssize_t n = ::recv(connection.fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n <= 0) {
                // A closed or broken connection would be reported ready without end, so it is
                // taken off the epoll. Its descriptor is left for close().
                if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                    ::epoll_ctl(m_epolls[reader], EPOLL_CTL_DEL, connection.fd, nullptr);
                }
                continue;
            }
            connection.received.append(chunk, static_cast<std::size_t>(n));
            std::size_t at = 0;
            // A read may end anywhere in a frame. If two and a half frames have arrived, two are
            // delivered and the half waits in the buffer for the next read.
            while (connection.received.size() - at >= kHeaderSize) {
                frame.header = readHeader(connection.received.data() + at);
                if (connection.received.size() - at < kHeaderSize + frame.header.bodyLength) {
                    break;
                }
                frame.body.assign(connection.received, at + kHeaderSize, frame.header.bodyLength);
                at += kHeaderSize + frame.header.bodyLength;
                received(connection, frame);
            }
            // Delivered bytes are dropped once per read rather than once per frame, which would
            // move the rest each time.
            connection.received.erase(0, at);
        }
    }
}

} // namespace kora::localservice::test
