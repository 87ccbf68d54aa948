#pragma once

// Turns the room's received gifts into lines of the gift message area. It
// drains ShowDataManager's received-gift list from its front: one line per
// single gift of a record's count, numbered from 1, handed to the GUI thread
// in batches whose size grows with the count; each emission of
// GiftRecvSignal returns only after the receiver has taken the batch
// (blocking queued connection).
//
// Starting and ending hand over under the gift-list mutex: the worker marks
// itself idle while it holds the mutex, and Start() tests the mark under it,
// so a record appended while the worker ends is drained by a new start.
//
// A room change empties the list and counts a new epoch (ClearGiftLists):
// the worker stops a record of an old epoch, or one whose list was emptied,
// at its next batch, and the receiver drops a batch whose epoch
// (batchEpoch(), stable while the worker waits in the delivery) is not the
// current one, so no line of one room reaches the next room's page.
//
// Under a flood the list is kept to kMaxBacklog records: older ones are
// dropped before they are drawn, since the page keeps no more lines than
// that anyway.

#include "RoomPanelExport.h"

#include <QThread>

#include <atomic>
#include <memory>

class GiftAreaManger;

class ROOMPANEL_EXPORT QGiftThread : public QThread
{
    Q_OBJECT

public:
    static constexpr int kMaxBacklog = 500;

    QGiftThread();
    ~QGiftThread() override;

    // Starts a pass unless one runs or a stop was requested; GUI thread.
    void Start();
    // No new pass starts and the running one ends after its current
    // emission. The owner then drops the pending delivery and waits.
    void RequestStop();
    bool StopRequested() const { return m_bStop.load(); }

    // The gift-list epoch of the batch being delivered.
    quint64 batchEpoch() const { return m_nBatchEpoch.load(); }

    // Lines per emission for a record of `count` gifts (0: no lines).
    static int BatchSize(int count);
    // Emissions that show every number 1 to `count`; a record makes at most
    // kMaxBacklog of them, the last ones.
    static qint64 EmissionCount(int count);

    // Empties the room's received-gift and combo lists for a new room and
    // counts a new epoch, under ShowDataManager::m_giftMutex.
    static void ClearGiftLists();
    // The current epoch; the caller holds ShowDataManager::m_giftMutex.
    static quint64 giftListEpoch() { return s_nGiftListEpoch; }

signals:
    void GiftRecvSignal(QString html);

protected:
    void run() override;

private:
    void emitRecord(int rank, const QString& senderNick, qint64 anchorId, const QString& anchorNick,
                    qint64 giftId, int count, quint64 epoch);
    // True while no stop was requested and the lists were not emptied since
    // `epoch`.
    bool stillCurrent(quint64 epoch) const;

    std::unique_ptr<GiftAreaManger> m_pBuilder;
    std::atomic<bool> m_bStop{false};
    std::atomic<quint64> m_nBatchEpoch{0};
    bool m_bActive = false; // ShowDataManager::m_giftMutex

    static quint64 s_nGiftListEpoch; // ShowDataManager::m_giftMutex
};
