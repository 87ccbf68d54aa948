// The update manager: the installed version in its forms, crash and log
// uploads under the update account, and its singleton.

#include "QUpdateManger.h"
#include "WebTestSupport.h"
#include "testsupport/qt/QtWait.h"

#include <QDir>
#include <QSettings>

#include <thread>

namespace {

using webtest::WebApiFixture;

class WebUpdateManagerTest : public WebApiFixture
{
protected:
    // QSettings turns the key data/version into a version entry under a [data] section. The sync()
    // call writes the file out before the test triggers a request that carries the version.
    void writeVersion(const QString& version)
    {
        QSettings readme(QDir(WebApiSettings::installFolder()).filePath("readme.txt"),
                         QSettings::IniFormat);
        readme.setValue("data/version", version);
        readme.sync();
    }

    // last() needs a non-empty list, so call this only after waitForRequests has succeeded for the
    // same path.
    QByteArray lastBody(const QByteArray& path) const { return requestsTo(path).last().body; }
};

TEST_F(WebUpdateManagerTest, UpdateInformationCarriesTheInstalledVersion)
{
    writeVersion("1.2.3");
    QUpdateManger::instance()->GetUpdateInfo();
    ASSERT_TRUE(waitForRequests("/Vms/v_http", 1));
    const auto request = requestsTo("/Vms/v_http").first();
    // Compares the whole body, so a changed field order, an added field or a lost trailing & fails
    // the test.
    EXPECT_EQ(request.body, updateFields() + "device=6&version=1.2.3&product=1&tag=0&");
    EXPECT_EQ(m_https.requests("/Vms/v_http").size(), 1); // HTTPS by default
}

TEST_F(WebUpdateManagerTest, CrashAndLogUploadsEncodeTheirTexts)
{
    writeVersion("1.2.3");
    QUpdateManger::instance()->crashLog(QStringLiteral("boom & crash=1\n第二行"));
    ASSERT_TRUE(waitForRequests("/Vms/v_log", 1));
    // The space becomes %20, & becomes %26, = becomes %3D and the newline %0A; each of the three
    // Chinese characters becomes its three UTF-8 bytes, the first giving %E7%AC%AC. A bare & would
    // end the value early and start a false crash field.
    EXPECT_EQ(lastBody("/Vms/v_log"),
              updateFields() +
                  "device=6&version=1.2.3&product=1&filename=testcrash.log&type=1&error_level=1"
                  "&error_level_content=boom%20%26%20crash%3D1%0A%E7%AC%AC%E4%BA%8C%E8%A1%8C");
    QUpdateManger::instance()->upLog(QStringLiteral("a b.log"), QStringLiteral("x"));
    // Both uploads go to this path, so the count must reach 2; after only 1, lastBody could still
    // return the crash upload.
    ASSERT_TRUE(waitForRequests("/Vms/v_log", 2));
    EXPECT_TRUE(lastBody("/Vms/v_log").contains("&filename=a%20b.log&"));
    EXPECT_TRUE(lastBody("/Vms/v_log").endsWith("&error_level_content=x"));
}

TEST_F(WebUpdateManagerTest, EveryRequestFindsTheVersionWhateverTheWorkingFolder)
{
    writeVersion("4.5");
    testsupport::TempDir elsewhere;
    // Declared after elsewhere, so it is destroyed first, while the temporary folder object still
    // exists.
    testsupport::ScopedCurrentDir inElsewhere(elsewhere.path());
    QUpdateManger::instance()->GetUpdateInfo();
    QUpdateManger::instance()->crashLog(QStringLiteral("c"));
    ASSERT_TRUE(waitForRequests("/Vms/v_http", 1));
    ASSERT_TRUE(waitForRequests("/Vms/v_log", 1));
    EXPECT_TRUE(lastBody("/Vms/v_http").contains("&version=4.5&"));
    EXPECT_TRUE(lastBody("/Vms/v_log").contains("&version=4.5&"));
}

TEST_F(WebUpdateManagerTest, SingletonLivesInTheGuiThreadAndIsPublished)
{
    // Built on the application's thread (another thread is told there is
    // none, see CoreReleaseNotifyThreadedTest).
    QUpdateManger* const made = QUpdateManger::instance();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(QUpdateManger::isInstance());
    EXPECT_EQ(g_pGlobal_UpdateManger, made);
    EXPECT_EQ(made->thread(), QCoreApplication::instance()->thread());
    EXPECT_EQ(made->m_pHttpManager->m_reqUpdateInfo.thread(),
              QCoreApplication::instance()->thread());
    made->GetUpdateInfo();
    // The request has arrived before release() takes the manager away, so the two do not race.
    ASSERT_TRUE(waitForRequests("/Vms/v_http", 1));
    QUpdateManger::release();
    EXPECT_FALSE(QUpdateManger::isInstance());
    EXPECT_EQ(g_pGlobal_UpdateManger, nullptr);
}

} // namespace
