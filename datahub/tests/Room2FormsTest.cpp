// Web forms of the profile, the province and city lists, the pictures and the
// reports: every value percent-encoded behind the session fields; and the
// login fields of the service's own pages.

#include "DataIntActGlobalSignal.h"
#include "Room2TsanQtMutex.h"
#include "ShowDataManager.h"
#include "WebApiSettings.h"
#include "WebForm.h"
#include "WebTestSupport.h"
#include "show/ShowDataManagerLocks.h"

#include <QDate>
#include <QMutexLocker>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Drives the profile, list, picture and report calls, mostly through hub signals, and compares the
// bodies that reach the test server byte for byte. Requests pile up per path, and formTo reads the
// first one, so a test that uses a path again has to clear the recorded requests before it. The
// last test sends nothing and checks which addresses receive the login fields and the token body.
class Room2FormsTest : public webtest::WebApiFixture
{
protected:
    // The base fixture is set up before the manager is created, and TearDown goes the other way
    // round: the manager is released while the base fixture still stands.
    void SetUp() override
    {
        WebApiFixture::SetUp();
        m_manager = ShowDataManager::instance();
        QMutexLocker locker(&ShowDataManagerLocks::roomRecord(m_manager));
        // ReportInfo is given no owner, so the ow=9 expected in its form comes from this record.
        m_manager->m_curChannelInfo.m_nOwnerID = 9;
    }
    void TearDown() override
    {
        ShowDataManager::release();
        WebApiFixture::TearDown();
    }

    // The form of the only request to a path, without the session fields.
    QByteArray formTo(const QByteArray& path)
    {
        // A missing request is reported with ADD_FAILURE and an empty form, since gtest's ASSERT
        // macros cannot be used in a function that returns a value.
        if (!waitForRequests(path, 1)) {
            ADD_FAILURE() << "no request to " << path.constData();
            return {};
        }
        const QByteArray body = requestsTo(path).first().body;
        // The session prefix is checked here and then cut off by its length, so the tests compare
        // only their own fields.
        EXPECT_TRUE(body.startsWith(sessionFields())) << body.constData();
        return body.mid(sessionFields().size());
    }

    ShowDataManager* m_manager = nullptr;
};

TEST_F(Room2FormsTest, TheProfileFormEncodesEveryValue)
{
    USER_TEMPINFO info;
    info.userID = kUserId;
    info.nickName = QStringLiteral("A&B=C 名");
    info.sign = QStringLiteral("100%");
    info.sex = 2;
    // An age, not a year: the form carries the current year minus 30 joined to the month and day.
    // In 2030 that would be 2000-05-01.
    info.birthdayValue = 30;
    info.birthday = QStringLiteral("05-01");
    info.constellation = 3;
    info.zodiac = 4;
    info.province = 11;
    info.city = 1101;
    info.explain = QStringLiteral("x+y");
    DataIntActGlobalSignal::instance()->editUserInfo(info);
    const QString birthday = QStringLiteral("%1-05-01").arg(QDate::currentDate().year() - 30);
    // A raw & in the nickname would start a new field and a raw + would be decoded as a space, so
    // "100%" has to arrive as 100%25 and "x+y" as x%2By.
    EXPECT_EQ(formTo("/Showpc/edituserinfo"),
              "userID=" + QByteArray::number(kUserId) +
                  "&nickName=" + WebForm::encodeValue(info.nickName) +
                  "&sign=100%25&sex=2&birthday=" + birthday.toUtf8() +
                  "&constellation=3&zodiac=4&province=11&city=1101&explain=x%2By");
    EXPECT_TRUE(logText(QStringLiteral("Modifysex.txt"))
                    .contains(QStringLiteral("用户ID为：%1,修改性别为女请求——————").arg(kUserId)));
    EXPECT_FALSE(allLogs().contains(kToken)) << "the token is never logged";
}

