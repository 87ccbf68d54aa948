// The anchor card's page buttons: the noble opening or renewal page loaded
// in the noble window with the identities as data and the session token in
// the request body, and the contract page opened in the system browser with
// the sign-in items that the data library allows for its host.

#include "AnchorCardPages.h"

#include "AnchorCardFixture.h"
#include "LumoPushButtonEx.h"
#include "QUserManger.h"
#include "ShowDataManager.h"
#include "WebApiSettings.h"
#include "WebSession.h"
#include "show/ShowDataManagerLocks.h"
#include "testsupport/qt/QtWait.h"

#include <QApplication>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// The token contains "&", "=" and "#", which have a meaning of their own in addresses and form
// data, so a place that forgets to encode it is noticed. Encoded it reads "tok%26en%3D1%23x".
const char kToken[] = "tok&en=1#x";

// Stands in for the system browser: records what would have been opened.
class BrowserRecorder : public QObject
{
    Q_OBJECT

public:
    BrowserRecorder()
    {
        // Handlers apply to the whole process and call the slot by its name, so "open" must stay a
        // slot with a QUrl parameter.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    }
    ~BrowserRecorder() override
    {
        // The handlers must be gone before the object is, or a later openUrl would call into a
        // destroyed recorder.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

// Adds an HTTPS server for the service's pages, a signed-in user and the browser recorder to the
// card's fixture.
class AnchorCardPagesTest : public AnchorCardFixture
{
protected:
    // m_trust needs the server's certificate, so m_pages has to stay declared before it: members
    // are built in the order of their declaration.
    AnchorCardPagesTest() : m_trust(m_pages.certificate())
    {
        EXPECT_TRUE(m_pages.start());
        m_pageHost = QStringLiteral("127.0.0.1:%1").arg(m_pages.serverPort());
        WebApiSettings::Values values = WebApiSettings::current();
        // Makes the local server the service's own host, which decides whether an address gets the
        // sign-in items.
        values.webApiHost = m_pageHost;
        WebApiSettings::apply(values);

        WebSession::setLogin(kOwnUserId, QString::fromLatin1(kToken));
        // The profile is read, changed and written back so that its other fields keep their
        // values.
        USER_INFO profile = QUserManger::instance()->signedInProfile();
        profile.m_nUserID = kOwnUserId;
        QUserManger::instance()->setSignedInProfile(profile);

        testsupport::HttpResponse page;
        page.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html")));
        page.body = "<html><body>noble</body></html>";
        m_pages.setResponse("/Noble/index", page);
    }
    ~AnchorCardPagesTest() override
    {
        // The login and the user centre host are global state; the base class resets the web
        // settings.
        WebSession::clear();
        hostcard::setUserCentreHost(QString());
    }

    void setOwnUser(int nobleLevel, const QString& nick, qint64 publicNumber)
    {
        // Held because the click handler reads the same record through the manager.
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(manager()));
        manager().m_curUserInfo.m_nNobleLevel = nobleLevel;
        manager().m_curUserInfo.m_strNickName = nick;
        manager().m_curUserInfo.m_nLumonum = publicNumber;
    }

    QWidget* nobleWindow() const
    {
        // The card creates its noble window without a parent, so it is found among the top-level
        // widgets. Comparing the class name spares the test that window's header.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (QByteArray(w->metaObject()->className()) == "NobleAndWardWidget") {
                return w;
            }
        }
        return nullptr;
    }

    testsupport::HttpTestServer m_pages{testsupport::HttpTestServer::Scheme::Https};
    testsupport::ScopedSslTrust m_trust;
    QString m_pageHost;
    BrowserRecorder m_browser;
};

// One noble level and the start of the query it should lead to; the first field becomes part of
// the test's name.
struct NobleCase
{
    const char* what;
    int nobleLevel;
    const char* info;
};

class AnchorCardNobleTest : public AnchorCardPagesTest,
                            public ::testing::WithParamInterface<NobleCase>
{
};

