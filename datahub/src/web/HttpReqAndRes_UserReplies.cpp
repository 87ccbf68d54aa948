// Replies about users: the signed-in user's profile, any user's profile,
// the short profile of a verification, profile edits, head pictures and the
// province and city tables.

#include "DataIntActGlobalSignal.h"
#include "GlobalSignal.h"
#include "HttpReqAndRes.h"
#include "JsonReading.h"
#include "WebReplySupport.h"
#include "WebSession.h"

#include <QDate>
#include <QDebug>

using namespace datahub::web::detail;

namespace {

// readText turns a JSON null into this text, so a null field and a field holding the word "null"
// cannot be told apart from here on.
const QString kNull = QStringLiteral("null");

QString withoutNull(const QString& text)
{
    return text == kNull ? QString() : text;
}

// An id-to-name table from a top-level array of {"id", "name"}, ending with
// 0 -> empty name; empty when the reply is no array.
QMap<int, QString> idNameTable(const QString& text)
{
    QMap<int, QString> table;
    const QJsonValue root = parseReply(text);
    if (!root.isArray()) {
        // Returned without the 0 entry, so an unreadable reply gives a truly empty table, while an
        // empty array gives a table with that one entry.
        return table;
    }
    for (const QJsonValue& entry : root.toArray()) {
        // For a repeated id the last name wins, as insert replaces the earlier one. An id that is
        // no integer lands on key 0.
        table.insert(readInt(member(entry, "id")), readText(member(entry, "name")));
    }
    // Has to come after the loop: it also overwrites any name that an entry left under key 0, so
    // that 0 maps to an empty name.
    table.insert(0, QString());
    return table;
}

} // namespace

// Fills a fresh profile and hands it to the target. The result code is not consulted: if "result"
// is missing, the texts are empty and the numbers 0.
void HttpReqAndRes::AnalyseCurUserInfoRes(QString text)
{
    const QJsonValue result = member(parseReply(text), "result");
    USER_INFO profile;
    profile.m_strNickName = readText(member(result, "nickName"));
    profile.m_strUserName = readText(member(result, "userName"));
    profile.m_strSign = withoutNull(readText(member(result, "sign")));
    profile.m_strSmallLogo = readText(member(result, "smalllogo"));
    profile.m_strLogo = readText(member(result, "logo"));
    profile.m_strBigLogo = readText(member(result, "biglogo"));
    profile.m_nLevel = readInt(member(result, "level"));
    profile.m_strOpenBuss = readText(member(result, "openbuss"));
    // toInt32 differs from the readInt used for the level: a JSON true gives 1 and "1.0" gives 1,
    // where readInt would return 0 for both.
    profile.m_nSex = toInt32(member(result, "sex"));
    qDebug() << "current user logo:" << profile.m_strLogo;
    storeInTarget([&](WebReplyTarget& target) { target.storeCurrentUserProfile(profile); });
}

