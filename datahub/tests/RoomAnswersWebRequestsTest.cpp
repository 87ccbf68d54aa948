// The room's web requests: each slot posts the form data of its kind, with
// every value encoded, to the loopback web API host.

#include "HttpRequestType.h"
#include "RoomTestSupport.h"
#include "WebApiSettings.h"
#include "WebForm.h"
#include "WebSession.h"
#include "testsupport/qt/HttpTestServer.h"
#include "testsupport/qt/QtWait.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using roomtest::RoomFixture;

namespace {

// The space, the & and the = would break up the form field if the token were sent raw, so a
// matching body proves that the value was encoded.
const QString kToken = QStringLiteral("tok en&x=1");
// Above 4294967295, the largest unsigned 32-bit value, so an id cut to 32 bits on its way into the
// body would show other digits.
constexpr qint64 kSessionUser = 5000000001LL;

// Host, schemes and login are set through static calls and so outlast a single test. The
// constructor points them at this fixture's own server and the destructor puts them back, which
// keeps one test's port and token out of the next.
class RoomWebRequestsTest : public RoomFixture
{
protected:
    RoomWebRequestsTest()
    {
        EXPECT_TRUE(m_server.start());
        WebApiSettings::Values values = WebApiSettings::current();
        values.webApiHost = QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort());
        values.schemes.fill(WebApiSettings::Scheme::Http);
        WebApiSettings::apply(values);
        WebSession::setLogin(kSessionUser, kToken);
    }
    ~RoomWebRequestsTest() override
    {
        WebSession::clear();
        WebApiSettings::resetToDefaults();
    }

    // Runs the action and returns the one request it made.
    testsupport::HttpRequestRecord post(const std::function<void()>& action)
    {
        // Requests of earlier calls are dropped first, so that the count of one below stands for
        // this action alone.
        m_server.clearRequests();
        action();
        // The request may reach the server after the action has returned, hence the wait of up to
        // 10 seconds. On a timeout the caller gets an empty record, so its comparisons fail
        // instead of reading from an empty list.
        EXPECT_TRUE(
            testsupport::qtWaitUntil([&] { return m_server.requests().size() == 1; }, 10000));
        const auto requests = m_server.requests();
        return requests.isEmpty() ? testsupport::HttpRequestRecord{} : requests.first();
    }

    // The part that the slots' bodies share. It ends with the separator so that a row's form data
    // can be appended directly: "...&device=6&version=1&" followed by "userid=12345".
    static QByteArray sessionFields()
    {
        return WebForm()
            .add("token_userid", kSessionUser)
            .add("token", kToken)
            .add("device", QStringLiteral("6"))
            .add("version", QStringLiteral("1"))
            .encodedWithTrailingSeparator();
    }

    testsupport::HttpTestServer m_server;
};

// One slot call and what it must send: kind gives the expected path through httpRequestPath, and
// formData is only the part of the body after the session fields.
struct SlotCase
{
    const char* name;
    int kind;
    std::function<void(DataIntActGlobalSignal*)> call;
    QByteArray formData;
};

