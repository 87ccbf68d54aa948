// The managers' web API requests: a user's information from the user
// manager (a JSON object) and a group head picture from the group manager (a
// form, every value percent-encoded), both behind the session fields and
// with 64-bit ids whole; and the upload answer's announcement.

#include "HttpReqAndResManager.h"
#include "QGroupManger.h"
#include "QImDataGlobalSingle.h"
#include "QUserManger.h"
#include "WebTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class ImGroupsWebTest : public webtest::WebApiFixture
{
protected:
    void TearDown() override
    {
        QGroupManger::release();
        QUserManger::release();
        webtest::WebApiFixture::TearDown();
    }

    QByteArray postedBody(int kind)
    {
        const QByteArray path = QByteArray(httpRequestPath(kind)).split('?').first();
        m_https.setResponse(path, testsupport::HttpResponse::withStatus(200, "{}"));
        if (!waitForRequests(path, 1)) {
            return QByteArray("(nothing posted)");
        }
        return requestsTo(path).first().body;
    }
};

// Behind the session fields, a compact JSON object with the one member
// "userid"; the id is whole, also past 32 bits and past a double's 53.
TEST_F(ImGroupsWebTest, AUsersInformationIsAskedWithAJsonObjectOfTheWholeId)
{
    struct Case
    {
        qint64 userId;
        QByteArray field;
    };
    const Case cases[] = {
        {2147483648LL, R"({"userid":2147483648})"},
        {4294967296LL, R"({"userid":4294967296})"},
        {9007199254740993LL, R"({"userid":9007199254740993})"},
        {-5, R"({"userid":-5})"},
    };
    int posted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userId);
        QUserManger::instance()->GetUserInfo(c.userId);
        const QByteArray path = QByteArray(httpRequestPath(HTTP_GET_USER_INFO)).split('?').first();
        ASSERT_TRUE(waitForRequests(path, ++posted));
        EXPECT_EQ(requestsTo(path).last().body, sessionFields() + c.field);
    }
}

TEST_F(ImGroupsWebTest, AGroupHeadIsUploadedAsAnEncodedFormValue)
{
    USER_INFO profile;
    profile.m_nUserID = 0x100000007LL;
    QUserManger::instance()->setSignedInProfile(profile);
    const QByteArray picture("\x89PNG\r\n\x00&userid=1", 16);
    QGroupManger::instance()->uploadGroupHead(picture);
    const QByteArray body = postedBody(HTTP_UPLOAD_GROUP_HEAD);
    EXPECT_EQ(body, sessionFields() +
                        "userid=4294967303&logoid=-1&userpic=" + picture.toPercentEncoding());
    EXPECT_EQ(QByteArray::fromPercentEncoding(body.mid(body.indexOf("userpic=") + 8)), picture);
}

TEST_F(ImGroupsWebTest, TheUploadAnswerIsAnnouncedWithItsText)
{
    QSignalSpy announced(QImDataGlobalSingle::instance(),
                         &QImDataGlobalSingle::Signal_uploadGroupHead);
    QGroupManger::instance()->RevuploadGroupHead(QStringLiteral("http://img/g_small.png"));
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced.at(0).at(0).toString(), QStringLiteral("http://img/g_small.png"));
}

} // namespace
