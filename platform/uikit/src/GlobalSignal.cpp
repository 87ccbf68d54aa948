/*
 * Offers one process-wide hub whose announcing methods turn a call from whichever thread into a
 * signal emitted on the hub's thread. They wrap the emit in a lambda with its arguments copied and
 * hand it to announce, which runs or queues it. The hall's open flag is also kept as an atomic,
 * readable without waiting for the signal.
 */
#include "GlobalSignal.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>

struct GlobalSignalHolder
{
    GlobalSignalHolder() : hub(new GlobalSignal) // owned here for the life of the process
    {
        // Puts the hub on the application's thread, whichever thread asked first. With no
        // application object yet, it stays on the thread that created it.
        QCoreApplication* app = QCoreApplication::instance();
        if (app && hub->thread() != app->thread()) {
            hub->moveToThread(app->thread());
        }
    }
    struct Deleter
    {
        void operator()(GlobalSignal* signal) const { delete signal; }
    };
    std::unique_ptr<GlobalSignal, Deleter> hub;
};

// Initialising this pointer builds the hub, commonly before main; the static inside instance()
// makes that independent of initialisation order.
GlobalSignal* pglobal_signal = GlobalSignal::instance();

GlobalSignal::GlobalSignal()
{
    // Queued announcements carry these types across threads.
    qRegisterMetaType<QPoint>("QPoint");
    qRegisterMetaType<uint64>("uint64");
}

GlobalSignal::~GlobalSignal() = default;

GlobalSignal* GlobalSignal::instance()
{
    // Initialised once, even when several threads ask at the same moment.
    static GlobalSignalHolder holder;
    return holder.hub.get();
}

// On the hub's thread, directly connected slots have run when this returns. From another thread
// the call returns first, and the signal waits for the hub's event loop.
template <typename Emit> void GlobalSignal::announce(Emit emitSignal)
{
    if (QThread::currentThread() == thread()) {
        emitSignal();
        return;
    }
    QMetaObject::invokeMethod(this, emitSignal, Qt::QueuedConnection);
}

void GlobalSignal::ServerDisconnected()
{
    announce([this] { emit sigServerDisconnected(); });
}

void GlobalSignal::ServerRecovered()
{
    announce([this] { emit sigServerRecovered(); });
}

void GlobalSignal::loginAgain()
{
    announce([this] { emit sigLoginAgain(); });
}

void GlobalSignal::loginCancel()
{
    announce([this] { emit sigLoginCancel(); });
}

void GlobalSignal::updateUserInfo(quint64 userId)
{
    announce([this, userId] { emit sigUpdateUserInfo(userId); });
}

void GlobalSignal::showUserInfo(qint64 userId)
{
    announce([this, userId] { emit sigShowUserInfo(userId); });
}

void GlobalSignal::showUserCardInfo(qint64 userId, QPoint screenPos, bool show)
{
    announce(
        [this, userId, screenPos, show] { emit sigShowUserCardInfo(userId, screenPos, show); });
}

void GlobalSignal::hideUserCardInfo()
{
    announce([this] { emit sigHideUserCardInfo(); });
}

void GlobalSignal::HallOpen(bool open)
{
    // Stored at once, so that a caller that asks right after sees its own
    // value; the signal follows on the hub's thread.
    m_hallOpen.storeRelease(open ? 1 : 0);
    announce([this, open] { emit sigHallOpen(open); });
}

bool GlobalSignal::isHallOpen() const
{
    // Pairs with storeRelease in HallOpen. Another thread may see the new value here before
    // sigHallOpen is emitted.
    return m_hallOpen.loadAcquire() != 0;
}

void GlobalSignal::HallHide()
{
    announce([this] { emit signal_HallHide(); });
}

void GlobalSignal::HallShow()
{
    announce([this] { emit signal_HallShow(); });
}

void GlobalSignal::UpdateHeadPixmapForShow()
{
    announce([this] { emit Signal_UpdateHeadPixmapForShow(); });
}