TEST_F(Room2FormsTest, AnUnknownSexPostsAndLogsAnEmptyLine)
{
    USER_TEMPINFO info;
    info.userID = kUserId;
    info.sex = 3;
    m_manager->editUserInfo(info);
    ASSERT_TRUE(waitForRequests("/Showpc/edituserinfo", 1));
    const QString text = logText(QStringLiteral("Modifysex.txt"));
    // The line stops right after the bracket that closes its prefix, which shows that the message
    // itself is empty for sex 3.
    EXPECT_TRUE(text.endsWith(QStringLiteral(") \r\n"))) << text.toStdString();
}

TEST_F(Room2FormsTest, ProvinceAndCityLists)
{
    DataIntActGlobalSignal::instance()->getProvince();
    ASSERT_TRUE(waitForRequests("/Showpc/getcitylist", 1));
    DataIntActGlobalSignal::instance()->getCity(11);
    // The count is 2 because the first list request is still recorded under the same path.
    ASSERT_TRUE(waitForRequests("/Showpc/getcitylist", 2));
    const auto requests = requestsTo("/Showpc/getcitylist");
    QList<QByteArray> forms;
    for (const auto& request : requests) {
        forms.append(request.body.mid(sessionFields().size()));
    }
    // Sorted so that the comparison does not depend on the order of arrival. Provinces are asked
    // for with parent 0, the cities of province 11 with parent 11.
    std::sort(forms.begin(), forms.end());
    EXPECT_EQ(forms, (QList<QByteArray>{"reid=0", "reid=11"}));
}

TEST_F(Room2FormsTest, AvatarsStockOrOwnPicture)
{
    // With a stock logo id the picture bytes are left out of the form; only id -1 adds the userpic
    // field.
    DataIntActGlobalSignal::instance()->uploadUserPic(3, QByteArray("unused"));
    EXPECT_EQ(formTo("/User/updateuserlogo"),
              "userid=" + QByteArray::number(kUserId) + "&logoid=3");
    // Without this, formTo would return the stock-logo request again.
    m_https.clearRequests();

    // The length is given because the data holds a zero byte: built from the bare literal, the
    // array would end after the percent sign with 8 bytes instead of 10.
    const QByteArray picture("\x89PNG&=+%\x00\xff", 10);
    DataIntActGlobalSignal::instance()->uploadUserPic(-1, picture);
    const QByteArray form = formTo("/User/updateuserlogo");
    EXPECT_EQ(form, "userid=" + QByteArray::number(kUserId) +
                        "&logoid=-1&userpic=%89PNG%26%3D%2B%25%00%FF");
    // The bytes arrive as they were, the PNG mark included.
    EXPECT_EQ(QByteArray::fromPercentEncoding(form.mid(form.indexOf("userpic=") + 8)), picture);
    EXPECT_TRUE(logText(QStringLiteral("modifyAvatar.txt"))
                    .contains(QStringLiteral("发送修改头像 UserID:%1").arg(kUserId)));
}

TEST_F(Room2FormsTest, ChannelPicture)
{
    const QByteArray picture("\x89PNG&b=c", 8);
    DataIntActGlobalSignal::instance()->UploadChnHead(500, picture);
    EXPECT_EQ(formTo("/Channelpc/editchannelphoto"), "channelid=500&picname=%89PNG%26b%3Dc");
}

