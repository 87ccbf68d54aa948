#pragma once

// Shared pieces of the friends and groups managers' tests.
//
// ImManagersTest: a fixture with the fake network object installed, the data
// managers created on the test's (GUI) thread, the signed-in user set, and
// every singleton released afterwards.
//
// ImEventLog: records, in order, the signals a test watches and how many
// requests the fake network object had seen when each was emitted, so that a
// test can check the order of requests and signals together.
//
// Record builders: the network library's blocks as the callbacks pass them.

#include "CoreFakeKoraCommon.h"
#include "CoreTestEnvironment.h"
#include "QGroupManger.h"
#include "QUserManger.h"
#include "RecordText.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace imtest {

// The sequence store's keys: none, and the highest the managers use.
constexpr int kNoKey = -1;
constexpr int kHighestKey = 41;

// Every number the sequence store holds, by key.
std::vector<int> storeSnapshot();

constexpr qint64 kOwnId = 900001;
constexpr qint64 kRoomOwnId = 700007;

// The bytes of a record.
template <typename T> std::string bytesOf(const T& record)
{
    return std::string(reinterpret_cast<const char*>(&record), sizeof(T));
}

// A record whose every byte is set from `seed`, so that a field copied to the
// wrong place or left out shows up when the bytes are compared.
template <typename T> T patterned(int seed)
{
    T record;
    auto* bytes = reinterpret_cast<unsigned char*>(&record);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        bytes[i] = static_cast<unsigned char>(seed * 31 + i * 7 + 1);
    }
    return record;
}

// One row of a manager's request table: the manager's call, the network
// operation it must reach (empty: nothing is sent), the sequence key it is
// stored under and the record bytes the operation must receive.
template <typename Manager> struct RequestCase
{
    const char* name;
    const char* operation;
    int key;
    std::function<int(Manager&)> send;
    std::string bytes;
};

template <typename Manager> struct RequestCases
{
    // A row whose record is a patterned `T` passed unchanged by `send`.
    template <typename T, typename Send>
    static RequestCase<Manager> fixed(const char* name, const char* operation, int key, int seed,
                                      Send send)
    {
        const T record = patterned<T>(seed);
        return {name, operation, key, [record, send](Manager& m) { return send(m, record); },
                bytesOf(record)};
    }
};

// A record read back from bytes (a request the fake recorded).
template <typename T> T recordOf(const std::string& bytes)
{
    T record{};
    std::memcpy(&record, bytes.data(), bytes.size() < sizeof(T) ? bytes.size() : sizeof(T));
    return record;
}

// A list block as the network library hands it over: the head's first
// `headSize` bytes, the entries end to end, then 32 zero bytes; exactly that
// long, so that a reader that takes the whole head type (which declares one
// element) runs past it.
using BlockBytes = std::vector<char>;

template <typename Head, typename Entry>
BlockBytes listBytes(const Head& head, std::size_t headSize, const std::vector<Entry>& entries)
{
    BlockBytes bytes(reinterpret_cast<const char*>(&head),
                     reinterpret_cast<const char*>(&head) + headSize);
    for (const Entry& entry : entries) {
        const char* at = reinterpret_cast<const char*>(&entry);
        bytes.insert(bytes.end(), at, at + sizeof(Entry));
    }
    bytes.resize(bytes.size() + 32, '\0');
    bytes.shrink_to_fit();
    return bytes;
}

// Entry `index` of a list that starts `offset` bytes into recorded bytes.
template <typename Entry>
Entry entryOf(const std::string& bytes, std::size_t offset, std::size_t index)
{
    Entry entry{};
    const std::size_t at = offset + index * sizeof(Entry);
    if (at + sizeof(Entry) <= bytes.size()) {
        std::memcpy(&entry, bytes.data() + at, sizeof(Entry));
    }
    return entry;
}

// A field of a packed record as a plain value, so that no reference to a
// misaligned field is made (assertion macros take references).
template <typename T> T valueOf(T value)
{
    return value;
}

// Copies a text into a fixed array of a network record (bounded, zero-filled).
using recordtext::setText;

