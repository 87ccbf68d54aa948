// Every request kind end to end against the loopback servers, over HTTPS
// (the default of every kind) and over HTTP (the scheme setting): method,
// address, form body, and the records and signals that a reply fixture gives.

#include "DataIntActGlobalSignal.h"
#include "GlobalSignal.h"
#include "QChanelDateManger.h"
#include "QImDataGlobalSingle.h"
#include "QUpdateManger.h"
#include "WebForm.h"
#include "WebTestSupport.h"
#include "testsupport/qt/QtWait.h"
#include "testsupport/qt/ThreadRuns.h"
#include "HttpReqAndResManagerTestAccess.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>

#include <functional>

namespace {

using webtest::RecordingReplyTarget;
using webtest::WebApiFixture;

using webtest::kUser;

// Runs a table of request kinds through one parameterised test. kindCases() builds a row for each
// kind with the call that posts it, the expected form, a canned reply and the expected results;
// allKinds() keeps the rows, and each test picks one by index together with a transport. The test
// prepares the server replies, finds the request object through the row's Owner, attaches its
// watchers, posts, waits, and then compares. Replies and watchers must be in place before the
// post, since the reply is read on another thread.
enum class Owner
{
    Room,
    Channels,
    // Context has no member for this owner, so its rows reach QUpdateManger::instance()
    // themselves.
    Update
};

// Where a case's request object lives: the test's own manager stands for the
// room, user and group managers, which post through theirs the same way.
struct Context
{
    // Context only borrows these objects, so they must outlive it and the callbacks that receive
    // it.
    HttpReqAndResManager& room;
    RecordingReplyTarget& target;
    QChanelDateManger& channels;
};

struct KindCase
{
    // The kind identifies a row, not the path: several kinds post to the same address, such as
    // /Showpc/getUserInfo.
    int kind;
    Owner owner;
    std::function<void(Context&)> post;
    // This is the path without any query, because the table test cuts the library's own path at
    // the first question mark before comparing.
    QByteArray path;
    QByteArray body;    // after the session or update-account fields
    bool sessionFields; // false: the update account's, or none at all (raw)
    // When this is set nothing is put in front of the body, whatever sessionFields says.
    bool raw;           // the caller's body alone
    QByteArray reply;
    // The whole list is compared, so an empty one means that no signal may have been recorded by
    // the time of the comparison.
    QStringList signalNames; // in emission order
    QStringList targetCalls; // in call order
    // It may be empty, in which case the signals and target calls are the only results compared.
    std::function<void(Context&)> check;
};

void postForm(HttpReqAndRes& request, const QByteArray& form)
{
    // PostRequest() takes no body of its own, so the form has to be stored first.
    request.SetPostData(form);
    request.PostRequest();
}

QString giftFolder()
{
    // The result ends in a slash, so the checks can append a file name directly.
    return WebApiSettings::installFolder() + QStringLiteral("/skin/gift/");
}

// The rows are filled by position, so a field added to or moved within KindCase shifts the values
// of each row below. The position of a row is also its test parameter, and the number of rows has
// to agree with the range in INSTANTIATE_TEST_SUITE_P.
std::vector<KindCase> kindCases()
{
    std::vector<KindCase> cases;
    // The lambda that needs the year captures it by value, because it runs long after this
    // function has returned.
    const int year = QDate::currentDate().year();

    cases.push_back(
        {HTTP_GET_CUR_USER_INFO,
         Owner::Room,
         [](Context& c) { postForm(c.room.m_reqCurUserInfo, "userid=" + kUser); },
         "/Showpc/getUserInfo",
         "userid=" + kUser,
         true,
         false,
         R"({"result":{"nickName":"Nick","userName":"acct","sign":null,"smalllogo":"s.png",
            "logo":"l.png","biglogo":"b.png","level":"7","openbuss":"yes","sex":1}})",
         {"UpdateCurUserInfo_signle()"},
         {"storeCurrentUserProfile"},
         [](Context& c) {
             EXPECT_EQ(c.target.profile.m_strNickName, "Nick");
             EXPECT_EQ(c.target.profile.m_strUserName, "acct");
             // A JSON null in the reply becomes an empty string.
             EXPECT_EQ(c.target.profile.m_strSign, "");
             EXPECT_EQ(c.target.profile.m_strSmallLogo, "s.png");
             EXPECT_EQ(c.target.profile.m_strLogo, "l.png");
             EXPECT_EQ(c.target.profile.m_strBigLogo, "b.png");
             // Numbers may come quoted or bare: level is the string "7" in this reply, while sex
             // is a bare 1.
             EXPECT_EQ(c.target.profile.m_nLevel, 7);
             EXPECT_EQ(c.target.profile.m_strOpenBuss, "yes");
             EXPECT_EQ(c.target.profile.m_nSex, 1);
         }});
    cases.push_back({HTTP_GET_USER_INFO,
                     Owner::Room,
                     [](Context& c) { postForm(c.room.m_reqUserInfo, "userid=12345"); },
                     "/Showpc/getUserInfo",
                     "userid=12345",
                     true,
                     false,
                     R"({"result":{"userID":"5000000002","nickName":"Bee","birthday":"1990-05-17",
            "Lumonum":12345,"sex":"0","qq":null,"province":"3"}})",
                     {"UpdateUserInfo_signle()"},
                     {"storeUserTempInfo"},
                     [year](Context& c) {
                         // The ID does not fit in 32 bits. Cut to that width, 5000000002 would
                         // turn into 705032706, so this catches a narrowing anywhere between the
                         // reply and the record.
                         EXPECT_EQ(c.target.tempInfo.userID, 5000000002LL);
                         EXPECT_EQ(c.target.tempInfo.nickName, "Bee");
                         // The date is split in two: 1990-05-17 leaves 05-17 as text, and the year
                         // goes into birthdayValue.
                         EXPECT_EQ(c.target.tempInfo.birthday, "05-17");
                         // Only the years are subtracted. In 2030 the value would be 40 both
                         // before and after 17 May.
                         EXPECT_EQ(c.target.tempInfo.birthdayValue, year - 1990);
                         // The conversion also works the other way round: a bare number in the
                         // reply is stored as text.
                         EXPECT_EQ(c.target.tempInfo.Lumonum, "12345");
                         EXPECT_EQ(c.target.tempInfo.qq, "");
                         EXPECT_EQ(c.target.tempInfo.province, 3);
                     }});
    // The reply is handed over in the signal alone, and the target gets no call. The recorder
    // shows just the type name of the argument, so this row proves delivery but not the field
    // values.
    cases.push_back({HTTP_VERIFY_USER_INFO,
                     Owner::Room,
                     [](Context& c) { postForm(c.room.m_reqVerifyUserInfo, "userid=77"); },
                     "/Showpc/getUserInfo",
                     "userid=77",
                     true,
                     false,
                     R"({"result":{"userID":77,"nickName":"V","level":3}})",
                     {"UpdateVerifyUserInfo_signal(USER_INFO)"},
                     {},
                     nullptr});
    cases.push_back(
        {HTTP_GET_CHANNEL_INFO,
         Owner::Room,
         [](Context& c) {
             postForm(c.room.m_reqChannelInfo,
                      WebForm().add("channelid", 888).add("userID", 5000000001LL).encoded());
         },
         "/Channelpc/channelInfo",
         "channelid=888&userID=" + kUser,
         true,
         false,
         R"({"resultcode":200,"errormsg":"","result":{"channelid":888,"title":"Room","pic":"p.png",
            "iconid":3,"introduce":"Hi"}})",
         {"UpdateChnInfo_signle()"},
         {"storeChannelInfo"},
         [](Context& c) {
             EXPECT_EQ(c.target.channel.m_nChannelID, 888u);
             EXPECT_EQ(c.target.channel.m_strChannelName, "Room");
             EXPECT_EQ(c.target.channel.m_strPic, "p.png");
             EXPECT_EQ(c.target.channel.m_nIconId, 3);
             EXPECT_EQ(c.target.channel.m_strRemark, "Hi");
             // Besides the parsed fields the record keeps the JSON as text, so this looks for a
             // key and value in their original form.
             EXPECT_TRUE(c.target.channel.m_strChannelText2.contains("\"introduce\":\"Hi\""));
         }});
    cases.push_back(
        {HTTP_GET_MANAGER_LIST,
         Owner::Room,
         [](Context& c) { postForm(c.room.m_reqManagerList, "channelid=888"); },
         "/Channelpc/getadminchanneluserlist",
         "channelid=888",
         true,
         false,
         R"({"resultcode":"200","result":[{"userid":5000000003,"vestlevel":5,"nickName":"M1","sex":1},
            {"userid":"","nickName":"skip"},{"userid":0,"nickName":"Zero","sex":0}]})",
         {"UpdateMgrList_signle()"},
         {"storeManagerList"},
         [](Context& c) {
             // Three entries give two managers. The one with an empty userid is skipped, while a
             // userid of 0 counts as present and is kept. The quoted resultcode "200" is accepted
             // like a bare 200. The assertion also guards the indexing that follows.
             ASSERT_EQ(c.target.managers.size(), 2);
             EXPECT_EQ(c.target.managers[0].m_nUserID, 5000000003LL);
             EXPECT_EQ(c.target.managers[0].m_strNickName, "M1");
             EXPECT_EQ(c.target.managers[0].m_nSex, 1);
             EXPECT_EQ(c.target.managers[1].m_nUserID, 0);
             EXPECT_EQ(c.target.managers[1].m_strNickName, "Zero");
         }});
    // The value contains the form's own separators. Encoded, "a b&c=d" becomes a%20b%26c%3Dd and
    // stays a single field instead of splitting in two. Two signals follow one reply, and the one
    // with the result code has to come first.
    cases.push_back({HTTP_EDIT_USER_INFO,
                     Owner::Room,
                     [](Context& c) {
                         postForm(c.room.m_reqEditUserInfo,
                                  WebForm().add("nickName", QStringLiteral("a b&c=d")).encoded());
                     },
                     "/Showpc/edituserinfo",
                     "nickName=a%20b%26c%3Dd",
                     true,
                     false,
                     R"({"resultcode":200})",
                     {"getEditUserInfoRes_signal(200)", "UpdateLumoModUserInfo_signle()"},
                     {},
                     nullptr});
    // Provinces and cities share an address. This request adds no field of its own, so the body is
    // the session fields alone; the city request below adds a provinceid.
    cases.push_back({HTTP_GET_PROVINCE,
                     Owner::Room,
                     [](Context& c) { postForm(c.room.m_reqProvince, QByteArray()); },
                     "/Showpc/getcitylist",
                     "",
                     true,
                     false,
                     R"([{"id":1,"name":"A"},{"id":2,"name":"B"}])",
                     {"updateProvince_signle()"},
                     {"storeProvinces"},
                     [](Context& c) {
                         // The blank entry under key 0 does not come from the reply, so two
                         // provinces give three entries.
                         const QMap<int, QString> expected{{0, QString()}, {1, "A"}, {2, "B"}};
                         EXPECT_EQ(c.target.provinces, expected);
                     }});
    cases.push_back({HTTP_GET_CITY,
                     Owner::Room,
                     [](Context& c) { postForm(c.room.m_reqCity, "provinceid=1"); },
                     "/Showpc/getcitylist",
                     "provinceid=1",
                     true,
                     false,
                     R"([{"id":"10","name":"C"}])",
                     {"updateCity_signle()"},
                     {"storeCities"},
                     [](Context& c) {
                         // The quoted id "10" has to become the integer key 10.
                         const QMap<int, QString> expected{{0, QString()}, {10, "C"}};
                         EXPECT_EQ(c.target.cities, expected);
                     }});
    // With resultcode 200 the signal carries a fixed text, not anything from the reply.
    cases.push_back(
        {HTTP_REPORT,
         Owner::Room,
         [](Context& c) { postForm(c.room.m_reqReport, "channelid=1&reason=spam"); },
         "/ChannelReport/report",
         "channelid=1&reason=spam",
         true,
         false,
         R"({"resultcode":200,"result":{"sta":1,"type":1}})",
         {QStringLiteral("UpdateReportInfo_signle(举报信息提交成功，请等待工作人员处理)")},
         {},
         nullptr});
    // This reply has the same sta and type as the one above, but its resultcode is 500, so the
    // signal passes on errormsg instead of the success text. The type is quoted here and bare
    // above.
    cases.push_back({HTTP_REPORT_MUSIC,
                     Owner::Room,
                     [](Context& c) { postForm(c.room.m_reqReportMusic, "channelid=2"); },
                     "/ChannelReport/reportmusc",
                     "channelid=2",
                     true,
                     false,
                     R"({"resultcode":500,"errormsg":"busy","result":{"sta":1,"type":"1"}})",
                     {"UpdateReportInfo_signle(busy)"},
                     {},
                     nullptr});
    // The code is passed on as it came: 201 reaches the signal as a number, although the reply
    // quotes it.
    cases.push_back({HTTP_UPLOAD_USER_PIC,
                     Owner::Room,
                     [](Context& c) { postForm(c.room.m_reqUploadUserPic, "pic=abc"); },
                     "/User/updateuserlogo",
                     "pic=abc",
                     true,
                     false,
                     R"({"resultcode":"201"})",
                     {"updateUploadUserPic_signle(201)"},
                     {},
                     nullptr});
    // The card is stored through the same target call as HTTP_GET_USER_INFO, so the signal is what
    // tells the two apart.
    cases.push_back({HTTP_GET_USER_CARD,
                     Owner::Room,
                     [](Context& c) { postForm(c.room.m_reqUserCard, "userid=9"); },
                     "/Showpc/getUserInfo",
                     "userid=9",
                     true,
                     false,
                     R"({"result":{"userID":9,"nickName":"Card","birthday":null}})",
                     {"UpdateUserCardInfo_signle()"},
                     {"storeUserTempInfo"},
                     [](Context& c) {
                         EXPECT_EQ(c.target.tempInfo.userID, 9);
                         EXPECT_EQ(c.target.tempInfo.nickName, "Card");
                         EXPECT_EQ(c.target.tempInfo.birthday, "");
                         // Without a birthday the value stays 0. Subtracting a missing year as if
                         // it were 0 would give the current year instead.
                         EXPECT_EQ(c.target.tempInfo.birthdayValue, 0);
                     }});
    // The signal goes out even though the reply cannot be parsed, so the reply's content plays no
    // part in it. The user ID in the signal is not in the posted form either. The character is
    // sent as its three UTF-8 bytes, E6 96 B0.
    cases.push_back({HTTP_MOD_CUR_USER_INFO,
                     Owner::Room,
                     [](Context& c) {
                         postForm(c.room.m_reqModCurUserInfo,
                                  WebForm().add("nickName", QStringLiteral("新")).encoded());
                     },
                     "/Showpc/edituserinfo",
                     "nickName=%E6%96%B0",
                     true,
                     false,
                     R"(not even json)",
                     {"sigUpdateUserInfo(" + QString::fromLatin1(kUser) + ")"},
                     {},
                     nullptr});
    // This row and the others owned by Channels go through the manager's public methods, so they
    // also test how those methods build the form. Here the space in "u 1" has to arrive as %20.
    cases.push_back(
        {HTTP_CHANNEL_LIST,
         Owner::Channels,
         [](Context& c) { c.channels.Post_ChnList(QStringLiteral("u 1")); },
         "/Channelpc/channelList",
         "uid=u%201",
         true,
         false,
         R"({"result":[{"roomiD":"5000000009","roomname":"R1","pic":"a.png","iconid":2,"online":"15",
            "remark":"x","vestlevel":3},{"roomiD":"","roomname":"skip"}]})",
         {"Signal_ChnList()"},
         {},
         [](Context& c) {
             // The second entry has an empty roomiD and is left out, so only one of the two
             // arrives.
             ASSERT_EQ(c.channels.m_chnList.size(), 1);
             // The list holds pointers, hence the dereference; the reference is used only while
             // the entry stays in the list.
             const CHANLLIST_INFO& entry = *c.channels.m_chnList.first();
             EXPECT_EQ(entry.m_nChannelID, 5000000009LL);
             EXPECT_EQ(entry.m_strChannelName, "R1");
             EXPECT_EQ(entry.m_strPic, "a.png");
             EXPECT_EQ(entry.m_nIconId, 2);
             EXPECT_EQ(entry.m_nOnline, 15);
             EXPECT_EQ(entry.m_strRemark, "x");
             EXPECT_EQ(entry.m_nVestLevel, 3);
         }});
    // The call passes 1 as its first argument, yet the form is expected to carry kUser as the
    // userid. The remark is encoded so that its ampersand does not begin a new field. Neither a
    // signal nor a target call follows this reply.
    cases.push_back(
        {HTTP_CHANNEL_REMARK,
         Owner::Channels,
         [](Context& c) { c.channels.Post_myChanlRemark(1, 123, 2, QStringLiteral("my mark&x")); },
         "/Channelpc/channelmark",
         "userid=" + kUser + "&channelid=123&channelmark=my%20mark%26x&action=2",
         true,
         false,
         R"({"result":1,"resultcode":200})",
         {},
         {},
         nullptr});
    // With action 2 the records end up in the channel manager and the target is not called.
    // WebReplyStoreTest reads the same kind with action 1 and finds its records in ShowDataManager
    // instead.
    cases.push_back(
        {HTTP_RECORD_LIST,
         Owner::Channels,
         [](Context& c) { c.channels.Post_ChnRecord(5000000001LL, 0, 2); },
         "/Channelpc/history",
         "userid=" + kUser + "&rows=100&action=2",
         true,
         false,
         R"({"resultcode":200,"action":2,"result":[{"roomiD":"11","roomname":"A","pic":"p","remark":"r",
            "online":5}]})",
         {"Signal_ChnRecord()"},
         {},
         [](Context& c) {
             ASSERT_EQ(c.channels.m_recordList.size(), 1);
             EXPECT_EQ(c.channels.m_recordList[0].m_nChannelID, 11u);
             EXPECT_EQ(c.channels.m_recordList[0].m_strPic, "p");
             EXPECT_EQ(c.channels.m_recordList[0].m_strRemark, "r");
             EXPECT_EQ(c.channels.m_recordList[0].m_nOnline, 5);
         }});
    // The form asks for 100 rows, a number the caller does not pass.
    cases.push_back({HTTP_COLLECT_LIST,
                     Owner::Channels,
                     [](Context& c) { c.channels.Post_Collection(5000000001LL); },
                     "/Channelpc/colllist",
                     "userid=" + kUser + "&rows=100",
                     true,
                     false,
                     R"({"result":[{"roomiD":"21","roomname":"C1","online":"3"}]})",
                     {"Signal_Collection()"},
                     {},
                     [](Context& c) {
                         // The map is keyed by the channel ID as a number, here 21 from the quoted
                         // "21". Presence is asserted first, because value() on a missing key
                         // would return a default record and give misleading failures.
                         ASSERT_TRUE(c.channels.m_collectMap.contains(21));
                         EXPECT_EQ(c.channels.m_collectMap.value(21).m_strChannelName, "C1");
                         EXPECT_EQ(c.channels.m_collectMap.value(21).m_nOnline, 3);
                     }});
    // The iconid sits beside result in this reply, not inside it, and is still expected in the
    // entry. There is no resultcode at all, and the channel is added all the same.
    cases.push_back({HTTP_ADD_CHANNEL_INFO,
                     Owner::Channels,
                     [](Context& c) { c.channels.Post_addChanlList(456); },
                     "/Channelpc/channelInfo",
                     "channelid=456",
                     true,
                     false,
                     R"({"iconid":4,"result":{"channelid":456,"title":"T","pic":"p"}})",
                     {"UpdateChanlInfo_signle()"},
                     {},
                     [](Context& c) {
                         // The channel manager is shared by the whole process, so a size of 1 also
                         // requires that its list was empty when the test began.
                         ASSERT_EQ(c.channels.m_chnList.size(), 1);
                         EXPECT_EQ(c.channels.m_chnList[0]->m_nChannelID, 456);
                         // The reply has no such field; the 6 is supplied while the channel is
                         // added.
                         EXPECT_EQ(c.channels.m_chnList[0]->m_nVestLevel, 6);
                         EXPECT_EQ(c.channels.m_chnList[0]->m_nIconId, 4);
                         EXPECT_EQ(c.channels.m_chnList[0]->m_strChannelName, "T");
                     }});
    // This shares its address with three other kinds. Unlike them it expects neither a signal nor
    // a target call, so the row covers the posted form and the fact that the reply gets read.
    cases.push_back({HTTP_RECORD_CHANNEL_INFO,
                     Owner::Channels,
                     [](Context& c) { c.channels.Post_recentChanlInfo(457); },
                     "/Channelpc/channelInfo",
                     "channelid=457",
                     true,
                     false,
                     R"({"resultcode":"200","result":{"channelid":457,"title":"T"}})",
                     {},
                     {},
                     nullptr});
    // The same form of reply as above, but here the channel ID is passed on in a signal.
    cases.push_back({HTTP_COLLECT_CHANNEL_INFO,
                     Owner::Channels,
                     [](Context& c) { c.channels.Post_collectChanlInfo(458); },
                     "/Channelpc/channelInfo",
                     "channelid=458",
                     true,
                     false,
                     R"({"resultcode":"200","result":{"channelid":458,"title":"T"}})",
                     {"Signal_collentChanlInfo(458)"},
                     {},
                     nullptr});
    // The null string given as the third argument leaves no trace in the form, which ends after
    // action.
    cases.push_back({HTTP_RECORD_TO_COLLECT,
                     Owner::Channels,
                     [](Context& c) { c.channels.Post_RecentToCollectChn(459, 1, QString()); },
                     "/Channelpc/collection",
                     "userid=" + kUser + "&channelid=459&action=1",
                     true,
                     false,
                     R"({"result":1,"resultcode":200})",
                     {},
                     {},
                     nullptr});
    // Of the three sizes in the reply only "s" is passed on. No signal is expected because the
    // recording target takes the call; with the library's own store the same kind leads to
    // Signal_uploadGroupHead, as WebReplyStoreTest shows.
    cases.push_back({HTTP_UPLOAD_GROUP_HEAD,
                     Owner::Room,
                     [](Context& c) { postForm(c.room.m_reqUploadGroupHead, "groupid=3"); },
                     "/Upload/allupload",
                     "groupid=3",
                     true,
                     false,
                     R"({"rs":{"s":"http://x/s.png","m":"m","l":"l"}})",
                     {},
                     {"groupHeadUploaded"},
                     [](Context& c) { EXPECT_EQ(c.target.groupHead, "http://x/s.png"); }});
    cases.push_back(
        {HTTP_GET_SUB_CLASS,
         Owner::Room,
         [](Context& c) { postForm(c.room.m_reqSubClass, QByteArray()); },
         "/Showpc/label",
         "",
         true,
         false,
         R"([{"name":"Music","url":"u","son":[{"name":"Pop","url":"u2"},{"name":""}]}])",
         {"UpdateHallSubCla_signle()"},
         {"storeProgramClasses"},
         [](Context& c) {
             ASSERT_EQ(c.target.programClasses.size(), 1);
             EXPECT_EQ(c.target.programClasses[0].m_strName, "Music");
             // The reply says nothing about selection, so this flag is set while the classes are
             // read.
             EXPECT_TRUE(c.target.programClasses[0].m_bSelected);
             // The second child has an empty name and is dropped.
             ASSERT_EQ(c.target.programClasses[0].m_listSubClass.size(), 1);
             EXPECT_EQ(c.target.programClasses[0].m_listSubClass[0].m_strUrl, "u2");
         }});
    // The body goes out exactly as given, with no session fields in front. What the row really
    // tests is the address that is built afterwards from the stored search keys; the text of the
    // reply does not matter.
    cases.push_back({HTTP_SEARCH_CHANNEL,
                     Owner::Room,
                     [](Context& c) {
                         // The keys have to be set before the post, because they are fetched when
                         // the reply is read.
                         c.target.searchKeys = QStringLiteral("k w");
                         c.room.m_reqSearchChannel.PostChlRequest("keyes=YWJj&");
                     },
                     "/Indexroom/seekchannel",
                     "keyes=YWJj&",
                     false,
                     true,
                     "ignored",
                     {"UpdateSearchChnInfo_signle()"},
                     {"takeSearchKeys", "storeSearchUrl"},
                     [](Context& c) {
                         // The keys are encoded as a path segment, so "k w" ends the address as
                         // k%20w.
                         EXPECT_TRUE(c.target.searchUrl.endsWith(
                             "/Indexroom/seekchannel/device/6/version/1/keys/k%20w"))
                             << c.target.searchUrl.toStdString();
                         // The address must not carry the session's token or the user's ID.
                         EXPECT_FALSE(c.target.searchUrl.contains("token"));
                         EXPECT_FALSE(c.target.searchUrl.contains(kUser));
                         // Fetching the keys also clears them, so they serve one search only.
                         EXPECT_TRUE(c.target.searchKeys.isEmpty());
                     }});
    cases.push_back({HTTP_GET_ANCHOR_PICS,
                     Owner::Room,
                     [](Context& c) { postForm(c.room.m_reqAnchorPics, "userid=" + kUser); },
                     "/Anchor/starAnchorImg",
                     "userid=" + kUser,
                     true,
                     false,
                     R"({"resultcode":200,"result":{"userid":5000000001,"img":"a/b/star01.png"}})",
                     {"UpdateAncPics_signle(" + QString::fromLatin1(kUser) + ")"},
                     {"storeUserPicture"},
                     [](Context& c) {
                         EXPECT_EQ(c.target.userPictures.value(5000000001LL),
                                   QStringList{"./skin/image/star01.png"});
                         // The checks run as soon as the signal has been seen, so the picture has
                         // to be on disk before the signal is sent. The nested path a/b/star01.png
                         // is reduced to its file name.
                         EXPECT_TRUE(QFile::exists("./skin/image/star01.png"));
                     }});
    cases.push_back(
        {HTTP_GET_ANCHOR_LEVEL,
         Owner::Room,
         [](Context& c) {
             // The target's current anchor is given the same ID as the reply, and before the post,
             // so that it is in place when the reply is read on the other thread.
             c.target.currentAnchorId = 42;
             postForm(c.room.m_reqAnchorLevel, "userid=42");
         },
         "/Anchor/anchorLevelInfo",
         "userid=42",
         true,
         false,
         R"({"resultcode":200,"result":{"userid":42,"level":12,"accumulatedvalue":3400,"remaindervalue":600}})",
         {"UpdateAncLev_signle()"},
         {"storeAnchorLevel"},
         [](Context& c) {
             EXPECT_EQ(c.target.anchorLevel, 12);
             EXPECT_EQ(c.target.anchorValue, 3400);
             EXPECT_EQ(c.target.anchorRemaining, 600);
         }});
    // The form here is JSON text, and it follows the session fields unencoded. This kind shares
    // its address with HTTP_MOD_CHANNEL_SET, but only that one is followed by a signal.
    cases.push_back(
        {HTTP_MOD_CHANNEL_INFO,
         Owner::Room,
         [](Context& c) { postForm(c.room.m_reqModChannelInfo, R"({"channelid":1,"type":2})"); },
         "/Connector/queryapphomepage",
         R"({"channelid":1,"type":2})",
         true,
         false,
         R"({"resultcode":200})",
         {},
         {},
         nullptr});
    cases.push_back({HTTP_MOD_CHANNEL_SET,
                     Owner::Room,
                     [](Context& c) { postForm(c.room.m_reqModChannelSet, R"({"channelid":1})"); },
                     "/Connector/queryapphomepage",
                     R"({"channelid":1})",
                     true,
                     false,
                     R"({"resultcode":200})",
                     {"UpdateModChnSet_signle()"},
                     {},
                     nullptr});
    // The signal is expected even with resultcode 500, and its two numbers are the channelid and
    // iconid of the reply.
    cases.push_back(
        {HTTP_MOD_CHANNEL_HEAD,
         Owner::Room,
         [](Context& c) { postForm(c.room.m_reqModChannelHead, "channelid=88&iconid=3"); },
         "/Channelpc/editchannelpic",
         "channelid=88&iconid=3",
         true,
         false,
         R"({"resultcode":500,"result":{"channelid":88,"iconid":3}})",
         {"UpdateModChnHead_signle(88,3)"},
         {},
         nullptr});
    // The channelid and picname of the reply are not passed on: the signal has no arguments and
    // nothing is stored.
    cases.push_back({HTTP_UPLOAD_CHANNEL_HEAD,
                     Owner::Room,
                     [](Context& c) { postForm(c.room.m_reqUploadChannelHead, "channelid=88"); },
                     "/Channelpc/editchannelphoto",
                     "channelid=88",
                     true,
                     false,
                     R"({"resultcode":200,"result":{"channelid":"88","picname":"x"}})",
                     {"UpdateUploadChnHead_signle()"},
                     {},
                     nullptr});
    cases.push_back(
        {HTTP_GET_VIDEO_BACKGROUND,
         Owner::Room,
         [](Context& c) { postForm(c.room.m_reqVideoBackground, "channelid=1"); },
         "/Activity/queryactivity/unioninfoid/11111289",
         "channelid=1",
         true,
         false,
         R"({"rs":{"issta":"1","pic1":"bg1.jpg","pic2":"bg2.jpg","pic3":"bg3.jpg","stime":"s","etime":"e"}})",
         {"UpdateVideoBackPics_signle(VIDEOBACKGROUND)"},
         {"storeVideoBackground"},
         [](Context& c) {
             const QString folder = giftFolder();
             EXPECT_EQ(c.target.background.m_strPic1, "bg1.jpg");
             // The record keeps both the bare name from the reply and the full local path, which
             // is the gift folder followed by that name.
             EXPECT_EQ(c.target.background.m_strPic1Path, folder + "bg1.jpg");
             EXPECT_EQ(c.target.background.m_strPic2Path, folder + "bg2.jpg");
             EXPECT_EQ(c.target.background.m_strPic3Path, folder + "bg3.jpg");
             EXPECT_EQ(c.target.background.m_strStime, "s");
             EXPECT_EQ(c.target.background.m_strEtime, "e");
             // This proves that the files were really downloaded. The server answers /bg1.jpg with
             // the text "picture /bg1.jpg", so each file must hold "picture /" and its own name,
             // and swapped pictures would be noticed.
             for (const char* name : {"bg1.jpg", "bg2.jpg", "bg3.jpg"}) {
                 EXPECT_EQ(webtest::readBytes(folder + name), QByteArray("picture /") + name);
             }
         }});
    // The update manager posts with the update account's fields in front instead of the session's,
    // which is why sessionFields is false while raw is false too.
    cases.push_back(
        {HTTP_GET_UPDATE_INFO,
         Owner::Update,
         [](Context&) { QUpdateManger::instance()->GetUpdateInfo(); },
         "/Vms/v_http",
         "device=6&version=&product=1&tag=0&",
         false,
         false,
         R"({"status":200,"res":{"result":"ok","version":"2.0","device":6,"mandatory":"false",
            "update_file_type":"install","install_file":"setup.exe"}})",
         {"UpdateUpdateInfo_signle()"},
         {},
         [](Context&) {
             const UpdateInfoDef& info = QUpdateManger::instance()->m_updateInfo;
             // Three words in the reply turn into flags: "ok" sets m_bResult, "false" clears
             // m_bMandatory and "install" sets m_bInstall.
             EXPECT_TRUE(info.m_bResult);
             EXPECT_EQ(info.m_strVersion, "2.0");
             EXPECT_EQ(info.m_nDevice, 6);
             // The reply holds the string "false", not a JSON boolean, so treating any non-empty
             // text as true would fail here.
             EXPECT_FALSE(info.m_bMandatory);
             EXPECT_TRUE(info.m_bInstall);
             EXPECT_EQ(info.m_strInstallFile, "setup.exe");
         }});
    // The log text is encoded, so "x&y" arrives as x%26y and cannot start another field. Nothing
    // is signalled or stored once the upload has been answered.
    cases.push_back({HTTP_UPLOAD_LOG,
                     Owner::Update,
                     [](Context&) {
                         QUpdateManger::instance()->upLog(QStringLiteral("a.log"),
                                                          QStringLiteral("x&y"));
                     },
                     "/Vms/v_log",
                     "device=6&version=&product=1&filename=a.log&type=1&error_level=1&error_level_"
                     "content=x%26y",
                     false,
                     false,
                     R"({"status":200})",
                     {},
                     {},
                     nullptr});
    // The caller gives only the type and the keyword; the page size of 100 and page 1 are filled
    // in by Post_Search.
    cases.push_back(
        {HTTP_SEARCH_INFO,
         Owner::Channels,
         [](Context& c) { c.channels.Post_Search(2, QStringLiteral("abc")); },
         "/Searchgroup/searchgroupim",
         "pagecount=100&page=1&type=2&keyes=abc",
         true,
         false,
         R"([{"channelid":"9","name":"S","channelpic":"p.png","personcount":"4"},{"channelid":"abc"}])",
         {"EnterChanlFromSearch_Signal()"},
         {},
         [](Context& c) {
             // The reply is a bare array with two entries. The channelid "abc" is not a number, so
             // that entry is dropped and only channel 9 is left.
             ASSERT_EQ(c.channels.m_searchList.size(), 1);
             EXPECT_EQ(c.channels.m_searchList[0].m_nChannelID, 9u);
             EXPECT_EQ(c.channels.m_searchList[0].m_strChannelName, "S");
             EXPECT_EQ(c.channels.m_searchList[0].m_strPic, "p.png");
             EXPECT_EQ(c.channels.m_searchList[0].m_nOnline, 4);
         }});
    cases.push_back({HTTP_LIVE_NOTIFY_USER_LIST,
                     Owner::Channels,
                     [](Context& c) { c.channels.Post_liveNotifyUserList(5000000001LL); },
                     "/Live/liveonlismgme",
                     "userid=" + kUser,
                     true,
                     false,
                     R"({"data":[{"anchorid":101},{"anchorid":0},{"anchorid":"102"}]})",
                     {},
                     {"storeLiveNotifyAnchors", "registerLiveNotifyGroups"},
                     [](Context& c) {
                         // Of the anchors 101, 0 and "102", the zero is dropped and the quoted one
                         // is read as a number.
                         const QList<qint64> expected{101, 102};
                         EXPECT_EQ(c.target.liveNotifyAnchors, expected);
                         // Registration gets the same filtered list that was stored, and
                         // targetCalls requires the storing to come first.
                         EXPECT_EQ(c.target.registeredAnchors, expected);
                         EXPECT_EQ(c.target.registeredUser, 5000000001LL);
                     }});
    // The ticket is passed on as text, exactly as it came, and is not stored through the target.
    cases.push_back({HTTP_PAGE_TICKET,
                     Owner::Room,
                     [](Context& c) { postForm(c.room.m_reqPageTicket, QByteArray()); },
                     "/Channelpc/pageticket",
                     "",
                     true,
                     false,
                     R"({"resultcode":200,"ticket":"0f3a9c"})",
                     {"UpdatePageTicket_signle(0f3a9c)"},
                     {},
                     {}});
    return cases;
}

