// Reading replies: malformed, empty, truncated and wrong-typed replies of
// every kind, then the rules of each reply format (status codes, skipped
// entries, conversions, what is kept and what is announced).

#include "../src/web/JsonReading.h"
#include "DataIntActGlobalSignal.h"
#include "GlobalSignal.h"
#include "HttpReqAndResTestAccess.h"
#include "QChanelDateManger.h"
#include "QImDataGlobalSingle.h"
#include "QUpdateManger.h"
#include "WebTestSupport.h"
#include "testsupport/qt/QtWait.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace {

using datahub::web::detail::member;
using datahub::web::detail::parseReply;
using webtest::WebApiFixture;

// Fixture that feeds reply texts straight into the reading code, without a network round trip.
// What is stored lands in the recording target or in the singletons, and what is announced lands
// in the signal recorder.
class WebRepliesTest : public WebApiFixture
{
protected:
    void SetUp() override
    {
        WebApiFixture::SetUp();
        // One recorder watches three objects, so seen() gives a single list in order across them.
        m_signals->watch(DataIntActGlobalSignal::instance());
        m_signals->watch(QImDataGlobalSingle::instance());
        m_signals->watch(GlobalSignal::instance());
    }

    // Reads one reply text as the object of a kind does, on this thread.
    void read(int kind, const QString& text)
    {
        // The object lives just for this call. Tests whose replies name downloadable pictures
        // therefore keep a request object of their own until the downloads are done.
        HttpReqAndRes request;
        request.SetReqUrl(static_cast<HTTPREQUEST_TYPE>(kind));
        request.UpdataData(text);
    }

    QStringList seen() const { return m_signals->signalsSeen(); }
    void forget()
    {
        // The target is replaced as well as the signals, so neither calls nor stored values carry
        // over. The lists inside QChanelDateManger and QUpdateManger are not touched.
        m_signals->clear();
        m_target = std::make_shared<webtest::RecordingReplyTarget>();
        // The reading code has to be given the new target too, or it would go on writing to the
        // old one while the test looks at an empty one.
        HttpReqAndRes::setReplyTarget(m_target);
    }
};

// What a reply without usable data gives, kind by kind: the calls into the
// reply target and the signals, in order.
struct NoDataCase
{
    int kind;
    QStringList calls;
    QStringList signalNames;
    // The collection announces every reply whose "result" is an array, even
    // one without a usable entry.
    bool announcesAnyResultArray = false;
};

const std::vector<NoDataCase>& noDataCases()
{
    // The kinds fall into several patterns: some store empty values and announce them (1), some
    // announce a zero code (6), some store without a signal (5) and some stay silent (4). A change
    // in how a kind treats a bad reply has to be matched here.
    static const std::vector<NoDataCase> cases = {
        {1, {"storeCurrentUserProfile"}, {"UpdateCurUserInfo_signle()"}},
        {2, {"storeUserTempInfo"}, {"UpdateUserInfo_signle()"}},
        {3, {}, {"UpdateVerifyUserInfo_signal(USER_INFO)"}},
        {4, {}, {}},
        {5, {"storeManagerList"}, {}},
        {6, {}, {"getEditUserInfoRes_signal(0)"}},
        {7, {"storeProvinces"}, {"updateProvince_signle()"}},
        {8, {"storeCities"}, {"updateCity_signle()"}},
        {9, {}, {}},
        {10, {}, {}},
        {11, {}, {"updateUploadUserPic_signle(0)"}},
        {12, {"storeUserTempInfo"}, {"UpdateUserCardInfo_signle()"}},
        {13, {}, {"sigUpdateUserInfo(5000000001)"}},
        {14, {}, {"Signal_ChnList()"}},
        {15, {}, {}},
        {16, {}, {}},
        {17, {}, {}, true},
        {18, {}, {}},
        {19, {}, {}},
        {20, {}, {}},
        {21, {}, {}},
        {22, {"groupHeadUploaded"}, {}},
        {23, {"storeProgramClasses"}, {"UpdateHallSubCla_signle()"}},
        {24, {"takeSearchKeys", "storeSearchUrl"}, {"UpdateSearchChnInfo_signle()"}},
        {25, {}, {}},
        {26, {}, {"UpdateAncLev_signle()"}},
        {27, {}, {}},
        {28, {}, {"UpdateModChnSet_signle()"}},
        {29, {}, {"UpdateModChnHead_signle(0,0)"}},
        {30, {}, {}},
        {31, {}, {}},
        {32, {}, {}},
        {33, {}, {}},
        {34, {}, {"EnterChanlFromSearch_Signal()"}},
        {35, {"storeLiveNotifyAnchors"}, {}},
    };
    return cases;
}

