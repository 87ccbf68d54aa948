// The channel manager's requests: the form of every request and action, the
// search that sends nothing, the caller's own bodies, and the announcements.

#include "QChanelDateManger.h"
#include "QImDataGlobalSingle.h"
#include "WebTestSupport.h"
#include "testsupport/qt/QtWait.h"

#include <functional>

namespace {

using webtest::WebApiFixture;

using webtest::kUser;

// One row of the request table: a call on the manager, the path where its request must arrive, and
// the body it must carry. The loop compares whole bodies, so the order of the fields and the
// escaping of values are checked along with the values themselves.
struct FormCase
{
    const char* label;
    std::function<void(QChanelDateManger&)> post;
    QByteArray path;
    QByteArray body; // after the session fields
};

TEST_F(WebApiFixture, ChannelRequestForms)
{
    // In the history rows the action decides the fields: 0 sends no count, 1 sends rows=10, 2
    // sends rows=100, 3 sends the channel id instead, and the odd value 9 gives rows=0. Texts are
    // percent-encoded as UTF-8, so "a&b=c 好" becomes a%26b%3Dc%20%E5%A5%BD and cannot add a field
    // of its own.
    const FormCase cases[] = {
        {"record action 0", [](QChanelDateManger& m) { m.Post_ChnRecord(7, 123, 0); },
         "/Channelpc/history", "userid=7&action=0"},
        {"record action 1", [](QChanelDateManger& m) { m.Post_ChnRecord(7, 123, 1); },
         "/Channelpc/history", "userid=7&rows=10&action=1"},
        {"record action 2", [](QChanelDateManger& m) { m.Post_ChnRecord(7, 123, 2); },
         "/Channelpc/history", "userid=7&rows=100&action=2"},
        {"record action 3", [](QChanelDateManger& m) { m.Post_ChnRecord(7, 123, 3); },
         "/Channelpc/history", "userid=7&channelid=123&action=3"},
        {"record action 9", [](QChanelDateManger& m) { m.Post_ChnRecord(7, 123, 9); },
         "/Channelpc/history", "userid=7&rows=0&action=9"},
        {"record 64-bit",
         [](QChanelDateManger& m) {
             // Both ids lie far above 2^53, so a detour through a double would change their last
             // digits.
             m.Post_ChnRecord(9000000000000000001LL, 9000000000000000002LL, 3);
         },
         "/Channelpc/history", "userid=9000000000000000001&channelid=9000000000000000002&action=3"},
        {"to collection 0", [](QChanelDateManger& m) { m.Post_RecentToCollectChn(5, 0, "m"); },
         "/Channelpc/collection", "userid=" + kUser + "&channelid=5&action=0"},
        {"to collection 2",
         [](QChanelDateManger& m) { m.Post_RecentToCollectChn(5, 2, QStringLiteral("a&b=c 好")); },
         "/Channelpc/collection",
         "userid=" + kUser + "&channelid=5&channelmark=a%26b%3Dc%20%E5%A5%BD&action=2"},
        {"to collection 5", [](QChanelDateManger& m) { m.Post_RecentToCollectChn(5, 5, "m"); },
         "/Channelpc/collection", "userid=" + kUser + "&channelid=5&"},
        {"remark 2",
         [](QChanelDateManger& m) { m.Post_myChanlRemark(1, 6, 2, QStringLiteral("note&x=1")); },
         "/Channelpc/channelmark",
         "userid=" + kUser + "&channelid=6&channelmark=note%26x%3D1&action=2"},
        {"remark 1",
         [](QChanelDateManger& m) { m.Post_myChanlRemark(1, 6, 1, QStringLiteral("ignored")); },
         "/Channelpc/channelmark", "userid=" + kUser + "&channelid=6&"},
        {"collected channel", [](QChanelDateManger& m) { m.Post_collectChanlInfo(456); },
         "/Channelpc/channelInfo", "channelid=456"},
        {"search", [](QChanelDateManger& m) { m.Post_Search(2, QStringLiteral("a&type=9")); },
         "/Searchgroup/searchgroupim", "pagecount=100&page=1&type=2&keyes=a%26type%3D9"},
        {"channel list", [](QChanelDateManger& m) { m.Post_ChnList(QStringLiteral("1&uid=2")); },
         "/Channelpc/channelList", "uid=1%26uid%3D2"},
    };
    QChanelDateManger* channels = QChanelDateManger::instance();
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Several rows share a path. Without this the wait below could end on the previous row's
        // request, and first() would return the old body.
        m_https.clearRequests();
        c.post(*channels);
        ASSERT_TRUE(waitForRequests(c.path, 1));
        // The two parts are joined with no separator, so the session fields must end with their
        // own.
        EXPECT_EQ(requestsTo(c.path).first().body, sessionFields() + c.body);
    }
}

TEST_F(WebApiFixture, SearchWithoutKeywordSendsNothing)
{
    QChanelDateManger* channels = QChanelDateManger::instance();
    channels->Post_Search(2, QString());
    channels->Post_ChnList(QStringLiteral("1")); // posted after it, on the same server
    ASSERT_TRUE(waitForRequests("/Channelpc/channelList", 1));
    // The list request was posted second and has arrived, so a total of one shows that the null
    // keyword posted nothing, without waiting out a fixed time.
    EXPECT_EQ(m_https.requests().size(), 1);
}

TEST_F(WebApiFixture, CollectionNoteBodyIsTheCallersOwn)
{
    // The text must go out without session fields and without a second encoding: %E5 stays as it
    // is, and é is sent as the single byte E9, not as the UTF-8 pair C3 A9.
    QChanelDateManger::instance()->Post_modCollNote(
        QStringLiteral("userid=1&channelmark=%E5&x=\u00e9"));
    ASSERT_TRUE(waitForRequests("/Channelpc/collection", 1));
    EXPECT_EQ(requestsTo("/Channelpc/collection").first().body,
              QByteArray("userid=1&channelmark=%E5&x=\xe9"));
}

TEST_F(WebApiFixture, AnnouncementsGoThroughTheInstantMessagingHub)
{
    // The recorder watches the hub and not the manager, so a signal emitted by the manager itself
    // would not satisfy the test.
    webtest::SignalRecorder recorder;
    recorder.watch(QImDataGlobalSingle::instance());
    QChanelDateManger* channels = QChanelDateManger::instance();
    channels->Request_ChnList(QStringLiteral("x"));
    channels->Request_ChnRecord();
    channels->Request_Collection(QString());
    channels->Request_clearHisList(QString());
    channels->Request_collectChn(QString());
    channels->Request_modCollNote(QString());
    // Comparing the whole list checks the order too, and that no call announces twice. There is no
    // wait, so the signals must be recorded while the calls run.
    EXPECT_EQ(recorder.signalsSeen(), (QStringList{"Signal_ChnList()", "Signal_ChnRecord()",
                                                   "Signal_Collection()", "Signal_clearHisList()",
                                                   "Signal_collectChn()", "Signal_modCollNote()"}));
}

} // namespace
