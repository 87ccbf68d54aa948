#pragma once

// Both gift workers (received gifts and broadcast flashes) start a pass the
// same way: at most one pass at a time, guarded by the data manager's gift
// mutex, and never once a stop was asked for.

#include "ShowDataManager.h"

#include <QMutexLocker>
#include <QThread>

#include <atomic>

namespace giftarea {

inline void startGiftPass(QThread& worker, const std::atomic<bool>& stopRequested, bool& active)
{
    ShowDataManager* data = ShowDataManager::instance();
    if (!data || stopRequested) {
        return;
    }
    {
        QMutexLocker locker(&data->m_giftMutex);
        if (active) {
            return;
        }
        active = true;
    }
    // A pass that has marked itself idle may still be returning from run().
    worker.wait();
    worker.start(QThread::InheritPriority);
}

} // namespace giftarea
