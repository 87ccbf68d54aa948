// The gift message area: lines built from the room state (escaped), the
// noble page addresses, the page's size limits, its menu and links, and the
// received-gift worker's batches, order, room changes and stop.

#include "CGiftWebWidgetTestAccess.h"
#include "ChatHtml.h"
#include "NobleAndWardWidget.h"
#include "WebApiSettings.h"
#include "giftarea/CGiftWebWidget.h"
#include "giftarea/GiftAreaHtml.h"
#include "giftarea/GiftAreaTestSupport.h"
#include "giftarea/QGiftThread.h"
#include "testsupport/qt/HttpTestServer.h"
#include "testsupport/qt/QtWait.h"

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QWebView>
#include <QWebElement>
#include <QWebFrame>

#include <mutex>
#include <vector>

using gatest::GiftAreaTest;

namespace {

// The ordinals of the gift lines of a fragment, in order.
std::vector<int> ordinalsOf(const QString& html)
{
    std::vector<int> ordinals;
    // The span around the words between giver and recipient has the same class, so only spans that
    // hold nothing but digits count as ordinals.
    static const QRegularExpression pattern(
        QStringLiteral("<span class=\"col34373B pr6\">(\\d+)</span>"));
    auto it = pattern.globalMatch(html);
    while (it.hasNext()) {
        ordinals.push_back(it.next().captured(1).toInt());
    }
    return ordinals;
}

// Points the web service at a local port for as long as the object lives, so the addresses built
// are known and no page load goes to the real service. The destructor puts back the defaults, not
// the values found before.
class WebApiHost
{
public:
    WebApiHost()
    {
        // The current values are copied first, so that nothing but the host changes.
        WebApiSettings::Values values = WebApiSettings::current();
        values.webApiHost = QStringLiteral("127.0.0.1:1");
        WebApiSettings::apply(values);
    }
    ~WebApiHost() { WebApiSettings::resetToDefaults(); }
};

// Collects the worker's emissions on its own thread.
class Collector
{
public:
    void add(const QString& html)
    {
        // The worker adds while the test's thread may be reading, so both sides take the lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_batches.push_back(html);
    }
    std::vector<QString> batches() const
    {
        // The reader gets a copy made under the lock; a reference would be read after the lock is
        // gone.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_batches;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<QString> m_batches;
};

} // namespace

// ---- Noble page addresses -----------------------------------------------------------

// Qt's warnings while a page loads, gathered from its message handler.
std::mutex warningsMutex;
// A message handler is a plain function and can capture nothing, so it leaves its findings in a
// global list. Qt may call it from several threads, which is why the list has a mutex.
QStringList warnings;
void gatherWarning(QtMsgType, const QMessageLogContext&, const QString& message)
{
    std::lock_guard<std::mutex> lock(warningsMutex);
    warnings << message;
}

// The service's noble page gets the login as a form posted with its type.
TEST_F(GiftAreaTest, TheNoblePageIsPostedAsAFormWithItsType)
{
    // The server speaks HTTPS because the noble page's address does. It brings its own
    // certificate, which the trust object below makes Qt accept for the length of the test.
    testsupport::HttpTestServer server(testsupport::HttpTestServer::Scheme::Https);
    ASSERT_TRUE(server.start());
    testsupport::ScopedSslTrust trust(server.certificate());
    WebApiSettings::Values values = WebApiSettings::current();
    values.webApiHost = QStringLiteral("127.0.0.1:%1").arg(server.serverPort());
    WebApiSettings::apply(values);
    testsupport::HttpResponse page = testsupport::HttpResponse::file("<html><body></body></html>");
    page.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/html")});
    server.setResponse("/Noble/index", page);

    QWebView view;
    const QtMessageHandler previous = qInstallMessageHandler(gatherWarning);
    giftarea::loadNoblePage(
        &view, QStringLiteral("https://%1/Noble/index?info=1&data=x").arg(values.webApiHost));
    // The result is kept and asserted only after the handler and the settings are put back. An
    // assertion here would leave the test at once and hand both on to the tests after it.
    const bool asked =
        testsupport::qtWaitUntil([&] { return !server.requests("/Noble/index").isEmpty(); }, 10000);
    qInstallMessageHandler(previous);
    WebApiSettings::resetToDefaults();
    ASSERT_TRUE(asked);
    const testsupport::HttpRequestRecord request = server.requests("/Noble/index").first();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    EXPECT_TRUE(request.body.startsWith("token=")) << request.body.toStdString();
    std::lock_guard<std::mutex> lock(warningsMutex);
    // Qt warns about a POST without a content type and then fills in the form type itself. The
    // header the server saw would look right even then, so the warnings are checked too.
    for (const QString& warning : warnings) {
        EXPECT_FALSE(warning.contains(QLatin1String("content-type missing"))) << warning.toStdString();
    }
}

// A nickname such as "%7" looks like a place that QString::arg fills. If the data were built by
// one arg call after another, a later call would write its value into a nickname already put in.
TEST_F(GiftAreaTest, NoblePageDataKeepsNicknamesThatLookLikePlaces)
{
    for (const char* nick : {"Carol%1", "%7", "%1%2%3", "a%%b%9"}) {
        SCOPED_TRACE(nick);
        giftarea::NoblePageData page;
        page.userId = 1001;
        page.userNumber = 77;
        page.userNick = QString::fromUtf8(nick);
        page.anchorId = 10003;
        page.anchorNumber = 88;
        page.anchorNick = QStringLiteral("主播") + QString::fromUtf8(nick);
        page.channelId = 1001;
        const QJsonObject data =
            QJsonDocument::fromJson(giftarea::noblePageJson(page).toUtf8()).object();
        EXPECT_EQ(data.value(QStringLiteral("UserID")).toInt(), 1001);
        EXPECT_EQ(data.value(QStringLiteral("UserLumonum")).toInt(), 77);
        EXPECT_EQ(data.value(QStringLiteral("UserNick")).toString(), page.userNick);
        EXPECT_EQ(data.value(QStringLiteral("AnchorID")).toInt(), 10003);
        EXPECT_EQ(data.value(QStringLiteral("AnchorLumonum")).toInt(), 88);
        EXPECT_EQ(data.value(QStringLiteral("AnchorNick")).toString(), page.anchorNick);
        // The channel is sent as text, while the ids and numbers before it are plain numbers.
        EXPECT_EQ(data.value(QStringLiteral("ChannelID")).toString(), QStringLiteral("1001"));
    }
}

TEST_F(GiftAreaTest, NoblePageDataSurvivesQuotesAmpersandsAndHashes)
{
    WebApiHost host;
    giftarea::NoblePageData page;
    page.userId = -5;
    // This is the largest 64-bit unsigned number, 2^64 - 1. A double cannot hold it exactly, so
    // the start of the text is compared below instead of a parsed value.
    page.userNumber = 18446744073709551615ULL;
    page.userNick = QStringLiteral("a\"b&c#d");
    page.anchorId = 9;
    page.anchorNumber = 10;
    // The nickname tries to end the JSON object and to add a second data item to the address.
    page.anchorNick = QStringLiteral("x\\y\"}&data=evil");
    page.channelId = 500;
    const QString json = giftarea::noblePageJson(page);
    EXPECT_TRUE(
        json.startsWith(QStringLiteral("{\"UserID\":-5,\"UserLumonum\":18446744073709551615,")));
    EXPECT_TRUE(json.endsWith(QStringLiteral("\"ChannelID\":\"500\"}")));

    struct Case
    {
        giftarea::NoblePageForm form;
        const char* head;
    };
    const Case cases[] = {
        {giftarea::NoblePageForm::Open, "/Noble/index?info=1&data="},
        {giftarea::NoblePageForm::Renew, "/Noble/index?info=2&action=renewal&data="},
        {giftarea::NoblePageForm::Detail, "/Noble/detail/?info=1&data="}};
    for (const Case& c : cases) {
        const QString address = giftarea::noblePageAddress(c.form, page);
        EXPECT_TRUE(
            address.startsWith(QStringLiteral("https://127.0.0.1:1") + QLatin1String(c.head)))
            << address.toStdString();
        const QUrlQuery query{QUrl(address)};
        // The ampersands and the hash must be percent-encoded. A raw ampersand would split the
        // query into more items, and a raw hash would end it; one data item with both nicknames
        // whole shows that neither happened.
        const QStringList values =
            query.allQueryItemValues(QStringLiteral("data"), QUrl::FullyDecoded);
        ASSERT_EQ(values.size(), 1) << c.head;
        const QJsonObject object = QJsonDocument::fromJson(values.first().toUtf8()).object();
        EXPECT_EQ(object.value(QStringLiteral("UserNick")).toString(), page.userNick);
        EXPECT_EQ(object.value(QStringLiteral("AnchorNick")).toString(), page.anchorNick);
        EXPECT_EQ(object.value(QStringLiteral("ChannelID")).toString(), QStringLiteral("500"));
    }
}

// ---- Message area --------------------------------------------------------------------

class GiftMessageAreaTest : public GiftAreaTest
{
protected:
    QString bodyText()
    {
        // Lines still waiting for the event loop would be missing from the page, so they are
        // written first.
        area.flushPendingHtml();
        return area.GetGiftWebView()
            ->page()
            ->mainFrame()
            ->documentElement()
            .findFirst(QStringLiteral("body"))
            .toPlainText();
    }
    // `count` one-line fragments at once.
    void fill(int count)
    {
        // The fragments go out in one write, and each is one div, so the count of divs grows by
        // exactly count.
        QString html;
        for (int i = 0; i < count; ++i) {
            html += QStringLiteral("<div class=\"mt20\">filler</div>");
        }
        area.WriteHtml(html);
    }

