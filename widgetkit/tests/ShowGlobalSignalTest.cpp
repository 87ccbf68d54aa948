// The user-action and chat hub: its lifetime, its published pointer and the
// signal each forwarder emits.

#include "ShowGlobalSignal.h"

#include <QMetaMethod>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Checks a process-wide QObject hub whose plain methods each emit one signal of their own, so that
// senders and receivers need not know each other. The tests reach the hub through instance(),
// which creates it on the first call and publishes it in g_pGlobal_signal, and drop it through
// release(), which clears both. One test pins the list of signals through the meta-object, another
// runs each forwarder against spies on all signals, and the last connects by signature string. The
// hub outlives a test body, so the fixture's destructor releases it and no connection reaches the
// next test.
class ShowGlobalSignalTest : public ::testing::Test
{
protected:
    // Runs after a failed ASSERT too, because gtest destroys the fixture however the body
    // returned.
    ~ShowGlobalSignalTest() override { ShowGlobalSignal::release(); }
};

TEST_F(ShowGlobalSignalTest, InstanceIsCreatedOncePublishedAndReleased)
{
    // The hub is static state that other code in the same process may have created, so the test
    // starts by forcing the empty state.
    ShowGlobalSignal::release();
    EXPECT_FALSE(ShowGlobalSignal::isInstance());
    EXPECT_EQ(g_pGlobal_signal, nullptr);

    ShowGlobalSignal* first = ShowGlobalSignal::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(ShowGlobalSignal::isInstance());
    EXPECT_EQ(g_pGlobal_signal, first);
    // A repeated call must return the same object, or receivers connected earlier would listen to
    // a hub nobody emits on.
    EXPECT_EQ(ShowGlobalSignal::instance(), first);
    // Without a QObject parent no other object deletes the hub, so a parent's destruction cannot
    // leave the published pointer dangling.
    EXPECT_EQ(first->parent(), nullptr);

    ShowGlobalSignal::release();
    EXPECT_FALSE(ShowGlobalSignal::isInstance());
    EXPECT_EQ(g_pGlobal_signal, nullptr);
    // A second release without a hub does nothing.
    ShowGlobalSignal::release();
    EXPECT_FALSE(ShowGlobalSignal::isInstance());
}

TEST_F(ShowGlobalSignalTest, ConnectionsToAReleasedHubAreGone)
{
    int calls = 0;
    // The lambda has no context object, so this connection lasts exactly as long as the sender.
    // The hub created below may even get the old address; the connection still died with the old
    // object, and calls stays 0.
    QObject::connect(ShowGlobalSignal::instance(), &ShowGlobalSignal::single_setChatMode,
                     [&calls](bool) { ++calls; });
    ShowGlobalSignal::release();
    ShowGlobalSignal::instance()->setChatMode(true);
    EXPECT_EQ(calls, 0);
}

TEST_F(ShowGlobalSignalTest, SignalsAreDeclaredWithTheirSignaturesInOrder)
{
    // Signatures are in the form Qt reports them: no spaces, qint64 as qlonglong and quint64 as
    // qulonglong. String-based connects are matched against these, so a changed name or type
    // breaks such receivers at run time without a compile error.
    const std::vector<QByteArray> expected = {
        "single_menu_PersonInfoClick(qlonglong)",
        "single_menu_SendPriChatBroClick(qlonglong)",
        "single_menu_AttentTAClick()",
        "single_menu_AddFriendClick(qlonglong)",
        "single_menu_AddToMicOrderClick(qulonglong)",
        "single_menu_KeyWordClick()",
        "single_menu_DisTalkClick(qlonglong,qlonglong,qlonglong)",
        "single_menu_DisWordClick(qlonglong,qlonglong,qlonglong)",
        "single_menu_DisRecWordClick(qlonglong,bool)",
        "single_menu_DisRecVolClick(qlonglong,bool)",
        "single_menu_TickOutChnClick(qlonglong,QString)",
        "single_menu_EncloBlkListListClick(qulonglong)",
        "single_menu_FreezeUserClick()",
        "single_menu_ChnTotManagerClick(qlonglong)",
        "single_menu_AllChnManagerClick(qlonglong)",
        "single_menu_SubchnManagerClick(qlonglong)",
        "single_menu_MemberClick(qlonglong)",
        "single_menu_GuestClick(qlonglong)",
        "single_menu_VisitorClick(qlonglong)",
        "single_public_NoEnoughFlowerMessage(int)",
        "single_public_ChatMessage(qlonglong,QString)",
        "single_private_ChatMessage(qlonglong,qlonglong,QString)",
        "single_setChatMode(bool)",
    };
    const QMetaObject& meta = ShowGlobalSignal::staticMetaObject;
    std::vector<QByteArray> declared;
    // Starting at methodOffset() skips what QObject itself declares, such as destroyed() and
    // deleteLater().
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        // The forwarders must stay ordinary methods: marked as slots they would enter the
        // meta-object and fail here.
        EXPECT_NE(method.methodType(), QMetaMethod::Slot) << method.methodSignature().constData();
        if (method.methodType() == QMetaMethod::Signal) {
            declared.push_back(method.methodSignature());
        }
    }
    // Comparing the vectors checks order and count as well, so a signal that is added, moved or
    // removed needs the same edit in the list above.
    EXPECT_EQ(declared, expected);
    // Argument names are part of the interface for the named ones.
    const QMetaMethod disTalk =
        meta.method(meta.indexOfSignal("single_menu_DisTalkClick(qlonglong,qlonglong,qlonglong)"));
    EXPECT_EQ(disTalk.parameterNames(), (QList<QByteArray>{"user_id", "block_type", "operation"}));
}

