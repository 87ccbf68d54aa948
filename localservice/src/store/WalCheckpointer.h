#pragma once

// Moves the write-ahead log of the service's database back into the
// database file on a thread of its own. Left to itself, SQLite does this
// inside the commit that brings the log past 1,000 pages, with a sync of
// the file, and the service commits under its state lock: every few hundred
// chat lines one of them, and every handler waiting for the lock, would
// wait for the disk. Here a commit only notes how long the log has grown;
// the thread then copies the pages with a connection of its own (a passive
// checkpoint: it never blocks a reader or the writer), outside every lock
// of the service.

#include "store/Database.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace kora::localservice {

class WalCheckpointer
{
public:
    // A commit that leaves at least this many pages in the log wakes the
    // thread (SQLite's own threshold).
    static constexpr int kPages = 1000;

    // `database` (the file at `path`) outlives this object. Throws
    // StoreError when the second connection cannot be opened.
    WalCheckpointer(Database& database, const std::string& path);
    // Ends the thread; the log left over is moved into the file when the
    // database's own connection closes.
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Checkpoints run so far (for the tests).
    int checkpoints() const;

private:
    static int onCommit(void* self, sqlite3* handle, const char* name, int pages);
    void run();

    Database& m_database;
    // A connection of its own, in the same modes as the service's.
    Database m_own;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_due = false;
    bool m_stopping = false;
    int m_checkpoints = 0;
    std::thread m_thread;
};

} // namespace kora::localservice
