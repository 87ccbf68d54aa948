// The data library's own reply target: replies land in the user manager, the
// room data manager and the group manager, only in managers that exist, and
// only in the fields each reply owns.

#include "WebTestSupport.h"

#include "HttpReqAndResTestAccess.h"
#include "QGroupManger.h"
#include "QImDataGlobalSingle.h"
#include "QUserManger.h"
#include "ShowDataManager.h"

#include "testsupport/qt/QtWait.h"

namespace {

using webtest::WebApiFixture;

// Feeds canned reply texts into a request object and checks what ends up in the process-wide
// managers. read() parses on a separate thread and returns once the object is idle, so the checks
// after it see settled data. Each test chooses which managers exist by calling instance() before
// its first read, and TearDown releases all three. Several tests seed fields that a reply does not
// carry, to show that storing a reply leaves them alone.
class WebReplyStoreTest : public WebApiFixture
{
protected:
    void SetUp() override
    {
        WebApiFixture::SetUp();
        // This comes after the base SetUp, so the null target is the one in force when a test
        // starts.
        HttpReqAndRes::setReplyTarget(nullptr); // the library's own store
    }

    void TearDown() override
    {
        // The managers outlive a single test unless released, and
        // ManagersThatDoNotExistAreNotCreated needs them gone whichever test ran before it.
        ShowDataManager::release();
        QGroupManger::release();
        QUserManger::release();
        WebApiFixture::TearDown();
    }

    // Reads a reply as the object of a kind does, on a thread of its own so
    // that this thread can serve picture downloads meanwhile.
    void read(int kind, const QString& text)
    {
        HttpReqAndRes request;
        request.SetReqUrl(static_cast<HTTPREQUEST_TYPE>(kind));
        // The lambda borrows request and text from this frame, so the thread has to be finished
        // before read() returns.
        QThread* reader = QThread::create([&] { request.UpdataData(text); });
        reader->start();
        // What waits for pictures is stored on the object's download thread.
        ASSERT_TRUE(testsupport::qtWaitUntil(
            [&] { return reader->isFinished() && HttpReqAndResTestAccess::picturesIdle(request); },
            10000));
        // The thread has no parent to delete it, and Qt aborts when a running QThread is
        // destroyed, hence the isFinished() condition above.
        delete reader;
    }
};

TEST_F(WebReplyStoreTest, UserRepliesFillTheUserManager)
{
    QUserManger* users = QUserManger::instance();
    // Neither the ID nor m_strExtra3 is in the reply below. Replacing the whole record instead of
    // single fields would lose the 5 and the token.
    users->m_userInfo.m_nUserID = 5;
    users->m_userInfo.m_strExtra3 = QStringLiteral("kept token");
    read(HTTP_GET_CUR_USER_INFO, R"({"result":{"nickName":"N","userName":"U","sign":"S","smalllogo":"s",
        "logo":"l","biglogo":"b","level":3,"openbuss":"o","sex":1}})");
    EXPECT_EQ(users->m_userInfo.m_strNickName, "N");
    EXPECT_EQ(users->m_userInfo.m_strBigLogo, "b");
    EXPECT_EQ(users->m_userInfo.m_nLevel, 3);
    EXPECT_EQ(users->m_userInfo.m_nSex, 1);
    EXPECT_EQ(users->m_userInfo.m_nUserID, 5); // not the reply's
    EXPECT_EQ(users->m_userInfo.m_strExtra3, "kept token");

    read(HTTP_GET_USER_CARD, R"({"result":{"userID":9,"nickName":"Card"}})");
    // One card reply is checked in two records, the nickname in m_tempInfo and the ID in
    // m_tempInfo2.
    EXPECT_EQ(users->m_tempInfo.nickName, "Card");
    EXPECT_EQ(users->m_tempInfo2.userID, 9);
    read(HTTP_GET_PROVINCE, R"([{"id":1,"name":"P"}])");
    read(HTTP_GET_CITY, R"([{"id":2,"name":"C"}])");
    // Both maps gain a blank entry under key 0 that the reply does not contain, so a reply with
    // one province gives two entries.
    EXPECT_EQ(users->m_provinceMap, (QMap<int, QString>{{0, QString()}, {1, "P"}}));
    EXPECT_EQ(users->m_cityMap, (QMap<int, QString>{{0, QString()}, {2, "C"}}));
}