    // The fixture's base is built before the area and taken down after it, so the room state it
    // sets up is there for the area's whole life.
    CGiftWebWidget area;
};

TEST_F(GiftMessageAreaTest, ReceivedGiftsBecomeLinesInOrderWithNamesAsText)
{
    gatest::setCatalogue({gatest::makeGift(31, 1, QStringLiteral("1"), QStringLiteral("1"))});
    gatest::appendReceived(gatest::receivedGift(QStringLiteral("<script>x</script>"), 31, 2));
    gatest::appendReceived(gatest::receivedGift(QStringLiteral("second"), 31, 1));
    // The signal makes the area start its worker, which hands its lines back to this thread while
    // the wait runs the event loop.
    emit gatest::hub()->UpDateUI_ReceiveGift_signle();
    ASSERT_TRUE(testsupport::qtWaitUntil([&] {
        return gatest::receivedCount() == 0 &&
               !CGiftWebWidgetTestAccess::giftThread(area)->isRunning();
    }));
    // Two gifts of the first giver and one of the second make three lines.
    EXPECT_EQ(CGiftWebWidgetTestAccess::divCount(area), 3);
    const QString text = bodyText();
    const int first = text.indexOf(QStringLiteral("<script>x</script>"));
    const int second = text.indexOf(QStringLiteral("second"));
    EXPECT_GE(first, 0);
    EXPECT_GT(second, first);
    // The name was found as text above; that the page has no script element shows it was not also
    // taken as markup.
    EXPECT_TRUE(area.GetGiftWebView()
                    ->page()
                    ->mainFrame()
                    ->documentElement()
                    .findAll(QStringLiteral("script"))
                    .count() == 0);
}

// The two writers have limits of their own. The one that gets finished HTML empties the page when
// it already holds more than 500 lines, the one that gets six values when it holds more than 200.
// At exactly 500 or 200 the new line is still added; one line more, and only the new one is left.
TEST_F(GiftMessageAreaTest, PageIsEmptiedOnlyAboveTheWritersLimit)
{
    struct Case
    {
        int before;
        bool sixValues;
        int after;
    };
    const Case cases[] = {{500, false, 501}, {501, false, 1}, {200, true, 201}, {201, true, 1}};
    // The slot with six values writes nothing while no gift is pending, so one record is kept in
    // the list for all cases.
    gatest::appendReceived(gatest::receivedGift(QStringLiteral("s"), 1, 1));
    for (const Case& c : cases) {
        area.GetGiftWebView()->ResetHtml();
        fill(c.before);
        ASSERT_EQ(CGiftWebWidgetTestAccess::divCount(area), c.before);
        if (c.sixValues) {
            area.slot_Giftrecv(Lord_lvl, QStringLiteral("s"), 9, QStringLiteral("a"), 1, 1);
        } else {
            area.slot_Giftrecv(QStringLiteral("<div class=\"mt20\">new</div>"));
        }
        EXPECT_EQ(CGiftWebWidgetTestAccess::divCount(area), c.after) << c.before;
    }
}

// The forms that take a sender's name depend on a pending gift, but the one that takes ids writes
// its line without one.
TEST_F(GiftMessageAreaTest, GiftSlotsWriteNothingWhileNoGiftIsPending)
{
    area.slot_Giftrecv(Lord_lvl, QStringLiteral("s"), 9, QStringLiteral("a"), 1, 1);
    area.slot_Giftrecv(Lord_lvl, QStringLiteral("s"), 9, QStringLiteral("a"), 1, 1, 3, 0);
    EXPECT_EQ(CGiftWebWidgetTestAccess::divCount(area), 0);
    area.slot_Giftrecv(qint64(7), qint64(9), 1, 1, false);
    EXPECT_EQ(CGiftWebWidgetTestAccess::divCount(area), 1);
}

TEST_F(GiftMessageAreaTest, ClearLeavesTheEmptySkeleton)
{
    fill(3);
    GiftWebMenu* menu = area.GetGiftWebView()->menu();
    QAction* clear = menu->findChild<QAction*>(QStringLiteral("clear"));
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->text(), QStringLiteral("清屏"));
    clear->trigger();
    EXPECT_EQ(CGiftWebWidgetTestAccess::divCount(area), 0);
    EXPECT_EQ(area.GetGiftWebView()->title(), QStringLiteral("礼物区"));
    // Asking for a user's icon must leave the page alone, so the count stays at 0.
    area.GetUserIcon(kingliness_lvl);
    EXPECT_EQ(CGiftWebWidgetTestAccess::divCount(area), 0);
}

