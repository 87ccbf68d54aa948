#include "GlobalSignal.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>

struct GlobalSignalHolder
{
    GlobalSignalHolder()
        : hub(new GlobalSignal) // owned here for the life of the process
    {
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

GlobalSignal::GlobalSignal() = default;
GlobalSignal::~GlobalSignal() = default;

GlobalSignal* GlobalSignal::instance()
{
    // Initialised once, even when several threads ask at the same moment.
    static GlobalSignalHolder holder;
    return holder.hub.get();
}

template <typename Emit>
void GlobalSignal::announce(Emit emitSignal)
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