// A status-only answer.
std::string statusBytes(quint32 code);

// A registration prompt that only counts (the tests' default: no box).
class CountingPrompt : public QGroupMangerPrompt
{
public:
    explicit CountingPrompt(std::shared_ptr<int> count) : m_count(std::move(count)) {}
    void showCritical(const QString&, const QString&) override { ++*m_count; }

private:
    std::shared_ptr<int> m_count;
};

class ImManagersTest : public CoreManagersTest
{
protected:
    ImManagersTest();
    ~ImManagersTest() override;

    // Runs `work` on a thread of its own, as the network library calls the
    // managers, and returns when it has returned.
    static void onNetworkThread(const std::function<void()>& work);

    // The fake's calls of one operation, in order.
    std::vector<CoreFakeCall> callsOf(const std::string& operation) const;
    // The number stored in the sequence store under `key`.
    static int storedSequence(int key);

    // Runs every row of a request table against `manager`, numbering the sends
    // from `firstSequence` + 1: a row that sends reaches its operation once, on
    // this thread, with its record, and returns and stores the number the
    // network object gave; a row that does not send returns 0 and calls nothing.
    // No other key of the store changes.
    template <typename Manager>
    void expectRequestTable(const std::vector<RequestCase<Manager>>& cases, Manager& manager,
                            int firstSequence);

    std::shared_ptr<CoreFakeJournal> journal;
    // Prompts shown through the default test prompt.
    std::shared_ptr<int> prompts = std::make_shared<int>(0);

private:
    CoreFakeInstall m_install;

protected:
    QUserManger* users = nullptr;
    QGroupManger* groups = nullptr;
    // The context of a test's own connections: they end with the test.
    QObject scope;
};

template <typename Manager>
void ImManagersTest::expectRequestTable(const std::vector<RequestCase<Manager>>& cases,
                                        Manager& manager, int firstSequence)
{
    int sequence = firstSequence;
    for (const RequestCase<Manager>& c : cases) {
        SCOPED_TRACE(c.name);
        journal->clearCalls();
        const std::vector<int> before = storeSnapshot();
        const bool sends = *c.operation != '\0';
        ++sequence;
        if (sends) {
            journal->scriptResults({sequence});
        }

        const int result = c.send(manager);

        const std::vector<CoreFakeCall> calls = journal->calls();
        if (!sends) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(calls.empty());
        } else {
            EXPECT_EQ(result, sequence);
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].operation, c.operation);
            EXPECT_EQ(calls[0].record, c.bytes);
            EXPECT_EQ(calls[0].thread, std::this_thread::get_id());
        }
        std::vector<int> expected = before;
        if (c.key != kNoKey) {
            expected[static_cast<std::size_t>(c.key)] = sequence;
        }
        EXPECT_EQ(storeSnapshot(), expected);
    }
}

class ImEventLog
{
public:
    explicit ImEventLog(std::shared_ptr<CoreFakeJournal> journal);

    // Records `name` whenever the signal is emitted, on the emitting thread.
    template <typename Sender, typename Signal>
    void watch(Sender* sender, Signal signal, const QString& name)
    {
        m_connections.push_back(QObject::connect(
            sender, signal, sender, [this, name](auto&&...) { add(name); }, Qt::DirectConnection));
    }
    ~ImEventLog();

    // The recorded names, each as "name@N" with N the requests seen before.
    QStringList events() const;
    // The names alone.
    QStringList names() const;
    void add(const QString& name);

private:
    std::shared_ptr<CoreFakeJournal> m_journal;
    mutable std::mutex m_mutex;
    QStringList m_events;
    std::vector<QMetaObject::Connection> m_connections;
};

// A receiver of the room's public chat, connected by signature as the room's
// chat view connects; records the texts and the thread that showed them.
class ImPublicChatView : public QObject
{
    Q_OBJECT

public:
    QStringList shown;
    QList<QThread*> threads;

public slots:
    void onPublicChat(qlonglong sender, QString text);
};

} // namespace imtest
