// The gift catalogue: gifts, groups and effects from the catalogue text, and
// their pictures fetched from a loopback image host into the room's picture
// folder, named by the same safe rule where they are written and looked up,
// and fetched while the room callback worker holds no lock.

#include "HttpReqAndRes.h"
#include "RoomTestSupport.h"
#include "WebApiSettings.h"
#include "show/ShowDataManagerLocks.h"
#include "testsupport/TempDir.h"
#include "testsupport/qt/HttpTestServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <gtest/gtest.h>

#include <string>

using roomtest::RoomFixture;
using testsupport::HttpRequestRecord;
using testsupport::HttpResponse;

namespace {

using roomtest::kOk;

// Runs catalogue answers through the room's callback worker and checks the parsed gifts, the files
// written and the number of downloads. A test first registers pictures on the local server, then
// sends the JSON and waits for the worker to go idle before it reads results. The server answers
// on the test's own thread while the worker waits for it, which lets two tests probe from inside a
// request which locks are free. Each test has its own temporary install folder, but the picture
// host is a global setting that the fixture puts back at the end.
class RoomAnswersGiftsTest : public RoomFixture
{
protected:
    // EXPECT is used because GoogleTest's fatal ASSERT macros cannot be used in a constructor. The
    // server has to be running before its address is handed to the picture settings.
    RoomAnswersGiftsTest()
    {
        EXPECT_TRUE(m_server.start());
        roomtest::usePictureHost(m_server, QString::fromStdString(m_install.str()));
        m_folder = QString::fromStdString(m_install.str()) + QStringLiteral("/skin/gift/");
    }
    // The settings are global and outlive the fixture. Without the reset, later tests in the same
    // process would still point at this server after it is gone.
    ~RoomAnswersGiftsTest() override { WebApiSettings::resetToDefaults(); }

    // Takes the name without a leading slash and adds it here; a name may contain folders, which
    // become part of the request path.
    void serve(const QByteArray& name, const QByteArray& content)
    {
        m_server.setResponse("/" + name, HttpResponse::file(content));
    }

    // Sends one catalogue and returns once the worker has finished with it. The response points
    // into json, so waiting here also keeps that text alive while it is used. A timeout leaves
    // only this helper, not the calling test, because ASSERT merely returns from the current
    // function.
    void answer(const std::string& json, int error = 0)
    {
        GetGiftResponse_s res{};
        res.json = json.c_str();
        res.json_length = static_cast<std::uint32_t>(json.size());
        // Up to 5 s per picture: the room's download thread fetches them
        // while this thread serves them.
        fire([&](IKoraCallBackNotify& n) { n.OnGetGift(res, 1, error, kOk); });
        ASSERT_TRUE(waitForWorkerIdle(20000));
    }

    // Copies the map under its lock, so callers can go through the result after the lock is
    // released.
    QMap<int, GIFT_INFO> catalogue()
    {
        QMutexLocker locker(&ShowDataManagerLocks::giftMap(manager()));
        return manager().m_giftMap;
    }

    // Picture transfers of a path (a download also asks for the size first).
    int fetches(const QByteArray& path) const { return m_server.getCount(path); }

    // A file that is missing or cannot be opened gives an empty array, the same as an empty file.
    // Comparisons therefore use content that is not empty.
    QByteArray fileContent(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Declared before the server, so it is destroyed after it: the server stops first and the
    // folder is removed last.
    testsupport::TempDir m_install;
    testsupport::HttpTestServer m_server;
    // Ends with a slash, so a file name can be appended directly.
    QString m_folder;
};

// The group and effect fields are strings that themselves contain a JSON array, hence the escaped
// quotes. Groups and effects are listed in descending id order, so a sorted result cannot come
// from the input order. Gifts 102 and 103 share one picture, and 103 has its id as a number.
const char kCatalogue[] = R"({
  "globalgifteffect": [
    {"id": "8", "effectnum": "10", "effectname": "ten"},
    {"id": "7", "effectnum": "1", "effectname": "one"}
  ],
  "globalgiftgroup": [
    {"id": "2", "counts": "10", "name": "ten", "desc": "x10"},
    {"id": "1", "counts": "1", "name": "one", "desc": "x1"},
    {"id": "0", "counts": "0", "name": "zero", "desc": ""}
  ],
  "globalgiftconf": [
    {"id": "101", "pid": "p1", "lmoney": "9.5", "lticket": "3", "lmetacs": "4",
     "pic": "rose.png", "pic_gif": "rose.gif", "stype": "2", "name": "玫瑰", "desc": "red",
     "mpicgif": "rose-big.gif", "selectpic": "rose-on.png",
     "group": "[\"2\",\"1\",\"5\",\"1\"]", "effect": "[\"8\",\"7\"]"},
    {"id": "102", "pic": "star.png", "group": "[]"},
    {"id": 103, "pic": "star.png"}
  ]
})";

