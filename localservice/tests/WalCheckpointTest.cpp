// The service's commits never wait for the disk: moving the database's
// write-ahead log into the file (a checkpoint, which syncs the file) is the
// checkpoint thread's work, never the work of a commit made under the
// service's state lock. A file layer under SQLite tells which thread synced
// the database file.

#include "store/ServiceStore.h"

#include "testsupport/TempDir.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kora::localservice {
namespace {

using namespace std::chrono_literals;

// The threads that synced a main database file, in order.
std::mutex g_syncMutex;
std::vector<std::thread::id> g_syncThreads;

// A file of the default file layer, with its syncs recorded.
struct WatchedFile
{
    sqlite3_file base;
    bool mainDatabase;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

sqlite3_vfs* g_real = nullptr;

sqlite3_file* realOf(sqlite3_file* file)
{
    return reinterpret_cast<WatchedFile*>(file)->real();
}

int watchedClose(sqlite3_file* f)
{
    return realOf(f)->pMethods->xClose(realOf(f));
}
int watchedRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o)
{
    return realOf(f)->pMethods->xRead(realOf(f), b, n, o);
}
int watchedWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o)
{
    return realOf(f)->pMethods->xWrite(realOf(f), b, n, o);
}
int watchedTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int watchedSync(sqlite3_file* f, int flags)
{
    if (reinterpret_cast<WatchedFile*>(f)->mainDatabase) {
        std::lock_guard<std::mutex> lock(g_syncMutex);
        g_syncThreads.push_back(std::this_thread::get_id());
    }
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int watchedFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int watchedLock(sqlite3_file* f, int level)
{
    return realOf(f)->pMethods->xLock(realOf(f), level);
}
int watchedUnlock(sqlite3_file* f, int level)
{
    return realOf(f)->pMethods->xUnlock(realOf(f), level);
}
int watchedCheckReserved(sqlite3_file* f, int* out)
{
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int watchedFileControl(sqlite3_file* f, int op, void* arg)
{
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int watchedSectorSize(sqlite3_file* f)
{
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int watchedCharacteristics(sqlite3_file* f)
{
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int watchedShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, out);
}
int watchedShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void watchedShmBarrier(sqlite3_file* f)
{
    realOf(f)->pMethods->xShmBarrier(realOf(f));
}
int watchedShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}
int watchedFetch(sqlite3_file* f, sqlite3_int64 offset, int size, void** out)
{
    return realOf(f)->pMethods->xFetch(realOf(f), offset, size, out);
}
int watchedUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* at)
{
    return realOf(f)->pMethods->xUnfetch(realOf(f), offset, at);
}

const sqlite3_io_methods kWatchedMethods = {
    3,
    watchedClose,
    watchedRead,
    watchedWrite,
    watchedTruncate,
    watchedSync,
    watchedFileSize,
    watchedLock,
    watchedUnlock,
    watchedCheckReserved,
    watchedFileControl,
    watchedSectorSize,
    watchedCharacteristics,
    watchedShmMap,
    watchedShmLock,
    watchedShmBarrier,
    watchedShmUnmap,
    watchedFetch,
    watchedUnfetch,
};

int watchedOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* watched = reinterpret_cast<WatchedFile*>(file);
    watched->mainDatabase = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    const int result = g_real->xOpen(g_real, name, watched->real(), flags, outFlags);
    // SQLite closes a file only when it has methods: those of the real
    // file decide.
    watched->base.pMethods = watched->real()->pMethods ? &kWatchedMethods : nullptr;
    return result;
}

// Makes the watching file layer SQLite's default while it lives.
class WatchedFiles
{
public:
    WatchedFiles()
    {
        g_real = sqlite3_vfs_find(nullptr);
        m_vfs = *g_real;
        m_vfs.pNext = nullptr;
        m_vfs.zName = "watched-syncs";
        m_vfs.szOsFile = static_cast<int>(sizeof(WatchedFile)) + g_real->szOsFile;
        m_vfs.xOpen = watchedOpen;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~WatchedFiles()
    {
        sqlite3_vfs_unregister(&m_vfs);
    }

private:
    sqlite3_vfs m_vfs{};
};

std::vector<std::thread::id> syncThreads()
{
    std::lock_guard<std::mutex> lock(g_syncMutex);
    return g_syncThreads;
}

TEST(WalCheckpointTest, CommitsLeaveTheCheckpointsAndTheirSyncsToTheirOwnThread)
{
    WatchedFiles files;
    {
        std::lock_guard<std::mutex> lock(g_syncMutex);
        g_syncThreads.clear();
    }
    testsupport::TempDir folder;
    {
        ServiceStore store(ServiceStore::pathIn(folder.str()));
        const std::size_t before = syncThreads().size();
        // Several times the log's threshold in pages, a commit at a time,
        // as the line writer commits its batches.
        constexpr int kLines = 3 * WalCheckpointer::kPages;
        constexpr int kGroups = 50;
        const std::string body(3000, 'x');
        for (int i = 0; i < kLines; ++i) {
            store.addGroupMessages(
                {StoredGroupMessage{7 + static_cast<std::uint64_t>(i % kGroups), 1, body}});
        }
        // The log was moved into the file, and the file synced for it...
        ASSERT_TRUE(testsupport::waitUntil([&] { return syncThreads().size() > before; }, 10s));
        // ...never by the thread that committed.
        const std::vector<std::thread::id> threads = syncThreads();
        for (std::size_t i = before; i < threads.size(); ++i) {
            EXPECT_NE(threads[i], std::this_thread::get_id()) << "sync " << i;
        }
        // Every line is there.
        EXPECT_EQ(store.groupMessages(7, 1).size(), static_cast<std::size_t>(kLines / kGroups));
    }
}

} // namespace
} // namespace kora::localservice
