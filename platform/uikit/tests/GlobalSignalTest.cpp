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
class CallRecorder : public QObject
{
public:
    // The two lists grow together in record, so entry i of threads is the thread on which entry i
    // of calls arrived.
    QStringList calls;
    QList<QThread*> threads;

protected:
    void record(const QString& call)
    {
        calls.append(call);
        threads.append(QThread::currentThread());
    }
};

// Waits until the expected announcements have arrived, then checks their
// order and that each arrived on the GUI thread.
void expectArrivedOnGuiThread(const CallRecorder& recorder, const QStringList& expected)
{
    // A failed ASSERT leaves this helper but not the calling test, which goes on with its next
    // statement.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return recorder.calls.size() == expected.size(); }));
    // Comparing the whole lists checks order and arguments together, since each entry holds the
    // signal's name and its values as text.
    EXPECT_EQ(recorder.calls, expected);
    for (QThread* thread : recorder.threads) {
        EXPECT_EQ(thread, QCoreApplication::instance()->thread());
    }
}

// The connection calls.
class Recorder : public CallRecorder
{
public:
    // The connections use this as their context object, so they end with the recorder. The hub
    // lives on after each test, and without that a later announcement would call into a destroyed
    // recorder.
    Recorder()
    {
        GlobalSignal* hub = GlobalSignal::instance();
        // Direct connections: the receiver runs on the emitting thread, so the
        // recorded thread is the thread the hub emitted on.
        const auto direct = Qt::DirectConnection;
        connect(
            hub, &GlobalSignal::sigServerDisconnected, this,
            [this] { record(QStringLiteral("disconnected")); }, direct);
        connect(
            hub, &GlobalSignal::sigServerRecovered, this,
            [this] { record(QStringLiteral("recovered")); }, direct);
        connect(
            hub, &GlobalSignal::sigLoginAgain, this, [this] { record(QStringLiteral("again")); },
            direct);
        connect(
            hub, &GlobalSignal::sigLoginCancel, this, [this] { record(QStringLiteral("cancel")); },
            direct);
        connect(
            hub, &GlobalSignal::sigUpdateUserInfo, this,
            [this](quint64 id) { record(QStringLiteral("user:%1").arg(id)); }, direct);
    }
};

// Makes the five calls in the order in which kAllCalls lists them. The user id has its top bit
// set, so passing it through a signed or a 32-bit type on the way would change the recorded
// number.
void announceAll(GlobalSignal* hub)
{
    hub->ServerDisconnected();
    hub->ServerRecovered();
    hub->loginAgain();
    hub->loginCancel();
    hub->updateUserInfo(Q_UINT64_C(0xFEDCBA9876543210));
}

// The last entry is 0xFEDCBA9876543210 written in decimal.
const QStringList kAllCalls = {QStringLiteral("disconnected"), QStringLiteral("recovered"),
                               QStringLiteral("again"), QStringLiteral("cancel"),
                               QStringLiteral("user:18364758544493064720")};

TEST(GlobalSignalTest, IsOneHubOnTheApplicationThread)
{
    // The vector gets its full size before the threads start and each thread writes just its own
    // slot, so no lock is needed; the joins below make the writes visible to the checks.
    std::vector<GlobalSignal*> seen(6, nullptr);
    std::vector<std::thread> callers;
    for (size_t i = 0; i < seen.size(); ++i) {
        // The index is captured by value because the loop goes on changing i while the threads
        // run.
        callers.emplace_back([&seen, i] { seen[i] = GlobalSignal::instance(); });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    for (GlobalSignal* hub : seen) {
        EXPECT_EQ(hub, GlobalSignal::instance());
    }
    // The comparisons above would also hold if each call had returned null, so that case is ruled
    // out here.
    ASSERT_NE(GlobalSignal::instance(), nullptr);
    EXPECT_EQ(GlobalSignal::instance()->thread(), QCoreApplication::instance()->thread());
}

TEST(GlobalSignalTest, CallsOnTheGuiThreadAnnounceAtOnce)
{
    Recorder recorder;
    // No event loop runs between these calls and the check, so a hub that queued its signals on
    // the GUI thread too would leave the list empty.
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
    // The worker has finished all its calls, yet nothing has been delivered, because delivery
    // needs the GUI thread's event loop, which has not run since.
    EXPECT_TRUE(recorder.calls.isEmpty());

    expectArrivedOnGuiThread(recorder, kAllCalls);
}

} // namespace