TEST_P(AnchorCardNobleTest, TheNobleButtonLoadsThePageWithTheIdentitiesAndTheTokenInTheBody)
{
    const NobleCase& c = GetParam();
    // The quote and the backslash test the JSON escaping, and "&", "#", "=" and "%20" test the
    // address encoding. If the name were decoded once too often, its "%20" would come back as a
    // space.
    const QString userNick = QStringLiteral("我\"&#='%20\\");
    const QString anchorNick = QStringLiteral("主播 <b>&amp;</b> #1");
    setOwnUser(c.nobleLevel, userNick, 123456);
    // The anchor id 4000000000 does not fit into 32 bits, so narrowing it anywhere on the way
    // would show.
    setAnchor({4000000000LL, anchorNick, 1, 0, 0, 1, "1", 987654});

    QTest::mouseClick(button("m_nobleSysBtn"), Qt::LeftButton);
    // The web view loads on its own time, so the test waits up to ten seconds for the one expected
    // request.
    ASSERT_TRUE(testsupport::qtWaitUntil(
        [this] { return m_pages.requests("/Noble/index").size() == 1; }, 10000));
    const testsupport::HttpRequestRecord request = m_pages.requests("/Noble/index").first();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.body,
              QByteArray("token=") + QUrl::toPercentEncoding(QString::fromLatin1(kToken)));
    // "token=" does not match the permitted "token_userid=", so this finds just the token item
    // itself; the next check looks for the token's value under any name.
    EXPECT_FALSE(request.target.contains("token="));
    EXPECT_FALSE(request.target.contains(QUrl::toPercentEncoding(QString::fromLatin1(kToken))));

    const QUrlQuery query(QUrl(QString::fromLatin1(request.target)));
    const QByteArray target = request.target;
    // Start and end are compared as raw text, which also fixes the order: the page's own items,
    // then the data, then the sign-in items.
    EXPECT_TRUE(target.startsWith(QByteArray("/Noble/index?") + c.info + "&data="))
        << target.constData();
    EXPECT_TRUE(target.endsWith("&token_userid=1001&device=6&version=1")) << target.constData();

    // The item is decoded completely before parsing, so the comparisons below see the names as the
    // page would.
    const QString json = query.queryItemValue(QStringLiteral("data"), QUrl::FullyDecoded);
    const QJsonObject data = QJsonDocument::fromJson(json.toUtf8()).object();
    // Going through a variant accepts a JSON number as well as a string, so for the ids only the
    // value is checked.
    EXPECT_EQ(data.value("UserID").toVariant().toLongLong(), kOwnUserId);
    EXPECT_EQ(data.value("UserLumonum").toVariant().toLongLong(), 123456);
    EXPECT_EQ(data.value("UserNick").toString(), userNick);
    EXPECT_EQ(data.value("AnchorID").toVariant().toLongLong(), 4000000000LL);
    EXPECT_EQ(data.value("AnchorLumonum").toVariant().toLongLong(), 987654);
    EXPECT_EQ(data.value("AnchorNick").toString(), anchorNick);
    // toString gives an empty text for a JSON number, so this passes only if the channel id was
    // written as a string.
    EXPECT_EQ(data.value("ChannelID").toString(), QString::number(kChannelId)) << "a JSON string";
    // The keys in the page's order.
    int last = -1;
    for (const char* key : {"\"UserID\"", "\"UserLumonum\"", "\"UserNick\"", "\"AnchorID\"",
                            "\"AnchorLumonum\"", "\"AnchorNick\"", "\"ChannelID\""}) {
        // A missing key gives -1, which is not above the last position, so it fails like a key in
        // the wrong place.
        const int at = json.indexOf(QString::fromLatin1(key));
        EXPECT_GT(at, last) << key;
        last = at;
    }

    ASSERT_NE(nobleWindow(), nullptr);
    EXPECT_TRUE(nobleWindow()->isVisible());
    nobleWindow()->hide();
}

INSTANTIATE_TEST_SUITE_P(Pages, AnchorCardNobleTest,
                         ::testing::Values(NobleCase{"opening", 0, "info=1"},
                                           NobleCase{"renewal", 3, "info=2&action=renewal"}),
                         [](const auto& info) { return std::string(info.param.what); });

