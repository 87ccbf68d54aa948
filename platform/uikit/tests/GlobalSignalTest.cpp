// The process-wide GlobalSignal hub: one instance on the application's
// thread, calls from any thread that return at once, delivery on the GUI
// thread in call order.

#include "GlobalSignal.h"

#include "testsupport/qt/QtWait.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

// Records each announcement as text with the thread it arrived on.
class Recorder : public QObject
{
public:
    Recorder()
    {
        GlobalSignal* hub = GlobalSignal::instance();
        // Direct connections: the receiver runs on the emitting thread, so the
        // recorded thread is the thread the hub emitted on.
        const auto direct = Qt::DirectConnection;
        connect(hub, &GlobalSignal::sigServerDisconnected, this,
                [this] { record(QStringLiteral("disconnected")); }, direct);
        connect(hub, &GlobalSignal::sigServerRecovered, this,
                [this] { record(QStringLiteral("recovered")); }, direct);
        connect(hub, &GlobalSignal::sigLoginAgain, this,
                [this] { record(QStringLiteral("again")); }, direct);
        connect(hub, &GlobalSignal::sigLoginCancel, this,
                [this] { record(QStringLiteral("cancel")); }, direct);
        connect(hub, &GlobalSignal::sigUpdateUserInfo, this,
                [this](quint64 id) { record(QStringLiteral("user:%1").arg(id)); }, direct);
    }

    QStringList calls;
    QList<QThread*> threads;

private:
    void record(const QString& call)
    {
        calls.append(call);
        threads.append(QThread::currentThread());
    }
};

void announceAll(GlobalSignal* hub)
{
    hub->ServerDisconnected();
    hub->ServerRecovered();
    hub->loginAgain();
    hub->loginCancel();
    hub->updateUserInfo(Q_UINT64_C(0xFEDCBA9876543210));
}

const QStringList kAllCalls = {QStringLiteral("disconnected"), QStringLiteral("recovered"),
                               QStringLiteral("again"), QStringLiteral("cancel"),
                               QStringLiteral("user:18364758544493064720")};

TEST(GlobalSignalTest, IsOneHubOnTheApplicationThread)
{
    std::vector<GlobalSignal*> seen(6, nullptr);
    std::vector<std::thread> callers;
    for (size_t i = 0; i < seen.size(); ++i) {
        callers.emplace_back([&seen, i] { seen[i] = GlobalSignal::instance(); });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    for (GlobalSignal* hub : seen) {
        EXPECT_EQ(hub, GlobalSignal::instance());
    }
    ASSERT_NE(GlobalSignal::instance(), nullptr);
    EXPECT_EQ(GlobalSignal::instance()->thread(), QCoreApplication::instance()->thread());
}

TEST(GlobalSignalTest, CallsOnTheGuiThreadAnnounceAtOnce)
{
    Recorder recorder;
    announceAll(GlobalSignal::instance());
    EXPECT_EQ(recorder.calls, kAllCalls);
}

TEST(GlobalSignalTest, CallsFromOtherThreadsReturnAtOnceAndArriveOnTheGuiThread)
{
    Recorder recorder;
    std::unique_ptr<QThread> worker(QThread::create([] { announceAll(GlobalSignal::instance()); }));
    worker->start();
    // The GUI thread runs no events meanwhile: a call that waited for it would
    // never return.
    ASSERT_TRUE(worker->wait(5000));
    EXPECT_TRUE(recorder.calls.isEmpty());

    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return recorder.calls.size() == kAllCalls.size(); }));
    EXPECT_EQ(recorder.calls, kAllCalls);
    for (QThread* thread : recorder.threads) {
        EXPECT_EQ(thread, QCoreApplication::instance()->thread());
    }
}

} // namespace