// The text 123 is the link of the invitation's open button and leads to the open form; the other
// address leads to the detail form. Both carry the same data about the user and the anchor.
TEST_F(GiftMessageAreaTest, NobleLinksOpenTheOpenOrTheDetailForm)
{
    WebApiHost host;
    gatest::setAnchor(9, QStringLiteral("a\"&#"), 99);
    area.linkClicked(QUrl(QStringLiteral("123")));
    EXPECT_TRUE(area.lastNobleAddress().contains(QStringLiteral("/Noble/index?info=1&data=")));
    EXPECT_TRUE(area.nobleWidget()->isVisible());
    const QString openData = QUrlQuery(QUrl(area.lastNobleAddress()))
                                 .queryItemValue(QStringLiteral("data"), QUrl::FullyDecoded);
    area.linkClicked(QUrl(QStringLiteral("https://127.0.0.1:1/")));
    EXPECT_TRUE(area.lastNobleAddress().contains(QStringLiteral("/Noble/detail/?info=1&data=")));
    const QString detailData = QUrlQuery(QUrl(area.lastNobleAddress()))
                                   .queryItemValue(QStringLiteral("data"), QUrl::FullyDecoded);
    EXPECT_EQ(openData, detailData);
    EXPECT_EQ(QJsonDocument::fromJson(detailData.toUtf8())
                  .object()
                  .value(QStringLiteral("AnchorNick"))
                  .toString(),
              QStringLiteral("a\"&#"));
    area.nobleWidget()->hide();
}

