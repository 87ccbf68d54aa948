// The log writer's open topic files: a batch that names more files than the
// writer keeps open closes them all partway through, and the handles closed
// then are never used again (flushing one is a use of freed memory, which
// crashed test programs that write many topic files into fresh folders).
//
// The C library's fopen, fclose and fflush are watched here: this program's
// definitions take their place for the whole process, so that a flush of a
// handle the writer has closed is seen (and not carried out) instead of
// corrupting the heap. That is why this file is a program of its own.

#include "LogBatch.h"
#include "LogFlush.h"
#include "testsupport/TempDir.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <vector>

namespace {

// Handles closed while the watch is on, until an open hands the same address
// out again, and the flushes of such handles.
class HandleWatch
{
public:
    void start()
    {
        {
            const std::lock_guard<std::mutex> locker(m_lock);
            m_closed.clear();
            m_flushesOfClosed = 0;
        }
        m_on = true;
    }
    // The flushes of closed handles since start().
    int stop()
    {
        m_on = false;
        const std::lock_guard<std::mutex> locker(m_lock);
        return m_flushesOfClosed;
    }

    void opened(const std::FILE* file)
    {
        if (!m_on || !file) {
            return;
        }
        const std::lock_guard<std::mutex> locker(m_lock);
        m_closed.erase(std::remove(m_closed.begin(), m_closed.end(), file), m_closed.end());
    }
    void closing(const std::FILE* file)
    {
        if (!m_on) {
            return;
        }
        const std::lock_guard<std::mutex> locker(m_lock);
        m_closed.push_back(file);
    }
    // True when `file` was closed: the flush must not reach the C library.
    bool flushingClosed(const std::FILE* file)
    {
        if (!m_on || !file) {
            return false;
        }
        const std::lock_guard<std::mutex> locker(m_lock);
        if (std::find(m_closed.begin(), m_closed.end(), file) == m_closed.end()) {
            return false;
        }
        ++m_flushesOfClosed;
        return true;
    }

private:
    // Off outside the test: calls at start-up and exit never touch the rest.
    std::atomic<bool> m_on{false};
    std::mutex m_lock;
    std::vector<const std::FILE*> m_closed;
    int m_flushesOfClosed = 0;
};

HandleWatch& handleWatch()
{
    static HandleWatch watch;
    return watch;
}

// The C library's own definition of `name`.
template <typename Function> Function libraryFunction(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

std::FILE* fopen(const char* path, const char* mode)
{
    static const auto real = libraryFunction<std::FILE* (*)(const char*, const char*)>("fopen");
    std::FILE* file = real(path, mode);
    handleWatch().opened(file);
    return file;
}

int fclose(std::FILE* file)
{
    static const auto real = libraryFunction<int (*)(std::FILE*)>("fclose");
    // Noted before the memory is freed, so that no open elsewhere can take
    // the address in between.
    handleWatch().closing(file);
    return real(file);
}

int fflush(std::FILE* file)
{
    static const auto real = libraryFunction<int (*)(std::FILE*)>("fflush");
    if (handleWatch().flushingClosed(file)) {
        return 0;
    }
    return real(file);
}

} // extern "C"

namespace {

TEST(LogFileHandleTest, ABatchOverMoreFilesThanStayOpenFlushesNoClosedHandleAndLosesNoLine)
{
    testsupport::TempDir dir;
    testsupport::ScopedCurrentDir cwd(dir.path());
    // Well over the files the writer keeps open at once (64).
    constexpr int kFiles = 150;

    handleWatch().start();
    {
        commonutil::LogBatch batch(QStringLiteral("./log"), QStringLiteral("Source"));
        for (int i = 0; i < kFiles; ++i) {
            batch.add(QStringLiteral("topic%1.txt").arg(i), i + 1, QStringLiteral("line of %1"),
                      {i});
        }
    } // handed over as one batch
    commonutil::FlushLog();
    EXPECT_EQ(handleWatch().stop(), 0) << "handles closed during the batch were flushed";

    for (int i = 0; i < kFiles; ++i) {
        QFile file(QStringLiteral("log/topic%1.txt").arg(i));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << i;
        EXPECT_TRUE(file.readAll().endsWith(QStringLiteral("line of %1\r\n").arg(i).toUtf8())) << i;
    }
}

} // namespace