// Pairs one forwarder call with the signal it must cause and the arguments that signal must carry.
// The signature has to match Qt's text exactly, because the loop below finds the right spy by
// comparing the two.
struct ForwarderCase
{
    const char* signal; // normalised signature
    std::function<void(ShowGlobalSignal&)> call;
    QVariantList expected;
};

TEST_F(ShowGlobalSignalTest, EachForwarderEmitsItsSignalOnceWithItsArgumentsUnchanged)
{
    // The value is 1099511627783; a cut to 32 bits anywhere on the way would deliver 7.
    const qint64 big = (Q_INT64_C(1) << 40) + 7; // beyond 32 bits
    // The top bit is set, so a detour through a signed 64-bit type would turn the value negative.
    const quint64 huge = Q_UINT64_C(0xF000000000000001);
    // Non-ASCII text together with a markup tag shows that names are neither re-encoded nor
    // escaped on the way.
    const QString nick = QStringLiteral("昵称<b>");
    // One row for each of the 23 signals. The lambdas capture the sample values by reference, so
    // those must outlive the table. Small literals are cast to qlonglong in the expected lists to
    // give the variants the signal's own argument type.
    const std::vector<ForwarderCase> cases = {
        {"single_menu_PersonInfoClick(qlonglong)",
         [&](ShowGlobalSignal& h) { h.menu_PersonInfoClick(big); },
         {big}},
        {"single_menu_SendPriChatBroClick(qlonglong)",
         [&](ShowGlobalSignal& h) { h.menu_SendPriChatBroClick(-3); },
         {qlonglong(-3)}},
        {"single_menu_AttentTAClick()", [](ShowGlobalSignal& h) { h.menu_AttentTAClick(); }, {}},
        {"single_menu_AddFriendClick(qlonglong)",
         [&](ShowGlobalSignal& h) { h.menu_AddFriendClick(big); },
         {big}},
        {"single_menu_AddToMicOrderClick(qulonglong)",
         [&](ShowGlobalSignal& h) { h.menu_AddToMicOrderClick(huge); },
         {huge}},
        {"single_menu_KeyWordClick()", [](ShowGlobalSignal& h) { h.menu_KeyWordClick(); }, {}},
        {"single_menu_DisTalkClick(qlonglong,qlonglong,qlonglong)",
         [&](ShowGlobalSignal& h) { h.menu_DisTalkClick(big, 1, 0); },
         {big, qlonglong(1), qlonglong(0)}},
        {"single_menu_DisWordClick(qlonglong,qlonglong,qlonglong)",
         [&](ShowGlobalSignal& h) { h.menu_DisWordClick(big, 2, 1); },
         {big, qlonglong(2), qlonglong(1)}},
        {"single_menu_DisRecWordClick(qlonglong,bool)",
         [&](ShowGlobalSignal& h) { h.menu_DisRecWordClick(big, true); },
         {big, true}},
        {"single_menu_DisRecVolClick(qlonglong,bool)",
         [&](ShowGlobalSignal& h) { h.menu_DisRecVolClick(big, false); },
         {big, false}},
        {"single_menu_TickOutChnClick(qlonglong,QString)",
         [&](ShowGlobalSignal& h) { h.menu_TickOutChnClick(big, nick); },
         {big, nick}},
        {"single_menu_EncloBlkListListClick(qulonglong)",
         [&](ShowGlobalSignal& h) { h.menu_EncloBlkListListClick(huge); },
         {huge}},
        {"single_menu_FreezeUserClick()",
         [](ShowGlobalSignal& h) { h.menu_FreezeUserClick(); },
         {}},
        {"single_menu_ChnTotManagerClick(qlonglong)",
         [&](ShowGlobalSignal& h) { h.menu_ChnTotManagerClick(big); },
         {big}},
        {"single_menu_AllChnManagerClick(qlonglong)",
         [&](ShowGlobalSignal& h) { h.menu_AllChnManagerClick(big); },
         {big}},
        {"single_menu_SubchnManagerClick(qlonglong)",
         [&](ShowGlobalSignal& h) { h.menu_SubchnManagerClick(big); },
         {big}},
        {"single_menu_MemberClick(qlonglong)",
         [&](ShowGlobalSignal& h) { h.menu_MemberClick(big); },
         {big}},
        {"single_menu_GuestClick(qlonglong)",
         [&](ShowGlobalSignal& h) { h.menu_GuestClick(big); },
         {big}},
        {"single_menu_VisitorClick(qlonglong)",
         [&](ShowGlobalSignal& h) { h.menu_VisitorClick(big); },
         {big}},
        {"single_public_NoEnoughFlowerMessage(int)",
         [](ShowGlobalSignal& h) { h.public_NoEnoughFlowerMessage(179); },
         {179}},
        {"single_public_ChatMessage(qlonglong,QString)",
         [&](ShowGlobalSignal& h) { h.public_ChatMessage(big, nick); },
         {big, nick}},
        {"single_private_ChatMessage(qlonglong,qlonglong,QString)",
         [&](ShowGlobalSignal& h) { h.private_ChatMessage(big, 42, nick); },
         {big, qlonglong(42), nick}},
        {"single_setChatMode(bool)", [](ShowGlobalSignal& h) { h.setChatMode(false); }, {false}},
    };

    ShowGlobalSignal* hub = ShowGlobalSignal::instance();
    const QMetaObject& meta = ShowGlobalSignal::staticMetaObject;
    for (const ForwarderCase& c : cases) {
        SCOPED_TRACE(c.signal);
        // One spy per signal of the hub: exactly the case's signal fires.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        // names[i] belongs to spies[i]. Both vectors are filled in the same pass and rebuilt for
        // each case, so the counts start from zero.
        std::vector<QByteArray> names;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            if (meta.method(i).methodType() == QMetaMethod::Signal) {
                names.push_back(meta.method(i).methodSignature());
                // QSignalSpy expects what the SIGNAL() macro yields, and that macro puts the code
                // 2 in front of the signature.
                spies.push_back(std::make_unique<QSignalSpy>(hub, "2" + names.back()));
            }
        }
        // The spies record during this call through direct connections, so the counts can be read
        // without running an event loop.
        c.call(*hub);
        for (std::size_t i = 0; i < spies.size(); ++i) {
            if (names[i] == c.signal) {
                // ASSERT rather than EXPECT, since at(0) on an empty spy would be out of range.
                ASSERT_EQ(spies[i]->count(), 1);
                EXPECT_EQ(spies[i]->at(0), c.expected);
            } else {
                EXPECT_EQ(spies[i]->count(), 0) << names[i].constData();
            }
        }
    }
}

