// The noble pop-up with its pages of star anchors, the rows' noble page
// addresses, the pop-up's place above the icon and the purchase prompt.

#include "noble/NoblePrompts.h"

#include "NobleAndWardWidget.h"
#include "RoomPanelTestSupport.h"
#include "WebApiSettings.h"
#include "show/ShowDataManagerLocks.h"
#include "testsupport/qt/QtWait.h"
#include "ui_PurchaseNoble.h"
#include "ui_StarAnchorCell.h"
#include "ui_UpToNoble.h"
#include "ShowPanelWidgetTestAccess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <tuple>

using roompanel::detail::NoblePage;
using roompanel::detail::NoblePageParty;

namespace {

// These tests write a microphone queue into the shared room data, let the noble widgets read it,
// and compare the labels, buttons and addresses that come out. The pop-up does not follow the
// queue by itself here: setQueue must come first, then UpdateAnchorPages or the panel's icon slot
// builds the pages. For the row buttons, the page address is taken apart again with dataOf and its
// JSON compared field by field. Web settings are shared by the whole process, so the fixture
// changes them on entry and resets them on exit.
class NoblePromptsTest : public RoomPanelTest
{
protected:
    NoblePromptsTest()
    {
        WebApiSettings::Values values = WebApiSettings::current();
        values.webApiHost = QStringLiteral("127.0.0.1:9");
        WebApiSettings::apply(values);
    }
    ~NoblePromptsTest() override { WebApiSettings::resetToDefaults(); }

    // Queue entries: (user id, anchor type).
    static void setQueue(const std::vector<std::pair<quint64, int>>& entries)
    {
        // Held across the clearing and the refill, so that a reader taking the same mutex cannot
        // meet a half-built queue. It is released on return, before a test builds its widget.
        QMutexLocker lock(&rptest::data()->m_micUserMutex);
        rptest::data()->m_MicUserList.m_listMicUser.clear();
        for (const auto& entry : entries) {
            MicUserCell cell;
            cell.m_nUserID = entry.first;
            cell.m_nAnchorType = entry.second;
            // The nickname is made from the id, so user 7 becomes a7 and a label shows directly
            // which queue entry it came from.
            cell.m_strNickName = QStringLiteral("a%1").arg(entry.first);
            rptest::data()->m_MicUserList.m_listMicUser.append(cell);
        }
    }

    // Returns the JSON object carried in the address's data parameter. The query is split at its
    // separators before the value is decoded, so an encoded & inside a nickname stays part of the
    // value. Text that does not parse fails the test, and the caller then goes on with an empty
    // object.
    static QJsonObject dataOf(const QString& address)
    {
        const QUrl url(address);
        const QString data =
            QUrlQuery(url).queryItemValue(QStringLiteral("data"), QUrl::FullyDecoded);
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << data.toStdString();
        return document.object();
    }
};

// One queue with the pager state expected from it. The second number of a queue entry is the
// anchor type, and only type 2 is counted as a star anchor.
struct PagesCase
{
    const char* name;
    std::vector<std::pair<quint64, int>> queue;
    int anchors;
    // Anchors divided by five, rounded up: 6 give 2 pages, 5 give 1 and none give 0.
    int pages;
    bool leftEnabled;
    bool rightEnabled;
};

class NoblePagesTest : public NoblePromptsTest, public ::testing::WithParamInterface<PagesCase>
{
};

TEST_P(NoblePagesTest, StarAnchorsFiveToAPage)
{
    const PagesCase& c = GetParam();
    setQueue(c.queue);
    UpToNoble popup;
    popup.UpdateAnchorPages();
    EXPECT_EQ(popup.GetAnchorCount(), c.anchors);
    EXPECT_EQ(popup.form()->stackedWidget->count(), c.pages);
    // An empty QStackedWidget reports index -1, so a queue without star anchors expects -1 instead
    // of the first page.
    EXPECT_EQ(popup.form()->stackedWidget->currentIndex(), c.pages > 0 ? 0 : -1);
    EXPECT_EQ(popup.form()->leftPageButton->isEnabled(), c.leftEnabled);
    EXPECT_EQ(popup.form()->rightPageButton->isEnabled(), c.rightEnabled);
}

// In the first case ids 3 and 6 drop out because their types are 0 and 3, which leaves six anchors
// on two pages with only the right button live. Five anchors fill one page exactly and must not
// open an empty second one. The case name becomes part of the test name, so it may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoblePagesTest,
    ::testing::Values(
        PagesCase{"SixOfEight",
                  {{1, 2}, {2, 2}, {3, 0}, {4, 2}, {5, 2}, {6, 3}, {7, 2}, {8, 2}},
                  6,
                  2,
                  false,
                  true},
        PagesCase{"ExactlyFive", {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}, 5, 1, false, false},
        PagesCase{"OnlyGoldStarAndDefaultAnchors", {{1, 3}, {2, 1}}, 0, 0, false, false}),
    [](const ::testing::TestParamInfo<PagesCase>& info) { return std::string(info.param.name); });