// The invitation is whispered by the anchor on the microphone: one at a
// time and none to the anchor herself; it stays among the lines when she
// leaves the microphone.
TEST_F(GiftMessageAreaTest, TheNobleInvitationFollowsTheAnchorOnTheMicrophone)
{
    // The phrase stands once in each invitation's header, so counting it counts the invitations.
    const auto invitations = [this] {
        area.flushPendingHtml();
        return bodyText().count(QStringLiteral("悄悄的说"));
    };
    gatest::setSelf(7, QStringLiteral("erin"));
    gatest::setAnchor(9, QStringLiteral("卡罗"), 99);
    // An ordinary line goes in first, so the test can tell removing an invitation from clearing
    // the page.
    fill(1);
    emit gatest::hub()->UpdateUI_NotifyOpenNobility_signle();
    EXPECT_EQ(invitations(), 1);
    EXPECT_TRUE(bodyText().contains(QStringLiteral("卡罗")));
    // The anchor's record answered again: still one invitation.
    emit gatest::hub()->UpdateUI_NotifyOpenNobility_signle();
    EXPECT_EQ(invitations(), 1);
    // She leaves the microphone: the lines, her invitation among them, stay.
    emit gatest::hub()->UpDataUI_HideAnchorInfo_signle();
    EXPECT_EQ(invitations(), 1);
    EXPECT_TRUE(bodyText().contains(QStringLiteral("filler")));
    // Another anchor's client shows her none from herself: the answer takes
    // the earlier invitation away and writes none.
    gatest::setSelf(9, QStringLiteral("卡罗"));
    emit gatest::hub()->UpdateUI_NotifyOpenNobility_signle();
    EXPECT_EQ(invitations(), 0);
}

