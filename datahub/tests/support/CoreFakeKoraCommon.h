#pragma once

// A stand-in for the network object that DataManager creates: it records
// every operation called on it (name, record bytes, calling thread), returns
// chosen sequence numbers, and fires callbacks at the registered receiver
// from threads of its own, as the network library does.
//
//     auto journal = std::make_shared<CoreFakeJournal>();
//     CoreFakeInstall install(journal);       // DataManager now makes fakes
//     DataManager* manager = DataManager::CreateInstance();
//     journal->scriptResults({7});            // the next request returns 7
//     manager->Send_EnterChannelRequest(request);
//     journal->lastCall().operation;          // "EnterChannel"
//     journal->fireOnOwnThread([](IKoraCallBackNotify& n) { n.OnEnterChannel(...); });

#include "DataManager.h"
#include "IKoraCommon.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct CoreFakeCall
{
    std::string operation;
    std::string record; // the record's bytes (with the entries of a trailing list)
    std::thread::id thread;
};

class CoreFakeJournal
{
public:
    // Results of the next requests, in order; afterwards `defaultResult`.
    void scriptResults(std::initializer_list<int> results);
    void setDefaultResult(int result);
    int nextResult();

    void record(const char* operation, const void* record, std::size_t size);
    // Runs on the calling thread inside every recorded operation, after the
    // call is recorded and before the operation returns (tests act in the
    // middle of a send with it). Null removes it.
    void setRecordHook(std::function<void(const CoreFakeCall&)> hook);
    std::vector<CoreFakeCall> calls() const;
    CoreFakeCall lastCall() const;
    std::vector<std::string> operations() const;
    void clearCalls();

    void setNotify(IKoraCallBackNotify* notify);
    IKoraCallBackNotify* notify() const;

    // Runs `callback` with the registered receiver on a new thread and
    // returns when it has returned. False when no receiver is registered.
    bool fireOnOwnThread(const std::function<void(IKoraCallBackNotify&)>& callback);
    // Runs the callbacks at once, each on a thread of its own, and returns
    // when all have returned.
    bool fireConcurrently(const std::vector<std::function<void(IKoraCallBackNotify&)>>& callbacks);

    // Starts `callback` with the registered receiver on a new thread and
    // returns that thread (the caller joins it); the call counts as in flight
    // until it returns. An empty thread when no receiver is registered.
    std::thread fireInBackground(std::function<void(IKoraCallBackNotify&)> callback);

    // As the network library's Release does: waits until no fired callback
    // is in flight, at most `limitMs`; on the time-out records
    // "ReleaseWaitTimedOut" (a release that would hang for ever).
    void awaitCallbacksInFlight(int limitMs);

    int created() const;
    void noteCreated();

private:
    mutable std::mutex m_mutex;
    std::vector<CoreFakeCall> m_calls;
    std::deque<int> m_scripted;
    int m_defaultResult = 1;
    IKoraCallBackNotify* m_notify = nullptr;
    std::function<void(const CoreFakeCall&)> m_recordHook;
    int m_created = 0;
    int m_inFlight = 0;
    std::condition_variable m_inFlightEnded;
};

// While alive, DataManager creates CoreFakeKoraCommon objects that report to
// `journal`; the previous factory comes back afterwards. A null journal makes
// the factory return no network object.
class CoreFakeInstall
{
public:
    explicit CoreFakeInstall(std::shared_ptr<CoreFakeJournal> journal);
    ~CoreFakeInstall();
    CoreFakeInstall(const CoreFakeInstall&) = delete;
    CoreFakeInstall& operator=(const CoreFakeInstall&) = delete;

private:
    detail::KoraCommonFactory m_previous;
};