const std::vector<KindCase>& allKinds()
{
    // The rows are built once, on first use, and shared by the tests and the name generator, so an
    // index means the same row everywhere.
    static const std::vector<KindCase> cases = kindCases();
    return cases;
}

enum class Transport
{
    Https,
    Http
};

class WebRequestKindsTest : public WebApiFixture,
                            public ::testing::WithParamInterface<std::tuple<int, Transport>>
{
protected:
    const KindCase& kindCase() const
    {
        // at() throws on an index past the end, so a range larger than the table shows up as a
        // failure instead of a read beyond the rows.
        return allKinds().at(static_cast<size_t>(std::get<0>(GetParam())));
    }
    bool overHttps() const { return std::get<1>(GetParam()) == Transport::Https; }
};

TEST_F(WebApiFixture, TheTableCoversEveryKindOnce)
{
    std::set<int> kinds;
    for (const KindCase& c : allKinds()) {
        // insert() reports false for a kind that is already in the set, which exposes a row copied
        // without changing its kind.
        EXPECT_TRUE(kinds.insert(c.kind).second) << c.kind;
        EXPECT_EQ(QByteArray(httpRequestPath(c.kind)).split('?').first(), c.path) << c.kind;
    }
    // The same count appears as the end of the range in INSTANTIATE_TEST_SUITE_P. Adding a kind
    // means adding a row and raising both numbers; otherwise this test fails or the new row is
    // never run.
    EXPECT_EQ(kinds.size(), 36u);
}

