// The channel menu: which entries each own level and rights table shows,
// its size when it pops up, the typing limits (marks, the request on the
// wire, the server's answer), the channel information relay, the dialogs
// and the management page.

#include "AudienceTestSupport.h"
#include "BroadcastEidtWidget.h"
#include "ChannelWidget.h"
#include "FreezeChannelWidget.h"
#include "GlobalSignal.h"
#include "WebApiSettings.h"
#include "show/ShowDataManagerLocks.h"
#include "SceneAudienceWidgetTestAccess.h"

#include <QAction>
#include <QDesktopServices>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <set>
#include <string>

using audiencetest::AudienceFixture;
using testsupport::qtWaitUntil;

namespace {

// Checks the channel menu of an audience panel against the own level and rights that a test writes
// into the manager. Rights take effect when the panel paints, so the order is level, rights,
// paint, and only then reading the entries. Triggering a typing limit marks the entry, stores the
// mode and sends a request, while a server answer, emitted by hand on the global signal object,
// moves only the marks. The panel is built on first use, so it must exist before such a signal is
// emitted.
class ChannelMenuTest : public AudienceFixture
{
protected:
    void setOwnLevel(int level)
    {
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curUserInfo.m_nVestLevel = level;
    }
    void grant(int level, const QList<int>& rights)
    {
        QMutexLocker locker(&manager().m_authorityMutex);
        // Replaces the level's whole list, so rights granted to it earlier are gone, while other
        // levels keep theirs.
        manager().m_authorityMap[authority_grade_vest][level] = rights;
    }
    QAction* action(const char* name) { return child<QAction>(name); }
    std::set<std::string> visibleEntries()
    {
        std::set<std::string> names;
        for (const QAction* entry : SceneAudienceWidgetTestAccess::GetChannelMenu(panel())->actions()) {
            // An action's visibility does not depend on the menu being open, so entries can be
            // checked without a popup. The set leaves their order unchecked.
            if (entry->isVisible()) {
                names.insert(entry->objectName().toStdString());
            }
        }
        return names;
    }
    // Renders the panel once: every paint re-reads the rights.
    void paintPanel() { panel().grab(); }
    std::vector<bool> limitMarks()
    {
        // Marks and pictures are listed in the same entry order, so one expected vector can serve
        // for both.
        return {action("m_proAllWordAction")->isChecked(),
                action("m_disAllWordAction")->isChecked(),
                action("m_disVisitorWordAction")->isChecked()};
    }
    std::vector<bool> limitPictures()
    {
        return {!action("m_proAllWordAction")->icon().isNull(),
                !action("m_disAllWordAction")->icon().isNull(),
                !action("m_disVisitorWordAction")->icon().isNull()};
    }
};

TEST_F(ChannelMenuTest, EntriesFollowTheRightsAndTheOwnLevel)
{
    struct RightsCase
    {
        int level;
        QList<int> rights;
        std::set<std::string> visible;
    };
    // Three entries depend on rights alone: 30016 shows the broadcast entry, 30017 the typing
    // entry and 30019 the freeze entry. The management entry follows the level instead, shown for
    // 4, 5 and 6 and absent for 0, 2 and 3. The information entry is there in every case, and an
    // unknown right such as 99999 adds nothing.
    const RightsCase cases[] = {
        {0, {}, {"m_chnInfoAction"}},
        {3,
         {30016, 30017, 30019},
         {"m_chnInfoAction", "m_sendBroadcastAction", "m_setWordAction", "m_freezeChnAction"}},
        {4, {}, {"m_chnInfoAction", "m_chnManagerAction"}},
        {5, {30017}, {"m_chnInfoAction", "m_setWordAction", "m_chnManagerAction"}},
        {6,
         {30016, 30017, 30019},
         {"m_chnInfoAction", "m_sendBroadcastAction", "m_setWordAction", "m_chnManagerAction",
          "m_freezeChnAction"}},
        {2, {30019, 99999}, {"m_chnInfoAction", "m_freezeChnAction"}},
    };
    // One panel goes through all cases, so a paint has to hide entries as well as show them: going
    // from level 3 to level 4 takes away three and adds the management entry.
    for (const RightsCase& c : cases) {
        setOwnLevel(c.level);
        grant(c.level, c.rights);
        paintPanel();
        EXPECT_EQ(visibleEntries(), c.visible) << "level " << c.level;
    }
}

TEST_F(ChannelMenuTest, TheMenuIsBuiltWithTheTypingEntryAndCorrectedAtThePaint)
{
    setOwnLevel(2);
    grant(2, {30016});
    // This call builds the panel, which is why level and rights are set before it. The typing
    // entry shows although 30017 was not granted, until the paint removes it.
    EXPECT_EQ(visibleEntries(), (std::set<std::string>{"m_chnInfoAction", "m_sendBroadcastAction",
                                                       "m_setWordAction"}))
        << "right after building";
    // The height is that of five entries, 5 x 28 = 140, although only three are visible; it is
    // fitted to the visible ones when the menu pops up.
    EXPECT_EQ(SceneAudienceWidgetTestAccess::GetChannelMenu(panel())->size(), QSize(182, 140));
    EXPECT_EQ(action("m_setWordAction")->menu(), child<QMenu>("m_wordMenu"));
    EXPECT_EQ(child<QMenu>("m_wordMenu")->size(), QSize(147, 91));
    paintPanel();
    EXPECT_EQ(visibleEntries(),
              (std::set<std::string>{"m_chnInfoAction", "m_sendBroadcastAction"}));
    EXPECT_EQ(SceneAudienceWidgetTestAccess::GetChannelMenu(panel())->actions().at(0)->text(), QStringLiteral("频道信息"));
}

TEST_F(ChannelMenuTest, TheHeaderPopsTheMenuUpAtTheHeightOfItsVisibleEntries)
{
    struct SizeCase
    {
        int level;
        QList<int> rights;
        int height;
    };
    // Each visible entry takes 28 pixels: all five give 140, the information entry alone 28. The
    // width stays at 182.
    const SizeCase cases[] = {{6, {30016, 30017, 30019}, 140}, {0, {}, 28}};
    auto* header = child<ChannelWidget>("m_chnWidget");
    window().show();
    for (const SizeCase& c : cases) {
        setOwnLevel(c.level);
        grant(c.level, c.rights);
        paintPanel();
        QTest::mouseClick(header, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
        QMenu* menu = SceneAudienceWidgetTestAccess::GetChannelMenu(panel());
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(menu->size(), QSize(182, c.height));
        // Closing the menu lets the next case, and the left click after the loop, start without an
        // open popup.
        menu->hide();
    }
    QTest::mouseClick(header, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_FALSE(SceneAudienceWidgetTestAccess::GetChannelMenu(panel())->isVisible()) << "a left click never opens it";

    ChannelWidget bare;
    bare.resize(270, 30);
    QTest::mouseClick(&bare, Qt::RightButton, Qt::NoModifier, QPoint(10, 10)); // no menu: nothing
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(ChannelMenuTest, ChoosingATypingLimitMarksItAndSendsIt)
{
    EXPECT_EQ(limitMarks(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(limitPictures(), (std::vector<bool>{true, true, true})) << "before any answer";

    struct LimitCase
    {
        const char* entry;
        int limit;
        std::vector<bool> marks;
    };
    const LimitCase cases[] = {
        {"m_disAllWordAction", 1, {false, true, false}},
        {"m_disVisitorWordAction", 2, {false, false, true}},
        {"m_disVisitorWordAction", 2, {false, false, true}}, // again: sent again, still marked
        {"m_proAllWordAction", 0, {true, false, false}},
    };
    // Requests are counted from here, and each trigger must add exactly one, including the
    // repeated choice that changes no mark.
    std::size_t sent = callsOf("SetChannelWriteLimit").size();
    for (const LimitCase& c : cases) {
        action(c.entry)->trigger();
        EXPECT_EQ(limitMarks(), c.marks) << c.entry;
        EXPECT_EQ(limitPictures(), c.marks) << "only the marked entry has the picture";
        ASSERT_EQ(callsOf("SetChannelWriteLimit").size(), ++sent) << c.entry;
        const auto request = roomtest::recordOf<SetChannelWriteLimitRequest_s>(
            callsOf("SetChannelWriteLimit").back());
        EXPECT_EQ(roomtest::valueOf(request.operator_opt), static_cast<quint64>(c.limit));
        EXPECT_EQ(roomtest::valueOf(request.channelid), kChannelId);
        EXPECT_EQ(manager().GetChannelLimitType(), c.limit) << "the room's mode is stored";
    }
}

TEST_F(ChannelMenuTest, TheServersAnswerSetsTheMarksAndUnknownValuesAreIgnored)
{
    // Builds the panel first, since a signal emitted before it exists would reach no receiver and
    // the marks would not move.
    panel();
    DataIntActGlobalSignal::instance()->UpdataUI_GetChannelWriteLimit(2);
    EXPECT_EQ(limitMarks(), (std::vector<bool>{false, false, true}));
    // Values outside 0 to 2 must leave the last valid mark in place rather than clear it.
    DataIntActGlobalSignal::instance()->UpdataUI_GetChannelWriteLimit(7);
    DataIntActGlobalSignal::instance()->UpdataUI_GetChannelWriteLimit(-1);
    EXPECT_EQ(limitMarks(), (std::vector<bool>{false, false, true}));
    // Other write-limit notices do not move the marks.
    DataIntActGlobalSignal::instance()->UpdataUI_SetChannelWriteLimit(1);
    EXPECT_EQ(limitMarks(), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(callsOf("SetChannelWriteLimit").empty()) << "answers send nothing";
}

TEST_F(ChannelMenuTest, ChannelInfoAsksTheHostForTheChannelsWindow)
{
    // The spy records only what is emitted after its creation, so it has to come before the
    // trigger.
    QSignalSpy relay(GlobalSignal::instance(), &GlobalSignal::Signal_ShowChanlWidget);
    action("m_chnInfoAction")->trigger();
    ASSERT_EQ(relay.count(), 1);
    EXPECT_EQ(relay.at(0).at(0).value<uint64>(), kChannelId);
    EXPECT_FALSE(relay.at(0).at(1).toBool());
}

TEST_F(ChannelMenuTest, TheDialogsOpenOnceAndStayAsTheyAre)
{
    // Both dialogs already exist, hidden, before their entries are first used; triggering an entry
    // shows the existing one.
    BroadcastEidtWidget* editor = SceneAudienceWidgetTestAccess::GetBroadcastWidget(panel());
    FreezeChannelWidget* freeze = SceneAudienceWidgetTestAccess::GetFreezeWidget(panel());
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(freeze, nullptr);
    EXPECT_EQ(editor->parentWidget(), nullptr) << "top-level windows";
    EXPECT_FALSE(editor->isVisible());

    action("m_sendBroadcastAction")->trigger();
    EXPECT_TRUE(editor->isVisible());
    // The editor is moved by hand so that a second trigger that placed it afresh would show up as
    // a changed position.
    const QPoint placed(40, 50);
    editor->move(placed);
    action("m_sendBroadcastAction")->trigger();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->pos(), placed);

    action("m_freezeChnAction")->trigger();
    EXPECT_TRUE(freeze->isVisible());
    // As windows without a parent, the dialogs do not close along with the panel's window, so the
    // test closes them itself.
    editor->close();
    freeze->close();
}

// QDesktopServices calls its handler by slot name through Qt's meta-object system, so this has to
// be a QObject with Q_OBJECT and open has to be a slot taking a QUrl. As the class is declared in
// a source file, the moc output is included at the end.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};

// The page opens in the system's browser: it waits for its single-use
// ticket, which then goes into its address in place of the token.
TEST_F(ChannelMenuTest, TheManagementPageCarriesItsTicketAndNoToken)
{
    WebApiSettings::Values values = WebApiSettings::current();
    values.webApiHost = QStringLiteral("127.0.0.1:9"); // nothing answers: the ticket comes below
    WebApiSettings::apply(values);
    UrlRecorder recorder;
    // Catches https addresses, so the test sees the page's address and no browser starts.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    manager().setCurrentChannelId(kChannelId + 7); // whatever channel is open

    action("m_chnManagerAction")->trigger();
    EXPECT_TRUE(recorder.urls.isEmpty()) << "not before its ticket";
    DataIntActGlobalSignal::instance()->UpdatePageTicket(QStringLiteral("5e1f09"));
    DataIntActGlobalSignal::instance()->UpdatePageTicket(QStringLiteral("77aa")); // not asked for
    // The handler and the settings are global, so both are restored before the first fatal check.
    // If that check returned early, the handler would still point to the destroyed recorder and
    // later tests would use the changed host.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    WebApiSettings::resetToDefaults();

    // Exactly one address: the second ticket had no waiting page and must not open another.
    ASSERT_EQ(recorder.urls.size(), 1);
    const QUrl url = recorder.urls.front();
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_EQ(url.authority(), QStringLiteral("127.0.0.1:9"));
    EXPECT_EQ(url.path(), QStringLiteral("/live/Channel/channelinfo"));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("UserId")), QStringLiteral("1001"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("ticket")), QStringLiteral("5e1f09"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("device")), QStringLiteral("6"));
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("token"))) << "never in an address";
}

} // namespace

#include "ChannelMenuTest.moc"