TEST_F(RoomAnswersGiftsTest, CatalogueWithItsPicturesOnDisk)
{
    for (const char* name : {"rose.png", "rose.gif", "rose-big.gif", "rose-on.png", "star.png"}) {
        serve(name, QByteArray("picture ") + name);
    }
    answer(kCatalogue);

    const QMap<int, GIFT_INFO> gifts = catalogue();
    ASSERT_EQ(gifts.keys(), (QList<int>{0, 101, 102})) << "an id given as a number reads as 0";
    const GIFT_INFO rose = gifts.value(101);
    EXPECT_EQ(rose.m_strPid, QStringLiteral("p1"));
    EXPECT_EQ(rose.m_strLmoney, QStringLiteral("9.5"));
    EXPECT_EQ(rose.m_strLticket, QStringLiteral("3"));
    EXPECT_EQ(rose.m_nLmetacs, 4);
    EXPECT_EQ(rose.m_nStype, 2);
    EXPECT_EQ(rose.m_strName, QStringLiteral("玫瑰"));
    EXPECT_EQ(rose.m_strPicPath, m_folder + QStringLiteral("rose.png"));
    EXPECT_EQ(rose.m_strPicGifPath, m_folder + QStringLiteral("rose.gif"));
    EXPECT_EQ(rose.m_strMpicgifPath, m_folder + QStringLiteral("rose-big.gif"));
    EXPECT_EQ(rose.m_strSelectpicPath, m_folder + QStringLiteral("rose-on.png"));
    EXPECT_EQ(fileContent(rose.m_strPicPath), QByteArray("picture rose.png"));
    EXPECT_EQ(fileContent(rose.m_strSelectpicPath), QByteArray("picture rose-on.png"));

    // Groups by id, unknown ids skipped, repeated ids kept; effects by id.
    std::vector<int> groups;
    for (const GIFT_GROUP& group : rose.m_listGroup) {
        groups.push_back(group.m_nId);
    }
    // The list "2", "1", "5", "1" loses 5, which has no group entry, and is then ordered by id,
    // giving 1, 1, 2.
    EXPECT_EQ(groups, (std::vector<int>{1, 1, 2}));
    ASSERT_EQ(rose.m_listEffect.size(), 2);
    EXPECT_EQ(rose.m_listEffect.at(0).m_nId, 7);
    // The effects were listed as 8 then 7; after ordering, position 1 holds effect 8, whose number
    // is 10.
    EXPECT_EQ(rose.m_listEffect.at(1).m_nEffectNum, 10);
    ASSERT_EQ(gifts.value(102).m_listGroup.size(), 1) << "an empty list reads as id 0";
    EXPECT_EQ(gifts.value(102).m_listGroup.at(0).m_strName, QStringLiteral("zero"));

    EXPECT_EQ(hub().count("UpDataUI_GetGift_signle"), 1);
    EXPECT_EQ(manager().GetGiftPath(101), m_folder + QStringLiteral("rose.png"));
    EXPECT_EQ(fetches("/star.png"), 1) << "the second gift found the picture on disk";
    EXPECT_EQ(logMessages(QStringLiteral("GetGiftjson.txt")).size(), 1);
}

// The second answer is processed in full and announced again, so the signal count is 2. Only the
// download is skipped, because the file from the first answer is already there.
TEST_F(RoomAnswersGiftsTest, PicturesOnDiskAreNotFetchedAgain)
{
    serve("star.png", "star");
    const std::string json = R"({"globalgiftconf":[{"id":"1","pic":"star.png"}]})";
    answer(json);
    answer(json);
    EXPECT_EQ(fetches("/star.png"), 1);
    EXPECT_EQ(hub().count("UpDataUI_GetGift_signle"), 2);
}