TEST_F(Room2FormsTest, ReportsOfChannelsAndAnchors)
{
    DataIntActGlobalSignal::instance()->ReportInfo(500, 31, 2, QString(), 1);
    EXPECT_EQ(formTo("/ChannelReport/report"),
              "ow=9&channelid=500&informing=31&type=2&describe=&source=0&reportt=1")
        << "an empty reason is sent empty";
    m_https.clearRequests();

    // The last argument picks the kind: 0 sends a picture as picname to the report path, 1 sends a
    // recording as mucname to a path of its own.
    const QByteArray picture("p&q");
    DataIntActGlobalSignal::instance()->ReportHostInfo(9, 500, 77, 31, 4, picture, 0);
    EXPECT_EQ(formTo("/ChannelReport/report"),
              "ow=9&channelid=500&informed=77&informing=31&type=4&money=0&describe=&source=0"
              "&picname=p%26q&reportt=2");

    // These first three bytes are "+//+" in base64, so the value still needs percent-encoding
    // (%2B%2F%2F%2B) after the base64 step; a bare plus would turn into a space.
    const QByteArray recording("\xfb\xff\xfe sound", 9);
    DataIntActGlobalSignal::instance()->ReportHostInfo(9, 500, 77, 31, 4, recording, 1);
    EXPECT_EQ(formTo("/ChannelReport/reportmusc"),
              "ow=9&channelid=500&informed=77&informing=31&type=4&money=0&describe=&source=0"
              "&mucname=" +
                  QUrl::toPercentEncoding(recording.toBase64()) + "&reportt=2");

    m_https.clearRequests();
    DataIntActGlobalSignal::instance()->ReportHostInfo(9, 500, 77, 31, 4, recording, 2);
    // Three ReportHostInfo calls were made in this test. The ReportInfo call at the top does not
    // write this line.
    EXPECT_EQ(logText(QStringLiteral("MicOrderListLog.txt"))
                  .count(QStringLiteral("ShowDataManager::ReportHostInfoFun：Report POST Send.")),
              3)
        << "logged for every kind, also one that posts nothing";
    // Kind 2 posted nothing: once a later request has arrived, no report did.
    DataIntActGlobalSignal::instance()->getProvince();
    ASSERT_TRUE(waitForRequests("/Showpc/getcitylist", 1));
    EXPECT_TRUE(requestsTo("/ChannelReport/report").isEmpty());
    EXPECT_TRUE(requestsTo("/ChannelReport/reportmusc").isEmpty());
}

TEST_F(Room2FormsTest, LoginFieldsGoOnlyToTheServicesOwnPages)
{
    WebApiSettings::Values values = WebApiSettings::current();
    // The configured host has a subdomain and a port, yet the www and bare names below count as
    // own without either: the shared domain decides, whatever the letter case.
    values.webApiHost = QStringLiteral("api.lumo.example:8443");
    WebApiSettings::apply(values);
    const QByteArray login = "&token_userid=" + QByteArray::number(kUserId) + "&device=6&version=1";
    const QByteArray body = "token=" + WebForm::encodeValue(kToken);
    struct Case
    {
        const char* url;
        bool own;
    };
    // The refused cases each break one rule: plain http, the own domain used as the front part of
    // a longer name, a name that ends in the same letters without a dot before them, a foreign
    // host, and text that is no address.
    const Case cases[] = {
        {"https://api.lumo.example/page?a=1", true},
        {"https://www.lumo.example/noble?a=1", true},
        {"https://LUMO.example/x?a=1", true},
        {"http://www.lumo.example/noble?a=1", false},
        {"https://lumo.example.evil.test/x?a=1", false},
        {"https://evillumo.example/x?a=1", false},
        {"https://other.test/x?a=1", false},
        {"not a url", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        QString url = QString::fromLatin1(c.url);
        // The address is changed in place. An own page gets the user id, device and version
        // appended with a leading &, which fits because the address already has a query; any other
        // text stays as it was.
        m_manager->SetTokenData(url);
        EXPECT_EQ(url, c.own ? QString::fromLatin1(c.url) + QString::fromLatin1(login)
                             : QString::fromLatin1(c.url));
        EXPECT_FALSE(url.contains(QStringLiteral("token=")))
            << "the token never goes into an address";
        EXPECT_EQ(m_manager->TokenPageBody(QString::fromLatin1(c.url)), c.own ? body : QByteArray())
            << "the token goes, as a POST body, only to the service's own HTTPS pages";
    }
    EXPECT_FALSE(allLogs().contains(kToken));
    // The encoded form is searched for as well, since a logged POST body would not match the raw
    // token if encoding changes it.
    EXPECT_FALSE(allLogs().contains(QString::fromLatin1(WebForm::encodeValue(kToken))));
}

} // namespace
