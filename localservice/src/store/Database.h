#pragma once

// A thin RAII layer over one SQLite connection: statements are prepared from
// constant SQL text and every value from outside is bound, never spliced into
// the text. Errors throw StoreError.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kora::localservice {

class StoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class Database;

class Statement
{
public:
    Statement(Database& database, const char* sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;

    // Parameters count from 1. Unsigned 64-bit ids keep their bits.
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, std::uint64_t value);
    Statement& bind(int index, std::uint32_t value) { return bind(index, std::int64_t{value}); }
    Statement& bind(int index, int value) { return bind(index, std::int64_t{value}); }
    Statement& bind(int index, double value);
    Statement& bind(int index, const std::string& text);
    Statement& bindBlob(int index, const std::string& bytes);
    // Binds the values to parameters 1, 2, ... in order.
    template <typename... Values> Statement& bindAll(const Values&... values)
    {
        [[maybe_unused]] int index = 0;
        (bind(++index, values), ...);
        return *this;
    }

    // Runs one step: true when a row is there to read.
    bool step();
    // Runs a statement that returns no row.
    void run();

    // Columns count from 0.
    std::int64_t int64(int column) const;
    std::uint64_t uint64(int column) const { return static_cast<std::uint64_t>(int64(column)); }
    std::uint32_t uint32(int column) const { return static_cast<std::uint32_t>(int64(column)); }
    double real(int column) const;
    std::string text(int column) const;
    std::string blob(int column) const;

private:
    Database* m_database;
    sqlite3_stmt* m_statement = nullptr;
};

class Database
{
public:
    // Opens or creates the file; ":memory:" is a private database that ends
    // with the object.
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs constant SQL (schema, pragmas); never text from outside.
    void execute(const char* sql);
    Statement prepare(const char* sql) { return Statement(*this, sql); }
    // Prepares `sql`, binds `values` to its parameters in order and runs it.
    template <typename... Values> void run(const char* sql, const Values&... values)
    {
        prepare(sql).bindAll(values...).run();
    }
    // Prepares `sql`, binds `values` in order and returns `read(row)` of
    // every row.
    template <typename Read, typename... Values>
    auto rows(const char* sql, Read read, const Values&... values)
    {
        Statement query = prepare(sql);
        query.bindAll(values...);
        std::vector<decltype(read(query))> found;
        while (query.step()) {
            found.push_back(read(query));
        }
        return found;
    }

    // The row id of the latest row this connection inserted.
    std::int64_t lastInsertId() const;

    [[noreturn]] void fail(const std::string& what) const;
    sqlite3* handle() const { return m_handle; }

private:
    sqlite3* m_handle = nullptr;
};

// One transaction: committed by commit(), rolled back when left without it.
// Opened inside another, it joins the outer one.
class Transaction
{
public:
    explicit Transaction(Database& database);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Database& m_database;
    bool m_open = true;
};

} // namespace kora::localservice