// The page buttons turn the pages: eleven star anchors make three pages,
// and the buttons lead to each of them and back.
TEST_F(NoblePromptsTest, PageButtonsTurnThroughTheStarAnchors)
{
    std::vector<std::pair<quint64, int>> queue;
    for (quint64 id = 1; id <= 11; ++id) {
        queue.emplace_back(id, 2);
    }
    setQueue(queue);
    UpToNoble popup;
    popup.UpdateAnchorPages();
    QPushButton* left = popup.form()->leftPageButton;
    QPushButton* right = popup.form()->rightPageButton;
    // Looks only below the current page, so names from the other pages cannot slip in. The names
    // are joined into one string, which checks their number and order as well.
    const auto shownNames = [&popup] {
        QStringList names;
        for (StarAnchorCell* cell :
             popup.form()->stackedWidget->currentWidget()->findChildren<StarAnchorCell*>()) {
            names << cell->form()->anchorNameLabel->text();
        }
        return names.join(QLatin1Char(' ')).toStdString();
    };
    // The steps build on each other: each click starts from the page the step before it left, so
    // their order matters.
    struct Step
    {
        QPushButton* click; // nullptr: as the pop-up opens
        int page;
        const char* names;
        bool leftEnabled;
        bool rightEnabled;
    };
    const Step steps[] = {
        {nullptr, 0, "a1 a2 a3 a4 a5", false, true},
        {right, 1, "a6 a7 a8 a9 a10", true, true},
        {right, 2, "a11", true, false},
        {left, 1, "a6 a7 a8 a9 a10", true, true},
        {left, 0, "a1 a2 a3 a4 a5", false, true},
    };
    for (const Step& step : steps) {
        if (step.click) {
            // Sends a mouse press and release to the button, which a disabled button would ignore,
            // so a wrong enabled state also shows up as a wrong page.
            QTest::mouseClick(step.click, Qt::LeftButton);
        }
        SCOPED_TRACE(step.page);
        EXPECT_EQ(popup.form()->stackedWidget->currentIndex(), step.page);
        EXPECT_EQ(shownNames(), step.names);
        EXPECT_EQ(left->isEnabled(), step.leftEnabled);
        EXPECT_EQ(right->isEnabled(), step.rightEnabled);
    }
}

TEST_F(NoblePromptsTest, RowsListTheStarAnchorsInQueueOrder)
{
    setQueue({{1, 2}, {2, 1}, {3, 2}});
    UpToNoble popup;
    popup.UpdateAnchorPages();
    QStringList names;
    for (StarAnchorCell* cell : popup.findChildren<StarAnchorCell*>()) {
        names << cell->form()->anchorNameLabel->text();
    }
    // Entry 2 has type 1 and gets no row. Comparing whole lists also fails if a1 and a3 change
    // places.
    EXPECT_EQ(names, (QStringList{QStringLiteral("a1"), QStringLiteral("a3")}));
}

// Expected button text and address start for one noble level of the viewer: 0 has to offer
// opening, 4 has to offer renewal.
struct AddressCase
{
    int noble;
    const char* button;
    const char* path;
};

