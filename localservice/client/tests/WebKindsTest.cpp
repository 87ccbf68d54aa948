// Every request kind of the client's web API, sent by the data library's own
// managers to the service program over HTTPS (trusted through the caFile
// setting), and what the library makes of each answer: the records it
// stores, the signals it emits and the pictures it fetches from the picture
// host. The user is erin: a manager of room 1001 and the owner of room 1002.

#include "ServiceChild.h"

#include "DataIntActGlobalSignal.h"
#include "GlobalSignal.h"
#include "HttpReqAndResManager.h"
#include "QChanelDateManger.h"
#include "QImDataGlobalSingle.h"
#include "QUpdateManger.h"
#include "ShowDataManager.h"
#include "WebApiSettings.h"
#include "WebApiTrust.h"
#include "WebTestSupport.h"
#include "testsupport/qt/QtWait.h"
#include "testsupport/qt/ThreadRuns.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

namespace {

using servicetest::LoggedInUser;
using servicetest::ServiceChild;

// Must be the id the seed gives erin: expected values such as sigUpdateUserInfo(10005) are built
// from it.
constexpr qint64 kErin = 10005;

// A picture the service's picture host serves, and the client uploads.
QByteArray png(int size = 64)
{
    // Only the eight signature bytes are real, the rest is filler: png() is 8 bytes plus 56 times
    // 'P'. That is enough because the file checks compare sizes, not images. The size must be at
    // least 8.
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    bytes.append(size - 8, 'P');
    return bytes;
}

void writePicture(const std::filesystem::path& file)
{
    // Names such as anchor/carol.png lie in subfolders that do not exist yet in a fresh picture
    // root.
    std::filesystem::create_directories(file.parent_path());
    const QByteArray bytes = png();
    std::ofstream(file, std::ios::binary).write(bytes.constData(), bytes.size());
}

// Handed to the functions of a row when it runs. It holds references, so the target and the
// manager must outlive it.
struct Context
{
    webtest::RecordingReplyTarget& target;
    HttpReqAndResManager& own; // stands for the group manager's requests
    QString folder;            // the working and install folder
};

// One row of the table. Finding the request object and posting it are separate functions, so that
// the test can attach its watcher to the object before anything is sent. A row with neither signal
// names nor a check still proves that a reply was read.
struct KindCase
{
    const char* name;
    // What requestType() of the row's object must return. Two rows may share a kind, as the
    // accepted and the refused icon change do with 29.
    int kind;
    std::function<HttpReqAndRes&(Context&)> request;
    std::function<void(Context&)> post;
    QStringList signalNames; // each must be among the signals seen
    // May be null, when the signals are proof enough or a later row reads the change back. It runs
    // after the awaited signals have been seen.
    std::function<void(Context&)> check;
};

ShowDataManager& show()
{
    return *ShowDataManager::instance();
}

// The room window asks the data library for web requests through the hub's
// signals, which the data manager's web slots answer.
DataIntActGlobalSignal& hub()
{
    show(); // the manager connects its slots to the hub when it is made
    return *DataIntActGlobalSignal::instance();
}

// The channel manager reaches its requests through its own m_pHttpManager, not through
// show().m_webRequestManager. A row must name the object its post really uses, or the wait would
// watch a request that never runs.
HttpReqAndResManager& channels()
{
    return *QChanelDateManger::instance()->m_pHttpManager;
}

QList<qint64> chnListIds()
{
    // The list is shared with the code that stores replies, so the ids are copied under its mutex
    // and compared after the lock is gone.
    QMutexLocker locker(HttpReqAndRes::replyDataMutex());
    QList<qint64> ids;
    for (const auto& entry : QChanelDateManger::instance()->m_chnList) {
        ids.append(entry->m_nChannelID);
    }
    return ids;
}

QString chnListRemark(qint64 channelId)
{
    QMutexLocker locker(HttpReqAndRes::replyDataMutex());
    for (const auto& entry : QChanelDateManger::instance()->m_chnList) {
        if (entry->m_nChannelID == channelId) {
            return entry->m_strRemark;
        }
    }
    // Tells a channel that is not in the list from one whose remark is empty.
    return QStringLiteral("(none)");
}

// The order of the rows is part of the test, because they run against one service and later rows
// read what earlier ones changed. ShortEdit renames erin to "Erin2", for example, and Managers
// expects that name. A row moved or left out can break others further down.
std::vector<KindCase> kindCases()
{
    std::vector<KindCase> cases;
    // The three helpers turn a pointer to member into a function that finds the request object in
    // one of the managers. The lookup happens when the row runs, so building the table does not
    // create a manager.
    const auto room = [](HttpReqAndRes HttpReqAndResManager::*member) {
        return [member](Context&) -> HttpReqAndRes& { return show().m_webRequestManager.*member; };
    };
    const auto channel = [](HttpReqAndRes HttpReqAndResManager::*member) {
        return [member](Context&) -> HttpReqAndRes& { return channels().*member; };
    };
    const auto update = [](HttpReqAndRes HttpReqAndResManager::*member) {
        return [member](Context&) -> HttpReqAndRes& {
            // The unary * is applied before .*, so the manager pointer is dereferenced first and
            // the member is then picked from the manager.
            return *QUpdateManger::instance()->m_pHttpManager.*member;
        };
    };
    using M = HttpReqAndResManager;

    // ---- profiles -----------------------------------------------------------
    cases.push_back({"OwnProfile", 1, room(&M::m_reqCurUserInfo), [](Context&) { hub().GetCurUserInfo_signle(); },
                     {"UpdateCurUserInfo_signle()"}, [](Context& c) {
                         // These are the values from before EditProfile, so this row has to stay
                         // ahead of it.
                         EXPECT_EQ(c.target.profile.m_strNickName, "Erin");
                         EXPECT_EQ(c.target.profile.m_strUserName, "erin");
                         EXPECT_EQ(c.target.profile.m_nLevel, 15);
                     }});
    cases.push_back({"UserProfile", 2, room(&M::m_reqUserInfo), [](Context&) { hub().GetUserInfo_signle(10003); },
                     {"UpdateUserInfo_signle()"}, [](Context& c) {
                         EXPECT_EQ(c.target.tempInfo.userID, 10003);
                         EXPECT_EQ(c.target.tempInfo.nickName, "主播Carol");
                         EXPECT_EQ(c.target.tempInfo.Lumonum, "880003");
                     }});
    // The recorded name shows a record argument by its type only, so this row proves that the
    // signal came, not which user it carried.
    cases.push_back({"VerifyUser", 3, room(&M::m_reqVerifyUserInfo),
                     [](Context&) { hub().GetVerifyUserInfo_signal(10002); },
                     {"UpdateVerifyUserInfo_signal(USER_INFO)"}, nullptr});
    cases.push_back({"EditProfile", 6, room(&M::m_reqEditUserInfo),
                     [](Context&) {
                         USER_TEMPINFO info;
                         info.userID = kErin;
                         // An ampersand separates the fields of a posted form, so the name comes
                         // back whole in UserCardShowsTheEdit only if it was escaped on the way.
                         info.nickName = QStringLiteral("Erin & 朋友");
                         info.sign = QStringLiteral("值班中");
                         info.sex = 2;
                         info.birthdayValue = 30;
                         info.birthday = QStringLiteral("03-08");
                         info.province = 44;
                         // The city goes out as the number 4403 and is expected back as the name
                         // 深圳 in the next row.
                         info.city = 4403;
                         hub().editUserInfo_signle(info);
                     },
                     {"getEditUserInfoRes_signal(200)", "UpdateLumoModUserInfo_signle()"}, nullptr});
    cases.push_back({"UserCardShowsTheEdit", 12, room(&M::m_reqUserCard),
                     [](Context&) { hub().GetUserCardInfo_signle(kErin); },
                     {"UpdateUserCardInfo_signle()"}, [](Context& c) {
                         // tempInfo was last checked by UserProfile, with carol's data, so erin's
                         // new name here shows that this answer replaced it.
                         EXPECT_EQ(c.target.tempInfo.nickName, "Erin & 朋友");
                         EXPECT_EQ(c.target.tempInfo.sign, "值班中");
                         EXPECT_EQ(c.target.tempInfo.cityName, "深圳");
                         EXPECT_EQ(c.target.tempInfo.birthday, "03-08");
                     }});
    cases.push_back({"ShortEdit", 13, room(&M::m_reqModCurUserInfo),
                     [](Context&) {
                         USER_TEMPINFO info;
                         // The second rename within the table; from here on the service knows erin
                         // as "Erin2".
                         info.nickName = QStringLiteral("Erin2");
                         info.sign = QStringLiteral("s");
                         hub().ModCurUserInfo_signle(info);
                     },
                     {QStringLiteral("sigUpdateUserInfo(%1)").arg(kErin)}, nullptr});
    cases.push_back({"Provinces", 7, room(&M::m_reqProvince), [](Context&) { hub().getProvince_signle(); },
                     {"updateProvince_signle()"}, [](Context& c) {
                         EXPECT_EQ(c.target.provinces.value(33), "浙江");
                         EXPECT_EQ(c.target.provinces.size(), 5); // and 0 for none
                     }});
    cases.push_back({"Cities", 8, room(&M::m_reqCity), [](Context&) { hub().getCity_signle(33); },
                     {"updateCity_signle()"}, [](Context& c) {
                         EXPECT_EQ(c.target.cities.value(3302), "宁波");
                     }});
    cases.push_back({"UploadHead", 11, room(&M::m_reqUploadUserPic),
                     [](Context&) { hub().uploadUserPic_signle(-1, png(200)); },
                     {"updateUploadUserPic_signle(200)", "UpdateLumoModUserInfo_signle()"}, nullptr});
    cases.push_back({"AnchorLevel", 26, room(&M::m_reqAnchorLevel), [](Context&) { hub().GetAncLev_signle(10003); },
                     {"UpdateAncLev_signle()"}, [](Context& c) {
                         EXPECT_EQ(c.target.anchorLevel, 12);
                         EXPECT_EQ(c.target.anchorValue, 12400);
                         EXPECT_EQ(c.target.anchorRemaining, 600);
                     }});
    cases.push_back({"AnchorPicture", 25, room(&M::m_reqAnchorPics), [](Context&) { hub().GetAncPics_signle(10003); },
                     {"UpdateAncPics_signle(10003)"}, [](Context& c) {
                         // A failed ASSERT leaves only this lambda: it keeps first() away from an
                         // empty list, while the loop goes on to the next row.
                         ASSERT_EQ(c.target.userPictures.value(10003).size(), 1);
                         const QString path = c.target.userPictures.value(10003).first();
                         EXPECT_TRUE(path.endsWith("carol.png")) << path.toStdString();
                         // Fetched from the picture host over HTTPS.
                         EXPECT_EQ(QFile(QDir(c.folder).filePath(path)).size(), png().size());
                     }});

    // ---- channels -------------------------------------------------------------
    cases.push_back({"ChannelName", 27, room(&M::m_reqModChannelInfo),
                     [](Context&) {
                         // No signal is awaited here; ChannelInfoShowsTheChanges reads the name
                         // and the remark back. The angle brackets must return unchanged, not as
                         // escaped markup.
                         hub().ModChnInfo_signle(1002, QStringLiteral("午夜电台 2"), 1,
                                              QStringLiteral("<深夜>"));
                     },
                     {}, nullptr});
    cases.push_back({"ChannelSettings", 28, room(&M::m_reqModChannelSet),
                     [](Context&) { hub().ModChnSet_signle(1002); }, {"UpdateModChnSet_signle()"}, nullptr});
    // The check is empty because the new icon 9 is read back by ChannelInfoShowsTheChanges.
    cases.push_back({"ChannelIcon", 29, room(&M::m_reqModChannelHead),
                     [](Context&) { hub().ModChnHead_signle(1002, 9); }, {}, [](Context&) {}});
    // The same request for a room that erin manages but does not own. The refusal arrives as a
    // signal with the room id, whereas the accepted change above awaits none.
    cases.push_back({"ChannelIconRefused", 29, room(&M::m_reqModChannelHead),
                     [](Context&) { hub().ModChnHead_signle(1001, 5); },
                     {"UpdateModChnHead_signle(1001,1)"}, nullptr});
    cases.push_back({"ChannelPhoto", 30, room(&M::m_reqUploadChannelHead),
                     [](Context&) { hub().UploadChnHead_signle(1002, png(300)); },
                     {"UpdateUploadChnHead_signle()"}, nullptr});
    // Reads back in one answer what ChannelName, ChannelIcon and ChannelPhoto changed, so it has
    // to follow them.
    cases.push_back({"ChannelInfoShowsTheChanges", 4, room(&M::m_reqChannelInfo),
                     [](Context&) { hub().GetChnInfo_signle(1002); }, {"UpdateChnInfo_signle()"},
                     [](Context& c) {
                         EXPECT_EQ(c.target.channel.m_nChannelID, 1002u);
                         EXPECT_EQ(c.target.channel.m_strChannelName, "午夜电台 2");
                         EXPECT_EQ(c.target.channel.m_strRemark, "<深夜>");
                         EXPECT_EQ(c.target.channel.m_nIconId, 9);
                         // Only the start is compared, since the rest of the uploaded picture's
                         // name is not known beforehand.
                         EXPECT_TRUE(c.target.channel.m_strPic.startsWith("upload/channel/1002-"));
                     }});
    cases.push_back({"Managers", 5, room(&M::m_reqManagerList),
                     [](Context&) { hub().GetMgrList_signle(1001); }, {"UpdateMgrList_signle()"},
                     [](Context& c) {
                         // The size is asserted before the two entries are read by index.
                         ASSERT_EQ(c.target.managers.size(), 2);
                         EXPECT_EQ(c.target.managers[0].m_nUserID, 10003);
                         EXPECT_EQ(c.target.managers[1].m_strNickName, "Erin2");
                     }});
    // The list is expected to hold 1002 alone, so this row must run before OwnChannels brings in
    // 1001.
    cases.push_back({"AddOwnChannel", 18, channel(&M::m_reqAddChannelInfo),
                     [](Context&) { QChanelDateManger::instance()->Post_addChanlList(1002); },
                     {"UpdateChanlInfo_signle()"},
                     [](Context&) { EXPECT_EQ(chnListIds(), QList<qint64>{1002}); }});
    cases.push_back({"Remark", 15, channel(&M::m_reqChannelRemark),
                     [](Context&) {
                         // The remark is proved by OwnChannels, which finds it on room 1002 in the
                         // list the service sends.
                         QChanelDateManger::instance()->Post_myChanlRemark(0, 1002, 2,
                                                                           QStringLiteral("我的台"));
                     },
                     {}, nullptr});
    cases.push_back({"OwnChannels", 14, channel(&M::m_reqChannelList),
                     [](Context&) { QChanelDateManger::instance()->Post_ChnList(QString::number(kErin)); },
                     {"Signal_ChnList()"}, [](Context&) {
                         // Room 1002 was already added by AddOwnChannel and must still appear just
                         // once. The comparison also fixes the order of the rooms.
                         EXPECT_EQ(chnListIds(), (QList<qint64>{1001, 1002}));
                         EXPECT_EQ(chnListRemark(1002), "我的台");
                     }});
    cases.push_back({"VisitRecords", 16, channel(&M::m_reqRecordList),
                     [](Context&) { QChanelDateManger::instance()->Post_ChnRecord(kErin, 0, 1); },
                     {"UpDataUI_GetVisitRecord_signle()", "Signal_ChanlRecordFromShow()"},
                     [](Context& c) {
                         // The single record matches the room that erin entered before the loop;
                         // without that visit there would be nothing to list.
                         ASSERT_EQ(c.target.visitRecords.size(), 1);
                         EXPECT_EQ(c.target.visitRecords[0].m_nChannelID, 1001u);
                         // Nobody in 1001 has video or sound open: not live.
                         EXPECT_FALSE(c.target.visitRecords[0].m_bChannelFlag1);
                         // The room's picture came from the picture host.
                         EXPECT_EQ(QFile(QDir(c.folder).filePath(c.target.visitRecords[0].m_strPicPath))
                                       .size(),
                                   png().size());
                     }});
    cases.push_back({"RecentChannel", 19, channel(&M::m_reqRecordChannelInfo),
                     [](Context&) { QChanelDateManger::instance()->Post_recentChanlInfo(1001); }, {},
                     nullptr});
    cases.push_back({"Collect", 21, channel(&M::m_reqRecordToCollect),
                     [](Context&) { QChanelDateManger::instance()->Post_RecentToCollectChn(1001, 1, QString()); },
                     {}, nullptr});
    // The room the case before collected comes back in the list, with what
    // the lobby shows of it: its name, picture and icon, and erin's level in it.
    cases.push_back({"Collection", 17, channel(&M::m_reqCollectList),
                     [](Context&) {
                         // Emptied first, so that the check can be met only by what the answer
                         // brings and not by an entry that is already there.
                         QMutexLocker locker(HttpReqAndRes::replyDataMutex());
                         QChanelDateManger::instance()->m_collectMap.clear();
                         // Released before posting, so that the code that stores the answer can
                         // take the same mutex.
                         locker.unlock();
                         QChanelDateManger::instance()->Post_Collection(kErin);
                     },
                     {"Signal_Collection()"}, [](Context&) {
                         // Held to the end of the lambda, because the references below point into
                         // the shared map.
                         QMutexLocker locker(HttpReqAndRes::replyDataMutex());
                         const QMap<qint64, CHANNEL_INFO>& collected =
                             QChanelDateManger::instance()->m_collectMap;
                         ASSERT_EQ(collected.keys(), QList<qint64>{1001});
                         const CHANNEL_INFO& room = collected.first();
                         EXPECT_EQ(room.m_nChannelID, 1001u);
                         EXPECT_EQ(room.m_strChannelName, "星光大厅");
                         EXPECT_EQ(room.m_strPic, "room/1001.png");
                         EXPECT_EQ(room.m_nIconId, 1);
                         EXPECT_EQ(room.m_nVestLevel, 4);
                         EXPECT_EQ(room.m_strRemark, "");
                     }});
    cases.push_back({"CollectedChannel", 20, channel(&M::m_reqCollectChannelInfo),
                     [](Context&) { QChanelDateManger::instance()->Post_collectChanlInfo(1001); },
                     {"Signal_collentChanlInfo(1001)"}, [](Context&) {
                         // value() gives a default record when 1001 is missing, so a lost entry
                         // shows up as an empty name and fails the comparison.
                         QMutexLocker locker(HttpReqAndRes::replyDataMutex());
                         EXPECT_EQ(QChanelDateManger::instance()->m_collectMap.value(1001).m_strChannelName,
                                   "星光大厅");
                     }});

    // ---- lobby --------------------------------------------------------------------
    cases.push_back({"Categories", 23, room(&M::m_reqSubClass), [](Context&) { hub().GetSubClass_signle(); },
                     {"UpdateHallSubCla_signle()"}, [](Context& c) {
                         // Guards the access to the first category below; a shorter list ends the
                         // check here.
                         ASSERT_EQ(c.target.programClasses.size(), 5);
                         const PROGRAM_CLASS_INFO& music = c.target.programClasses[0];
                         EXPECT_EQ(music.m_strName, "音乐");
                         EXPECT_TRUE(music.m_bSelected);
                         EXPECT_EQ(music.m_listSubClass.size(), 3);
                         EXPECT_TRUE(music.m_strUrl.endsWith("/index/roomlist/1"));
                         EXPECT_EQ(QFile(QDir(c.folder).filePath(music.m_strNorPicPath)).size(),
                                   png().size());
                     }});
    cases.push_back({"SearchPage", 24, room(&M::m_reqSearchChannel),
                     [](Context&) { hub().GetSearchChnInfo_signle(QStringLiteral("星光")); },
                     {"UpdateSearchChnInfo_signle()"}, [](Context& c) {
                         // The answer is the address of a page, and only its path is compared, not
                         // the host or what follows.
                         EXPECT_TRUE(c.target.searchUrl.contains("/Indexroom/seekchannel/"))
                             << c.target.searchUrl.toStdString();
                     }});
    cases.push_back({"Search", 34, channel(&M::m_reqSearchInfo),
                     [](Context&) { QChanelDateManger::instance()->Post_Search(1, QStringLiteral("电台")); },
                     {"EnterChanlFromSearch_Signal()"}, [](Context&) {
                         QMutexLocker locker(HttpReqAndRes::replyDataMutex());
                         const auto& found = QChanelDateManger::instance()->m_searchList;
                         // "电台" has to match one room only, and it is found under "午夜电台 2", the
                         // name that ChannelName gave it earlier in the table.
                         ASSERT_EQ(found.size(), 1);
                         EXPECT_EQ(found[0].m_nChannelID, 1002u);
                         EXPECT_EQ(found[0].m_strChannelName, "午夜电台 2");
                     }});
    cases.push_back({"LiveNotices", 35, channel(&M::m_reqLiveNotifyUserList),
                     [](Context&) { QChanelDateManger::instance()->Post_liveNotifyUserList(kErin); }, {},
                     [](Context& c) {
                         // No signal is awaited for this row, so both lists must be filled by the
                         // time the request's run has finished.
                         EXPECT_EQ(c.target.liveNotifyAnchors, QList<qint64>{10003});
                         EXPECT_EQ(c.target.registeredAnchors, QList<qint64>{10003});
                     }});
    cases.push_back({"VideoBackground", 31, room(&M::m_reqVideoBackground),
                     [](Context&) { hub().GetVideoBackPics_signle(1001); },
                     {"UpdateVideoBackPics_signle(VIDEOBACKGROUND)"}, [](Context& c) {
                         EXPECT_EQ(c.target.background.m_strPic1, "activity/stage1.png");
                         // m_strPic1 is the picture's name on the service, while the Path fields
                         // are local files. They are opened as they stand; a relative one would
                         // resolve against the fixture's folder, which is the working directory.
                         for (const QString& path : {c.target.background.m_strPic1Path,
                                                     c.target.background.m_strPic3Path}) {
                             EXPECT_EQ(QFile(path).size(), png().size()) << path.toStdString();
                         }
                     }});

    // ---- reports, group head, updates -----------------------------------------------------
    cases.push_back({"Report", 9, room(&M::m_reqReport),
                     [](Context&) { hub().ReportInfo_signle(1001, 10004, 2, QStringLiteral("刷屏"), 1); },
                     {"UpdateReportInfo_signle(举报信息提交成功，请等待工作人员处理)"}, nullptr});
    cases.push_back({"ReportRecording", 10, room(&M::m_reqReportMusic),
                     [](Context&) { hub().ReportHostInfo_signle(10003, 1001, 10003, kErin, 1, "ABC", 1); },
                     {"UpdateReportInfo_signle(举报信息提交成功，请等待工作人员处理)"}, nullptr});
    cases.push_back({"GroupHead", 22, [](Context& c) -> HttpReqAndRes& { return c.own.m_reqUploadGroupHead; },
                     [](Context& c) {
                         // The group manager's form.
                         c.own.m_reqUploadGroupHead.SetPostData("userid=" + QByteArray::number(kErin)
                                                                + "&logoid=-1&userpic="
                                                                + png().toPercentEncoding());
                         // The form has to be set before this call, which sends it. The picture in
                         // it is percent-encoded, because raw bytes would not survive between the
                         // separators of a form.
                         c.own.m_reqUploadGroupHead.PostRequest();
                     },
                     {}, [](Context& c) {
                         // The 10005 in the path is the userid sent in the form.
                         EXPECT_TRUE(c.target.groupHead.startsWith("upload/group/10005-"))
                             << c.target.groupHead.toStdString();
                     }});
    // Neither a signal nor a check: this row and the next pass when the request has the right
    // kind, goes over HTTPS and gets its reply read.
    cases.push_back({"UpdateCheck", 32, update(&M::m_reqUpdateInfo),
                     [](Context&) { QUpdateManger::instance()->GetUpdateInfo(); }, {}, nullptr});
    cases.push_back({"LogUpload", 33, update(&M::m_reqUploadLog),
                     [](Context&) { QUpdateManger::instance()->upLog(QStringLiteral("a.log"), QStringLiteral("x")); },
                     {}, nullptr});
    return cases;
}

// Points the data library's global settings at a service of the test's own and puts them back
// afterwards. The framework makes a new fixture for each test, so edits made by one test do not
// reach the state the other starts from.
class WebKindsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* picture : {"anchor/carol.png", "activity/stage1.png", "activity/stage2.png",
                                    "activity/stage3.png", "class/music_nor.png", "class/music_sel.png",
                                    "room/1001.png", "room/1002.png"}) {
            // The service is already running here, since its picture root is known only once it
            // has been constructed. The files just have to be in place before a request asks for
            // them.
            writePicture(service.pictureRoot() / picture);
        }
        // From here on relative paths lead into the temporary folder, which also becomes the
        // install folder below.
        m_inFolder.emplace(m_folder.path());
        WebApiSettings::Values values = WebApiSettings::defaults();
        // One web listener serves both the API and the pictures, so the two hosts are the same
        // address.
        values.webApiHost = service.webAddress();
        values.imageHost = service.webAddress();
        values.imageScheme = WebApiSettings::Scheme::Https;
        values.lookupHost = QStringLiteral("127.0.0.1");
        // The name must be one the service prints for a listener; for an unknown name port() gives
        // 0.
        values.lookupPort = service.port(QStringLiteral("lb"));
        values.installFolder = QString::fromStdString(m_folder.str());
        // Settings, authority and reply target are in place before a test body runs, so the first
        // request already uses them.
        WebApiSettings::apply(values);
        WebApiTrust::setCaFile(service.caFile());
        HttpReqAndRes::setReplyTarget(m_target);
        m_target->currentAnchorId = 10003;
        // One recorder watches three sources, so a row can name a signal without saying which
        // object emits it.
        m_signals.watch(DataIntActGlobalSignal::instance());
        m_signals.watch(QImDataGlobalSingle::instance());
        m_signals.watch(GlobalSignal::instance());
    }

    void TearDown() override
    {
        // The target goes first, so that nothing is recorded while the managers are released. They
        // are shared instances and would otherwise carry their lists into the next test. The
        // settings are reset last, when the managers are gone.
        HttpReqAndRes::setReplyTarget(nullptr);
        ShowDataManager::release();
        QChanelDateManger::release();
        QUpdateManger::release();
        WebApiSettings::resetToDefaults();
    }

    // Declared first and so destroyed last: the service outlives the other members of the fixture.
    ServiceChild service;
    testsupport::TempDir m_folder;
    // Must stay below m_folder: members are destroyed in reverse order, so the working directory
    // is left before the folder is removed.
    std::optional<testsupport::ScopedCurrentDir> m_inFolder;
    std::shared_ptr<webtest::RecordingReplyTarget> m_target =
        std::make_shared<webtest::RecordingReplyTarget>();
    webtest::SignalRecorder m_signals;
};