// The invitation to open a noble title among the gift lines: its two buttons
// side by side without overlapping, centred in the card, the card holding all
// it shows and ending before the line after it begins.
TEST_F(GiftMessageAreaTest, TheNobleInvitationsButtonsSitCentredInACardThatKeepsToItsPlace)
{
    gatest::setSelf(7, QStringLiteral("erin"));
    gatest::setAnchor(9, QStringLiteral("卡罗"), 99);
    area.resize(395, 500);
    area.show();
    // Two lines before the card and one after it show that it keeps its place among others.
    fill(2);
    emit gatest::hub()->UpdateUI_NotifyOpenNobility_signle();
    fill(1);
    area.flushPendingHtml();
    const QWebElement page = area.GetGiftWebView()->page()->mainFrame()->documentElement();
    const QWebElement card = page.findFirst(QStringLiteral(".nobleBox"));
    ASSERT_FALSE(card.isNull());
    // The page's style sheet is applied once it has loaded.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return card.geometry().width() == 240; }));

    const QWebElementCollection buttons = card.findAll(QStringLiteral("a.btn1"));
    ASSERT_EQ(buttons.count(), 2);
    const QRect first = buttons.at(0).geometry();
    const QRect second = buttons.at(1).geometry();
    const QRect box = card.geometry();
    EXPECT_FALSE(first.intersects(second));
    EXPECT_EQ(first.top(), second.top()) << "side by side";
    // For a centred pair the left and right ends add up to twice the box's centre. QRect counts
    // whole pixels: in a box from 0 to 239 the centre is 119, and buttons from 40 to 199 give 239
    // against 238, so a difference of up to 2 is allowed.
    EXPECT_LE(std::abs(first.left() + second.right() - 2 * box.center().x()), 2)
        << "centred: " << first.left() << ".." << second.right() << " in " << box.left() << ".."
        << box.right();
    for (const QWebElement& inside : card.findAll(QStringLiteral("*"))) {
        const QRect shown = inside.geometry();
        // Elements that take no room have an empty rectangle and cannot stick out of the card.
        if (!shown.isEmpty()) {
            EXPECT_TRUE(box.contains(shown))
                << inside.tagName().toStdString() << " at " << shown.y() << "+" << shown.height();
        }
    }
    // The card lies inside the invitation's own line, so the next line is a sibling of its parent.
    const QWebElement next = card.parent().nextSibling();
    ASSERT_FALSE(next.isNull());
    // bottom is the last pixel row of the card, so the next line has to begin strictly below it.
    EXPECT_LT(box.bottom(), next.geometry().top()) << "the card reaches into the next line";
}

TEST_F(GiftMessageAreaTest, PromotionAndCarLinesAreWrittenFromTheHubSignals)
{
    gatest::addUser(40, QStringLiteral("duke"), 6, 0);
    emit gatest::hub()->signal_NotifyGetNoble(40, duke_lvl);
    // The king's promotion comes with a nickname and needs no user in the room, unlike the one by
    // id above.
    emit gatest::hub()->signal_NotifyGetKingNoble(QStringLiteral("king"), kingliness_lvl);
    emit gatest::hub()->UpDataUI_NobleIncomeNotice_signle(12345); // unknown user: defaults
    EXPECT_EQ(CGiftWebWidgetTestAccess::divCount(area), 3);
    const QString text = bodyText();
    EXPECT_TRUE(text.contains(QStringLiteral("duke")));
    EXPECT_TRUE(text.contains(QStringLiteral("荣升公爵")));
    EXPECT_TRUE(text.contains(QStringLiteral("荣升国王")));
    EXPECT_TRUE(text.contains(QStringLiteral("开着豪华座驾来了")));
}

TEST_F(GiftAreaTest, DestroyingTheAreaWhileTheWorkerWaitsForItEndsTheWorker)
{
    // The list belongs to the room state and outlives the area below. With 50 gifts in the record
    // the worker cannot be done before the area goes.
    gatest::appendReceived(gatest::receivedGift(QStringLiteral("s"), 1, 50));
    {
        CGiftWebWidget area;
        area.slot_ResponseSend();
        // The worker blocks in its first delivery: nothing serves it here.
        ASSERT_TRUE(CGiftWebWidgetTestAccess::giftThread(area)->isRunning());
    }
    // The record was not finished, so it is still there.
    EXPECT_EQ(gatest::receivedCount(), 1);
}