// Replies that carry nothing usable for any kind.
QStringList unusableReplies()
{
    // The list goes from text that is no JSON, through cut-off documents and bare scalars, to
    // valid documents whose members have the wrong type. The last group matters most for the
    // readers, because it gets past the parser.
    QStringList texts = {
        QString(),
        QStringLiteral("   "),
        QStringLiteral("{"),
        QStringLiteral("{\"result\":{\"nickName\":\"cut"),
        QStringLiteral("{\"resultcode\":200,\"result\":{\"channelid\":5}"), // truncated
        QStringLiteral("null"),
        QStringLiteral("42"),
        QStringLiteral("\"text\""),
        QStringLiteral("{}"),
        QStringLiteral("[]"),
        QStringLiteral("[1,\"a\",null,[],{}]"),
        QStringLiteral("{\"result\":\"x\",\"rs\":7,\"data\":{},\"res\":[],\"status\":\"x\"}"),
        QStringLiteral("{\"result\":[1,\"a\",null,[],{\"roomiD\":\"\"}],\"data\":[null,\"x\",{"
                       "\"anchorid\":0}]}"),
        QStringLiteral("{\"resultcode\":\"abc\",\"result\":{\"userid\":{},\"img\":[]},\"rs\":{"
                       "\"issta\":\"x\"}}"),
        QStringLiteral("<html><body>502 Bad Gateway</body></html>"),
        QStringLiteral("alert(1);{\"result\":[]}"),
        QString::fromLatin1("\x01\x02\xff\xfe garbage"),
        QString(200000, QLatin1Char('[')), // deeply nested
    };
    return texts;
}

TEST_F(WebRepliesTest, UnusableRepliesGiveTheKindsFailureBehaviour)
{
    // Each of the 35 kinds reads each of the 18 texts, so a text added to the list is tried on all
    // kinds at once.
    for (const NoDataCase& c : noDataCases()) {
        for (const QString& text : unusableReplies()) {
            SCOPED_TRACE(::testing::Message()
                         << "kind " << c.kind << " reply " << text.left(60).toStdString());
            forget();
            read(c.kind, text);
            QStringList expected = c.signalNames;
            // The reply is parsed here with the same functions to see whether "result" is an
            // array. {"result":[1,"a",...]} is one such text, whereas the text starting with
            // alert(1) does not parse and announces nothing.
            if (c.announcesAnyResultArray && member(parseReply(text), "result").isArray()) {
                expected = QStringList{"Signal_Collection()"};
            }
            // The outcome is left unasserted because the comparison below reports the difference
            // with more detail. For an empty expected list the condition holds at once and costs
            // no time.
            testsupport::qtWaitUntil([&] { return seen().size() >= expected.size(); }, 2000);
            EXPECT_EQ(m_target->calls(), c.calls);
            EXPECT_EQ(seen(), expected);
        }
    }
}

TEST_F(WebRepliesTest, UnusableRepliesStoreEmptyValues)
{
    read(HTTP_GET_CUR_USER_INFO, QStringLiteral("{"));
    EXPECT_TRUE(m_target->profile.m_strNickName.isEmpty());
    EXPECT_EQ(m_target->profile.m_nSex, 0);
    // An array where an object is expected leaves numbers at 0 and texts empty.
    read(HTTP_GET_USER_INFO, QStringLiteral("[]"));
    EXPECT_EQ(m_target->tempInfo.userID, 0);
    EXPECT_EQ(m_target->tempInfo.birthdayValue, 0);
    EXPECT_TRUE(m_target->tempInfo.birthday.isEmpty());
    read(HTTP_GET_PROVINCE, QStringLiteral("{\"id\":1}"));
    EXPECT_TRUE(m_target->provinces.isEmpty());
    read(HTTP_GET_CITY, QStringLiteral("[]"));
    // Cities differ from provinces: an unusable reply still gives one entry, with key 0 and an
    // empty name.
    EXPECT_EQ(m_target->cities, (QMap<int, QString>{{0, QString()}}));
    read(HTTP_UPLOAD_GROUP_HEAD, QStringLiteral("{\"rs\":{\"s\":\"\"}}"));
    // Qt treats a null and an empty QString as equal, so this accepts either.
    EXPECT_EQ(m_target->groupHead, QString());
}

// ---- Users ---------------------------------------------------------------------

struct BirthdayCase
{
    // Raw JSON, put into the reply without added quotes, so the table can tell null from the text
    // "null".
    const char* json;
    int age; // years before this year; -1: 0
    const char* monthDay;
};

TEST_F(WebRepliesTest, UserProfileBirthdayGivesAgeAndMonthDay)
{
    // The expected ages are worked out from today's year, so the table does not go out of date.
    const int year = QDate::currentDate().year();
    // The age is a plain difference of years, whatever the month. The month and day are the last
    // five characters: "1990-05-17" gives "05-17", and the number 19900517, read as text, gives
    // "00517". Without a readable year the age is 0, but "abcd-01-02" still gives "01-02".
    const BirthdayCase cases[] = {
        {"\"1990-05-17\"", year - 1990, "05-17"},
        {"null", -1, ""},
        {"\"null\"", -1, ""},
        {"\"\"", -1, ""},
        {"\"abcd-01-02\"", -1, "01-02"},
        {"19900517", year - 1990, "00517"},
    };
    for (const BirthdayCase& c : cases) {
        read(HTTP_GET_USER_INFO,
             QStringLiteral("{\"result\":{\"birthday\":%1}}").arg(QString::fromLatin1(c.json)));
        EXPECT_EQ(m_target->tempInfo.birthdayValue, c.age < 0 ? 0 : c.age) << c.json;
        EXPECT_EQ(m_target->tempInfo.birthday, QString::fromLatin1(c.monthDay)) << c.json;
    }
}

