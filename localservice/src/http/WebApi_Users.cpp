// The web API's user kinds: profiles, their edits and head pictures, the
// province and city lists, and the anchors' levels and pictures.

#include "http/WebApi.h"
#include "http/WebReplies.h"
#include "rooms/RoomProfiles.h"
#include "util/Utf8Text.h"

#include <json/json.h>

#include <regex>

namespace kora::localservice {
namespace {

using namespace webreply;

// Longest texts a profile keeps, in bytes.
constexpr std::size_t kMaxNickBytes = 64;
constexpr std::size_t kMaxSignBytes = 256;
constexpr std::size_t kMaxExplainBytes = 1024;
// An anchor climbs one level per this much accumulated value.
constexpr std::uint32_t kAnchorValuePerLevel = 1000;

// A text field of an edit: nothing when absent, an error when too long.
bool readEditText(const FormFields& form, const char* key, std::size_t maxBytes, bool mayBeEmpty,
                  std::optional<std::string>& target)
{
    const std::optional<std::string> value = text(form, key);
    if (!value) {
        return true;
    }
    if (!isAcceptableText(*value, maxBytes, mayBeEmpty)) {
        return false;
    }
    target = value;
    return true;
}

bool readEditNumber(const FormFields& form, const char* key, std::int64_t max,
                    std::optional<std::uint32_t>& target)
{
    if (!text(form, key)) {
        return true;
    }
    const std::optional<std::int64_t> value = signedNumber(form, key);
    if (!value || *value < 0 || *value > max) {
        return false;
    }
    target = static_cast<std::uint32_t>(*value);
    return true;
}

} // namespace

Json::Value WebApi::userInfo(const WebRequest& request)
{
    // The room asks with a form field, the friends' list with a JSON object
    // {"userid":...} behind the session fields.
    std::uint64_t userId = number(request.form, "userid");
    if (userId == 0) {
        if (const std::optional<Json::Value> object = objectAfterForm(request.body)) {
            const Json::Value& id = (*object)["userid"];
            userId = id.isUInt64() ? id.asUInt64() : 0;
        }
    }
    const SeedUser* user = m_state.seed().user(userId);
    if (!user) {
        return notFound("user");
    }
    const ProfileEdit edit = m_store.profile(user->id);
    const std::uint32_t provinceId = edit.provinceId.value_or(user->provinceId);
    const std::uint32_t cityId = edit.cityId.value_or(user->cityId);
    const SeedProvince* province = m_state.seed().province(provinceId);
    const SeedCity* city = m_state.seed().city(cityId);
    const std::string logo = edit.logo.value_or(user->avatar);
    const std::string birthday = edit.birthday.value_or(user->birthday);

    Json::Value reply = ok();
    Json::Value& result = reply["result"] = Json::Value(Json::objectValue);
    result["userID"] = Json::UInt64(user->id);
    result["userName"] = user->login;
    result["Lumonum"] = std::to_string(user->lumoid);
    result["nickName"] = edit.nickName.value_or(user->nickName);
    result["sign"] = edit.sign.value_or(user->sign);
    result["email"] = user->email;
    result["sex"] = edit.sex.value_or(user->sex);
    result["smalllogo"] = logo;
    result["logo"] = logo;
    result["biglogo"] = logo;
    result["telephone"] = "";
    result["qq"] = "";
    result["birthday"] = birthday.empty() ? Json::Value() : Json::Value(birthday);
    result["constellation"] = edit.constellation.value_or(0);
    result["zodiac"] = edit.zodiac.value_or(0);
    result["emotion"] = "";
    result["province"] = provinceId;
    result["city"] = cityId;
    result["provinceName"] = province ? province->name : std::string();
    result["cityName"] = city ? city->name : user->city;
    result["address"] = "";
    result["education"] = "";
    result["profession"] = "";
    result["industry"] = "";
    result["preferred"] = "";
    result["income"] = 0;
    result["explain"] = edit.explain.value_or(user->sign);
    result["level"] = user->level;
    result["exp"] = 0;
    result["lackexp"] = 0;
    result["openbuss"] = "";
    return reply;
}

Json::Value WebApi::editUserInfo(const WebRequest& request)
{
    // Only the signed-in user's own profile can be changed.
    if (number(request.form, "userID") != request.userId) {
        return status(403, "not your profile");
    }
    ProfileEdit edit = m_store.profile(request.userId);
    const FormFields& form = request.form;
    bool valid = readEditText(form, "nickName", kMaxNickBytes, false, edit.nickName)
                 && readEditText(form, "sign", kMaxSignBytes, true, edit.sign)
                 && readEditText(form, "explain", kMaxExplainBytes, true, edit.explain)
                 && readEditNumber(form, "sex", 2, edit.sex)
                 && readEditNumber(form, "constellation", 12, edit.constellation)
                 && readEditNumber(form, "zodiac", 12, edit.zodiac)
                 && readEditNumber(form, "province", 0xffffffffLL, edit.provinceId)
                 && readEditNumber(form, "city", 0xffffffffLL, edit.cityId);
    if (const std::optional<std::string> birthday = text(form, "birthday")) {
        static const std::regex kDate("[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}");
        valid = valid && std::regex_match(*birthday, kDate);
        edit.birthday = birthday;
    }
    // A province and a city must exist, and the city must lie in the province.
    const std::uint32_t provinceId = edit.provinceId.value_or(0);
    const std::uint32_t cityId = edit.cityId.value_or(0);
    const SeedProvince* home = nullptr;
    valid = valid && (provinceId == 0 || m_state.seed().province(provinceId))
            && (cityId == 0 || (m_state.seed().city(cityId, &home) && home->id == provinceId));
    if (!valid) {
        return status(400, "a value is out of range");
    }
    m_store.saveProfile(request.userId, edit);
    return ok();
}

Json::Value WebApi::cityList(const WebRequest& request)
{
    // "reid" 0 asks for the provinces, a province id for its cities.
    const std::uint64_t parent = number(request.form, "reid");
    Json::Value list(Json::arrayValue);
    const auto add = [&list](std::uint32_t id, const std::string& name) {
        Json::Value entry(Json::objectValue);
        entry["id"] = id;
        entry["name"] = name;
        list.append(entry);
    };
    if (parent == 0) {
        for (const SeedProvince& province : m_state.seed().provinces()) {
            add(province.id, province.name);
        }
    } else if (const SeedProvince* province =
                   m_state.seed().province(static_cast<std::uint32_t>(parent))) {
        for (const SeedCity& city : province->cities) {
            add(city.id, city.name);
        }
    }
    return list;
}

Json::Value WebApi::uploadUserLogo(const WebRequest& request)
{
    if (number(request.form, "userid") != request.userId) {
        return status(403, "not your profile");
    }
    const std::optional<std::int64_t> logoId = signedNumber(request.form, "logoid");
    if (!logoId || *logoId < -1 || *logoId > 9999) {
        return status(400, "no head picture chosen");
    }
    ProfileEdit edit = m_store.profile(request.userId);
    // The head picture id the rooms show. A stock head goes there as its
    // number, which the clients read as a system head picture (a name
    // shorter than ten characters); an own picture as its name on the
    // picture host.
    std::string roomHead;
    if (*logoId >= 0) {
        // One of the stock head pictures, which the picture host serves too.
        roomHead = std::to_string(*logoId);
        edit.logo = "head/" + roomHead + ".png";
    } else {
        const Uploads::Result saved =
            m_uploads.savePicture("head", request.userId, text(request.form, "userpic").value_or(""));
        if (std::optional<Json::Value> refusal = pictureRefusal(saved)) {
            return *refusal;
        }
        edit.logo = saved.name;
        roomHead = saved.name;
    }
    m_store.saveProfile(request.userId, edit);
    if (const SeedUser* user = m_state.seed().user(request.userId)) {
        SeedUser changed = *user;
        changed.avatar = roomHead;
        if (*logoId >= 0) {
            changed.avatarId = roomHead;
        }
        saveAndAnnounceProfile(m_state, changed);
    }
    Json::Value reply = ok();
    reply["result"]["logo"] = *edit.logo;
    return reply;
}

Json::Value WebApi::anchorLevel(const WebRequest& request)
{
    const SeedUser* user = m_state.seed().user(number(request.form, "userid"));
    if (!user) {
        return notFound("user");
    }
    const std::uint32_t nextLevelAt = (user->anchorLevel + 1) * kAnchorValuePerLevel;
    Json::Value reply = ok();
    Json::Value& result = reply["result"] = Json::Value(Json::objectValue);
    result["userid"] = Json::UInt64(user->id);
    result["level"] = user->anchorLevel;
    result["accumulatedvalue"] = user->anchorValue;
    result["remaindervalue"] = user->anchorValue < nextLevelAt ? nextLevelAt - user->anchorValue : 0;
    return reply;
}

Json::Value WebApi::anchorPictures(const WebRequest& request)
{
    const SeedUser* user = m_state.seed().user(number(request.form, "userid"));
    if (!user || user->starPicture.empty()) {
        // 100: no picture for this user.
        return status(100, "no picture");
    }
    Json::Value reply = ok();
    reply["result"]["userid"] = Json::UInt64(user->id);
    reply["result"]["img"] = user->starPicture;
    return reply;
}

} // namespace kora::localservice
