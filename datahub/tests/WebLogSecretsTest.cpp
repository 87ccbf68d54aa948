// No secret reaches a log: the session token, the update account's token and
// a password in a form are sent, replies fail in every way that writes a log
// line, and every log file written is searched for them.

#include "QChanelDateManger.h"
#include "QUpdateManger.h"
#include "WebForm.h"
#include "WebTestSupport.h"
#include "testsupport/qt/QtWait.h"
#include "testsupport/qt/ThreadRuns.h"
#include "HttpReqAndResManagerTestAccess.h"


namespace {

using testsupport::HttpResponse;
using webtest::WebApiFixture;

const QString kPassword = QStringLiteral("Pa55-w0rd!Secret");

TEST_F(WebApiFixture, NoSecretIsWrittenToAnyLog)
{
    // Every kind fails once with an HTTP error (an error line and progress
    // lines each) and a few succeed with a reply that is read.
    HttpReqAndResManager room;
    for (int kind = kFirstHttpRequestType; kind <= kLastHttpRequestType; ++kind) {
        const QByteArray path = QByteArray(httpRequestPath(kind)).split('?').first();
        m_https.setResponse(path, HttpResponse::withStatus(404, "{\"token\":\"echo\"}"));
    }
    for (int kind = kFirstHttpRequestType; kind <= kLastHttpRequestType; ++kind) {
        HttpReqAndRes* request = HttpReqAndResManagerTestAccess::requestOfType(room, kind);
        ASSERT_NE(request, nullptr);
        request->SetPostData(WebForm().add("password", kPassword).add("kind", kind).encoded());
        request->PostRequest();
    }
    // An HTTPS request of every kind, each on its own thread: a sanitizer
    // build on a busy machine needs far longer than the default wait.
    ASSERT_TRUE(testsupport::qtWaitUntil(
        [&] {
            return logText("httpUploadError.txt").count("ContentNotFoundError") ==
                   kLastHttpRequestType;
        },
        60000));

    m_https.setResponse("/Showpc/getUserInfo",
                        HttpResponse::withStatus(200, "{\"result\":{\"sex\":1}}"));
    testsupport::ThreadRuns read(room.m_reqUserCard);
    room.m_reqUserCard.SetPostData("userid=1");
    room.m_reqUserCard.PostRequest();
    ASSERT_TRUE(read.waitFor(1));

    QUpdateManger::instance()->GetUpdateInfo();
    QUpdateManger::instance()->crashLog(QStringLiteral("crash with ") + kToken);
    ASSERT_TRUE(testsupport::qtWaitUntil(
        [&] {
            // and two more: the update check and the crash log
            return logText("httpUploadError.txt").count("ContentNotFoundError") ==
                   kLastHttpRequestType + 2;
        },
        60000));

    // Look-ups that fail and succeed.
    auto shown = std::make_shared<QStringList>();
    QChanelDateManger* lookup = QChanelDateManger::instance();
    lookup->setWarningPrompt(std::make_unique<webtest::RecordingPrompt>(shown));
    m_http.setResponse("/", HttpResponse::withStatus(500));
    lookup->Post_LoginIpPost();
    ASSERT_TRUE(
        testsupport::qtWaitUntil([&] { return logText("loginIM.txt").contains("loginErro::"); }));
    m_http.setResponse("/", HttpResponse::withStatus(200, "10.0.0.1:80"));
    m_http.setResponse("/media", HttpResponse::withStatus(404));
    lookup->Post_LoginIpPost();
    ASSERT_TRUE(testsupport::qtWaitUntil(
        [&] { return logText("loginIM.txt").contains("avServerErro::test111"); }));

    const QString logs = allLogs();
    ASSERT_FALSE(logs.isEmpty());
    EXPECT_TRUE(logs.contains("sended:")); // progress lines were written
    EXPECT_TRUE(logText("curuserinfo.txt").contains(QStringLiteral("性别")));
    const QString secrets[] = {kToken, kUpdateToken, kPassword, QStringLiteral("S3cr3t"),
                               QStringLiteral("Secret")};
    for (const QString& secret : secrets) {
        EXPECT_FALSE(logs.contains(secret)) << secret.toStdString();
        EXPECT_FALSE(logs.contains(QString::fromLatin1(WebForm::encodeValue(secret))))
            << secret.toStdString();
    }
}

} // namespace