TEST_F(WebRepliesTest, UserProfileReadsEveryFieldAndDropsNullTexts)
{
    // The values mix types on purpose: 1.9e3 must give the id 1900, the text "1" the number 1, and
    // the number 99 the text "99".
    read(HTTP_GET_USER_CARD,
         QStringLiteral(R"({"result":{"userID":1.9e3,"email":"e@x","nickName":"n",
        "userName":"u","sex":"1","smalllogo":"s","logo":"l","biglogo":"b","telephone":null,"qq":"null",
        "sign":null,"birthday":"2000-01-02","constellation":3,"zodiac":"4","emotion":"m","province":5,
        "city":6,"provinceName":"P","cityName":"C","address":"A","education":"E","profession":"Pr",
        "industry":"I","preferred":"Pf","income":7,"explain":null,"level":8,"exp":9,"lackexp":10,
        "openbuss":"o","Lumonum":99}})"));
    const USER_TEMPINFO& info = m_target->tempInfo;
    EXPECT_EQ(info.userID, 1900);
    EXPECT_EQ(info.email, "e@x");
    EXPECT_EQ(info.sex, 1);
    // A JSON null and the text "null" both become empty: telephone is sent as the first, qq as the
    // second.
    EXPECT_EQ(info.telephone, "");
    EXPECT_EQ(info.qq, "");
    EXPECT_EQ(info.sign, "");
    EXPECT_EQ(info.explain, "");
    EXPECT_EQ(info.constellation, 3);
    EXPECT_EQ(info.zodiac, 4);
    EXPECT_EQ(info.province, 5);
    EXPECT_EQ(info.city, 6);
    EXPECT_EQ(info.provinceName, "P");
    EXPECT_EQ(info.cityName, "C");
    EXPECT_EQ(info.address, "A");
    EXPECT_EQ(info.education, "E");
    EXPECT_EQ(info.profession, "Pr");
    EXPECT_EQ(info.industry, "I");
    EXPECT_EQ(info.preferred, "Pf");
    EXPECT_EQ(info.income, 7);
    EXPECT_EQ(info.level, 8);
    EXPECT_EQ(info.exp, 9);
    EXPECT_EQ(info.lackexp, 10);
    EXPECT_EQ(info.openbuss, "o");
    EXPECT_EQ(info.Lumonum, "99");
    EXPECT_TRUE(
        logText("curuserinfo.txt").contains(QStringLiteral("获取当前用户的信息响应性别为：1")));
}

TEST_F(WebRepliesTest, VerifyReplyKeepsNullSignAndWholeNumbers)
{
    // The recorder notes just the type name of this argument, so a spy is needed to get at the
    // USER_INFO itself.
    QSignalSpy spy(DataIntActGlobalSignal::instance(),
                   SIGNAL(UpdateVerifyUserInfo_signal(USER_INFO)));
    read(HTTP_VERIFY_USER_INFO, QStringLiteral(R"({"result":{"userID":"5000000007","nickName":"V",
        "sign":null,"logo":"l","level":"4","Lumonum":"12345"}})"));
    // The first reply sends Lumonum as text and this one as a number above 32 bits; both must
    // arrive whole.
    read(HTTP_VERIFY_USER_INFO, QStringLiteral(R"({"result":{"Lumonum":5000000008}})"));
    // The checks below index the spy, so the test has to stop here if a signal is missing.
    ASSERT_EQ(spy.count(), 2);
    const auto first = spy.at(0).at(0).value<USER_INFO>();
    EXPECT_EQ(first.m_nUserID, 5000000007LL);
    // Unlike the stored user profile, where a null sign becomes empty, this reply keeps it as the
    // text "null".
    EXPECT_EQ(first.m_strSign, "null");
    EXPECT_EQ(first.m_nLevel, 4);
    EXPECT_EQ(first.m_nLumonum, 12345);
    EXPECT_EQ(spy.at(1).at(0).value<USER_INFO>().m_nLumonum, 5000000008LL);
    EXPECT_TRUE(m_target->calls().isEmpty()); // nothing is stored
}

// A "resultcode" as raw JSON and the signals expected for an edit reply; the upload's list is
// derived from it.
struct CodeCase
{
    const char* code;
    QStringList signalNames;
};

