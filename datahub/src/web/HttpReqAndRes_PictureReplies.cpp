// Replies about anchors and room pictures: the anchor's level, an anchor's
// picture and the room's video background pictures.

#include "DataIntActGlobalSignal.h"
#include "HttpReqAndRes.h"
#include "JsonReading.h"
#include "WebApiSettings.h"
#include "WebReplySupport.h"

using namespace datahub::web::detail;

// Passes an anchor's level figures to the target. No signal is sent from here, and for any code
// other than 200 nothing is stored.
void HttpReqAndRes::AnalyseGetAncLevelRes(QString text)
{
    const QJsonValue root = parseReply(text);
    const int code = toInt32(member(root, "resultcode"));
    if (code == 200) {
        const QJsonValue result = member(root, "result");
        // Read with toInteger because an id may need more than 32 bits; toInt32 would wrap
        // 4294967297 to 1.
        const qint64 userId = toInteger(member(result, "userid"));
        const qint64 level = toInt32(member(result, "level"));
        const qint64 value = toInt32(member(result, "accumulatedvalue"));
        const qint64 remaining = toInt32(member(result, "remaindervalue"));
        storeInTarget([&](WebReplyTarget& target) {
            target.storeAnchorLevel(userId, level, value, remaining);
        });
    } else if (code == 100) {
        readText(member(root, "errormsg"));
    }
}

// Fetches one anchor's picture, then stores its local path and announces the anchor. With a code
// other than 200 it ends early, and neither step happens.
void HttpReqAndRes::AnalyseGetAncPicsRes(QString text)
{
    const QJsonValue root = parseReply(text);
    const int code = toInt32(member(root, "resultcode"));
    if (code != 200) {
        if (code == 100) {
            readText(member(root, "errormsg"));
        }
        return;
    }
    const QJsonValue result = member(root, "result");
    const qint64 userId = toInteger(member(result, "userid"));
    const QString image = readText(member(result, "img"));
    // The whole path is fetched; the local file takes the safe base name.
    // Stored and announced once the picture is on disk (or has failed).
    datahub::detail::PictureBatch pictures;
    // The local path is known before the download starts, so the follow-up can carry it by value
    // along with the id.
    const QString localPath =
        queuePicture(WebApiSettings::imageUrl(image), imageFolder(), pictures);
    m_pictures->fetch(std::move(pictures), [userId, localPath] {
        // An empty path is not stored, so it cannot replace an earlier picture. The signal below
        // is sent all the same, so listeners hear about the anchor in either case.
        if (!localPath.isEmpty()) {
            storeInTarget(
                [&](WebReplyTarget& target) { target.storeUserPicture(userId, localPath); });
        }
        DataIntActGlobalSignal::instance()->UpdateAncPics(userId);
    });
}

void HttpReqAndRes::AnalyseVideoBackground(QString text)
{
    const QJsonValue rs = member(parseReply(text), "rs");
    // Zero covers a missing field and any text that is no integer; a JSON true reads as "true" and
    // therefore ends here too.
    if (readInt(member(rs, "issta")) == 0) {
        return;
    }
    VIDEOBACKGROUND background;
    background.m_strPic1 = readText(member(rs, "pic1"));
    background.m_strPic2 = readText(member(rs, "pic2"));
    background.m_strPic3 = readText(member(rs, "pic3"));
    background.m_strStime = readText(member(rs, "stime"));
    background.m_strEtime = readText(member(rs, "etime"));

    // These pictures go into the skin folder below the installation, not into imageFolder() like
    // the anchor's picture above.
    const QString folder = WebApiSettings::installFolder() + QStringLiteral("/skin/gift/");
    datahub::detail::PictureBatch pictures;
    // All three pictures share one batch, so there is one follow-up and one signal for the whole
    // set rather than one per picture.
    background.m_strPic1Path =
        queuePicture(WebApiSettings::imageUrl(background.m_strPic1), folder, pictures);
    background.m_strPic2Path =
        queuePicture(WebApiSettings::imageUrl(background.m_strPic2), folder, pictures);
    background.m_strPic3Path =
        queuePicture(WebApiSettings::imageUrl(background.m_strPic3), folder, pictures);

    // The room's background panel shows the files as soon as it is told.
    m_pictures->fetch(std::move(pictures), [background] {
        // The target gets the data before the signal goes out. Listeners also receive the same
        // structure as an argument, local paths included.
        storeInTarget([&](WebReplyTarget& target) { target.storeVideoBackground(background); });
        DataIntActGlobalSignal::instance()->UpdateVideoBackPics(background);
    });
}