TEST_F(NoblePromptsTest, RowButtonOpensOrRenewsForThatAnchor)
{
    const AddressCase cases[] = {{0, "开通", "/Noble/index?info=1&data="},
                                 {4, "续费", "/Noble/index?info=2&action=renewal&data="}};
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.noble);
        rptest::setSelf(100, 1, c.noble);
        {
            // The inner block limits the lock to these two writes, so it is free again before the
            // cell is built and clicked.
            QMutexLocker lock(&ShowDataManagerLocks::roomRecord(rptest::data()));
            rptest::data()->m_curUserInfo.m_nLumonum = 555;
            rptest::data()->m_curUserInfo.m_strNickName = QStringLiteral("me");
        }
        StarAnchorCell cell;
        MicUserCell anchor;
        // The anchor's numbers (7, 777) differ from the viewer's (100, 555), so mixing up the two
        // parties in the address would be noticed.
        anchor.m_nUserID = 7;
        anchor.m_nLumonum = 777;
        anchor.m_strNickName = QStringLiteral("star");
        cell.SetMicUserCell(anchor);
        EXPECT_EQ(cell.form()->upToNobleButton->text(), QString::fromUtf8(c.button));
        cell.form()->upToNobleButton->click();
        // The expected start runs up to "data=", which fixes the path, the info value and the
        // parameters before the JSON. The JSON itself is checked separately below.
        const QString prefix = QStringLiteral("https://127.0.0.1:9") + QString::fromUtf8(c.path);
        EXPECT_TRUE(cell.lastAddress().startsWith(prefix)) << cell.lastAddress().toStdString();
        EXPECT_TRUE(cell.nobleDialog()->isVisible());
        const QJsonObject data = dataOf(cell.lastAddress());
        EXPECT_EQ(data.value(QStringLiteral("UserID")).toInt(), 100);
        EXPECT_EQ(data.value(QStringLiteral("UserLumonum")).toInt(), 555);
        EXPECT_EQ(data.value(QStringLiteral("UserNick")).toString(), QStringLiteral("me"));
        EXPECT_EQ(data.value(QStringLiteral("AnchorID")).toInt(), 7);
        EXPECT_EQ(data.value(QStringLiteral("AnchorLumonum")).toInt(), 777);
        EXPECT_EQ(data.value(QStringLiteral("AnchorNick")).toString(), QStringLiteral("star"));
        // The channel travels as a JSON string while the user ids are numbers. Reading a number
        // with toString would give an empty text, so this checks the type too.
        EXPECT_EQ(data.value(QStringLiteral("ChannelID")).toString(), QStringLiteral("500"));
        // The token itself never travels in the address.
        EXPECT_FALSE(cell.lastAddress().contains(QStringLiteral("&token=")));
        cell.nobleDialog()->hide();
    }
}

TEST_F(NoblePromptsTest, DataObjectKeepsItsKeyOrderAndSurvivesAwkwardNicknames)
{
    // The quote has to be escaped for JSON, while &, =, # and % have a meaning of their own in an
    // address and have to be percent-encoded there.
    const NoblePageParty self{1, 2, QStringLiteral("a\"b&c=d#e%f")};
    const NoblePageParty anchor{3, 4, QStringLiteral("x&info=9")};
    // Compared as text because a parsed QJsonObject sorts its keys and would hide a change in
    // their order.
    EXPECT_EQ(roompanel::detail::nobleDataJson(self, anchor, 5),
              QStringLiteral("{\"UserID\":1,\"UserLumonum\":2,\"UserNick\":\"a\\\"b&c=d#e%f\","
                             "\"AnchorID\":3,\"AnchorLumonum\":4,\"AnchorNick\":\"x&info=9\","
                             "\"ChannelID\":\"5\"}"));
    const QString address = roompanel::detail::noblePageAddress(NoblePage::Detail, self, anchor, 5);
    EXPECT_TRUE(
        address.startsWith(QStringLiteral("https://127.0.0.1:9/Noble/detail/?info=1&data=")));
    const QUrlQuery query{QUrl(address)};
    // An unencoded & in the anchor's nickname "x&info=9" would split off a further info item and
    // raise this count.
    EXPECT_EQ(query.queryItems().size(), 2); // info and data, nothing smuggled in
    const QJsonObject data = dataOf(address);
    EXPECT_EQ(data.value(QStringLiteral("UserNick")).toString(), self.nickname);
    EXPECT_EQ(data.value(QStringLiteral("AnchorNick")).toString(), anchor.nickname);
}

TEST_F(NoblePromptsTest, DataObjectKeepsNicknamesThatLookLikePlaces)
{
    // These look like the place markers of QString::arg. If the text were filled in by chained arg
    // calls, a marker inside a nickname could be replaced by a value meant for a later field.
    for (const char* nick : {"Carol%1", "%7", "%1%2%3", "a%%b%9"}) {
        SCOPED_TRACE(nick);
        const NoblePageParty self{1001, 77, QString::fromUtf8(nick)};
        // The Chinese prefix takes non-ASCII text through the same path and keeps the two
        // nicknames different.
        const NoblePageParty anchor{10003, 88, QStringLiteral("主播") + QString::fromUtf8(nick)};
        const QJsonObject data =
            QJsonDocument::fromJson(roompanel::detail::nobleDataJson(self, anchor, 1001).toUtf8())
                .object();
        EXPECT_EQ(data.value(QStringLiteral("UserID")).toInt(), 1001);
        EXPECT_EQ(data.value(QStringLiteral("UserLumonum")).toInt(), 77);
        EXPECT_EQ(data.value(QStringLiteral("UserNick")).toString(), self.nickname);
        EXPECT_EQ(data.value(QStringLiteral("AnchorID")).toInt(), 10003);
        EXPECT_EQ(data.value(QStringLiteral("AnchorLumonum")).toInt(), 88);
        EXPECT_EQ(data.value(QStringLiteral("AnchorNick")).toString(), anchor.nickname);
        EXPECT_EQ(data.value(QStringLiteral("ChannelID")).toString(), QStringLiteral("1001"));
    }
}