TEST_F(WebRepliesTest, EditAndUploadReportEveryCodeAndAnnounceSuccess)
{
    // The code is read as a number, so 200 and "200" are alike, and the unreadable "x" is reported
    // as 0. The second signal belongs to 200 alone.
    const CodeCase cases[] = {
        {"200", {"getEditUserInfoRes_signal(200)", "UpdateLumoModUserInfo_signle()"}},
        {"\"200\"", {"getEditUserInfoRes_signal(200)", "UpdateLumoModUserInfo_signle()"}},
        {"201", {"getEditUserInfoRes_signal(201)"}},
        {"\"x\"", {"getEditUserInfoRes_signal(0)"}},
    };
    for (const CodeCase& c : cases) {
        forget();
        read(HTTP_EDIT_USER_INFO,
             QStringLiteral("{\"resultcode\":%1}").arg(QString::fromLatin1(c.code)));
        EXPECT_EQ(seen(), c.signalNames) << c.code;
        forget();
        read(HTTP_UPLOAD_USER_PIC,
             QStringLiteral("{\"resultcode\":%1}").arg(QString::fromLatin1(c.code)));
        QStringList upload = c.signalNames;
        // An upload follows the same rules under another first signal. Just the name is replaced,
        // so the code in brackets stays.
        upload.first().replace(QStringLiteral("getEditUserInfoRes_signal"),
                               QStringLiteral("updateUploadUserPic_signle"));
        EXPECT_EQ(seen(), upload) << c.code;
    }
}

// ---- Channel administration ----------------------------------------------------------

struct StatusCase
{
    const char* code;
    bool success;
};

TEST_F(WebRepliesTest, ChannelStatusIsTheText200)
{
    // Here the code is compared as text and not as a number. 200.0 passes because it is written
    // "200", while "0200" and " 200" fail although their value is 200.
    const StatusCase cases[] = {
        {"200", true},       {"\"200\"", true},   {"200.0", true},
        {"\"0200\"", false}, {"\" 200\"", false}, {"\"200 \"", false},
        {"201", false},      {"null", false},     {"true", false},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.code);
        // Each reply is checked against a list of its own, so the signals of the one before must
        // go first.
        forget();
        const QString code = QString::fromLatin1(c.code);
        read(HTTP_GET_CHANNEL_INFO,
             QStringLiteral("{\"resultcode\":%1,\"result\":{\"channelid\":7}}").arg(code));
        EXPECT_EQ(seen(), c.success ? QStringList{"UpdateChnInfo_signle()"} : QStringList{});
        forget();
        read(HTTP_GET_MANAGER_LIST, QStringLiteral("{\"resultcode\":%1,\"result\":[]}").arg(code));
        EXPECT_EQ(seen(), c.success ? QStringList{"UpdateMgrList_signle()"} : QStringList{});
        // The manager list is stored whatever the code says; the code decides just about the
        // announcement.
        EXPECT_EQ(m_target->calls(), QStringList{"storeManagerList"});
        EXPECT_TRUE(m_target->managers.isEmpty());
        forget();
        read(HTTP_UPLOAD_CHANNEL_HEAD, QStringLiteral("{\"resultcode\":%1}").arg(code));
        EXPECT_EQ(seen(), c.success ? QStringList{"UpdateUploadChnHead_signle()"} : QStringList{});
        forget();
        read(
            HTTP_MOD_CHANNEL_HEAD,
            QStringLiteral("{\"resultcode\":%1,\"result\":{\"channelid\":5000000088,\"iconid\":3}}")
                .arg(code));
        // This kind works the other way round from the three above: a code other than 200 is
        // announced, with the channel and icon ids, and 200 gives no signal.
        EXPECT_EQ(seen(),
                  c.success ? QStringList{} : QStringList{"UpdateModChnHead_signle(5000000088,3)"});
    }
}

TEST_F(WebRepliesTest, ChannelInfoKeepsTheWholeReplyAndAnyChannelId)
{
    // The icon id is 2^32 + 1, so its low 32 bits leave 1. The channel id also exceeds 32 bits but
    // must be kept whole.
    const QString text = QStringLiteral(R"({"resultcode":"200","result":{"channelid":9000000001,
        "title":"T","pic":"p","iconid":4294967297,"introduce":"i"}})");
    read(HTTP_GET_CHANNEL_INFO, text);
    EXPECT_EQ(m_target->channel.m_nChannelID, 9000000001u);
    EXPECT_EQ(m_target->channel.m_nIconId, 1); // a 32-bit field
    // The reply is kept character for character, including the line break inside it.
    EXPECT_EQ(m_target->channel.m_strChannelText2, text);
}

// ---- Channel lists -------------------------------------------------------------------

TEST_F(WebRepliesTest, ChannelListIsReplacedAndAddedChannelsAreNotRepeated)
{
    // The lists checked here belong to the singleton, so they carry over from one read() to the
    // next.
    QChanelDateManger* channels = QChanelDateManger::instance();
    // The entry with the empty roomiD is skipped, which leaves two; an id may be sent as text or
    // as a number.
    read(HTTP_CHANNEL_LIST,
         QStringLiteral(R"({"result":[{"roomiD":"1"},{"roomiD":""},{"roomiD":2}]})"));
    ASSERT_EQ(channels->m_chnList.size(), 2);
    // Channel 2 is already listed, so this adds nothing and announces nothing. That is why the
    // signals below hold a single UpdateChanlInfo_signle().
    read(HTTP_ADD_CHANNEL_INFO, QStringLiteral(R"({"result":{"channelid":2,"title":"dup"}})"));
    // The icon id stands beside "result" here, not inside it.
    read(HTTP_ADD_CHANNEL_INFO,
         QStringLiteral(R"({"iconid":"7","result":{"channelid":"3","title":"new"}})"));
    ASSERT_EQ(channels->m_chnList.size(), 3);
    EXPECT_EQ(channels->m_chnList[2]->m_strChannelName, "new");
    EXPECT_EQ(channels->m_chnList[2]->m_nIconId, 7);
    // Checked before the next read, since an unusable list reply is announced as well and would
    // add a third entry.
    EXPECT_EQ(seen(), (QStringList{"Signal_ChnList()", "UpdateChanlInfo_signle()"}));
    // A "result" that is no array still replaces the list, and so empties it.
    read(HTTP_CHANNEL_LIST, QStringLiteral(R"({"result":"none"})"));
    EXPECT_TRUE(channels->m_chnList.isEmpty());
}