// Only the last part of a picture path becomes the local file name: "sub/dir/deep.png" is
// requested under its full path but stored as deep.png. The name ".." leaves nothing usable, so
// that gift gets an empty path. Listing the install folder confirms that nothing was written
// beside skin.
TEST_F(RoomAnswersGiftsTest, PictureNamesFromTheServerStayInsideTheFolder)
{
    const QByteArray longName = "0123456789012345678901234567890123456789.png"; // 44 characters
    serve(longName, "long");
    serve("sub/dir/deep.png", "deep");
    const std::string json =
        std::string(R"({"globalgiftconf":[)") + R"({"id":"1","pic":")" + longName.toStdString() +
        R"("},)" + R"({"id":"2","pic":"sub/dir/deep.png"},)" + R"({"id":"3","pic":".."}]})";
    answer(json);
    const QMap<int, GIFT_INFO> gifts = catalogue();
    // The name a download writes is the name a reader looks up.
    EXPECT_EQ(gifts.value(1).m_strPicPath, m_folder + QString::fromLatin1(longName));
    EXPECT_EQ(fileContent(gifts.value(1).m_strPicPath), QByteArray("long"));
    EXPECT_EQ(gifts.value(2).m_strPicPath, m_folder + QStringLiteral("deep.png"));
    EXPECT_EQ(fileContent(gifts.value(2).m_strPicPath), QByteArray("deep"));
    EXPECT_TRUE(gifts.value(3).m_strPicPath.isEmpty()) << "no safe name, nothing fetched";
    EXPECT_FALSE(QFileInfo::exists(m_folder + QStringLiteral("sub")));
    EXPECT_EQ(QDir(QString::fromStdString(m_install.str()))
                  .entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("skin")});

    // Found on disk the next time, so never fetched twice.
    answer(json);
    EXPECT_EQ(fetches("/" + longName), 1);
    EXPECT_EQ(fetches("/sub/dir/deep.png"), 1);
}

TEST_F(RoomAnswersGiftsTest, DownloadsRunWhileNoLockOfTheUserInterfaceIsHeld)
{
    {
        GIFT_INFO old;
        old.m_nGiftId = 5;
        old.m_strPicPath = QStringLiteral("old.png");
        QMutexLocker locker(&ShowDataManagerLocks::giftMap(manager()));
        manager().m_giftMap.insert(5, old);
    }
    QStringList busy;
    QString seenDuringDownload;
    // Starts at -1 so that a handler that never ran cannot be mistaken for a count of 0.
    int announcedDuringDownload = -1;
    m_server.setHandler("/slow.png", [&](const HttpRequestRecord& request) {
        // Only the transfer itself is sampled; the size query that comes before it would otherwise
        // run the probes too.
        if (request.method == "GET") {
            // Runs on this (the user interface's) thread while the worker
            // waits for the picture.
            struct Lock
            {
                const char* name;
                QMutex* mutex;
            };
            const Lock locks[] = {{"gift map", &ShowDataManagerLocks::giftMap(manager())},
                                  {"gift queue", &manager().m_giftMutex},
                                  {"online users", &manager().m_onlineUserMutex},
                                  {"room records", &ShowDataManagerLocks::roomRecord(manager())},
                                  {"microphone", &manager().m_micUserMutex},
                                  {"web replies", HttpReqAndRes::replyDataMutex()}};
            for (const Lock& lock : locks) {
                // A blocking lock could hang here: the worker would hold the mutex while waiting
                // for the picture that this thread has yet to send. Each mutex obtained is
                // released at once, before GetGiftPath is called below.
                if (lock.mutex->tryLock()) {
                    lock.mutex->unlock();
                } else {
                    busy.append(QString::fromLatin1(lock.name));
                }
            }
            seenDuringDownload = manager().GetGiftPath(6);
            announcedDuringDownload = hub().count("UpDataUI_GetGift_signle");
        }
        return HttpResponse::file("slow picture");
    });
    answer(R"({"globalgiftconf":[{"id":"6","pic":"slow.png"}]})");
    ASSERT_EQ(fetches("/slow.png"), 1);
    EXPECT_TRUE(busy.isEmpty()) << busy.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(seenDuringDownload, m_folder + QStringLiteral("slow.png"))
        << "the new catalogue is read whole while its picture downloads";
    EXPECT_EQ(announcedDuringDownload, 0) << "the gift area is told once the picture is there";
    EXPECT_TRUE(manager().GetGiftPath(5).isEmpty()) << "the old one is gone whole";
    EXPECT_EQ(manager().GetGiftPath(6), m_folder + QStringLiteral("slow.png"));
    EXPECT_EQ(hub().count("UpDataUI_GetGift_signle"), 1);
}

