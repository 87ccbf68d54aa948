/*
 * Shows gift flashes in three star cells and hands them out from a worker thread. The worker
 * copies the front record of the shared list, waits for a free slot, emits slot and record, and
 * only then removes the record. The gift mutex guards the list but is not held while a signal is
 * delivered.
 */
#include "giftarea/QBroardFlashWidget.h"

#include "giftarea/GiftPassStart.h"
#include "ShowDataManager.h"
#include "ui_QBroardFlashWidget.h"

#include <QCoreApplication>
#include <QMutexLocker>

QBroardFlashWidget::QBroardFlashWidget(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::QBroardFlashWidget>())
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_cells = {{ui->m_firstFlashWidget, ui->m_secondFlashWidget, ui->m_thirdFlashWidget}};
}

QBroardFlashWidget::~QBroardFlashWidget() = default;

// Gives null for a slot outside 0 to 2, which the callers treat as not free or nothing to show.
StarFlash* QBroardFlashWidget::cell(int slot) const
{
    return slot >= 0 && slot < 3 ? m_cells[static_cast<std::size_t>(slot)] : nullptr;
}

// The worker's run() calls this, so it executes on the worker thread.
bool QBroardFlashWidget::IsSlotFree(int slot) const
{
    const StarFlash* flash = cell(slot);
    return flash && flash->IsFree();
}

void QBroardFlashWidget::ShowFlash(int slot, int level, QString nobleIcon, QString name,
                                   QString giftPicture, QString countText, int comboNumber)
{
    if (StarFlash* flash = cell(slot)) {
        flash->SetData(level, nobleIcon, name, giftPicture, countText, comboNumber);
    }
}

// ---- Worker ----------------------------------------------------------------------

QGiftFlashThread::QGiftFlashThread() = default;

QGiftFlashThread::~QGiftFlashThread()
{
    m_bStop = true;
    wait();
}

void QGiftFlashThread::SetFlashWidget(QBroardFlashWidget* holder)
{
    // A null holder is ignored and the previous one stays in use.
    if (holder) {
        m_pFlashWidget = holder;
    }
}

void QGiftFlashThread::Start()
{
    giftarea::startGiftPass(*this, m_bStop, m_bActive);
}

void QGiftFlashThread::StopAndWait(QObject* receiver)
{
    m_bStop = true;
    // Repeated in 10 ms steps because the worker may post another delivery after one removal,
    // before it sees the stop flag.
    do {
        // A blocking delivery that the GUI thread will not serve any more is
        // dropped; dropping it releases the waiting worker.
        if (receiver) {
            QCoreApplication::removePostedEvents(receiver, QEvent::MetaCall);
        }
    } while (!wait(10));
}

void QGiftFlashThread::run()
{
    ShowDataManager* data = ShowDataManager::instance();
    if (!data) {
        return;
    }
    for (;;) {
        RECV_GIFT_INFO_CONTINUE record;
        {
            QMutexLocker locker(&data->m_giftMutex);
            if (m_bStop || data->m_giftContinueList.isEmpty()) {
                // Cleared under the mutex, so a record added under the same mutex is either seen
                // here or added after the worker has become inactive.
                m_bActive = false;
                return;
            }
            record = data->m_giftContinueList.first();
        }
        QBroardFlashWidget* holder = m_pFlashWidget.load();
        int freeSlot = -1;
        for (int slot = 0; holder && slot < 3; ++slot) {
            if (holder->IsSlotFree(slot)) {
                freeSlot = slot;
                break;
            }
        }
        // Without a holder, or with all the cells busy, the record stays at the front and is read
        // again after the pause.
        if (freeSlot < 0) {
            QThread::msleep(10);
            continue;
        }
        emit GiftRecvFlashSignal(freeSlot, record);
        QMutexLocker locker(&data->m_giftMutex);
        // The list was unlocked during delivery and may have been emptied, so it is checked again
        // before removeFirst.
        if (m_bStop || data->m_giftContinueList.isEmpty()) {
            m_bActive = false;
            return;
        }
        data->m_giftContinueList.removeFirst();
    }
}
