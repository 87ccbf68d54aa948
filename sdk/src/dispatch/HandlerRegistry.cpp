/*
 * Collects handler rows from all Registration objects in one shared list and finds a handler by
 * table and command id. Registering only appends and clears the sorted flag; the next lookup or
 * listing sorts and removes duplicates, all under one mutex.
 */
#include "dispatch/HandlerRegistry.h"

#include <algorithm>
#include <mutex>

namespace kora::dispatch {
namespace {

struct Registry
{
    std::mutex mutex;
    std::vector<Entry> rows; // in registration order until sorted
    std::vector<Entry> duplicates;
    bool sorted = false;
};

Registry& registry()
{
    // Created on first use, so a Registration in another source file works whichever file is
    // initialised first.
    static Registry* instance = new Registry; // used by threads running at exit
    return *instance;
}

bool lessKey(const Entry& a, const Entry& b)
{
    return a.table != b.table ? a.table < b.table : a.commandId < b.commandId;
}

bool sameKey(const Entry& a, const Entry& b)
{
    return a.table == b.table && a.commandId == b.commandId;
}

// Sorts once, keeping the first of equal keys; caller holds the mutex.
void sortLocked(Registry& r)
{
    if (r.sorted) {
        return;
    }
    // Stability lets the first registered row win: if A and then B register the same key, A stays
    // and B goes to duplicates. Rows added after a sort stand behind the kept ones, so they lose
    // too.
    std::stable_sort(r.rows.begin(), r.rows.end(), lessKey);
    std::vector<Entry> unique;
    unique.reserve(r.rows.size());
    for (const Entry& row : r.rows) {
        if (!unique.empty() && sameKey(unique.back(), row)) {
            r.duplicates.push_back(row);
        } else {
            unique.push_back(row);
        }
    }
    r.rows.swap(unique);
    r.sorted = true;
}

} // namespace

Registration::Registration(std::initializer_list<Entry> rows)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.rows.insert(r.rows.end(), rows.begin(), rows.end());
    r.sorted = false;
}

Handler findHandler(Table table, std::uint16_t commandId)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    sortLocked(r);
    const Entry key{table, commandId, nullptr};
    const auto it = std::lower_bound(r.rows.begin(), r.rows.end(), key, lessKey);
    // The pointer is copied out, so the handler runs without the mutex held.
    return it != r.rows.end() && sameKey(*it, key) ? it->handler : nullptr;
}

std::vector<Entry> registeredEntries()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    sortLocked(r);
    return r.rows;
}

std::vector<Entry> duplicateEntries()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    sortLocked(r);
    return r.duplicates;
}

} // namespace kora::dispatch