TEST_F(RoomAnswersGiftsTest, AnswersThatAreNotTaken)
{
    {
        GIFT_INFO old;
        old.m_nGiftId = 5;
        QMutexLocker locker(&ShowDataManagerLocks::giftMap(manager()));
        manager().m_giftMap.insert(5, old);
    }
    // The stored gift 5 must survive this call, which shows that the error flag is checked before
    // the old catalogue is cleared.
    answer(R"({"globalgiftconf":[{"id":"1"}]})", -1);
    EXPECT_EQ(catalogue().keys(), QList<int>{5}) << "an error flag changes nothing";

    // A section of the wrong type empties the catalogue without an announcement, whether it is the
    // gift list or, in the next call, the group list. Leaving the group list out altogether is
    // accepted, as other tests here do.
    answer(R"({"globalgiftconf":{"id":"1"}})");
    EXPECT_TRUE(catalogue().isEmpty());
    answer(R"({"globalgiftgroup":"no array","globalgiftconf":[{"id":"1"}]})");
    EXPECT_TRUE(catalogue().isEmpty());
    EXPECT_EQ(hub().count("UpDataUI_GetGift_signle"), 0);

    // Text that does not parse also leaves the catalogue empty, but this time the signal is sent,
    // which accounts for the single count.
    answer("not json");
    EXPECT_TRUE(catalogue().isEmpty());
    EXPECT_EQ(hub().count("UpDataUI_GetGift_signle"), 1);
}

// The map is keyed by gift id, so the second entry replaces the first and one gift remains.
TEST_F(RoomAnswersGiftsTest, SameGiftTwiceKeepsTheLaterOne)
{
    answer(R"({"globalgiftconf":[{"id":"1","name":"first"},{"id":"1","name":"second"}]})");
    ASSERT_EQ(catalogue().size(), 1);
    EXPECT_EQ(catalogue().value(1).m_strName, QStringLiteral("second"));
}

TEST_F(RoomAnswersGiftsTest, CarPicturesFollowTheSameRuleWithoutHoldingTheCarLock)
{
    // Starts as false, so the test also fails if the picture is never requested.
    bool carLockFree = false;
    m_server.setHandler("/cars/2020/benz.png", [&](const HttpRequestRecord& request) {
        if (request.method == "GET") {
            QMutex& carLock = ShowDataManagerLocks::carConfig(manager());
            // Runs on the test's thread while the worker waits for the picture, so tryLock fails
            // if the worker still holds the car lock.
            carLockFree = carLock.tryLock();
            if (carLockFree) {
                carLock.unlock();
            }
        }
        return HttpResponse::file("benz");
    });
    serve("benz-brand.png", "brand");
    const std::string json =
        R"({"carconfig":[{"id":3,"carname":"奔驰","carimg":"cars/2020/benz.png","brandimg":"benz-brand.png","type":1}]})";
    GetCarConfigResponse_s res{};
    res.json = json.c_str();
    // Goes through its own callback instead of answer(), so the wait for the worker is repeated
    // here. json and res stay alive in this scope until it ends.
    fire([&](IKoraCallBackNotify& n) { n.OnGetCarConfig(res, 1, 0, kOk); });
    ASSERT_TRUE(waitForWorkerIdle(20000));

    EXPECT_TRUE(carLockFree) << "the car catalogue's lock is not held while a picture is fetched";
    const CARCONFIG car = manager().carConfigs().value(3);
    // The folders cars/2020 appear only in the request; the local name is the last part, as with
    // gifts.
    EXPECT_EQ(car.m_strCarImgPath, m_folder + QStringLiteral("benz.png"));
    EXPECT_EQ(fileContent(car.m_strCarImgPath), QByteArray("benz"));
    EXPECT_EQ(fileContent(car.m_strBrandImgPath), QByteArray("brand"));
    EXPECT_FALSE(QFileInfo::exists(m_folder + QStringLiteral("cars")));
}

} // namespace