TEST_P(WebRequestKindsTest, PostsTheFormAndReadsTheReply)
{
    const KindCase& c = kindCase();
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << (overHttps() ? " https" : " http"));
    // The scheme setting has to change before anything is posted. HTTPS needs no step because it
    // is the default.
    if (!overHttps()) {
        useHttpForAllKinds();
    }
    testsupport::HttpTestServer& server = overHttps() ? m_https : m_http;
    // The second server is kept at hand to show that the request did not go there as well.
    testsupport::HttpTestServer& other = overHttps() ? m_http : m_https;
    server.setResponse(c.path, testsupport::HttpResponse::withStatus(200, c.reply));
    // The pictures are served over plain HTTP for both transports, since the scheme setting
    // concerns the requests themselves. They are registered for each row, though only the anchor
    // picture and video background rows use them.
    for (const char* picture : {"/a/b/star01.png", "/bg1.jpg", "/bg2.jpg", "/bg3.jpg"}) {
        m_http.setResponse(picture,
                           testsupport::HttpResponse::file(QByteArray("picture ") + picture));
    }

    HttpReqAndResManager room;
    QChanelDateManger& channels = *QChanelDateManger::instance();
    Context context{room, *m_target, channels};
    HttpReqAndRes* request = nullptr;
    // Each manager has its own request object for a kind, so the lookup has to use the manager
    // that the row's post function goes through. Watching another manager's object would leave the
    // wait for the read below to time out.
    switch (c.owner) {
    case Owner::Room:
        request = HttpReqAndResManagerTestAccess::requestOfType(room, c.kind);
        break;
    case Owner::Channels:
        request = HttpReqAndResManagerTestAccess::requestOfType(*channels.m_pHttpManager, c.kind);
        break;
    case Owner::Update:
        request = HttpReqAndResManagerTestAccess::requestOfType(*QUpdateManger::instance()->m_pHttpManager, c.kind);
        break;
    }
    // The next line dereferences the pointer, so a kind without a request object has to stop the
    // test here.
    ASSERT_NE(request, nullptr);
    // The counter is attached before the post; attached later, it could miss a read that had
    // already finished.
    testsupport::ThreadRuns reads(*request);
    // Signals may come from any of these three objects, and all are recorded in one list, so the
    // order across them is compared too.
    m_signals->watch(DataIntActGlobalSignal::instance());
    m_signals->watch(QImDataGlobalSingle::instance());
    m_signals->watch(GlobalSignal::instance());

    c.post(context);

    // The waits follow the course of a request: it reaches the server, its reply is read on the
    // object's thread, and the signals arrive. Checking earlier would race with that thread.
    ASSERT_TRUE(waitForRequests(c.path, 1));
    ASSERT_TRUE(reads.waitFor(1));
    // The condition is "at least", so a surplus signal does not hold up the test until the
    // timeout; the exact comparison below reports it. For a row without signals it is true at
    // once.
    ASSERT_TRUE(testsupport::qtWaitUntil(
        [&] { return m_signals->signalsSeen().size() >= c.signalNames.size(); }));

    const auto requests = server.requests(c.path);
    // Exactly one request is allowed, so a form sent twice fails here, and first() below has
    // something to return.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(other.requests(c.path).isEmpty());
    const auto& received = requests.first();
    EXPECT_EQ(received.method, QByteArray("POST"));
    EXPECT_EQ(received.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    // The target is the address line, so this keeps the token out of the address; the form body is
    // compared separately.
    EXPECT_FALSE(received.target.contains("token"));
    QByteArray expectedBody = c.body;
    if (!c.raw) {
        // The common fields come before the row's own. For HTTP_GET_CITY the body is the session
        // fields followed by provinceid=1.
        expectedBody.prepend(c.sessionFields ? sessionFields() : updateFields());
    }
    EXPECT_EQ(received.body, expectedBody);
    if (c.kind == HTTP_SEARCH_CHANNEL) {
        // The search address is sent with a question mark and nothing after it. The path used for
        // the lookup has no query, so only this line notices the difference.
        EXPECT_EQ(received.target, QByteArray("/Indexroom/seekchannel?"));
    }

    EXPECT_EQ(m_signals->signalsSeen(), c.signalNames);
    EXPECT_EQ(m_target->calls(), c.targetCalls);
    for (const QString& call : c.targetCalls) {
        // These two calls are expected to arrive without the lock held, and the other calls in the
        // table with it held. A new target call falls into the second group unless it is named
        // here.
        const bool callOut = call == "registerLiveNotifyGroups" || call == "groupHeadUploaded";
        EXPECT_EQ(m_target->calledLocked(call), !callOut) << call.toStdString();
    }
    // Calling an empty std::function throws, so rows without a check are skipped.
    if (c.check) {
        c.check(context);
    }
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<int, Transport>>& info)
{
    const KindCase& c = allKinds().at(static_cast<size_t>(std::get<0>(info.param)));
    // GoogleTest wants unique names made of letters, digits and underscores. The number is unique
    // because each kind has one row, and the suffix separates the two transports.
    return "kind" + std::to_string(c.kind) +
           (std::get<1>(info.param) == Transport::Https ? "_https" : "_http");
}

// The end of the range is exclusive, so the indexes run from 0 to 35, and with two transports this
// makes 72 tests.
INSTANTIATE_TEST_SUITE_P(AllKinds, WebRequestKindsTest,
                         ::testing::Combine(::testing::Range(0, 36),
                                            ::testing::Values(Transport::Https, Transport::Http)),
                         caseName);

} // namespace
