/*
 * Wraps an SQLite connection, its prepared statements and its transactions in objects that release
 * them on destruction and report errors as StoreError with SQLite's own message. A statement is
 * prepared, bound, stepped, and its columns read while step() returns true. Statements and
 * transactions refer to the Database they were made with, so it has to outlive their use. A
 * transaction that goes out of scope without commit() is rolled back, unless it was opened inside
 * another.
 */
#include "store/Database.h"

#include <sqlite3.h>

#include <cstring>
#include <limits>

namespace kora::localservice {

Database::Database(const std::string& path)
{
    // Creates the file when it is missing; FULLMUTEX lets threads share the handle, with SQLite
    // serializing the calls.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &m_handle, flags, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails; it holds the error text and
        // still has to be closed, so the text is copied first.
        const std::string message = m_handle ? sqlite3_errmsg(m_handle) : "out of memory";
        sqlite3_close(m_handle);
        m_handle = nullptr;
        throw StoreError("cannot open the database " + path + ": " + message);
    }
    // Another process holding the file briefly (a backup, the sqlite3 tool)
    // is waited for rather than failed at once.
    sqlite3_busy_timeout(m_handle, 5000);
    // Write-ahead logging: a committed transaction survives the process
    // being killed at any point after the commit returned.
    execute("PRAGMA journal_mode=WAL");
    // In WAL mode this syncs at checkpoints rather than at each commit: a power cut may lose the
    // latest commits but does not corrupt the file.
    execute("PRAGMA synchronous=NORMAL");
    // SQLite keeps this setting per connection, so it has to be made on each open.
    execute("PRAGMA foreign_keys=ON");
}

Database::~Database()
{
    // If statements are still alive, close_v2 puts off the real closing until the last one is
    // finalized.
    sqlite3_close_v2(m_handle);
}

// Rows the SQL returns are discarded. The error text is allocated by SQLite, so it is copied and
// then freed with sqlite3_free.
void Database::execute(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_handle, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw StoreError(std::string("database: ") + message);
    }
}

// Read it before the next insert on this connection, which replaces it.
std::int64_t Database::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_handle);
}

// Call it right after the failing call: sqlite3_errmsg describes the connection's most recent one.
void Database::fail(const std::string& what) const
{
    throw StoreError("database: " + what + ": " + sqlite3_errmsg(m_handle));
}

Statement::Statement(Database& database, const char* sql)
    : m_database(&database)
{
    // Only the first statement in `sql` is compiled; anything after it is ignored.
    if (sqlite3_prepare_v2(database.handle(), sql, -1, &m_statement, nullptr) != SQLITE_OK) {
        database.fail(std::string("cannot prepare \"") + sql + "\"");
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_statement);
}

Statement::Statement(Statement&& other) noexcept
    : m_database(other.m_database)
    , m_statement(other.m_statement)
{
    // Leaves one owner to finalize the statement; finalizing null does nothing.
    other.m_statement = nullptr;
}

// Parameters count from 1, while result columns count from 0. Bind before the first step().
Statement& Statement::bind(int index, std::int64_t value)
{
    if (sqlite3_bind_int64(m_statement, index, value) != SQLITE_OK) {
        m_database->fail("cannot bind a number");
    }
    return *this;
}

Statement& Statement::bind(int index, std::uint64_t value)
{
    // SQLite integers are signed, so the bits are kept as they are: the largest value is stored as
    // -1 and casts back unchanged. In SQL, values from 2^63 up therefore compare as negative.
    std::int64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bind(index, bits);
}

Statement& Statement::bind(int index, double value)
{
    if (sqlite3_bind_double(m_statement, index, value) != SQLITE_OK) {
        m_database->fail("cannot bind a number");
    }
    return *this;
}

Statement& Statement::bind(int index, const std::string& text)
{
    // The size is checked before it is narrowed to int. SQLITE_TRANSIENT makes SQLite copy the
    // text, so the caller's string may go away before step().
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())
        || sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()),
                             SQLITE_TRANSIENT)
               != SQLITE_OK) {
        m_database->fail("cannot bind a text");
    }
    return *this;
}

Statement& Statement::bindBlob(int index, const std::string& bytes)
{
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())
        || sqlite3_bind_blob(m_statement, index, bytes.data(), static_cast<int>(bytes.size()),
                             SQLITE_TRANSIENT)
               != SQLITE_OK) {
        m_database->fail("cannot bind bytes");
    }
    return *this;
}

// True while a row is ready to read, false when the statement is finished. Stop at false: another
// step may run the statement from the start again.
bool Statement::step()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result != SQLITE_DONE) {
        m_database->fail("statement failed");
    }
    return false;
}

void Statement::run()
{
    while (step()) {
    }
}

// Valid only after step() returned true; a NULL column reads as 0.
std::int64_t Statement::int64(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

std::string Statement::text(int column) const
{
    // The text is fetched before its size, because fetching may convert the value and change its
    // length. The pointer lasts only until the next step, hence the copy.
    const unsigned char* data = sqlite3_column_text(m_statement, column);
    const int size = sqlite3_column_bytes(m_statement, column);
    return data ? std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size))
                : std::string();
}

std::string Statement::blob(int column) const
{
    const void* data = sqlite3_column_blob(m_statement, column);
    const int size = sqlite3_column_bytes(m_statement, column);
    // SQLite gives a null pointer for an empty blob as well, so NULL and empty both come back as
    // an empty string.
    return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                : std::string();
}

Transaction::Transaction(Database& database)
    : m_database(database)
{
    // Inside a transaction already: this one is part of it, and the outer
    // one commits or rolls back the whole.
    if (!sqlite3_get_autocommit(m_database.handle())) {
        // Turns commit() and the destructor of the inner transaction into no-ops. Leaving it
        // without a commit undoes nothing by itself: if the outer one commits, the inner writes
        // stay.
        m_open = false;
        return;
    }
    // Takes the write lock at once, so waiting for another writer happens here and not halfway
    // through the work.
    m_database.execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    if (m_open) {
        try {
            m_database.execute("ROLLBACK");
        } catch (const StoreError&) {
            // The connection rolled back by itself (a failed commit).
        }
    }
}

void Transaction::commit()
{
    if (!m_open) {
        return;
    }
    m_database.execute("COMMIT");
    // Cleared only once COMMIT has succeeded; if it throws, the destructor still tries to roll
    // back.
    m_open = false;
}

} // namespace kora::localservice