TEST_F(GiftMessageAreaTest, WritingNeitherRunsOtherEventsNorWalksThePagePerLine)
{
    bool otherEventRan = false;
    // This queued call is the probe: it can run only if something processes events, so the flag
    // stays false as long as writing does not.
    QMetaObject::invokeMethod(
        &area, [&] { otherEventRan = true; }, Qt::QueuedConnection);
    for (int i = 0; i < 50; ++i) {
        area.WriteHtml(QStringLiteral("<div class=\"mt20\">line %1</div>").arg(i));
    }
    // The slot the worker delivers to takes part as well: its line makes 51 with the 50 before it.
    area.slot_Giftrecv(QStringLiteral("<div class=\"mt20\">worker line</div>"));
    EXPECT_FALSE(otherEventRan);
    // The lines reach the page together once the loop runs again.
    EXPECT_EQ(CGiftWebWidgetTestAccess::divCount(area), 51);
    ASSERT_TRUE(testsupport::qtWaitUntil([&] {
        return area.GetGiftWebView()
                   ->page()
                   ->mainFrame()
                   ->documentElement()
                   .findAll(QStringLiteral("div"))
                   .count() == 51;
    }));
    EXPECT_TRUE(otherEventRan);
}

TEST_F(GiftMessageAreaTest, LinesOfARoomNeverReachTheNextRoomsPage)
{
    // Forty gifts are enough for the room to change in the middle of the record.
    gatest::appendReceived(gatest::receivedGift(QStringLiteral("old room"), 1, 40));
    int deliveries = 0;
    // Runs on the worker before each delivery; at the third it has the GUI
    // thread set the page up for another room, as the room panel does.
    QObject::connect(
        CGiftWebWidgetTestAccess::giftThread(area), &QGiftThread::GiftRecvSignal,
        CGiftWebWidgetTestAccess::giftThread(area),
        [&](const QString&) {
            if (++deliveries == 3) {
                // The worker waits here until the page is empty, so the third line is certain to
                // arrive after the change.
                QMetaObject::invokeMethod(
                    &area,
                    [&] {
                        gatest::clearGiftLists();
                        area.GetGiftWebView()->ResetHtml();
                    },
                    Qt::BlockingQueuedConnection);
            }
        },
        Qt::DirectConnection);
    area.slot_ResponseSend();
    ASSERT_TRUE(testsupport::qtWaitUntil(
        [&] { return CGiftWebWidgetTestAccess::giftThread(area)->isFinished(); }));
    // The counter is written on the worker and read only once that has finished. The other 37
    // lines of the record were never handed over.
    EXPECT_EQ(deliveries, 3);
    // The third line was built for the old room and handed over after the change, so the area
    // itself has to drop it.
    EXPECT_EQ(CGiftWebWidgetTestAccess::divCount(area), 0);
    EXPECT_FALSE(bodyText().contains(QStringLiteral("old room")));
}

TEST_F(GiftMessageAreaTest, AFloodKeepsOnlyTheNewestGiftsWaiting)
{
    // The 100 records above the limit are the oldest. With the limit at 500, giver0 to giver99 are
    // dropped and giver100 to giver599 are shown.
    const int total = QGiftThread::kMaxBacklog + 100;
    for (int i = 0; i < total; ++i) {
        gatest::appendReceived(gatest::receivedGift(QStringLiteral("giver%1").arg(i), 1, 1));
    }
    area.slot_ResponseSend();
    // Each gift is one hand-over to this thread, served between the
    // waiter's polls: give the 500 of them time on a slow machine.
    const bool drained = testsupport::qtWaitUntil(
        [&] {
            return gatest::receivedCount() == 0 &&
                   CGiftWebWidgetTestAccess::giftThread(area)->isFinished();
        },
        60000);
    ASSERT_TRUE(drained) << gatest::receivedCount() << " waiting, divs "
                         << CGiftWebWidgetTestAccess::divCount(area);
    // 500 lines just fit: the page is emptied only when it already holds more than 500, so no gift
    // that was kept is lost there.
    EXPECT_EQ(CGiftWebWidgetTestAccess::divCount(area), QGiftThread::kMaxBacklog);
    const QString text = bodyText();
    // The last giver dropped and the first one kept are checked, so a limit that is off by one
    // fails.
    EXPECT_FALSE(text.contains(QStringLiteral("giver99 送给")));
    EXPECT_TRUE(text.contains(QStringLiteral("giver100 送给")));
    EXPECT_TRUE(text.contains(QStringLiteral("giver%1 送给").arg(total - 1)));
}

