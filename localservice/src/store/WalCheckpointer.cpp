/*
 * Commits and the copying thread meet in two flags under one mutex. SQLite's hook raises the due
 * flag on the committing thread, and the worker sleeps until a flag is set, clears the due one and
 * copies without holding the mutex. Commits during a copy therefore add up to one further pass,
 * and stopping wins over work still due.
 */
#include "store/WalCheckpointer.h"

#include "store/Database.h"

#include <sqlite3.h>

#include <pthread.h>

#include <iostream>

namespace kora::localservice {

WalCheckpointer::WalCheckpointer(Database& database, const std::string& path)
    : m_database(database)
    , m_own(path)
{
    // The hook takes the place of SQLite's automatic checkpoint on the
    // service's connection.
    sqlite3_wal_hook(m_database.handle(), &WalCheckpointer::onCommit, this);
    m_thread = std::thread([this] { run(); });
}

WalCheckpointer::~WalCheckpointer()
{
    // Unhooked first, so that no later commit signals an object being torn down.
    sqlite3_wal_hook(m_database.handle(), nullptr, nullptr);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

int WalCheckpointer::checkpoints() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_checkpoints;
}

int WalCheckpointer::onCommit(void* self, sqlite3*, const char*, int pages)
{
    if (pages >= kPages) {
        auto* checkpointer = static_cast<WalCheckpointer*>(self);
        {
            std::lock_guard<std::mutex> lock(checkpointer->m_mutex);
            checkpointer->m_due = true;
        }
        checkpointer->m_wake.notify_one();
    }
    return SQLITE_OK;
}

void WalCheckpointer::run()
{
    ::pthread_setname_np(::pthread_self(), "checkpoints");
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_due || m_stopping; });
            if (m_stopping) {
                return;
            }
            m_due = false;
        }
        int logPages = 0;
        int moved = 0;
        const int result = sqlite3_wal_checkpoint_v2(m_own.handle(), nullptr,
                                                     SQLITE_CHECKPOINT_PASSIVE, &logPages, &moved);
        // Busy means that another connection is checkpointing; the pages left go with a later
        // pass, and this one still counts.
        if (result != SQLITE_OK && result != SQLITE_BUSY) {
            std::cerr << "localservice: the database's log could not be checkpointed: "
                      << sqlite3_errmsg(m_own.handle()) << '\n';
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_checkpoints;
    }
}

} // namespace kora::localservice