TEST_F(WebRepliesTest, CollectionGrowsAndCollectedChannelReplacesAKnownEntry)
{
    QChanelDateManger* channels = QChanelDateManger::instance();
    read(HTTP_COLLECT_LIST,
         QStringLiteral(R"({"result":[{"roomiD":"1","roomname":"a","online":5,"iconid":2}]})"));
    // Unlike the channel list, the collection keeps what it had: the second reply adds channel 2
    // beside channel 1.
    read(HTTP_COLLECT_LIST, QStringLiteral(R"({"result":[{"roomiD":"2","roomname":"b"}]})"));
    ASSERT_EQ(channels->m_collectMap.keys(), (QList<qint64>{1, 2}));

    // A status other than 200 must leave the known entry alone and announce nothing; the signal
    // list at the end has no line for it.
    read(HTTP_COLLECT_CHANNEL_INFO,
         QStringLiteral(R"({"resultcode":500,"result":{"channelid":1,"title":"x"}})"));
    EXPECT_EQ(channels->m_collectMap.value(1).m_strChannelName, "a");
    read(HTTP_COLLECT_CHANNEL_INFO, QStringLiteral(R"({"resultcode":"200","result":{"channelid":1,
        "title":"A","classification":"c","introduce":"i","pic":"p"}})"));
    const CHANNEL_INFO replaced = channels->m_collectMap.value(1);
    EXPECT_EQ(replaced.m_strChannelName, "A");
    EXPECT_EQ(replaced.m_strClassification, "c");
    EXPECT_EQ(replaced.m_strIntroduce, "i");
    EXPECT_EQ(replaced.m_nOnline, 0); // the whole entry is replaced
    EXPECT_EQ(replaced.m_nIconId, 0);
    // An unknown channel is announced but not added, so a listener cannot count on finding the
    // announced id in the map.
    read(HTTP_COLLECT_CHANNEL_INFO,
         QStringLiteral(R"({"resultcode":"200","result":{"channelid":77}})"));
    EXPECT_FALSE(channels->m_collectMap.contains(77));
    EXPECT_EQ(seen(), (QStringList{"Signal_Collection()", "Signal_Collection()",
                                   "Signal_collentChanlInfo(1)", "Signal_collentChanlInfo(77)"}));
}