// ---- Worker ---------------------------------------------------------------------------

class GiftWorkerTest : public GiftAreaTest
{
protected:
    GiftWorkerTest()
    {
        // Without a receiver object the function runs directly on the worker's thread, inside the
        // emission. The hook therefore runs in the middle of a pass, before the batch is recorded,
        // and has to be set before Start.
        QObject::connect(&worker, &QGiftThread::GiftRecvSignal, [this](const QString& html) {
            if (hook) {
                hook();
            }
            collector.add(html);
        });
    }
    ~GiftWorkerTest() override
    {
        // Members go in reverse order, so the hook and the collector are destroyed before the
        // worker. The pass must have ended by then, or it would still call them.
        worker.RequestStop();
        worker.wait();
    }
    bool drained()
    {
        // Both conditions are needed: the list may be empty while the last pass is still running,
        // and a finished pass may have left a gift waiting.
        return testsupport::qtWaitUntil(
            [&] { return gatest::receivedCount() == 0 && worker.isFinished(); });
    }
    // The batches a worker of its own hands over for one received gift of
    // `count`; empty with a failure when the worker does not drain it.
    static std::vector<QString> batchesOfOnePass(int count)
    {
        // A worker and a collector for this call alone keep the batches of other cases out of the
        // result.
        Collector fresh;
        QGiftThread pass;
        QObject::connect(&pass, &QGiftThread::GiftRecvSignal,
                         [&fresh](const QString& html) { fresh.add(html); });
        gatest::appendReceived(gatest::receivedGift(QStringLiteral("s"), 1, count));
        pass.Start();
        const bool done = testsupport::qtWaitUntil(
            [&] { return gatest::receivedCount() == 0 && pass.isFinished(); }, 20000);
        EXPECT_TRUE(done) << "the pass did not drain " << count;
        // An empty result keeps a failed pass from being judged by the few batches that came
        // through.
        return done ? fresh.batches() : std::vector<QString>{};
    }

    QGiftThread worker;
    Collector collector;
    std::function<void()> hook;
};

// A count of 200 goes out one line at a time, 201 to 500 in threes and 1000 in tens. The last
// batch takes what is left: 500 is 166 * 3 + 2, so there are 167 batches and the last one holds
// 499 and 500. Counts of 0 and below make no batch, but their record is still taken from the list.
TEST_F(GiftWorkerTest, BatchesGrowWithTheCountAndCoverEveryOrdinalOnce)
{
    struct Case
    {
        int count;
        std::size_t emissions;
        std::vector<int> last;
    };
    const Case cases[] = {{1, 1, {1}},
                          {200, 200, {200}},
                          {201, 67, {199, 200, 201}},
                          {202, 68, {202}},
                          {500, 167, {499, 500}},
                          {1000, 100, {991, 992, 993, 994, 995, 996, 997, 998, 999, 1000}},
                          {1001, 101, {1001}},
                          {0, 0, {}},
                          {-3, 0, {}}};
    for (const Case& c : cases) {
        const std::vector<QString> batches = batchesOfOnePass(c.count);
        EXPECT_EQ(batches.size(), c.emissions) << c.count;
        std::vector<int> all;
        // The ordinals of all batches are joined and must read 1, 2, 3 and so on, so a gap, a
        // repeat or a wrong order between batches shows up too.
        for (const QString& batch : batches) {
            const std::vector<int> ordinals = ordinalsOf(batch);
            all.insert(all.end(), ordinals.begin(), ordinals.end());
        }
        // A negative count is raised to 0 first, because turning it into an unsigned size would
        // give a huge number.
        ASSERT_EQ(all.size(), static_cast<std::size_t>(std::max(c.count, 0))) << c.count;
        for (std::size_t i = 0; i < all.size(); ++i) {
            ASSERT_EQ(all[i], static_cast<int>(i) + 1) << c.count;
        }
        if (!batches.empty()) {
            EXPECT_EQ(ordinalsOf(batches.back()), c.last) << c.count;
        }
    }
}

