#pragma once

// Many users logged in at once, the way the client logs in (access login,
// message-transfer login, the room's interests, entering the room), on a
// handful of threads: every connection of the crowd is read by one of a few
// event loops, so that a thousand users cost the test no thousand threads
// and the service's own thread count can be told apart.
//
//     Crowd crowd(service, Crowd::Options{});
//     crowd.join(crowdUsers(1000), kRoom);      // throws unless all got in
//     crowd.sendLine(7, "hello");               // user 7 writes to the room

#include "LocalService.h"
#include "net/FrameCodec.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kora::localservice::test {

// Users of a crowd: login names "crowd<i>" with the password "crowd-pw",
// ids from kFirstCrowdId on; no friends, no balance.
constexpr std::uint64_t kFirstCrowdId = 30000;
std::vector<std::pair<std::string, std::string>> crowdUsers(std::size_t count);
// The shipped seed with `count` crowd users added.
SeedStore seedWithCrowd(std::size_t count);

// The threads of this process now.
std::size_t processThreadCount();
// Raises this process's soft limit of open descriptors to its hard limit:
// a crowd holds two sockets per user, and the service in the same process
// the other ends.
void raiseDescriptorLimit();

class Crowd
{
public:
    struct Options
    {
        std::size_t readers = 2;      // threads that read the crowd's connections
        std::size_t loginThreads = 8; // threads that log the users in side by side
    };
    // A group message push (0x4224) that user `receiver` got, on a reader
    // thread; set before join().
    using PushHandler = std::function<void(std::size_t receiver, const Frame& frame)>;

    Crowd(LocalService& service, Options options);
    ~Crowd();
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    void onGroupMessage(PushHandler handler) { m_onPush = std::move(handler); }

    // Logs every user in and takes them into `roomId`; throws
    // std::runtime_error naming the first user that did not get in.
    void join(const std::vector<std::pair<std::string, std::string>>& users, std::uint64_t roomId);

    // A chat line of user `index` to the room; returns at once (the answer
    // is counted in acknowledged()).
    void sendLine(std::size_t index, const std::string& text);
    std::size_t acknowledged() const { return m_acknowledged.load(); }
    std::size_t refused() const { return m_refused.load(); }
    std::size_t size() const { return m_users.size(); }
    // User `index` reads nothing more from its message-transfer connection
    // and keeps its receive buffer small, as a client that hangs: what the
    // service sends it piles up.
    void stopReading(std::size_t index);
    std::uint64_t userId(std::size_t index) const { return m_users[index]->id; }

    // Closes every connection.
    void close();

private:
    struct Connection
    {
        int fd = -1;
        std::size_t user = 0;
        bool mts = false;
        std::string received;
        std::mutex sendMutex;
        std::uint32_t nextSequence = 1;
    };
    struct User
    {
        std::uint64_t id = 0;
        std::unique_ptr<Connection> access;
        std::unique_ptr<Connection> mts;
    };

    std::unique_ptr<Connection> connect(std::uint16_t port, std::size_t user, bool mts);
    std::uint32_t send(Connection& connection, std::uint16_t command, const std::string& body);
    Frame call(Connection& connection, std::uint16_t command, const std::string& body);
    void logIn(std::size_t index, const std::string& name, const std::string& password,
               std::uint64_t roomId);
    void read(std::size_t reader);
    void received(Connection& connection, const Frame& frame);
    // The epoll set of the reader that reads this connection of `user`.
    int readerOf(std::size_t user, bool mts) const;

    LocalService& m_service;
    const Options m_options;
    std::vector<std::unique_ptr<User>> m_users;
    std::vector<int> m_epolls;
    std::atomic<bool> m_stopping{false};
    std::vector<std::thread> m_readers;
    PushHandler m_onPush;

    std::mutex m_answerMutex;
    std::condition_variable m_answered;
    std::map<std::pair<const Connection*, std::uint32_t>, Frame> m_answers;
    std::atomic<std::size_t> m_acknowledged{0};
    std::atomic<std::size_t> m_refused{0};
};

} // namespace kora::localservice::test
