/*
 * Holds the library's process-wide state, namely the engine lock, the wait times and the
 * application folder, and forwards log lines and state codes to their singletons.
 */
#include "PlayViewDetail.h"

#include "DataIntActGlobalSignal.h"
#include "HttpDownLoadMgr.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>

namespace playview::detail {

std::mutex& engineMutex()
{
    // Built on the first call, which C++ makes thread-safe, so there is no dependence on the order
    // of static initialisation.
    static std::mutex mutex;
    return mutex;
}

Timing& timing()
{
    static Timing values;
    return values;
}

namespace {
QMutex g_folderMutex;
QString g_folder;
} // namespace

QString applicationFolder()
{
    QMutexLocker lock(&g_folderMutex);
    // Returned by value under the lock, so a later change cannot touch a caller's copy. Setting an
    // empty folder brings back the executable's directory.
    return g_folder.isEmpty() ? QCoreApplication::applicationDirPath() : g_folder;
}

void setApplicationFolder(const QString& folder)
{
    QMutexLocker lock(&g_folderMutex);
    g_folder = folder;
}

void logLine(const QString& file, const QString& message, const QString& source, int line)
{
    HttpDownLoadMgr::instance()->PrintLog(message, source, QString::number(line),
                                          QStringLiteral("./log"), file);
}

void raiseStateCode(unsigned long long code)
{
    if (DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance()) {
        hub->SetVedioAndAudioState(code);
    }
}

void debugOutput(const QString& text)
{
    qDebug().noquote() << text;
}

QColor toolWindowBackground()
{
    return QColor(38, 40, 46);
}

int testAndSetOnce(std::atomic<int>& count)
{
    // The callbacks of several engine threads must not both find 0, so the
    // test and the set are one exchange; leaving a room resets the count.
    int expected = 0;
    // A failed exchange stores the value found in `expected`: of two callers starting at 0, one
    // gets 0 and the other 1.
    if (count.compare_exchange_strong(expected, 1)) {
        return 0;
    }
    return expected;
}

} // namespace playview::detail
