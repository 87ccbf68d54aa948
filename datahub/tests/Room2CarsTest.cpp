// The car catalogue: read from the answer and from change notices, with the
// car and brand pictures fetched from the image host into the install
// folder's "skin/gift/" under safe names.

#include "Room2TestSupport.h"
#include "WebApiSettings.h"
#include "testsupport/TempDir.h"
#include "testsupport/qt/HttpTestServer.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>

using roomtest::RoomFixture;

namespace {

const QByteArray kPicture("PNG-BYTES");
// 40 characters: a folder of 8 and a file name of 32.
const char kCarPath[] = "upload/c0123456789abcdef0123456789abc.png";

// Serves pictures from a local HTTP server and uses a temporary directory as install folder. A
// test hands a JSON catalogue to answer(), which takes the callback route into the manager, then
// compares cars(), the files on disk, the server's request list and the signals in hub().
class Room2CarsTest : public RoomFixture
{
protected:
    Room2CarsTest()
    {
        // The server is started before it is set as the picture host. The path constant has no
        // leading slash, so one is added for the request path.
        EXPECT_TRUE(m_images.start());
        roomtest::usePictureHost(m_images, QString::fromStdString(m_install.str()));
        m_images.setResponse(QByteArray("/") + kCarPath, testsupport::HttpResponse::file(kPicture));
        m_images.setResponse("/brand/b.png", testsupport::HttpResponse::file(kPicture));
    }
    // The settings are static and outlive the fixture. Without the reset a later test could still
    // be pointed at this server, which is gone once m_images is destroyed.
    ~Room2CarsTest() override { WebApiSettings::resetToDefaults(); }

    QString pictureFolder() const
    {
        return QString::fromStdString(m_install.str()) + QStringLiteral("/skin/gift/");
    }

    // The response borrows the caller's string, which has to stay alive until deliver returns.
    void answer(const std::string& json, int error = 0)
    {
        GetCarConfigResponse_s response{};
        response.json = json.c_str();
        deliver([&](IKoraCallBackNotify& n) { n.OnGetCarConfig(response, 1, error, ""); });
    }

    QMap<int, CARCONFIG> cars() { return manager().carConfigs(); }

    // Members are destroyed in reverse order, so the server goes before the folder is removed.
    testsupport::TempDir m_install;
    testsupport::HttpTestServer m_images;
};

TEST_F(Room2CarsTest, TheCatalogueIsReadAndItsPicturesFetched)
{
    // The id comes once as the number 3 and once as the text "3". Both mean key 3, so the later
    // entry replaces the earlier one. An id of 0 is treated like a missing one.
    answer(std::string(R"({"carconfig":[)") +
           R"({"id":3,"carname":"old","carimg":"x.png","brandimg":"","type":1},)" +
           R"({"id":0,"carname":"skipped"},{"carname":"no id"},)" +
           R"({"id":"3","carname":"跑车","brandimg":"brand/b.png","carimg":")" + kCarPath +
           R"(","description":"fast","lmoney":100,"lticket":"20","type":"2"}]})");
    const QMap<int, CARCONFIG> catalogue = cars();
    ASSERT_EQ(catalogue.keys(), QList<int>{3}) << "entries without an id are skipped";
    const CARCONFIG& car = catalogue.value(3);
    EXPECT_EQ(car.m_strCarName, QStringLiteral("跑车")) << "the second entry of an id wins";
    EXPECT_EQ(car.m_strLmoney, QStringLiteral("100")) << "a number read as text";
    EXPECT_EQ(car.m_strLticket, QStringLiteral("20"));
    EXPECT_EQ(car.m_nType, 2) << "a number in a string";
    EXPECT_EQ(car.m_strDescription, QStringLiteral("fast"));
    EXPECT_EQ(car.m_strCarImgPath,
              pictureFolder() + QStringLiteral("c0123456789abcdef0123456789abc.png"))
        << "the last 32 characters: the download's own file name";
    EXPECT_EQ(car.m_strBrandImgPath, pictureFolder() + QStringLiteral("b.png"));
    // The file is opened without waiting, so the test relies on the downloads being finished when
    // answer() returns.
    QFile file(car.m_strCarImgPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kPicture);
    // One signal covers the whole catalogue, however many entries it has.
    EXPECT_EQ(hub().count("UpDataUI_GetCarConfig_signle"), 1);
}

TEST_F(Room2CarsTest, APictureOnDiskIsNotFetchedAgain)
{
    const std::string catalogue =
        std::string(R"({"carconfig":[{"id":5,"carimg":")") + kCarPath + R"("}]})";
    answer(catalogue);
    const int fetched = m_images.requests(QByteArray("/") + kCarPath).size();
    // Guards the comparison below, which would also hold if nothing had ever been fetched (0 ==
    // 0).
    EXPECT_GT(fetched, 0);
    answer(catalogue);
    EXPECT_EQ(m_images.requests(QByteArray("/") + kCarPath).size(), fetched);
    EXPECT_EQ(hub().count("UpDataUI_GetCarConfig_signle"), 2);
}

TEST_F(Room2CarsTest, NamesFromTheServerStayInsideThePictureFolder)
{
    m_images.setResponse("/evil.png", testsupport::HttpResponse::file(kPicture));
    // Joined unchanged to skin/gift/, "../../evil.png" would climb two folders and land in the
    // install folder itself. The last check looks there. The name ".." leaves no file name at all,
    // so the path stays empty.
    answer(R"({"carconfig":[{"id":6,"carimg":"../../evil.png","brandimg":".."}]})");
    const CARCONFIG car = cars().value(6);
    EXPECT_EQ(car.m_strCarImgPath, pictureFolder() + QStringLiteral("evil.png"));
    EXPECT_TRUE(car.m_strBrandImgPath.isEmpty()) << "no safe name: nothing fetched or named";
    EXPECT_FALSE(
        QFile::exists(QString::fromStdString(m_install.str()) + QStringLiteral("/evil.png")));
}

TEST_F(Room2CarsTest, ErrorsAndTextsThatAreNoCatalogue)
{
    // The catalogue itself is well formed, so it is the error code alone that keeps it out.
    answer(R"({"carconfig":[{"id":7}]})", -1);
    EXPECT_TRUE(cars().isEmpty());
    EXPECT_EQ(hub().count("UpDataUI_GetCarConfig_signle"), 0) << "an error emits nothing";
    answer("alert(1)");
    // Valid JSON, but carconfig is an object where an array is expected, so its entry is not read.
    answer(R"({"carconfig":{"id":7}})");
    EXPECT_TRUE(cars().isEmpty());
    EXPECT_EQ(hub().count("UpDataUI_GetCarConfig_signle"), 2) << "still told";
}

TEST_F(Room2CarsTest, AChangeNoticeIsReadLikeTheAnswer)
{
    const std::string text = R"({"carconfig":[{"id":8,"carname":"new"}]}GARBAGE)";
    UpdateCarConfigNotify_s notice{};
    notice.json = text.c_str();
    // Leaves out the 7 letters of GARBAGE. A reader that ran on to the terminating NUL instead of
    // using the length would get malformed JSON and no car 8.
    notice.json_length = static_cast<std::uint32_t>(text.size() - 7);
    deliver([&](IKoraCallBackNotify& n) { n.OnNotifyUpdateCarConfig(notice, 0, ""); });
    EXPECT_EQ(cars().value(8).m_strCarName, QStringLiteral("new"));
    EXPECT_EQ(hub().count("UpDataUI_GetCarConfig_signle"), 1);
}

} // namespace
