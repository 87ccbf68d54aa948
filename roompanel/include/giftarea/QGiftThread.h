#pragma once

// Turns the room's received gifts into lines of the gift message area. It
// drains ShowDataManager's received-gift list from its front: one line per
// single gift of a record's count, numbered from 1, handed to the GUI thread
// in batches whose size grows with the count; each emission of
// GiftRecvSignal returns only after the receiver has written the batch
// (blocking queued connection).
//
// Starting and ending hand over under the gift-list mutex: the worker marks
// itself idle while it holds the mutex, and Start() tests the mark under it,
// so a record appended while the worker ends is drained by a new start.

#include "RoomPanelExport.h"

#include <QThread>

#include <atomic>
#include <memory>

namespace giftarea {
class GiftLineBuilder;
}

class ROOMPANEL_EXPORT QGiftThread : public QThread
{
    Q_OBJECT

public:
    QGiftThread();
    ~QGiftThread() override;

    // Starts a pass unless one runs or a stop was requested; GUI thread.
    void Start();
    // No new pass starts and the running one ends after its current
    // emission. The owner then drops the pending delivery and waits.
    void RequestStop();
    bool StopRequested() const { return m_bStop.load(); }

    // Lines per emission for a record of `count` gifts (0: no lines).
    static int BatchSize(int count);

signals:
    void GiftRecvSignal(QString html);

protected:
    void run() override;

private:
    void emitRecord(int rank, const QString& senderNick, qint64 anchorId, const QString& anchorNick,
                    qint64 giftId, int count);

    std::unique_ptr<giftarea::GiftLineBuilder> m_pBuilder;
    std::atomic<bool> m_bStop{false};
    bool m_bActive = false; // ShowDataManager::m_giftMutex
};