// The lobby, user-card and head-picture calls follow the same rule as the
// connection calls: they return at once on any thread and their signals
// arrive on the GUI thread in call order.
namespace {

// Records the lobby, card and picture signals as text. A bool goes through arg as a number, so
// true is written as 1 and false as 0.
class HostRecorder : public CallRecorder
{
public:
    HostRecorder()
    {
        GlobalSignal* hub = GlobalSignal::instance();
        const auto direct = Qt::DirectConnection;
        connect(
            hub, &GlobalSignal::sigShowUserInfo, this,
            [this](qint64 id) { record(QStringLiteral("info:%1").arg(id)); }, direct);
        connect(
            hub, &GlobalSignal::sigShowUserCardInfo, this,
            [this](qint64 id, QPoint pos, bool show) {
                // The parts are id@x,y:show, so a card for id 7 at (3, 4) that is shown would read
                // card:7@3,4:1.
                record(
                    QStringLiteral("card:%1@%2,%3:%4").arg(id).arg(pos.x()).arg(pos.y()).arg(show));
            },
            direct);
        connect(
            hub, &GlobalSignal::sigHideUserCardInfo, this,
            [this] { record(QStringLiteral("hidecard")); }, direct);
        connect(
            hub, &GlobalSignal::sigHallOpen, this,
            [this](bool open) { record(QStringLiteral("hallopen:%1").arg(open)); }, direct);
        connect(
            hub, &GlobalSignal::signal_HallHide, this,
            [this] { record(QStringLiteral("hallhide")); }, direct);
        connect(
            hub, &GlobalSignal::signal_HallShow, this,
            [this] { record(QStringLiteral("hallshow")); }, direct);
        connect(
            hub, &GlobalSignal::Signal_UpdateHeadPixmapForShow, this,
            [this] { record(QStringLiteral("head")); }, direct);
    }
};

// The arguments are chosen to show damage on the way: a negative id, an id of 47 one-bits that
// does not fit 32 bits, and a position with a negative x. The closing HallOpen(false) leaves the
// stored lobby state closed.
void announceHostCalls(GlobalSignal* hub)
{
    hub->showUserInfo(Q_INT64_C(-2));
    hub->showUserCardInfo(Q_INT64_C(0x7FFFFFFFFFFF), QPoint(-5, 300), true);
    hub->hideUserCardInfo();
    hub->HallOpen(true);
    hub->HallHide();
    hub->HallShow();
    hub->UpdateHeadPixmapForShow();
    hub->HallOpen(false);
}

// One entry for each call of announceHostCalls, in the same order; 140737488355327 is
// 0x7FFFFFFFFFFF in decimal.
const QStringList kHostCalls = {
    QStringLiteral("info:-2"),  QStringLiteral("card:140737488355327@-5,300:1"),
    QStringLiteral("hidecard"), QStringLiteral("hallopen:1"),
    QStringLiteral("hallhide"), QStringLiteral("hallshow"),
    QStringLiteral("head"),     QStringLiteral("hallopen:0")};

TEST(GlobalSignalTest, HostCallsOnTheGuiThreadAnnounceAtOnce)
{
    HostRecorder recorder;
    announceHostCalls(GlobalSignal::instance());
    EXPECT_EQ(recorder.calls, kHostCalls);
    // The sequence opened the lobby and closed it again at its end, so the last call decides the
    // state.
    EXPECT_FALSE(GlobalSignal::instance()->isHallOpen());
}

TEST(GlobalSignalTest, HostCallsFromAnotherThreadArriveInOrderOnTheGuiThread)
{
    HostRecorder recorder;
    std::unique_ptr<QThread> worker(QThread::create([] {
        announceHostCalls(GlobalSignal::instance());
        // announceHostCalls ends with the lobby closed, so one more opening call makes the final
        // state true and different from the one the list leaves behind.
        GlobalSignal::instance()->HallOpen(true);
    }));
    worker->start();
    ASSERT_TRUE(worker->wait(5000));
    EXPECT_TRUE(recorder.calls.isEmpty());
    // The stored lobby state does not wait for the event loop.
    EXPECT_TRUE(GlobalSignal::instance()->isHallOpen());

    // The list is copied and extended because the worker made one call more than
    // announceHostCalls.
    QStringList expected = kHostCalls;
    expected.append(QStringLiteral("hallopen:1"));
    expectArrivedOnGuiThread(recorder, expected);
    // The hub is shared by the whole process, so the lobby is closed again for the tests that run
    // after this one.
    GlobalSignal::instance()->HallOpen(false);
}

TEST(GlobalSignalTest, ExportedPointerIsTheHub)
{
    EXPECT_EQ(pglobal_signal, GlobalSignal::instance());
}

// Widgets connect their own signals to the hub's relay signals by signature
// text, and every receiver of the hub gets each emission.
class GiftSender : public QObject
{
    Q_OBJECT

signals:
    // These signals exist to be joined to the hub's: each has the same parameter types as the
    // relay signal it is connected to, which a signal-to-signal connection by text requires.
    void picked(QString picture);
    void pickedWithId(QString giftId, QString picture);
    // The type must be spelled uint64 here as in the SIGNAL() texts. Qt compares such signatures
    // by name, so another typedef for the same integer would not match.
    void channelInfo(uint64 channelId, bool show);
    void count(QString giftId, QString number);
};

TEST(GlobalSignalTest, RelaySignalsPassSignalsOnToEveryReceiver)
{
    GlobalSignal* hub = GlobalSignal::instance();
    GiftSender sender;
    // Connections by signature text are checked at run time and not by the compiler; a misspelt
    // name or type gives a false connection, which stops the test here.
    ASSERT_TRUE(
        QObject::connect(&sender, SIGNAL(picked(QString)), hub, SIGNAL(singal_presssPic(QString))));
    ASSERT_TRUE(QObject::connect(&sender, SIGNAL(pickedWithId(QString, QString)), hub,
                                 SIGNAL(singal_presssPic(QString, QString))));
    ASSERT_TRUE(QObject::connect(&sender, SIGNAL(channelInfo(uint64, bool)), hub,
                                 SIGNAL(Signal_ShowChanlWidget(uint64, bool))));
    ASSERT_TRUE(QObject::connect(&sender, SIGNAL(count(QString, QString)), hub,
                                 SIGNAL(GiftIdandNum(QString, QString))));

    QStringList first;
    QStringList second;
    // Declared after the two lists, so it is destroyed before them and takes its connections
    // along; the hub, which outlives the test, then keeps no lambda that points to a dead list.
    QObject receivers;
    // Each round adds a full set of four connections that write to their own list, so the hub has
    // two independent receivers for each relay signal.
    for (QStringList* seen : {&first, &second}) {
        // The signal has a one-argument and a two-argument form, and qOverload selects which one
        // to connect.
        QObject::connect(hub, qOverload<QString>(&GlobalSignal::singal_presssPic), &receivers,
                         [seen](const QString& p) { seen->append(QStringLiteral("pic:") + p); });
        QObject::connect(hub, qOverload<QString, QString>(&GlobalSignal::singal_presssPic),
                         &receivers, [seen](const QString& id, const QString& p) {
                             seen->append(QStringLiteral("idpic:%1:%2").arg(id, p));
                         });
        QObject::connect(hub, &GlobalSignal::Signal_ShowChanlWidget, &receivers,
                         [seen](uint64 id, bool show) {
                             seen->append(QStringLiteral("chan:%1:%2").arg(id).arg(show));
                         });
        QObject::connect(hub, &GlobalSignal::GiftIdandNum, &receivers,
                         [seen](const QString& id, const QString& n) {
                             seen->append(QStringLiteral("num:%1:%2").arg(id, n));
                         });
    }

    // Sender, hub and receivers live on the test's thread, so each emit runs through the relay to
    // both lists before it returns.
    emit sender.picked(QStringLiteral(":/gift/rose.gif"));
    emit sender.pickedWithId(QStringLiteral("17"), QStringLiteral("/tmp/17.png"));
    // The channel id needs all 64 bits: it is 18446744069414584321 in decimal, while its low 32
    // bits alone would give 1.
    emit sender.channelInfo(Q_UINT64_C(0xFFFFFFFF00000001), true);
    emit sender.count(QStringLiteral("17"), QStringLiteral("520"));

    const QStringList expected = {
        QStringLiteral("pic::/gift/rose.gif"), QStringLiteral("idpic:17:/tmp/17.png"),
        QStringLiteral("chan:18446744069414584321:1"), QStringLiteral("num:17:520")};
    // Equal lists show that each receiver got each emission once, in the order sent, and that the
    // two forms of the picture signal did not mix.
    EXPECT_EQ(first, expected);
    EXPECT_EQ(second, expected);
}

} // namespace

#include "GlobalSignalTest.moc"