TEST_F(GiftWorkerTest, TwoRecordsAreDrainedInOrder)
{
    gatest::appendReceived(gatest::receivedGift(QStringLiteral("first"), 1, 2));
    gatest::appendReceived(gatest::receivedGift(QStringLiteral("second"), 1, 1));
    worker.Start();
    ASSERT_TRUE(drained());
    const std::vector<QString> batches = collector.batches();
    // Small counts go out one line at a time, so the two records make 2 + 1 batches.
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_TRUE(batches[0].contains(QStringLiteral("first")));
    EXPECT_TRUE(batches[1].contains(QStringLiteral("first")));
    EXPECT_TRUE(batches[2].contains(QStringLiteral("second")));
}

TEST_F(GiftWorkerTest, ARoomChangeDuringARecordEndsItAndALaterGiftStartsAnother)
{
    // The room changes while the first line of a three-gift record is
    // delivered, and the new room's first gift arrives at once: the rest of
    // the old record is never built, and the new record is not taken for it.
    hook = [changed = false]() mutable {
        // The flag lives in the function object, so only the first delivery changes the room.
        if (!changed) {
            changed = true;
            gatest::clearGiftLists();
            gatest::appendReceived(gatest::receivedGift(QStringLiteral("new room"), 1, 1));
        }
    };
    gatest::appendReceived(gatest::receivedGift(QStringLiteral("old room"), 1, 3));
    worker.Start();
    ASSERT_TRUE(drained());
    const std::vector<QString> batches = collector.batches();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_TRUE(batches[0].contains(QStringLiteral("old room")));
    EXPECT_TRUE(batches[1].contains(QStringLiteral("new room")));
}

TEST_F(GiftWorkerTest, AStartWhileAPassRunsDoesNotStartASecondOne)
{
    // inside counts the deliveries going on at one moment and most keeps the highest value seen. A
    // second pass could push it above 1.
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    hook = [&] {
        const int now = ++inside;
        most = std::max(most.load(), now);
        --inside;
    };
    gatest::appendReceived(gatest::receivedGift(QStringLiteral("s"), 1, 100));
    worker.Start();
    for (int i = 0; i < 20; ++i) {
        gatest::appendReceived(gatest::receivedGift(QStringLiteral("s"), 1, 1));
        // Most of these starts find a pass still at work. They must not start another, and the
        // gift just added must not be left behind either.
        worker.Start();
    }
    ASSERT_TRUE(drained());
    // 100 lines of the first record and one for each of the 20 later ones.
    EXPECT_EQ(collector.batches().size(), 120u);
    EXPECT_EQ(most.load(), 1);
}

TEST_F(GiftWorkerTest, AStoppedWorkerStartsNoNewPass)
{
    // The stop comes before the first start and still holds: it is not a signal to a running pass
    // only, but ends the worker's use for good. The gift stays in the list untouched.
    worker.RequestStop();
    gatest::appendReceived(gatest::receivedGift(QStringLiteral("s"), 1, 1));
    worker.Start();
    EXPECT_FALSE(worker.isRunning());
    EXPECT_EQ(gatest::receivedCount(), 1);
}

namespace {

// A gift count from the network near 2^31 makes no more hand-overs to the
// GUI thread than the page keeps batches; those show the last numbers.
TEST_F(GiftWorkerTest, AHugeCountMakesNoMoreHandOversThanThePageKeeps)
{
    // In tens, 5001 would make 501 batches, one more than the limit of 500, while 4990 makes 499
    // and stays below it. The largest int must end at the same 500 and not take one hand-over for
    // every ten gifts.
    const struct
    {
        int count;
        qint64 emissions;
    } cases[] = {{2147483647, QGiftThread::kMaxBacklog},
                 {5001, QGiftThread::kMaxBacklog},
                 {4990, 499},
                 {1001, 101},
                 {200, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const std::vector<QString> batches = batchesOfOnePass(c.count);
        EXPECT_EQ(static_cast<qint64>(batches.size()), c.emissions);
        ASSERT_FALSE(batches.empty());
        const std::vector<int> last = ordinalsOf(batches.back());
        ASSERT_FALSE(last.empty());
        // When the limit cuts a record, the early numbers are left out and the last is kept. The
        // full run from 1 is therefore not asked for here, as it is in the test of the batches.
        EXPECT_EQ(last.back(), c.count) << "the last number is shown";
    }
}

} // namespace
