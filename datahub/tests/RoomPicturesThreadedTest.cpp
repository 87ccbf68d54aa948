// Gift and car pictures are downloaded off the room callback worker: room
// notifications keep flowing while a picture host stalls, the catalogue's
// paths are readable at once, its announcement follows its pictures, and
// releasing the room data manager aborts a stalled picture.

#include "DataManager.h"
#include "RoomTestSupport.h"
#include "WebApiSettings.h"
#include "testsupport/TempDir.h"
#include "testsupport/qt/HttpTestServer.h"
#include "testsupport/qt/QtWait.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <string>

using roomtest::RoomFixture;
using testsupport::HttpRequestRecord;
using testsupport::HttpResponse;

namespace {

constexpr quint64 kShouter = 4242;

// The two catalogues whose pictures the room fetches.
struct CatalogueCase
{
    const char* name;
    const char* announcement; // the hub signal that tells the widgets
    bool gifts;               // the gift catalogue, else the car catalogue
    const char* json;         // naming one picture (%1) on the image host
    // The catalogue's path of that picture, read through the manager.
    QString (*pathOf)(ShowDataManager& manager);
};

const CatalogueCase kCatalogues[] = {
    {"gifts", "UpDataUI_GetGift_signle", true, R"({"globalgiftconf":[{"id":"6","pic":"%1"}]})",
     [](ShowDataManager& manager) { return manager.GetGiftPath(6); }},
    {"cars", "UpDataUI_GetCarConfig_signle", false, R"({"carconfig":[{"id":3,"carimg":"%1"}]})",
     [](ShowDataManager& manager) { return manager.carConfigs().value(3).m_strCarImgPath; }},
};

class RoomPicturesFixture : public RoomFixture
{
protected:
    RoomPicturesFixture()
    {
        EXPECT_TRUE(m_images.start());
        roomtest::usePictureHost(m_images, QString::fromStdString(m_install.str()));
    }
    ~RoomPicturesFixture() override { WebApiSettings::resetToDefaults(); }

    void fireCatalogue(const std::string& json, bool gifts)
    {
        if (gifts) {
            GetGiftResponse_s res{};
            res.json = json.c_str();
            res.json_length = static_cast<std::uint32_t>(json.size());
            fire([&](IKoraCallBackNotify& n) { n.OnGetGift(res, 1, 0, roomtest::kOk); });
        } else {
            GetCarConfigResponse_s res{};
            res.json = json.c_str();
            fire([&](IKoraCallBackNotify& n) { n.OnGetCarConfig(res, 1, 0, roomtest::kOk); });
        }
    }

    // Fires a catalogue naming one picture.
    void fireCatalogueNaming(const CatalogueCase& c, const QByteArray& picture)
    {
        fireCatalogue(QString::fromLatin1(c.json).arg(QLatin1String(picture)).toStdString(),
                      c.gifts);
    }

    // A room notification after the catalogue: a trumpet shout.
    void fireShout()
    {
        ShoutTrumpetNotify_s notice{};
        notice.uid = kShouter;
        notice.channel_id = kChannelId;
        fire([&](IKoraCallBackNotify& n) { n.OnNotifyShoutTrumpet(notice, 0, ""); });
    }
    bool shoutSeen() { return hub().count("sigUpDataUI_NotifyShoutTrumpet") == 1; }

    int gets(const QByteArray& path) const { return m_images.getCount(path); }

    void stall(const QByteArray& path) { m_images.setResponse(path, HttpResponse::stalledFile()); }

    QString pictureFolder() const
    {
        return QString::fromStdString(m_install.str()) + QStringLiteral("/skin/gift/");
    }

    testsupport::TempDir m_install;
    testsupport::HttpTestServer m_images;
};

class RoomPicturesThreadedTest : public RoomPicturesFixture,
                                 public ::testing::WithParamInterface<int>
{
protected:
    static const CatalogueCase& catalogue() { return kCatalogues[GetParam()]; }
};

TEST_P(RoomPicturesThreadedTest, NotificationsAreHandledWhileACataloguePictureStalls)
{
    const CatalogueCase& c = catalogue();
    const QByteArray picture = "stalled.png";
    stall("/" + picture);
    fireCatalogueNaming(c, picture);
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return gets("/" + picture) == 1; }, 10000));

    fireShout();
    // The worker would otherwise wait for the picture up to its 30 s time-out.
    EXPECT_TRUE(testsupport::qtWaitUntil([&] { return shoutSeen(); }, 3000))
        << "a room notification waited behind a picture download";
    EXPECT_EQ(c.pathOf(manager()), pictureFolder() + QString::fromLatin1(picture))
        << "the catalogue is readable while its picture downloads";
    EXPECT_EQ(hub().count(c.announcement), 0) << "announced before its picture";
}

TEST_P(RoomPicturesThreadedTest, TheCatalogueIsAnnouncedWhenItsPictureArrives)
{
    const CatalogueCase& c = catalogue();
    const QByteArray picture = "late.png";
    HttpResponse late = HttpResponse::file("late picture");
    late.delayMs = 500;
    m_images.setHandler("/" + picture, [late](const HttpRequestRecord& request) {
        return request.method == "GET" ? late : HttpResponse::file(late.body);
    });
    fireCatalogueNaming(c, picture);
    fireShout();
    ASSERT_TRUE(hub().waitFor(c.announcement, 1, 10000));
    EXPECT_TRUE(shoutSeen());
    EXPECT_EQ(hub().namesAmong({"sigUpDataUI_NotifyShoutTrumpet", c.announcement}),
              (std::vector<QByteArray>{"sigUpDataUI_NotifyShoutTrumpet", c.announcement}))
        << "the notification is handled before the picture has come";
    QFile file(c.pathOf(manager()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the picture is there when announced";
    EXPECT_EQ(file.readAll(), late.body);
    ASSERT_TRUE(waitForWorkerIdle());
    EXPECT_EQ(hub().count(c.announcement), 1);

    // On disk now: the next catalogue is announced at once, with no fetch.
    fireCatalogueNaming(c, picture);
    ASSERT_TRUE(waitForWorkerIdle());
    EXPECT_EQ(hub().count(c.announcement), 2);
    EXPECT_EQ(gets("/" + picture), 1);
}

INSTANTIATE_TEST_SUITE_P(Catalogues, RoomPicturesThreadedTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kCatalogues[info.param].name);
                         });

using RoomPicturesReleaseThreadedTest = RoomPicturesFixture;

TEST_F(RoomPicturesReleaseThreadedTest, ReleasingTheRoomManagerAbortsAStalledPicture)
{
    stall("/gift-stalled.png");
    fireCatalogue(R"({"globalgiftconf":[{"id":"6","pic":"gift-stalled.png"}]})", true);
    ASSERT_TRUE(testsupport::qtWaitUntil([&] { return gets("/gift-stalled.png") == 1; }, 10000));

    // The shut-down order: the network object first, then the room manager.
    DataManager::release();
    QElapsedTimer timer;
    timer.start();
    ShowDataManager::release();
    EXPECT_LT(timer.elapsed(), 2000) << "release waited for the picture";
    EXPECT_EQ(hub().count("UpDataUI_GetGift_signle"), 0) << "announced after the release";
    EXPECT_FALSE(QFile::exists(pictureFolder() + QStringLiteral("gift-stalled.png")));
}

} // namespace
