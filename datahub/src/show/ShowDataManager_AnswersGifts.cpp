// The room's gift catalogue: gifts, their groups (tabs) and effects (combo
// counts), with their pictures fetched into the room's picture folder.

#include "DataIntActGlobalSignal.h"
#include "ShowDataManager.h"
#include "managers/TopicLog.h"
#include "show/ShowCallbackRoutes.h"
#include "show/room1/PictureFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace {

const showcallback::RouteRegistration kGiftRoutes{
    showcallback::route<36, &ShowDataManager::RecvMsg_GetGift>(),
};

// Every value of the catalogue is a JSON string; any other value reads as
// empty text.
QString textOf(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// A number field: a decimal text; 0 when it is none.
int numberOf(const QJsonObject& object, const char* key)
{
    bool ok = false;
    const int number = textOf(object, key).toInt(&ok, 10);
    return ok ? number : 0;
}

// A list text: ids, each in double quotes, separated by commas, between
// brackets ("[\"2\",\"1\"]"). An empty part reads as id 0.
QList<int> listIds(const QString& text)
{
    QList<int> ids;
    const QStringList parts =
        text.mid(1, text.size() - 2).split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (const QString& part : parts) {
        bool ok = false;
        const int id = part.mid(1, part.size() - 2).toInt(&ok, 10);
        ids.append(ok ? id : 0);
    }
    return ids;
}

struct CatalogueParts
{
    QMap<int, GIFT_EFFECT> effects;
    QMap<int, GIFT_GROUP> groups;
};

// False when a member is present but is no array: the answer is not taken.
bool readParts(const QJsonObject& root, CatalogueParts& parts)
{
    if (root.contains(QLatin1String("globalgifteffect"))) {
        const QJsonValue value = root.value(QLatin1String("globalgifteffect"));
        if (!value.isArray()) {
            return false;
        }
        for (const QJsonValue& element : value.toArray()) {
            const QJsonObject object = element.toObject();
            GIFT_EFFECT effect;
            effect.m_nId = numberOf(object, "id");
            effect.m_nEffectNum = numberOf(object, "effectnum");
            effect.m_strEffectName = textOf(object, "effectname");
            parts.effects.insert(effect.m_nId, effect);
        }
    }
    if (root.contains(QLatin1String("globalgiftgroup"))) {
        const QJsonValue value = root.value(QLatin1String("globalgiftgroup"));
        if (!value.isArray()) {
            return false;
        }
        for (const QJsonValue& element : value.toArray()) {
            const QJsonObject object = element.toObject();
            GIFT_GROUP group;
            group.m_nId = numberOf(object, "id");
            group.m_nCounts = numberOf(object, "counts");
            group.m_strName = textOf(object, "name");
            group.m_strDesc = textOf(object, "desc");
            parts.groups.insert(group.m_nId, group);
        }
    }
    return true;
}

GIFT_INFO readGift(const QJsonObject& object, const CatalogueParts& parts, const QString& folder,
                   datahub::detail::PictureBatch& missing)
{
    namespace room = room1::detail;
    GIFT_INFO gift;
    gift.m_nGiftId = numberOf(object, "id");
    gift.m_strPid = textOf(object, "pid");
    gift.m_strLmoney = textOf(object, "lmoney");
    gift.m_strLticket = textOf(object, "lticket");
    gift.m_nLmetacs = numberOf(object, "lmetacs");
    gift.m_strPic = textOf(object, "pic");
    gift.m_strPicPath = room::roomPicturePath(gift.m_strPic, folder, missing);
    gift.m_strPicGif = textOf(object, "pic_gif");
    gift.m_strPicGifPath = room::roomPicturePath(gift.m_strPicGif, folder, missing);
    gift.m_nStype = numberOf(object, "stype");
    gift.m_strName = textOf(object, "name");
    gift.m_strDesc = textOf(object, "desc");
    gift.m_strMpicgif = textOf(object, "mpicgif");
    gift.m_strMpicgifPath = room::roomPicturePath(gift.m_strMpicgif, folder, missing);
    gift.m_strSelectpic = textOf(object, "selectpic");
    gift.m_strSelectpicPath = room::roomPicturePath(gift.m_strSelectpic, folder, missing);
    if (object.contains(QLatin1String("group"))) {
        for (int id : listIds(textOf(object, "group"))) {
            const auto it = parts.groups.constFind(id);
            if (it != parts.groups.constEnd()) {
                gift.m_listGroup.append(*it);
            }
        }
        std::stable_sort(
            gift.m_listGroup.begin(), gift.m_listGroup.end(),
            [](const GIFT_GROUP& a, const GIFT_GROUP& b) { return a.m_nId < b.m_nId; });
    }
    if (object.contains(QLatin1String("effect"))) {
        for (int id : listIds(textOf(object, "effect"))) {
            const auto it = parts.effects.constFind(id);
            if (it != parts.effects.constEnd()) {
                gift.m_listEffect.append(*it);
            }
        }
        std::stable_sort(
            gift.m_listEffect.begin(), gift.m_listEffect.end(),
            [](const GIFT_EFFECT& a, const GIFT_EFFECT& b) { return a.m_nId < b.m_nId; });
    }
    return gift;
}

} // namespace

void ShowDataManager::RecvMsg_GetGift(GetGiftResponse_s res, int err_no, const char*)
{
    if (err_no != 0) {
        return;
    }
    const QByteArray text =
        res.json ? QByteArray(res.json, static_cast<int>(qstrnlen(res.json, res.json_length)))
                 : QByteArray();
    KORA_TOPIC_LOG(QStringLiteral("GetGiftjson.txt"),
                   QStringLiteral("礼物json为：%1==============").arg(QString::fromUtf8(text)));

    // The catalogue is built aside and replaced whole: readers see the old
    // catalogue or the new one, never a part. It holds the pictures' paths at
    // once; the pictures not on disk yet are downloaded off this worker, and
    // the gift area is told when they have arrived (or failed).
    QMap<int, GIFT_INFO> catalogue;
    datahub::detail::PictureBatch missing;
    const auto publish = [this, &catalogue] {
        QMutexLocker locker(&m_giftMapMutex);
        m_giftMap = std::move(catalogue);
    };
    const QJsonObject root = QJsonDocument::fromJson(text).object();
    CatalogueParts parts;
    if (!readParts(root, parts)) {
        publish();
        return;
    }
    if (root.contains(QLatin1String("globalgiftconf"))) {
        const QJsonValue gifts = root.value(QLatin1String("globalgiftconf"));
        if (!gifts.isArray()) {
            publish();
            return;
        }
        const QString folder = room1::detail::roomPictureFolder();
        for (const QJsonValue& element : gifts.toArray()) {
            const GIFT_INFO gift = readGift(element.toObject(), parts, folder, missing);
            catalogue.insert(gift.m_nGiftId, gift);
        }
    }
    publish();
    m_pictureDownloads->fetch(std::move(missing),
                              [] { DataIntActGlobalSignal::instance()->UpDataUI_GetGift(); });
}
