#pragma once

// Shared pieces of the room data manager's handler tests.
//
// HubSignalLog records every signal of the room hub in the order in which it
// was emitted, on whatever thread, with its arguments, so that a test can
// check which notifications a handler raised and in which order.
//
// RoomFixture: a fresh working folder (CoreManagersTest), a fake network
// object behind DataManager, the room data manager with an own user and a
// current channel, and helpers that inject answers into the callback
// receiver on a network-like thread and wait for the requests that follow.

#include "CoreFakeKoraCommon.h"
#include "CoreTestEnvironment.h"
#include "DataIntActGlobalSignal.h"
#include "RecordText.h"
#include "ShowDataManager.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {
class HttpTestServer;
}

namespace roomtest {

// The status text of an accepted answer.
constexpr char kOk[] = "error code 200";

struct Emission
{
    QByteArray name;      // the signal's name
    QByteArray signature; // name(types)
    QVariantList args;    // invalid entries for reference arguments
};

class HubSignalLog : public QObject
{
public:
    explicit HubSignalLog(QObject* source);
    ~HubSignalLog() override;

    std::vector<Emission> emissions() const;
    // Signal names in emission order.
    std::vector<QByteArray> names() const;
    // Names in emission order, restricted to the given ones.
    std::vector<QByteArray> namesAmong(const std::vector<QByteArray>& wanted) const;
    int count(const QByteArray& name) const;
    // The arguments of the n-th emission (from 0) of a signal; empty when
    // there is none.
    QVariantList args(const QByteArray& name, int index = 0) const;
    void clear();

    // Runs the Qt event loop until the signal was emitted `count` times.
    bool waitFor(const QByteArray& name, int count = 1, int timeoutMs = 5000) const;

    int qt_metacall(QMetaObject::Call call, int id, void** arguments) override;

private:
    QObject* m_source;
    std::vector<int> m_signalIndexes; // by slot id
    mutable std::mutex m_mutex;
    std::vector<Emission> m_emissions;
};

// Copies a text into a fixed array of a network record (bounded, zero-filled).
using recordtext::setText;

// The messages of topic log lines: each line without its time, source and
// line prefix.
QStringList messagesOf(const QStringList& lines);

// A copy of a field of a byte-packed record. Comparing the field itself would
// bind a reference to a possibly misaligned member, which is undefined.
template <typename T> T valueOf(T value)
{
    return value;
}

// A record's bytes as the fake network object recorded them.
template <typename Record> Record recordOf(const CoreFakeCall& call)
{
    Record record{};
    std::memcpy(static_cast<void*>(&record), call.record.data(),
                std::min(sizeof(Record), call.record.size()));
    return record;
}

class RoomFixture : public CoreManagersTest
{
public:
    static constexpr qint64 kOwnUserId = 1001;
    static constexpr quint64 kChannelId = 500;

protected:
    RoomFixture();
    ~RoomFixture() override;

    ShowDataManager& manager() { return *m_manager; }
    CoreFakeJournal& journal() { return *m_journal; }
    HubSignalLog& hub() { return *m_hubLog; }

    // The calls of one network operation so far ("EnterChannel", ...).
    std::vector<CoreFakeCall> callsOf(const std::string& operation) const;
    // Runs the event loop until the operation was called `count` times.
    bool waitForCalls(const std::string& operation, std::size_t count, int timeoutMs = 5000);
    // Runs the event loop until the callback worker is idle with an empty
    // queue and the room's picture downloads and their announcements have
    // ended.
    bool waitForWorkerIdle(int timeoutMs = 5000);

    // The messages of a topic log under "./log".
    QStringList logMessages(const QString& fileName) const;

    // Fires a callback at the receiver from a thread of the fake network
    // object and returns when the receiver returned (the answer is queued).
    void fire(const std::function<void(IKoraCallBackNotify&)>& callback);
    // Fires and waits until the worker has handled everything queued.
    void deliver(const std::function<void(IKoraCallBackNotify&)>& callback);

private:
    std::shared_ptr<CoreFakeJournal> m_journal;
    std::unique_ptr<CoreFakeInstall> m_install;
    ShowDataManager* m_manager = nullptr;
    std::unique_ptr<HubSignalLog> m_hubLog;
};

// Points the room's picture downloads at `imageServer` (plain HTTP) and lets
// them write under `installFolder` (skin/gift/, skin/car/ ...). Undone by
// WebApiSettings::resetToDefaults().
void usePictureHost(const testsupport::HttpTestServer& imageServer, const QString& installFolder);

// The sequence number that the last call of an operation returned is the one
// the answer must carry; the fake returns scripted numbers, so tests script
// them and pass the same numbers to the answers.

} // namespace roomtest