TEST_F(WebReplyStoreTest, RoomRepliesFillTheRoomDataManager)
{
    ShowDataManager* show = ShowDataManager::instance();
    show->m_curChannelInfo.m_nOnline = 77;
    show->m_curAnchorInfo.m_Anchor_id = 42;
    SHOW_USER_INFO inMap;
    inMap.m_nUserID = 42;
    // User 42 is only in the map and user 43 only in the list, so the two picture replies below
    // test one container each.
    show->m_userInfoMap.insert(42, inMap);
    SHOW_USER_INFO inList;
    inList.m_nUserID = 43;
    show->m_ChannelUserList.append(inList);
    m_http.setResponse("/a/p42.png", testsupport::HttpResponse::file("p42"));
    m_http.setResponse("/p43.png", testsupport::HttpResponse::file("p43"));

    read(HTTP_GET_CHANNEL_INFO, R"({"resultcode":200,"result":{"channelid":8,"title":"T","iconid":2}})");
    EXPECT_EQ(show->m_curChannelInfo.m_nChannelID, 8u);
    EXPECT_EQ(show->m_curChannelInfo.m_strChannelName, "T");
    EXPECT_EQ(show->m_curChannelInfo.m_nOnline, 77); // not the reply's
    read(HTTP_GET_MANAGER_LIST, R"({"resultcode":200,"result":[{"userid":1,"nickName":"M"}]})");
    ASSERT_EQ(show->m_mgrList.size(), 1);
    EXPECT_EQ(show->m_mgrList[0].m_strNickName, "M");
    read(HTTP_GET_ANCHOR_LEVEL, R"({"resultcode":200,"result":{"userid":42,"level":5,"accumulatedvalue":6,"remaindervalue":7}})");
    EXPECT_EQ(show->m_curAnchorInfo.m_nAnchorValue2, 5);
    EXPECT_EQ(show->m_curAnchorInfo.m_nAnchorValue4, 7);
    read(HTTP_GET_ANCHOR_PICS, R"({"resultcode":200,"result":{"userid":42,"img":"a/p42.png"}})");
    // The same picture is read twice on purpose: the list checked below must still hold a single
    // path.
    read(HTTP_GET_ANCHOR_PICS, R"({"resultcode":200,"result":{"userid":42,"img":"a/p42.png"}})");
    read(HTTP_GET_ANCHOR_PICS, R"({"resultcode":200,"result":{"userid":43,"img":"p43.png"}})");
    // Only the last part of the reply's path survives locally: a/p42.png becomes
    // ./skin/image/p42.png.
    EXPECT_EQ(show->m_userInfoMap.value(42).m_listRoomTexts, QList<QString>{"./skin/image/p42.png"});
    EXPECT_EQ(show->m_ChannelUserList[0].m_listRoomTexts, QList<QString>{"./skin/image/p43.png"});
    read(HTTP_GET_VIDEO_BACKGROUND, R"({"rs":{"issta":1,"stime":"s"}})");
    EXPECT_EQ(show->m_videoBackground.m_strStime, "s");
    read(HTTP_RECORD_LIST, R"({"resultcode":200,"action":1,"result":[{"roomiD":"3","pic":null}]})");
    ASSERT_EQ(show->m_recordChannelList.size(), 1);
    EXPECT_EQ(show->m_recordChannelList[0].m_nChannelID, 3u);
    read(HTTP_GET_SUB_CLASS, R"([{"name":"c"}])");
    ASSERT_EQ(show->m_programClassList.size(), 1);
    // A null reply text still stores a search address. No search keys were set here, so it ends
    // right after keys/.
    read(HTTP_SEARCH_CHANNEL, QString());
    EXPECT_TRUE(show->m_strSearchUrl.endsWith("/Indexroom/seekchannel/device/6/version/1/keys/"));
    read(HTTP_LIVE_NOTIFY_USER_LIST, R"({"data":[{"anchorid":101}]})");
    EXPECT_EQ(show->m_liveNotifyAnchorList, QList<qint64>{101});
}

TEST_F(WebReplyStoreTest, GroupHeadGoesToTheGroupManager)
{
    // The manager has to exist before the read, because a reply for a missing manager is dropped.
    QGroupManger::instance();
    webtest::SignalRecorder recorder;
    recorder.watch(QImDataGlobalSingle::instance());
    read(HTTP_UPLOAD_GROUP_HEAD, R"({"rs":{"s":"small.png"}})");
    // The signal may arrive after read() has returned, so the test waits for it before comparing.
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return !recorder.signalsSeen().isEmpty(); }));
    EXPECT_EQ(recorder.signalsSeen(), QStringList{"Signal_uploadGroupHead(small.png)"});
}

TEST_F(WebReplyStoreTest, ManagersThatDoNotExistAreNotCreated)
{
    read(HTTP_GET_CUR_USER_INFO, R"({"result":{"nickName":"N"}})");
    read(HTTP_GET_CHANNEL_INFO, R"({"resultcode":200,"result":{"channelid":8}})");
    read(HTTP_UPLOAD_GROUP_HEAD, R"({"rs":{"s":"x"}})");
    read(HTTP_LIVE_NOTIFY_USER_LIST, R"({"data":[{"anchorid":101}]})");
    // isInstance() only asks. Calling instance() here could create the very manager whose absence
    // is being checked.
    EXPECT_FALSE(QUserManger::isInstance());
    EXPECT_FALSE(ShowDataManager::isInstance());
    EXPECT_FALSE(QGroupManger::isInstance());
}

} // namespace
