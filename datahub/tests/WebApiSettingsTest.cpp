// The one place of hosts, schemes, ports and the update account: defaults,
// the settings file, and the addresses built from them.

#include "WebApiSettings.h"

#include "WebApiTrust.h"
#include "testsupport/TempDir.h"
#include "testsupport/qt/HttpTestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSslConfiguration>
#include <QSslSocket>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The settings under test are static and shared by the whole process, and a CA file named in them
// also changes Qt's default SSL configuration. Each test therefore puts values in place, by
// apply() or by loading an ini file, and then reads them back through the static accessors and
// QSslConfiguration.
class WebApiSettingsTest : public ::testing::Test
{
protected:
    // Runs even when an ASSERT ends a test early, so neither hosts nor an added certificate
    // authority carry over into the next test.
    void TearDown() override { WebApiSettings::resetToDefaults(); }
};

TEST_F(WebApiSettingsTest, EveryKindDefaultsToHttps)
{
    WebApiSettings::resetToDefaults();
    // Both ends of the range are included, so a new request kind is covered as soon as the
    // last-kind constant moves.
    for (int kind = kFirstHttpRequestType; kind <= kLastHttpRequestType; ++kind) {
        EXPECT_EQ(WebApiSettings::requestUrl(kind).scheme(), "https") << kind;
    }
    // The lookup address does not follow the request kinds: by default it is plain http on its own
    // port.
    EXPECT_EQ(WebApiSettings::lookupUrl(QString()).scheme(), "http");
    EXPECT_EQ(WebApiSettings::lookupUrl(QString()).port(), 8588);
    EXPECT_EQ(WebApiSettings::installFolder(), QCoreApplication::applicationDirPath());
}

// One request kind and the full address expected for it; an empty url means that the kind has no
// address.
struct UrlCase
{
    int kind;
    const char* url;
};

TEST_F(WebApiSettingsTest, AddressesComeFromTheSettings)
{
    WebApiSettings::Values values = WebApiSettings::defaults();
    // The port is part of the host text here, whereas the lookup host takes its port from a
    // separate field.
    values.webApiHost = "api.test:4443";
    values.lookupHost = "lb.test";
    values.lookupPort = 9000;
    values.imageHost = "img.test";
    // Schemes are held per kind: only this one moves to http, while the other listed kinds stay on
    // https with the same host.
    values.schemes[HTTP_GET_UPDATE_INFO] = WebApiSettings::Scheme::Http;
    WebApiSettings::apply(values);
    const UrlCase cases[] = {
        {HTTP_GET_CUR_USER_INFO, "https://api.test:4443/Showpc/getUserInfo"},
        {HTTP_REPORT_MUSIC, "https://api.test:4443/ChannelReport/reportmusc"},
        {HTTP_SEARCH_CHANNEL, "https://api.test:4443/Indexroom/seekchannel?"},
        {HTTP_GET_VIDEO_BACKGROUND,
         "https://api.test:4443/Activity/queryactivity/unioninfoid/11111289"},
        {HTTP_GET_UPDATE_INFO, "http://api.test:4443/Vms/v_http"},
        {HTTP_PAGE_TICKET, "https://api.test:4443/Channelpc/pageticket"},
        {0, ""},
        {37, ""},
        {-1, ""},
    };
    // The kinds 0, 37 and -1 must give an empty address, not one made of the host alone.
    for (const UrlCase& c : cases) {
        EXPECT_EQ(WebApiSettings::requestUrl(c.kind).toString(), QString::fromLatin1(c.url))
            << c.kind;
    }
    EXPECT_EQ(WebApiSettings::lookupUrl("/media").toString(), "http://lb.test:9000/media");
    // The image path has no leading slash, so the slash after the host must come from imageUrl().
    EXPECT_EQ(WebApiSettings::imageUrl("a/b.png"), "http://img.test/a/b.png");
}