// Nicknames that look like the template's own places stay data: every value
// lands in its key, and the keys keep their numbers.
TEST_F(AnchorCardPagesTest, NoblePageDataKeepsNicknamesThatLookLikePlaces)
{
    // These texts are place markers of QString::arg. If the values were filled in one after
    // another, "Carol%1" could take in a value meant for another key, and the checks below would
    // find it there.
    const char* const nicknames[] = {"Carol%1", "%7", "%1%2%3", "a%%b%9", "%L1"};
    for (const char* nick : nicknames) {
        SCOPED_TRACE(nick);
        hostcard::NoblePageData page;
        page.userId = 1001;
        page.userPublicNumber = 77;
        page.userNick = QString::fromUtf8(nick);
        page.anchorId = 10003;
        page.anchorPublicNumber = 88;
        // The anchor's name carries the same marker, so a place in either name is tested, on both
        // sides of the ids.
        page.anchorNick = QStringLiteral("主播") + QString::fromUtf8(nick);
        page.channelId = 1001;
        const QUrlQuery query{QUrl(hostcard::noblePageAddress(false, page))};
        const QJsonObject data =
            QJsonDocument::fromJson(
                query.queryItemValue(QStringLiteral("data"), QUrl::FullyDecoded).toUtf8())
                .object();
        EXPECT_EQ(data.value("UserID").toVariant().toLongLong(), 1001);
        EXPECT_EQ(data.value("UserLumonum").toVariant().toLongLong(), 77);
        EXPECT_EQ(data.value("UserNick").toString(), page.userNick);
        EXPECT_EQ(data.value("AnchorID").toVariant().toLongLong(), 10003);
        EXPECT_EQ(data.value("AnchorLumonum").toVariant().toLongLong(), 88);
        EXPECT_EQ(data.value("AnchorNick").toString(), page.anchorNick);
        EXPECT_EQ(data.value("ChannelID").toString(), QStringLiteral("1001"));
    }
}

TEST_F(AnchorCardPagesTest, TheContractButtonOpensTheContractPageInTheBrowser)
{
    struct Case
    {
        QString host;
        QString opened;
    };
    const Case cases[] = {
        // The service's own host gets the sign-in items, never the token.
        {m_pageHost,
         QStringLiteral("https://%1/live/Anchor/channellist?token_userid=1001&device=6&version=1")
             .arg(m_pageHost)},
        // Another host learns nothing about the user.
        {QStringLiteral("pages.elsewhere.example"),
         QStringLiteral("https://pages.elsewhere.example/live/Anchor/channellist")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host.toStdString());
        // One recorder serves both cases, so the first case's address has to go before the second
        // click.
        m_browser.opened.clear();
        // The host is used as given, port included, which is how the first case reaches the page
        // server's own address.
        hostcard::setUserCentreHost(c.host);
        QTest::mouseClick(button("m_contractBtn"), Qt::LeftButton);
        // The handler runs within the click, so the address is there without waiting.
        ASSERT_EQ(m_browser.opened.size(), 1);
        EXPECT_EQ(m_browser.opened.first().toString(QUrl::FullyEncoded), c.opened);
        EXPECT_FALSE(m_browser.opened.first().toString().contains(QStringLiteral("token=")));
    }
}

TEST_F(AnchorCardPagesTest, TheUserCentreHostDefaultsToTheServicesDomain)
{
    WebApiSettings::Values values = WebApiSettings::current();
    values.webApiHost = QStringLiteral("api.lumo.test:8443");
    WebApiSettings::apply(values);
    // The port and the "api" label are dropped, the last two labels stay, and "user." goes in
    // front.
    EXPECT_EQ(hostcard::userCentreHost(), QStringLiteral("user.lumo.test"));
    // The spaces around the host are trimmed, and a host that has been set wins over the derived
    // one.
    hostcard::setUserCentreHost(QStringLiteral(" my.lumo.test "));
    EXPECT_EQ(hostcard::userCentreHost(), QStringLiteral("my.lumo.test"));
    // An empty host removes the setting, so the derived name applies again.
    hostcard::setUserCentreHost(QString());
    EXPECT_EQ(hostcard::userCentreHost(), QStringLiteral("user.lumo.test"));
}

} // namespace

#include "AnchorCardPagesTest.moc"
