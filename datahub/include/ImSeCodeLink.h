#pragma once

// The instant-messaging sequence store: for each request kind of the friends
// and groups managers, the sequence number of the last request of that kind
// (0 when it could not be sent). A manager stores after each send and its
// answer handler ignores an answer whose number is not the stored one, so
// only the answer to the most recent request of a kind is taken.
//
// Use sendAndStore to send: it holds the store's lock across the send and the
// store, so that an answer that arrives while its request is still being sent
// is looked up only after its number has been stored.

#include "DataHubExport.h"

#include <QMap>
#include <QMutex>

#include <functional>

class DATAHUB_EXPORT ImSeCodeLink
{
public:
    // The store, created on the first call (it owns no thread and no network
    // access, so any thread may create it) and published in
    // g_pGlobal_Imsecode.
    static ImSeCodeLink* instance();
    static bool isInstance();
    // Deletes the store and clears both pointers. No manager may use it
    // meanwhile.
    static void release();

    // Writes the number stored for `kind` (0 when none) through `sequence`
    // and returns whether it is not 0.
    bool GetSeCode(int kind, int* sequence);
    // Stores `sequence` for `kind`, replacing the previous one; 0 is stored
    // like any other value.
    void SetSeCode(int kind, int sequence);

    // Forgets every stored number (at a log-out): no answer to a request of
    // the previous user is taken for the next one's.
    void clear();

    // Calls `send` and stores its result for `kind` under the store's lock;
    // returns the result. `send` must not use the store.
    int sendAndStore(int kind, const std::function<int()>& send);

    ImSeCodeLink(const ImSeCodeLink&) = delete;
    ImSeCodeLink& operator=(const ImSeCodeLink&) = delete;

private:
    ImSeCodeLink() = default;
    ~ImSeCodeLink() = default;

    QMutex m_mutex;
    QMap<int, int> m_seCodeMap;
};

extern DATAHUB_EXPORT ImSeCodeLink* g_pGlobal_Imsecode;
