#include "giftarea/QBroardFlashWidget.h"

#include "ShowDataManager.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QVBoxLayout>

QBroardFlashWidget::QBroardFlashWidget(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("QBroardFlashWidget"));
    }
    resize(575, 167);
    setWindowTitle(QStringLiteral("QBroardFlashWidget"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QVBoxLayout();
    inner->setObjectName(QStringLiteral("verticalLayout_2"));
    inner->setSpacing(0);
    QMargins margins = inner->contentsMargins();
    margins.setBottom(0);
    inner->setContentsMargins(margins);
    outer->addLayout(inner);
    const char* const names[] = {"m_firstFlashWidget", "m_secondFlashWidget", "m_thirdFlashWidget"};
    for (std::size_t slot = 0; slot < m_cells.size(); ++slot) {
        auto* cell = new StarFlash(this);
        cell->setObjectName(QLatin1String(names[slot]));
        cell->setMinimumSize(0, 55);
        inner->addWidget(cell);
        m_cells[slot] = cell;
    }
}

QBroardFlashWidget::~QBroardFlashWidget() = default;

StarFlash* QBroardFlashWidget::cell(int slot) const
{
    return slot >= 0 && slot < 3 ? m_cells[static_cast<std::size_t>(slot)] : nullptr;
}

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
    if (holder) {
        m_pFlashWidget = holder;
    }
}

void QGiftFlashThread::Start()
{
    ShowDataManager* data = ShowDataManager::instance();
    if (!data || m_bStop) {
        return;
    }
    {
        QMutexLocker locker(&data->m_giftMutex);
        if (m_bActive) {
            return;
        }
        m_bActive = true;
    }
    wait();
    start(QThread::InheritPriority);
}

void QGiftFlashThread::StopAndWait(QObject* receiver)
{
    m_bStop = true;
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
        if (freeSlot < 0) {
            QThread::msleep(10);
            continue;
        }
        emit GiftRecvFlashSignal(freeSlot, record);
        QMutexLocker locker(&data->m_giftMutex);
        if (m_bStop || data->m_giftContinueList.isEmpty()) {
            m_bActive = false;
            return;
        }
        data->m_giftContinueList.removeFirst();
    }
}
