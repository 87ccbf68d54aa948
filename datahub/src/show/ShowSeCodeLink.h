#pragma once

// The room-request sequence store: for each kind of room request, the
// sequence number of the last request of that kind (0: none, or the last send
// failed). Request slots store right after sending; the callback receiver
// looks an answer's kind up and drops the answer unless its number is the
// stored one. Server pushes are not matched.
//
// Keys 0 to 33 exist from the start with the value 0; keys 35 to 46 enter on
// their first store; key 34 is never used.

#include "DataHubExport.h"

#include <QMap>
#include <QMutex>

#include <functional>

class DATAHUB_EXPORT ShowSeCodeLink
{
public:
    // The process-wide store, created on the first call (from any thread:
    // it owns no thread and no network access) and kept until the process
    // ends.
    static ShowSeCodeLink* instance();

    // Stores `sequence` under `key`, replacing an earlier value.
    void insert(int key, int sequence);
    // Writes the value stored under `key` (0 when absent) to `sequence` and
    // returns whether it is not 0.
    bool lookup(int key, int* sequence) const;

    // Calls `send` and stores its result under `key` while holding the
    // store's lock, so that an answer that arrives while the request is still
    // being sent is looked up only after its number is stored. Returns what
    // `send` returned. `send` must not use the store.
    int sendAndInsert(int key, const std::function<int()>& send);

    // Whether `key` is in the map (tests).
    bool contains(int key) const;

    ShowSeCodeLink(const ShowSeCodeLink&) = delete;
    ShowSeCodeLink& operator=(const ShowSeCodeLink&) = delete;

private:
    ShowSeCodeLink();

    mutable QMutex m_mutex;
    QMap<int, int> m_seCodeMap;
};