TEST_F(RoomWebRequestsTest, EachSlotPostsItsFormData)
{
    USER_TEMPINFO profile;
    profile.nickName = QStringLiteral("小明 & co");
    profile.sign = QStringLiteral("hi=there");
    const SlotCase cases[] = {
        {"current user", HTTP_GET_CUR_USER_INFO, [](auto* hub) { hub->GetCurUserInfo(); },
         "userid=5000000001"},
        {"user", HTTP_GET_USER_INFO, [](auto* hub) { hub->GetUserInfo(12345); }, "userid=12345"},
        {"verify", HTTP_VERIFY_USER_INFO, [](auto* hub) { hub->GetVerifyUserInfo(6); }, "userid=6"},
        {"card", HTTP_GET_USER_CARD, [](auto* hub) { hub->GetUserCardInfo(7); }, "userid=7"},
        {"profile", HTTP_MOD_CUR_USER_INFO, [&](auto* hub) { hub->ModCurUserInfo(profile); },
         "userID=5000000001&nickName=%E5%B0%8F%E6%98%8E%20%26%20co&sign=hi%3Dthere&"},
        {"channel", HTTP_GET_CHANNEL_INFO, [](auto* hub) { hub->GetChnInfo(888); },
         "channelid=888&userID=5000000001"},
        {"managers", HTTP_GET_MANAGER_LIST, [](auto* hub) { hub->GetMgrList(9); }, "channelid=9"},
        {"background", HTTP_GET_VIDEO_BACKGROUND, [](auto* hub) { hub->GetVideoBackPics(10); },
         "channelid=10"},
        {"anchor pictures", HTTP_GET_ANCHOR_PICS, [](auto* hub) { hub->GetAncPics(3); },
         "userid=3"},
        {"anchor level", HTTP_GET_ANCHOR_LEVEL, [](auto* hub) { hub->GetAncLev(4); }, "userid=4"},
        {"channel head", HTTP_MOD_CHANNEL_HEAD, [](auto* hub) { hub->ModChnHead(9, 2); },
         "channelid=9&iconid=2"},
        {"channel info", HTTP_MOD_CHANNEL_INFO,
         [](auto* hub) {
             // The 64-bit id is cut to its low 32 bits: 4294967297 becomes 1 here, and 4294967295
             // in the next row becomes -1. Both rows append their JSON unencoded after the session
             // fields, with the keys in alphabetical order.
             hub->ModChnInfo((1LL << 32) + 1, QStringLiteral("名字"), 3,
                             QStringLiteral("say \"hi\""));
         },
         QByteArray(R"({"channelid":1,"channelname":"名字","strChnDesc":"say \"hi\"","type":3})")},
        {"channel set", HTTP_MOD_CHANNEL_SET, [](auto* hub) { hub->ModChnSet((1LL << 32) - 1); },
         R"({"channelid":-1})"},
        {"categories", HTTP_GET_SUB_CLASS, [](auto* hub) { hub->GetClassifyInfo(); }, ""},
    };
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    for (const SlotCase& c : cases) {
        const testsupport::HttpRequestRecord request = post([&] { c.call(hub); });
        EXPECT_EQ(request.method, QByteArray("POST")) << c.name;
        EXPECT_EQ(request.path, QByteArray(httpRequestPath(c.kind))) << c.name;
        EXPECT_EQ(request.body, sessionFields() + c.formData) << c.name;
    }
    // Checked after all rows have run, so it also proves that no other slot adds a line to this
    // log.
    EXPECT_EQ(logMessages(QStringLiteral("curuserinfo.txt")),
              QStringList{QStringLiteral("获取当前用户的信息请求")});
}

// Here the text comes first and the body ends without a separator, so sessionFields() cannot serve
// as the expected value.
TEST_F(RoomWebRequestsTest, SearchPostsItsOwnBodyWithTheSessionFieldsAfterTheText)
{
    const QString text = QStringLiteral("夜猫 子?");
    const testsupport::HttpRequestRecord request =
        post([&] { DataIntActGlobalSignal::instance()->GetSearchChnInfo(text); });
    // The text goes through UTF-8, then base64, then form encoding. The last step matters because
    // base64 may contain +, / and =, which have a meaning of their own in a form body.
    const QByteArray base64 = text.toUtf8().toBase64();
    EXPECT_EQ(request.path, QByteArray("/Indexroom/seekchannel"));
    EXPECT_EQ(request.body, "keyes=" + WebForm::encodeValue(QString::fromLatin1(base64)) +
                                "&token_userid=5000000001&token=" + WebForm::encodeValue(kToken) +
                                "&device=6&version=1");
    EXPECT_FALSE(request.target.contains("token")) << "the token never goes into the address";
}

} // namespace
