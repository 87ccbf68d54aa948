/*
 * Turns received gift records into HTML on a worker thread, splitting large counts into batches.
 * The worker copies the front record under the gift mutex, builds and emits its lines without the
 * mutex, and removes the record afterwards. An epoch counter, raised whenever the lists are
 * emptied, tells it that its record no longer belongs to the current list.
 */
#include "giftarea/QGiftThread.h"

#include "GiftAreaManger.h"
#include "HttpDownLoadMgr.h"
#include "ShowDataManager.h"
#include "giftarea/GiftPassStart.h"

#include <QMutexLocker>

#include <algorithm>

// Read and changed only while m_giftMutex is held.
quint64 QGiftThread::s_nGiftListEpoch = 0;

void QGiftThread::ClearGiftLists()
{
    ShowDataManager* data = ShowDataManager::instance();
    QMutexLocker locker(&data->m_giftMutex);
    data->m_recvGiftList.clear();
    data->m_giftContinueList.clear();
    // Raised under the same lock that empties the lists, so the worker cannot see the new epoch
    // together with old records.
    ++s_nGiftListEpoch;
}

QGiftThread::QGiftThread() : m_pBuilder(std::make_unique<GiftAreaManger>()) {}

QGiftThread::~QGiftThread()
{
    // The owner has already waited (it must drop a pending delivery first);
    // this only guards against an owner that forgot.
    m_bStop = true;
    wait();
}

// Tells how many consecutive gift numbers one emission covers; 0 means there is nothing to show.
int QGiftThread::BatchSize(int count)
{
    if (count <= 0) {
        return 0;
    }
    if (count <= 200) {
        return 1;
    }
    if (count <= 500) {
        return 3;
    }
    if (count <= 999) {
        return 5;
    }
    return 10;
}

// Must count exactly what the loop in emitRecord makes. For 350 the batch is 3: (349 - 3) / 3 + 1
// = 116 full batches and one last emission, 117 in all.
qint64 QGiftThread::EmissionCount(int count)
{
    const int batch = BatchSize(count);
    if (batch <= 1) {
        return batch == 0 ? 0 : count;
    }
    // Full batches while more than a batch is left after the first number,
    // then one last emission.
    const qint64 beyondFirst = static_cast<qint64>(count) - 1;
    const qint64 full = beyondFirst >= batch ? (beyondFirst - batch) / batch + 1 : 0;
    return full + 1;
}

void QGiftThread::Start()
{
    giftarea::startGiftPass(*this, m_bStop, m_bActive);
}

void QGiftThread::RequestStop()
{
    m_bStop = true;
}

// Takes the gift mutex itself, so the caller must not be holding it.
bool QGiftThread::stillCurrent(quint64 epoch) const
{
    ShowDataManager* data = ShowDataManager::instance();
    QMutexLocker locker(&data->m_giftMutex);
    return !m_bStop && !data->m_recvGiftList.isEmpty() && s_nGiftListEpoch == epoch;
}

void QGiftThread::run()
{
    ShowDataManager* data = ShowDataManager::instance();
    if (!data) {
        return;
    }
    for (;;) {
        RECV_GIFT_INFO record;
        quint64 epoch = 0;
        {
            QMutexLocker locker(&data->m_giftMutex);
            if (m_bStop || data->m_recvGiftList.isEmpty()) {
                m_bActive = false;
                return;
            }
            const int excess = data->m_recvGiftList.size() - kMaxBacklog;
            // Drops the oldest records first: five over the limit means the first five go.
            if (excess > 0) {
                data->m_recvGiftList.erase(data->m_recvGiftList.begin(),
                                           data->m_recvGiftList.begin() + excess);
            }
            record = data->m_recvGiftList.first();
            epoch = s_nGiftListEpoch;
        }
        // Called with the mutex released, since stillCurrent locks it again for every batch.
        emitRecord(record.m_nSendNobleLevel, record.m_strSendNickName,
                   static_cast<qint64>(record.m_nAnchorID), record.m_strAnchorNickName,
                   record.m_nGiftId, record.m_nCount, epoch);
        QMutexLocker locker(&data->m_giftMutex);
        if (m_bStop || data->m_recvGiftList.isEmpty()) {
            m_bActive = false;
            return;
        }
        // Emptied for a new room meanwhile: the front record is not ours.
        if (s_nGiftListEpoch == epoch) {
            data->m_recvGiftList.removeFirst();
        }
    }
}

void QGiftThread::emitRecord(int rank, const QString& senderNick, qint64 anchorId,
                             const QString& anchorNick, qint64 giftId, int count, quint64 epoch)
{
    const int batch = BatchSize(count);
    if (batch == 0) {
        return;
    }
    auto deliver = [&](qint64 first, qint64 size, qint64 rest) {
        // Checked before each emission, so a stop or an emptied list ends even a long record
        // within one batch.
        if (!stillCurrent(epoch)) {
            return false;
        }
        // Set before the emit, so a slot that runs during the delivery finds the epoch of this
        // very batch.
        m_nBatchEpoch = epoch;
        emit GiftRecvSignal(m_pBuilder->GetGiftListHtml(rank, senderNick, anchorId, anchorNick,
                                                        giftId, first, size, rest));
        return true;
    };
    // The page keeps no more than kMaxBacklog batches, so a record never
    // makes more hand-overs than that: of a larger count (the network sets
    // it, up to 2^31 - 1) only the last numbers are shown, as the page would
    // have kept them.
    const qint64 skipped = std::max<qint64>(0, EmissionCount(count) - kMaxBacklog);
    if (skipped > 0) {
        HttpDownLoadMgr::instance()->PrintLog(
            QStringLiteral("QGiftThread: gift count %1, its first %2 lines not shown")
                .arg(count)
                .arg(skipped * batch),
            QStringLiteral("qgiftthread"), QString::number(__LINE__), QStringLiteral("./log"),
            QStringLiteral("GiftInfo.txt"));
    }
    if (batch == 1) {
        for (qint64 number = 1 + skipped; number <= count; ++number) {
            if (!deliver(number, 1, 0)) {
                return;
            }
        }
        return;
    }
    // Skipping whole batches keeps the starts on the same grid: with a batch of 10 and 2 skipped,
    // the first number is 21.
    qint64 first = 1 + skipped * batch;
    for (;;) {
        const qint64 rest = count - first;
        if (rest >= batch) {
            if (!deliver(first, batch, 0)) {
                return;
            }
            first += batch;
            continue;
        }
        // The last batch covers rest + 1 numbers. If nothing is skipped, 203 ends with first 202
        // and rest 1, covering 202 and 203, while 202 ends with rest 0 and a single number.
        if (rest != 0) {
            deliver(first, batch, rest);
        } else {
            deliver(first, 1, 0);
        }
        return;
    }
}