// Runs the table row by row against one service and one login. A request of the wrong kind or
// without a reply ends the test, while a missing signal or a failed check is noted and the next
// row still runs.
TEST_F(WebKindsTest, EveryKindIsAnsweredFromTheServicesState)
{
    // Has to live through the whole loop, because its destructor clears the web session the
    // requests rely on.
    LoggedInUser erin(service, "erin", "erin-pw");
    // Leaves the visit to room 1001 that the VisitRecords row looks for.
    erin.enter(1001);
    HttpReqAndResManager own;
    Context context{*m_target, own, QString::fromStdString(m_folder.str())};

    std::set<int> kinds;
    for (const KindCase& c : kindCases()) {
        SCOPED_TRACE(c.name);
        kinds.insert(c.kind);
        HttpReqAndRes& request = c.request(context);
        // With the wrong object the wait below would watch a request that is not the one posted,
        // so a mismatch stops the test at once.
        ASSERT_EQ(request.requestType(), c.kind);
        EXPECT_EQ(request.requestUrl().scheme(), "https");
        // Attached before the post, so even a request that ends immediately is counted. It is new
        // for each row, so a count of 1 means this row's run, also where two rows share one
        // request object.
        testsupport::ThreadRuns finished(request);
        // Cleared before the post, so a signal left over from an earlier row cannot satisfy this
        // one.
        m_signals.clear();
        c.post(context);
        ASSERT_TRUE(finished.waitFor(1, 20000))
            << "no reply was read";
        for (const QString& name : c.signalNames) {
            // A signal may be seen later than the end of the request's run, so there are up to
            // five seconds for it. Further signals that the row does not name are allowed.
            EXPECT_TRUE(testsupport::qtWaitUntil([&] { return m_signals.signalsSeen().contains(name); }, 5000))
                << name.toStdString() << " not among "
                << m_signals.signalsSeen().join(QLatin1Char(' ')).toStdString();
        }
        // Comes after the signals, when the data they announce has been stored.
        if (c.check) {
            c.check(context);
        }
    }
    // There are 36 rows but 35 kinds, since kind 29 has two rows and the set counts it once.
    EXPECT_EQ(kinds.size(), 35u);
}