// A receiver that connects the way the chat view and the chat input do: by
// signature string.
class ChatReceiver : public QObject
{
    Q_OBJECT
public slots:
    void PublicChatMessage(qint64 userId, QString text)
    {
        lastUser = userId;
        lastText = text;
    }
    void SetChatMode(bool publicMode) { mode = publicMode ? 1 : 0; }

public:
    qint64 lastUser = 0;
    QString lastText;
    // -1 means the slot has not run, which sets it apart from the 0 stored for false.
    int mode = -1;
};

TEST_F(ShowGlobalSignalTest, SignatureStringReceiversRunInsideTheForwarder)
{
    ChatReceiver receiver;
    ShowGlobalSignal* hub = ShowGlobalSignal::instance();
    // A string-based connect is resolved at run time and reports a mismatch only through its
    // return value and a warning, hence the assertion. Written as qint64, the argument still
    // matches the signal listed above with qlonglong.
    ASSERT_TRUE(QObject::connect(hub, SIGNAL(single_public_ChatMessage(qint64, QString)), &receiver,
                                 SLOT(PublicChatMessage(qint64, QString))));
    ASSERT_TRUE(QObject::connect(hub, SIGNAL(single_setChatMode(bool)), &receiver,
                                 SLOT(SetChatMode(bool))));
    // Receiver and hub live in the same thread, so the default connection calls the slot directly
    // and the values are there when the forwarder returns. A queued connection would need an event
    // loop first.
    hub->public_ChatMessage(77, QStringLiteral("你好"));
    EXPECT_EQ(receiver.lastUser, 77);
    EXPECT_EQ(receiver.lastText, QStringLiteral("你好"));
    // Both values are sent, so mode goes from -1 to 0 to 1 and a slot stuck on one value is
    // caught.
    hub->setChatMode(false);
    EXPECT_EQ(receiver.mode, 0);
    hub->setChatMode(true);
    EXPECT_EQ(receiver.mode, 1);
}

} // namespace

#include "ShowGlobalSignalTest.moc"