TEST_F(WebApiSettingsTest, SettingsFileOverridesWhatItNames)
{
    testsupport::TempDir folder;
    const QString path = QDir(QString::fromStdString(folder.str())).filePath("webapi.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The quotes around the token keep its outer blanks, which the test expects back without the
    // quotes. The values "ftp" and "abc" are deliberately unusable, to show that one bad entry
    // leaves its own default in place and does not stop the other keys from loading.
    file.write("[webapi]\nhost=api.example.org\nlookupPort=7001\nimageScheme=https\n"
               "updateAccountId=svc\nupdateAccountToken=\" keep blanks \"\nscheme32=http\n"
               "scheme33=ftp\nreplyTimeoutMs=abc\ninstallFolder=/opt/client/\n");
    // Closing flushes the buffered text to disk; loadFile() opens the file by its path and could
    // otherwise find it empty.
    file.close();

    WebApiSettings::resetToDefaults();
    ASSERT_TRUE(WebApiSettings::loadFile(path));
    const WebApiSettings::Values values = WebApiSettings::current();
    const WebApiSettings::Values defaults = WebApiSettings::defaults();
    EXPECT_EQ(values.webApiHost, "api.example.org");
    // The file does not name lookupHost, so the default must survive the load.
    EXPECT_EQ(values.lookupHost, defaults.lookupHost);
    EXPECT_EQ(values.lookupPort, 7001);
    EXPECT_EQ(values.imageScheme, WebApiSettings::Scheme::Https);
    EXPECT_EQ(values.updateAccountId, "svc");
    EXPECT_EQ(values.updateAccountToken, " keep blanks ");
    EXPECT_EQ(values.schemes[32], WebApiSettings::Scheme::Http);
    EXPECT_EQ(values.schemes[33], WebApiSettings::Scheme::Https); // unknown scheme ignored
    EXPECT_EQ(values.replyTimeoutMs, defaults.replyTimeoutMs);
    // The trailing slash of "/opt/client/" is dropped.
    EXPECT_EQ(WebApiSettings::installFolder(), "/opt/client");
    EXPECT_FALSE(WebApiSettings::loadFile(path + ".missing"));
}

TEST_F(WebApiSettingsTest, TheCaFileIsTrustedByEveryConnectionUntilItIsDropped)
{
    testsupport::TempDir folder;
    const QDir dir(QString::fromStdString(folder.str()));
    const testsupport::HttpTestServer server(testsupport::HttpTestServer::Scheme::Https);
    ASSERT_TRUE(dir.mkpath("tls"));
    QFile ca(dir.filePath("tls/ca.pem"));
    ASSERT_TRUE(ca.open(QIODevice::WriteOnly));
    ca.write(server.certificate().toPem());
    ca.close();
    QFile ini(dir.filePath("webapi.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[webapi]\ncaFile=tls/ca.pem\n"); // relative to the file's folder
    ini.close();

    // Taken before the load, so that the loop at the end can show that the reset removes the added
    // authority without losing those that were there before.
    const QList<QSslCertificate> before = QSslConfiguration::defaultConfiguration().caCertificates();
    ASSERT_TRUE(WebApiSettings::loadFile(ini.fileName()));
    // The relative "tls/ca.pem" is resolved against the folder of the ini file, not the working
    // directory.
    EXPECT_EQ(WebApiTrust::caFile(), dir.filePath("tls/ca.pem"));
    ASSERT_EQ(WebApiTrust::authorities().size(), 1);
    EXPECT_TRUE(QSslConfiguration::defaultConfiguration().caCertificates().contains(
        server.certificate()));
    // Verification stays on.
    EXPECT_NE(QSslConfiguration::defaultConfiguration().peerVerifyMode(), QSslSocket::VerifyNone);

    WebApiSettings::resetToDefaults();
    EXPECT_TRUE(WebApiTrust::authorities().isEmpty());
    EXPECT_FALSE(QSslConfiguration::defaultConfiguration().caCertificates().contains(
        server.certificate()));
    for (const QSslCertificate& certificate : before) {
        EXPECT_TRUE(QSslConfiguration::defaultConfiguration().caCertificates().contains(certificate));
    }
}

// One way in which a CA file can be unusable, with the text that the reported problem must
// contain.
struct BadCaFileCase
{
    const char* name;
    const char* caFile; // relative to the settings file's folder
    // Prepares the unusable path inside the case's own folder; it does nothing when the file is
    // meant to be missing.
    std::function<void(const QDir&)> make;
    const char* reason;
};

TEST_F(WebApiSettingsTest, ACaFileThatCannotBeUsedIsReportedAndTrustsNothing)
{
    const testsupport::HttpTestServer server(testsupport::HttpTestServer::Scheme::Https);
    const BadCaFileCase cases[] = {
        {"missing", "tls/none.pem", [](const QDir&) {}, "does not exist"},
        {"unreadable", "tls", [](const QDir& dir) { dir.mkpath("tls"); }, "cannot be read"},
        {"no certificate", "notes.pem",
         [](const QDir& dir) {
             QFile file(dir.filePath("notes.pem"));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // The PEM markers are present but the text between them is no certificate, so the
             // file can be read and still yields no authority.
             file.write(
                 "-----BEGIN CERTIFICATE-----\nnot base64 at all\n-----END CERTIFICATE-----\n");
         },
         "holds no PEM certificate"},
    };
    for (const BadCaFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps the files of one case from being found by the next.
        testsupport::TempDir folder;
        const QDir dir(QString::fromStdString(folder.str()));
        // A good authority first: a bad file named later must not leave it trusted.
        QFile good(dir.filePath("good.pem"));
        ASSERT_TRUE(good.open(QIODevice::WriteOnly));
        good.write(server.certificate().toPem());
        good.close();
        ASSERT_TRUE(WebApiTrust::setCaFile(good.fileName()));
        ASSERT_TRUE(QSslConfiguration::defaultConfiguration().caCertificates().contains(
            server.certificate()));

        c.make(dir);
        QFile ini(dir.filePath("webapi.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("[webapi]\ncaFile=") + c.caFile + "\n");
        ini.close();
        // Loading still succeeds: an unusable CA file does not fail the settings file, and is
        // reported through WebApiTrust::problem() instead.
        ASSERT_TRUE(WebApiSettings::loadFile(ini.fileName()));
        EXPECT_TRUE(WebApiTrust::problem().contains(c.reason))
            << WebApiTrust::problem().toStdString();
        // The message names the resolved path, not the relative text from the ini file.
        EXPECT_TRUE(WebApiTrust::problem().contains(dir.filePath(c.caFile)));
        EXPECT_TRUE(WebApiTrust::authorities().isEmpty());
        EXPECT_FALSE(QSslConfiguration::defaultConfiguration().caCertificates().contains(
            server.certificate()));
        EXPECT_NE(QSslConfiguration::defaultConfiguration().peerVerifyMode(),
                  QSslSocket::VerifyNone);

        // Named directly, the same file gives the same answer.
        QString error;
        EXPECT_FALSE(WebApiTrust::setCaFile(dir.filePath(c.caFile), &error));
        EXPECT_EQ(error, WebApiTrust::problem());
        // The reset also clears the recorded problem, so the next case cannot pass on an old
        // message.
        WebApiSettings::resetToDefaults();
        EXPECT_TRUE(WebApiTrust::problem().isEmpty());
    }
}

} // namespace