// Shows that the client refuses the service's certificate when it knows no authority for it: the
// handshake fails, and no answer reaches the library.
TEST_F(WebKindsTest, WithoutTheAuthorityInTheSettingsNothingIsSent)
{
    // The login goes through the access port, not the web port, so it works without the authority.
    // With a valid session in place, the failure below can only come from the missing trust.
    LoggedInUser erin(service, "erin", "erin-pw");
    // Undoes what SetUp has set, and must do so before the first web request.
    WebApiTrust::setCaFile(QString());
    ASSERT_TRUE(WebApiTrust::authorities().isEmpty());

    hub().GetCurUserInfo_signle();
    const QString log = QDir(QString::fromStdString(m_folder.str())).filePath("log/httpUploadError.txt");
    ASSERT_TRUE(testsupport::qtWaitUntil(
        [&] {
            // Opened anew on each try, because the log may not exist yet or may still be growing.
            QFile file(log);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains("SslHandshakeFailedError");
        },
        20000));
    // These two checks mean something only after the wait: the logged handshake error shows that
    // the request was tried and has failed, so a signal or call is not merely late.
    EXPECT_FALSE(m_signals.signalsSeen().contains("UpdateCurUserInfo_signle()"));
    EXPECT_TRUE(m_target->calls().isEmpty());
}

} // namespace