TEST_F(WebRepliesTest, VisitRecordsOfActionOneDownloadPicturesAndActionTwoAccumulates)
{
    m_http.setResponse("/rooms/r1.png", testsupport::HttpResponse::file("r1"));
    QChanelDateManger* channels = QChanelDateManger::instance();
    // The object is declared here, and read() is not used, because it has to outlive the downloads
    // that its reply starts.
    HttpReqAndRes request;
    request.SetReqUrl(HTTP_RECORD_LIST);
    // Read on a thread of its own, so that this thread serves the pictures.
    QThread* reader = QThread::create([&] {
        request.UpdataData(QStringLiteral(R"({"resultcode":200,"action":1,"result":[
            {"roomiD":"1","roomname":"one","pic":"rooms/r1.png","islive":1,"remark":"r"},
            {"roomiD":"2","pic":null,"islive":2},
            {"roomiD":"3","pic":"rooms/missing.png"},
            {"roomiD":""}]})"));
    });
    reader->start();
    // The records are stored and announced once the pictures have arrived.
    ASSERT_TRUE(testsupport::qtWaitUntil(
        [&] { return reader->isFinished() && HttpReqAndResTestAccess::picturesIdle(request); },
        10000));
    // A QThread must not be deleted while it runs; the wait above has seen it finish.
    delete reader;

    // Four entries came in, and the one with the empty roomiD was dropped.
    ASSERT_EQ(m_target->visitRecords.size(), 3);
    EXPECT_EQ(m_target->visitRecords[0].m_strPicPath, "./skin/image/r1.png");
    EXPECT_EQ(webtest::readBytes("./skin/image/r1.png"), QByteArray("r1"));
    EXPECT_TRUE(m_target->visitRecords[0].m_bChannelFlag1);
    // The null picture is kept in two ways: the target gets an empty path, while the manager's
    // list holds the text "null".
    EXPECT_EQ(m_target->visitRecords[1].m_strPicPath, "");
    // The flag is set for islive 1; the value 2 does not count as live.
    EXPECT_FALSE(m_target->visitRecords[1].m_bChannelFlag1);
    // A failed download is not detected: the path is kept all the same.
    EXPECT_EQ(m_target->visitRecords[2].m_strPicPath, "./skin/image/missing.png");
    ASSERT_EQ(channels->m_recordList.size(), 3);
    EXPECT_EQ(channels->m_recordList[1].m_strPic, "null");
    EXPECT_EQ(channels->m_recordList[0].m_strRemark, "r");
    EXPECT_EQ(seen(),
              (QStringList{"UpDataUI_GetVisitRecord_signle()", "Signal_ChanlRecordFromShow()"}));

    // Action 2 appends instead of replacing: the three records of action 1 and one from each of
    // the two replies make five.
    read(HTTP_RECORD_LIST,
         QStringLiteral(R"({"resultcode":200,"action":2,"result":[{"roomiD":"4"}]})"));
    read(HTTP_RECORD_LIST,
         QStringLiteral(R"({"resultcode":200,"action":2,"result":[{"roomiD":"5"}]})"));
    EXPECT_EQ(channels->m_recordList.size(), 5);
    // Neither a reply with status 100 nor one with action 3 may add to the list, so the size stays
    // at five.
    read(HTTP_RECORD_LIST,
         QStringLiteral(
             R"({"resultcode":100,"errormsg":"no","action":2,"result":[{"roomiD":"6"}]})"));
    read(HTTP_RECORD_LIST,
         QStringLiteral(R"({"resultcode":200,"action":3,"result":[{"roomiD":"7"}]})"));
    EXPECT_EQ(channels->m_recordList.size(), 5);

    forget();
    // With an object for "result" the target is still given a list, an empty one, but no signal
    // follows.
    read(HTTP_RECORD_LIST, QStringLiteral(R"({"resultcode":200,"action":1,"result":{}})"));
    EXPECT_EQ(m_target->calls(), QStringList{"storeVisitRecords"});
    EXPECT_TRUE(m_target->visitRecords.isEmpty());
    EXPECT_EQ(channels->m_recordList.size(), 5); // the panel's list stays
    EXPECT_TRUE(seen().isEmpty());
}

TEST_F(WebRepliesTest, SearchResultsSkipEntriesWithoutChannel)
{
    // This reply is a bare array without status or "result". The id "abc" reads as 0, so the first
    // two entries are skipped alike, and the unreadable personcount becomes 0 without costing the
    // entry.
    read(HTTP_SEARCH_INFO,
         QStringLiteral(R"([{"channelid":"abc"},{"channelid":0},{"channelid":"5000000005",
        "name":"n","channelpic":"65","personcount":"x"}])"));
    QChanelDateManger* channels = QChanelDateManger::instance();
    ASSERT_EQ(channels->m_searchList.size(), 1);
    EXPECT_EQ(channels->m_searchList[0].m_nChannelID, 5000000005u);
    EXPECT_EQ(channels->m_searchList[0].m_strPic, "65");
    EXPECT_EQ(channels->m_searchList[0].m_nOnline, 0);
}

TEST_F(WebRepliesTest, LiveNotifyListRegistersOnlyWhenAnchorsRemain)
{
    // Neither id is usable, so an empty list is stored and the registration step is left out.
    read(HTTP_LIVE_NOTIFY_USER_LIST,
         QStringLiteral(R"({"data":[{"anchorid":0},{"anchorid":"x"}]})"));
    EXPECT_EQ(m_target->calls(), QStringList{"storeLiveNotifyAnchors"});
    read(HTTP_LIVE_NOTIFY_USER_LIST,
         QStringLiteral(R"({"data":[{"anchorid":9000000001},{"anchorid":101}]})"));
    // Both lists keep the order of the reply and the full 64-bit ids.
    EXPECT_EQ(m_target->registeredAnchors, (QList<qint64>{9000000001LL, 101}));
    EXPECT_EQ(m_target->liveNotifyAnchors, (QList<qint64>{9000000001LL, 101}));
}

TEST_F(WebRepliesTest, CategoryTreeMarksCategoriesWithSubCategories)
{
    read(HTTP_GET_SUB_CLASS,
         QStringLiteral(R"([{"name":"a","son":[]},{"name":"b"},{"name":"c","son":{}},
        {"name":"d","son":[{"name":"d1","son":[{"name":"deep"}]}]}])"));
    // A reference into the current target; it would dangle if forget() replaced the target during
    // the test.
    const QList<PROGRAM_CLASS_INFO>& tree = m_target->programClasses;
    ASSERT_EQ(tree.size(), 4);
    // The flag follows the presence of a "son" array, even an empty one. Category b has no "son"
    // and c has an object, so both stay unmarked.
    EXPECT_TRUE(tree[0].m_bSelected);
    EXPECT_TRUE(tree[0].m_listSubClass.isEmpty());
    EXPECT_FALSE(tree[1].m_bSelected);
    EXPECT_FALSE(tree[2].m_bSelected);
    ASSERT_EQ(tree[3].m_listSubClass.size(), 1);
    EXPECT_TRUE(tree[3].m_listSubClass[0].m_listSubClass.isEmpty()); // one level only
}

