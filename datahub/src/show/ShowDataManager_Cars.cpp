// The car catalogue: asking for it, reading it and its changes, and keeping
// the car and brand pictures on disk.
//
// The catalogue is a JSON object whose "carconfig" array lists the cars. Its
// pictures are fetched into the install folder's "skin/gift/" under the
// download's own safe file name (room1::detail::roomPicturePath), so that a
// name from the server never reaches outside that folder. The catalogue is
// kept at once; its missing pictures are downloaded off the callback worker
// (no lock held) and the car park is told when they have arrived or failed.

#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "ShowDataManager.h"
#include "managers/PictureDownloads.h"
#include "managers/TopicLog.h"
#include "show/ShowCallbackRoutes.h"
#include "show/ShowCallbackTypes.h"
#include "show/room1/PictureFiles.h"
#include "show/room1/RoomRequests.h"
#include "web/JsonReading.h"

#include <QMutexLocker>

#include <cstring>

namespace {

const showcallback::RouteRegistration kCarsRoutes{
    showcallback::route<63, &ShowDataManager::RecvMsg_NotifyCarConfig>(),
    showcallback::route<64, &ShowDataManager::RecvMsg_NotifyUpdateCarConfig>(),
};

namespace json = datahub::web::detail;

constexpr int kKeyCarConfig = 37;

} // namespace

void ShowDataManager::_SendMsg_GetCarConfigRequest()
{
    GetCarConfigRequest_s request{};
    request.uid = static_cast<quint64>(currentUserId());
    room1::detail::sendRoomRequest(kKeyCarConfig, QStringLiteral("获取豪车配置请求失败"),
                                   [&](DataManager& dm) { return dm.Send_GetCarConfig(request); });
}

void ShowDataManager::RecvMsg_NotifyCarConfig(GetCarConfigResponse_s res, int, int err_no,
                                              const char*)
{
    // Data only: nothing in the text is run.
    const QJsonValue catalogue =
        json::parseReply(res.json ? QString::fromUtf8(res.json) : QString());
    if (err_no != 0) {
        return;
    }
    const QString folder = room1::detail::roomPictureFolder();
    datahub::detail::PictureBatch missing;
    for (const QJsonValue& entry : json::elements(json::member(catalogue, "carconfig"))) {
        CARCONFIG car;
        car.m_nCarId = json::readInt(json::member(entry, "id"));
        if (car.m_nCarId == 0) {
            continue;
        }
        car.m_strCarName = json::readText(json::member(entry, "carname"));
        car.m_strBrandImg = json::readText(json::member(entry, "brandimg"));
        car.m_strCarImg = json::readText(json::member(entry, "carimg"));
        car.m_strDescription = json::readText(json::member(entry, "description"));
        car.m_strLmoney = json::readText(json::member(entry, "lmoney"));
        car.m_strLticket = json::readText(json::member(entry, "lticket"));
        car.m_nType = json::readInt(json::member(entry, "type"));
        // A picture that cannot be fetched leaves its file missing; the next
        // catalogue tries again.
        car.m_strCarImgPath = room1::detail::roomPicturePath(car.m_strCarImg, folder, missing);
        car.m_strBrandImgPath = room1::detail::roomPicturePath(car.m_strBrandImg, folder, missing);
        QMutexLocker locker(&m_carConfigMutex);
        m_carConfigMap.insert(car.m_nCarId, car); // cars no longer listed stay
    }
    m_pictureDownloads->fetch(std::move(missing),
                              [] { DataIntActGlobalSignal::instance()->UpDataUI_GetCarConfig(); });
}

bool ShowDataManager::picturesIdle() const
{
    return m_pictureDownloads->isIdle();
}

void ShowDataManager::RecvMsg_NotifyUpdateCarConfig(UpdateCarConfigNotify_s res, int err_no,
                                                    const char* err_msg)
{
    // Read exactly like an answer to the request, from a text of its own.
    const std::size_t length = res.json ? strnlen(res.json, res.json_length) : 0;
    const QByteArray text(res.json ? res.json : "", static_cast<int>(length));
    GetCarConfigResponse_s catalogue{};
    catalogue.json = text.constData(); // NUL-terminated
    RecvMsg_NotifyCarConfig(catalogue, 1, err_no, err_msg);
}