// Reads a full user profile into one structure, cleans a few texts of "null" and hands it to the
// target. A missing field gives an empty text or 0 without stopping the rest.
void HttpReqAndRes::AnalyseGetUserInfoRes(QString text)
{
    const QJsonValue result = member(parseReply(text), "result");
    const auto field = [&result](const char* key) { return member(result, key); };

    USER_TEMPINFO info;
    info.userID = readInt64(field("userID"));
    info.email = readText(field("email"));
    info.nickName = readText(field("nickName"));
    info.userName = readText(field("userName"));
    info.sex = readInt(field("sex"));
    info.smalllogo = readText(field("smalllogo"));
    info.logo = readText(field("logo"));
    info.biglogo = readText(field("biglogo"));
    info.telephone = readText(field("telephone"));
    info.qq = readText(field("qq"));
    info.sign = readText(field("sign"));
    // The birthday is "year-month-day": the age from the year, the month and
    // day kept as text. An unknown year gives age 0 rather than the current
    // year.
    const QString birthday = readText(field("birthday"));
    const int year = decimalInt(birthday.left(4));
    // Only the years are compared, not the month and day: "1990-05-17" gives 34 throughout 2024. A
    // text whose first four characters are no number gives year 0 and so age 0.
    info.birthdayValue = (birthday == kNull || year == 0) ? 0 : QDate::currentDate().year() - year;
    // Takes "05-17" from "1990-05-17". A birthday of "null" is shorter than five characters, so it
    // comes through whole and is emptied by withoutNull below.
    info.birthday = birthday.right(5);
    info.constellation = readInt(field("constellation"));
    info.zodiac = readInt(field("zodiac"));
    info.emotion = readText(field("emotion"));
    info.province = readInt(field("province"));
    info.city = readInt(field("city"));
    info.provinceName = readText(field("provinceName"));
    info.cityName = readText(field("cityName"));
    info.address = readText(field("address"));
    info.education = readText(field("education"));
    info.profession = readText(field("profession"));
    info.industry = readText(field("industry"));
    info.preferred = readText(field("preferred"));
    info.income = readInt(field("income"));
    info.explain = readText(field("explain"));
    info.level = readInt(field("level"));
    info.exp = readInt(field("exp"));
    info.lackexp = readInt(field("lackexp"));
    info.openbuss = readText(field("openbuss"));
    info.Lumonum = readText(field("Lumonum"));

    // Only these five texts are cleaned; other texts, such as the address or the profession, keep
    // "null" if the server sent a null. The birthday has to be cleaned after it was cut above.
    info.sign = withoutNull(info.sign);
    info.telephone = withoutNull(info.telephone);
    info.qq = withoutNull(info.qq);
    info.birthday = withoutNull(info.birthday);
    info.explain = withoutNull(info.explain);

    storeInTarget([&](WebReplyTarget& target) { target.storeUserTempInfo(info); });
    HttpDownLoadMgr::instance()->PrintLog(
        QStringLiteral("获取当前用户的信息响应性别为：%1").arg(info.sex),
        QStringLiteral("httpreqandres"), QString::number(__LINE__), QStringLiteral("./log"),
        QStringLiteral("curuserinfo.txt"));
}

// The short profile travels only as the signal's argument; nothing is stored in the target. The
// sign is passed on as read, so a null arrives as the text "null".
void HttpReqAndRes::AnalyseVerifyUserInfoRes(QString text)
{
    const QJsonValue result = member(parseReply(text), "result");
    USER_INFO user;
    user.m_nUserID = readInt64(member(result, "userID"));
    user.m_strNickName = readText(member(result, "nickName"));
    user.m_strSign = readText(member(result, "sign"));
    user.m_strLogo = readText(member(result, "logo"));
    user.m_nLevel = readInt(member(result, "level"));
    // A public number is an id: kept whole in 64 bits.
    user.m_nLumonum = readInt64(member(result, "Lumonum"));
    DataIntActGlobalSignal::instance()->UpdateVerifyUserInfo(user);
}

void HttpReqAndRes::AnalyseEditUserInfoRes(QString text)
{
    const int code = readInt(member(parseReply(text), "resultcode"));
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    // The code is passed on whatever it is, and an unreadable reply gives 0. Listeners thus learn
    // of failures too, and on success they get the result before the update signal.
    hub->getEditUserInfoRes(code);
    if (code == 200) {
        hub->UpdateLumoModUserInfo();
    }
}

// Follows the same pattern as AnalyseEditUserInfoRes: first the code for every outcome, then the
// update signal on 200 only.
void HttpReqAndRes::AnalyseUploadUserPicRes(QString text)
{
    const int code = readInt(member(parseReply(text), "resultcode"));
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    hub->updateUploadUserPicRes(code);
    if (code == 200) {
        hub->UpdateLumoModUserInfo();
    }
}

// Ignores the reply text and asks for the user's data to be updated, whatever the outcome. The id
// is the session's at the time the reply is handled, not at the time of the request.
void HttpReqAndRes::AnalyseEditUserInfoRes2(QString /*text*/)
{
    GlobalSignal::instance()->updateUserInfo(static_cast<quint64>(WebSession::userId()));
}

void HttpReqAndRes::AnalyseProvinceInfoRes(QString text)
{
    const QMap<int, QString> provinces = idNameTable(text);
    // An unreadable reply hands over an empty table, without even the 0 entry.
    storeInTarget([&](WebReplyTarget& target) { target.storeProvinces(provinces); });
}

void HttpReqAndRes::AnalyseCityInfoRes(QString text)
{
    const QMap<int, QString> cities = idNameTable(text);
    storeInTarget([&](WebReplyTarget& target) { target.storeCities(cities); });
}