TEST_F(WebRepliesTest, SearchPageAddressCarriesNoSessionValues)
{
    // The input of this kind is the stored search keys, not the reply, so the text passed to
    // read() is empty.
    m_target->searchKeys = QStringLiteral("a/b&c");
    read(HTTP_SEARCH_CHANNEL, QString());
    // The slash and the ampersand are encoded as %2F and %26, so the keys stay one part of the
    // path.
    EXPECT_EQ(m_target->searchUrl,
              WebApiSettings::webApiAddress(
                  HTTP_SEARCH_CHANNEL, "/Indexroom/seekchannel/device/6/version/1/keys/a%2Fb%26c"));
    // The first read took the keys away, so a second one builds an address with nothing after
    // /keys/.
    read(HTTP_SEARCH_CHANNEL, QString());
    EXPECT_TRUE(m_target->searchUrl.endsWith("/keys/"));
}

// ---- Anchors and pictures ---------------------------------------------------------------

TEST_F(WebRepliesTest, AnchorLevelAppliesOnlyToTheCurrentAnchor)
{
    m_target->currentAnchorId = 5000000042LL;
    // User 42 is not the current anchor: the level must stay at 0, yet the reply is announced.
    read(HTTP_GET_ANCHOR_LEVEL,
         QStringLiteral(R"({"resultcode":200,"result":{"userid":42,"level":1}})"));
    EXPECT_EQ(m_target->anchorLevel, 0);
    read(HTTP_GET_ANCHOR_LEVEL, QStringLiteral(R"({"resultcode":200,"result":{"userid":5000000042,
        "level":12,"accumulatedvalue":3400,"remaindervalue":600}})"));
    EXPECT_EQ(m_target->anchorLevel, 12);
    EXPECT_EQ(m_target->anchorRemaining, 600);
    // A refused reply leaves the last good level in place instead of resetting it to 0.
    read(HTTP_GET_ANCHOR_LEVEL, QStringLiteral(R"({"resultcode":100,"errormsg":"no"})"));
    EXPECT_EQ(m_target->anchorLevel, 12);
    // Three replies give three signals, so the signal alone does not mean that the level has
    // changed.
    EXPECT_EQ(seen(), (QStringList{"UpdateAncLev_signle()", "UpdateAncLev_signle()",
                                   "UpdateAncLev_signle()"}));
}

// The "img" value of a reply and the local path expected in the user's picture list.
struct PictureCase
{
    const char* img;
    const char* stored; // null: nothing stored
};

TEST_F(WebRepliesTest, AnchorPictureKeepsOnlyTheSafeBaseName)
{
    m_http.setResponse("/a/b/star01.png", testsupport::HttpResponse::file("star"));
    m_http.setResponse("/x.png", testsupport::HttpResponse::file("x"));
    // What counts is the part after the last slash: "../x.png" is stored as x.png inside
    // skin/image, while "..", "a/" and the empty text leave no file name and store nothing.
    const PictureCase cases[] = {
        {"a/b/star01.png", "./skin/image/star01.png"},
        {"a/b/star01.png", "./skin/image/star01.png"}, // not repeated
        {"../x.png", "./skin/image/x.png"},
        {"..", nullptr},
        {"a/", nullptr},
        {"", nullptr},
    };
    // The rows share user 7 and one target, so the expected list grows from row to row, and a path
    // already in it is not added again.
    QStringList expected;
    for (const PictureCase& c : cases) {
        // Declared outside the thread's function, so that it outlives the reading; the wait below
        // also lets its downloads end before it is destroyed.
        HttpReqAndRes request;
        request.SetReqUrl(HTTP_GET_ANCHOR_PICS);
        QThread* reader = QThread::create([&] {
            request.UpdataData(
                QStringLiteral("{\"resultcode\":200,\"result\":{\"userid\":7,\"img\":\"%1\"}}")
                    .arg(QString::fromLatin1(c.img)));
        });
        reader->start();
        ASSERT_TRUE(testsupport::qtWaitUntil(
            [&] { return reader->isFinished() && HttpReqAndResTestAccess::picturesIdle(request); },
            10000))
            << c.img;
        delete reader;
        if (c.stored && !expected.contains(QString::fromLatin1(c.stored))) {
            expected.append(QString::fromLatin1(c.stored));
        }
        EXPECT_EQ(m_target->userPictures.value(7), expected) << c.img;
    }
    EXPECT_EQ(webtest::readBytes("./skin/image/star01.png"), QByteArray("star"));
    EXPECT_EQ(seen().size(), 6); // every successful reply is announced
    // Taking "../x.png" literally from skin/image would have put the file here, one folder higher.
    EXPECT_FALSE(QDir(QStringLiteral("skin")).exists(QStringLiteral("x.png")));
}

