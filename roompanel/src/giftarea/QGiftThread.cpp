#include "giftarea/QGiftThread.h"

#include "giftarea/GiftPassStart.h"
#include "GiftAreaHtml.h"
#include "ShowDataManager.h"

#include <QMutexLocker>

QGiftThread::QGiftThread() : m_pBuilder(std::make_unique<giftarea::GiftLineBuilder>()) {}

QGiftThread::~QGiftThread()
{
    // The owner has already waited (it must drop a pending delivery first);
    // this only guards against an owner that forgot.
    m_bStop = true;
    wait();
}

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

void QGiftThread::Start()
{
    giftarea::startGiftPass(*this, m_bStop, m_bActive);
}

void QGiftThread::RequestStop()
{
    m_bStop = true;
}

void QGiftThread::run()
{
    ShowDataManager* data = ShowDataManager::instance();
    if (!data) {
        return;
    }
    for (;;) {
        RECV_GIFT_INFO record;
        {
            QMutexLocker locker(&data->m_giftMutex);
            if (m_bStop || data->m_recvGiftList.isEmpty()) {
                m_bActive = false;
                return;
            }
            record = data->m_recvGiftList.first();
        }
        emitRecord(record.m_nSendNobleLevel, record.m_strSendNickName,
                   static_cast<qint64>(record.m_nAnchorID), record.m_strAnchorNickName,
                   record.m_nGiftId, record.m_nCount);
        QMutexLocker locker(&data->m_giftMutex);
        // An emptied list means the room changed meanwhile: nothing to remove.
        if (m_bStop || data->m_recvGiftList.isEmpty()) {
            m_bActive = false;
            return;
        }
        data->m_recvGiftList.removeFirst();
    }
}

void QGiftThread::emitRecord(int rank, const QString& senderNick, qint64 anchorId,
                             const QString& anchorNick, qint64 giftId, int count)
{
    const int batch = BatchSize(count);
    if (batch == 0) {
        return;
    }
    const auto noble = static_cast<NobleLel>(rank);
    auto lines = [&](qint64 first, qint64 size, qint64 tail) {
        return m_pBuilder->GetGiftLinesHtml(noble, senderNick, anchorId, anchorNick, giftId, first,
                                            size, tail);
    };
    if (batch == 1) {
        for (qint64 ordinal = 1; ordinal <= count && !m_bStop; ++ordinal) {
            emit GiftRecvSignal(lines(ordinal, 1, 0));
        }
        return;
    }
    qint64 first = 1;
    while (!m_bStop) {
        const qint64 rest = count - first;
        if (rest >= batch) {
            emit GiftRecvSignal(lines(first, batch, 0));
            first += batch;
            continue;
        }
        emit GiftRecvSignal(rest != 0 ? lines(first, batch, rest) : lines(first, 1, 0));
        return;
    }
}