// ---- The pop-up on the panel ----

TEST_F(NoblePromptsTest, IconOpensThePopupAboveItAndASecondClickClosesIt)
{
    setQueue({{1, 2}});
    panel->show();
    // Opened by calling the slot, closed further down by clicking the icon itself, so the icon's
    // connection to the panel is covered as well.
    panel->onUpToNobleIconClicked();
    UpToNoble* popup = ShowPanelWidgetTestAccess::upToNoble(*panel);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->parentWidget(), ui()->topWidget);
    // A child's position is relative to its parent, so the icon's corner is first converted into
    // topWidget's coordinates.
    const QPoint icon = ui()->UpToNobleIcon->mapTo(ui()->topWidget, QPoint(0, 0));
    // The pop-up sits 11 pixels left of the icon and 144 above it (168 - 24): an icon at (200,
    // 300) would put it at (189, 156).
    EXPECT_EQ(popup->pos(), QPoint(icon.x() - 11, icon.y() - 168 + 24));

    // QPointer becomes null when the object is destroyed. The panel has to drop its own pointer at
    // once, while the deletion itself may follow later, hence the wait.
    QPointer<UpToNoble> guard(popup);
    ui()->UpToNobleIcon->click();
    EXPECT_EQ(ShowPanelWidgetTestAccess::upToNoble(*panel), nullptr);
    ASSERT_TRUE(testsupport::qtWaitUntil([&guard] { return guard.isNull(); }));
}

TEST_F(NoblePromptsTest, PopupOwnIconButtonClosesItAndLeavingHidesIt)
{
    setQueue({{1, 2}});
    panel->show();
    panel->onUpToNobleIconClicked();
    UpToNoble* popup = ShowPanelWidgetTestAccess::upToNoble(*panel);
    QEvent leave(QEvent::Leave);
    // The event is sent directly, so the test does not depend on where the real mouse pointer is.
    QCoreApplication::sendEvent(popup, &leave);
    EXPECT_FALSE(popup->isVisible());
    panel->onUpToNobleIconClicked(); // hidden: rebuilt and shown again
    // Leaving only hid the pop-up: the panel kept the object, and the next click reuses it.
    EXPECT_EQ(ShowPanelWidgetTestAccess::upToNoble(*panel), popup);
    EXPECT_TRUE(popup->isVisible());
    // This click ends the pop-up, so the local pointer must not be used after it.
    popup->form()->upToNobleIconBtn->click();
    EXPECT_EQ(ShowPanelWidgetTestAccess::upToNoble(*panel), nullptr);
}

TEST_F(NoblePromptsTest, WithoutStarAnchorsThePopupStaysHidden)
{
    setQueue({{1, 1}});
    panel->show();
    panel->onUpToNobleIconClicked();
    // The panel still creates the pop-up object for a queue with only a type 1 anchor; it just
    // does not show it.
    ASSERT_NE(ShowPanelWidgetTestAccess::upToNoble(*panel), nullptr);
    EXPECT_FALSE(ShowPanelWidgetTestAccess::upToNoble(*panel)->isVisible());
}

TEST_F(NoblePromptsTest, PurchasePromptTextsPlacesAndSignals)
{
    PurchaseNoble prompt;
    EXPECT_EQ(prompt.objectName(), QStringLiteral("PurchaseNobleFrame"));
    EXPECT_EQ(prompt.size(), QSize(422, 56));
    EXPECT_EQ(prompt.form()->closeButton->geometry(), QRect(407, 6, 7, 6));
    // The trailing spaces belong to the expected text, and the comparison is exact.
    EXPECT_EQ(prompt.form()->purchaseNodeLabel->text(),
              QStringLiteral("喊话时贵族及守护者的专属特权，开通贵族即可             "));
    EXPECT_EQ(prompt.form()->purchaseNodeLabel2->text(), QStringLiteral("免费无限喊话"));
    EXPECT_EQ(prompt.form()->purchaseNodeLabel3->text(), QStringLiteral("啦！"));
    EXPECT_EQ(prompt.form()->purchaseButton->text(), QStringLiteral("马上开通 >>"));
    // Both spies are attached before the clicks because a spy records only what is emitted after
    // it was created.
    QSignalSpy close(&prompt, &PurchaseNoble::ClosePuchaseForm);
    QSignalSpy open(&prompt, &PurchaseNoble::OpenNobleForm);
    prompt.form()->closeButton->click();
    prompt.form()->purchaseButton->click();
    EXPECT_EQ(close.count(), 1);
    EXPECT_EQ(open.count(), 1);
}

} // namespace