TEST_F(WebRepliesTest, VideoBackgroundNeedsARunningActivity)
{
    // Both "issta":"0" and a missing "issta" mean that nothing is stored, even though a picture is
    // named.
    read(HTTP_GET_VIDEO_BACKGROUND, QStringLiteral(R"({"rs":{"issta":"0","pic1":"a.jpg"}})"));
    read(HTTP_GET_VIDEO_BACKGROUND, QStringLiteral(R"({"rs":{"pic1":"a.jpg"}})"));
    EXPECT_TRUE(m_target->calls().isEmpty());
    // The names are kept as sent, but none yields a file name, so all three local paths stay
    // empty. With nothing to download, read() and its short-lived object are enough.
    read(HTTP_GET_VIDEO_BACKGROUND,
         QStringLiteral(R"({"rs":{"issta":1,"pic1":"..","pic2":"","pic3":"a/"}})"));
    EXPECT_EQ(m_target->background.m_strPic1, "..");
    EXPECT_TRUE(m_target->background.m_strPic1Path.isEmpty());
    EXPECT_TRUE(m_target->background.m_strPic2Path.isEmpty());
    EXPECT_TRUE(m_target->background.m_strPic3Path.isEmpty());
    EXPECT_EQ(seen(), QStringList{"UpdateVideoBackPics_signle(VIDEOBACKGROUND)"});
}

// ---- Reports and updates --------------------------------------------------------------------

struct ReportCase
{
    const char* reply;
    QStringList signalNames;
};

TEST_F(WebRepliesTest, ReportAnswersOnlyTypeOne)
{
    // The thanks text needs both code 200 and "sta" 1. Otherwise the reply's own errormsg is
    // shown, which is empty in the third row because none was sent. A type other than 1, or no
    // "result", gives no signal.
    const ReportCase cases[] = {
        {R"({"resultcode":200,"result":{"sta":1,"type":1}})",
         {QStringLiteral("UpdateReportInfo_signle(举报信息提交成功，请等待工作人员处理)")}},
        {R"({"resultcode":200,"errormsg":"wait","result":{"sta":0,"type":1}})",
         {"UpdateReportInfo_signle(wait)"}},
        {R"({"resultcode":"500","result":{"sta":"1","type":"1"}})", {"UpdateReportInfo_signle()"}},
        {R"({"resultcode":200,"result":{"sta":1,"type":2}})", {}},
        {R"({"resultcode":200})", {}},
    };
    for (const ReportCase& c : cases) {
        // Both report kinds must follow the same rules, so a change to one has to hold for the
        // other.
        for (int kind : {HTTP_REPORT, HTTP_REPORT_MUSIC}) {
            forget();
            read(kind, QString::fromUtf8(c.reply));
            EXPECT_EQ(seen(), c.signalNames) << c.reply << " kind " << kind;
        }
    }
}

// The "res" object of an update reply and the four fields read from it.
struct UpdateCase
{
    const char* res;
    bool result;
    bool mandatory;
    bool install;
    quint16 device;
};

TEST_F(WebRepliesTest, UpdateInformationFlags)
{
    // "result" must be exactly "ok", in lower case. An update is mandatory unless the reply says
    // false, as a boolean or as text, so a missing field and "0" both make it mandatory. The
    // device keeps its low 16 bits: 65542 - 65536 = 6, and -1 gives 65535.
    const UpdateCase cases[] = {
        {R"({"result":"ok"})", true, true, false, 0},
        {R"({"result":"OK","mandatory":"false","update_file_type":"install","device":65542})",
         false, false, true, 6},
        {R"({"mandatory":"0","update_file_type":"patch","device":-1})", false, true, false, 65535},
        {R"({"mandatory":false,"device":"6"})", false, false, false, 6},
    };
    for (const UpdateCase& c : cases) {
        read(HTTP_GET_UPDATE_INFO,
             QStringLiteral("{\"status\":200,\"res\":%1}").arg(QString::fromLatin1(c.res)));
        const UpdateInfoDef info = QUpdateManger::instance()->m_updateInfo;
        EXPECT_EQ(info.m_bResult, c.result) << c.res;
        EXPECT_EQ(info.m_bMandatory, c.mandatory) << c.res;
        EXPECT_EQ(info.m_bInstall, c.install) << c.res;
        EXPECT_EQ(info.m_nDevice, c.device) << c.res;
    }
    read(HTTP_GET_UPDATE_INFO, QStringLiteral(R"({"status":200,"res":{"version":"9"}})"));
    read(HTTP_GET_UPDATE_INFO, QStringLiteral(R"({"status":500,"res":{"version":"10"}})"));
    // The status is read as a number without its fraction, so "200.5" counts as 200 and version 11
    // is taken.
    read(HTTP_GET_UPDATE_INFO, QStringLiteral(R"({"status":"200.5","res":{"version":"11"}})"));
    EXPECT_EQ(QUpdateManger::instance()->m_updateInfo.m_strVersion, "11");
    // A status that is no number must leave the stored information as it was.
    read(HTTP_GET_UPDATE_INFO, QStringLiteral(R"({"status":"x","res":{"version":"12"}})"));
    EXPECT_EQ(QUpdateManger::instance()->m_updateInfo.m_strVersion, "11");
}

} // namespace
