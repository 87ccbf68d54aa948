// The web API's lobby kinds (categories, searches, live-start subscriptions,
// video backgrounds), reports, group head pictures and the update kinds.

#include "http/WebApi.h"
#include "http/WebReplies.h"
#include "rooms/RoomProfiles.h"
#include "util/Utf8Text.h"

#include <Poco/Base64Decoder.h>

#include <json/json.h>

#include <sstream>

namespace kora::localservice {
namespace {

using namespace webreply;

constexpr std::size_t kMaxDescribeBytes = 1024;
// The "reportt" of a report of the anchor on the microphone, with evidence.
constexpr const char* kAnchorReport = "2";

// Builds the entry for a category and for its sons alike. The stored picture is a stem that gets
// two endings: "img/a" becomes base + "/img/a_nor.png" and base + "/img/a_sel.png". Without a
// picture both addresses are empty, since the endings alone would point at nothing.
Json::Value categoryEntry(const SeedCategory& category, const std::string& url,
                          const std::string& base)
{
    Json::Value entry(Json::objectValue);
    entry["name"] = category.name;
    entry["url"] = url;
    entry["norPicUrl"] = category.picture.empty() ? "" : base + "/" + category.picture + "_nor.png";
    entry["selPicUrl"] = category.picture.empty() ? "" : base + "/" + category.picture + "_sel.png";
    return entry;
}

// Serves both search kinds, which differ only in how the search text arrives. The entries keep the
// order findRooms() gives. Id and picture number are text, the head count is a number.
Json::Value searchResults(const ServiceState& state, const WebStore& store, const std::string& text)
{
    Json::Value result(Json::arrayValue);
    for (const SeedRoom* room : findRooms(state, store, text)) {
        const RoomView view = roomView(state, store, *room);
        Json::Value entry(Json::objectValue);
        entry["channelid"] = std::to_string(room->id);
        entry["name"] = view.name;
        entry["channelpic"] = std::to_string(view.iconId);
        entry["personcount"] = static_cast<Json::UInt>(view.online);
        result.append(entry);
    }
    return result;
}

// Decodes byte by byte until the stream ends, so "aGk=" gives "hi". If the decoder throws on
// malformed input, the stream catches it inside get() and turns bad, which ends the loop: the
// caller gets what was decoded up to then, and no exception.
std::string fromBase64(const std::string& text)
{
    std::istringstream in(text);
    Poco::Base64Decoder decoder(in);
    std::string decoded;
    char c = 0;
    while (decoder.get(c)) {
        decoded += c;
    }
    return decoded;
}

// Every answer of report() has this shape, refusals included: "sta" is 1 for code 200 and 0
// otherwise, while "type" is fixed.
Json::Value reportReply(int code, const std::string& message)
{
    Json::Value reply = status(code, message);
    reply["result"]["sta"] = code == 200 ? 1 : 0;
    reply["result"]["type"] = 1;
    return reply;
}

} // namespace

// Lists the categories and one level of sons below them; sons of a son are not followed. Addresses
// nest the ids, so son 7 of category 3 gets base + "/index/roomlist/3/7". The member "son" appears
// only where there are sons.
Json::Value WebApi::categories(const WebRequest& request)
{
    Json::Value list(Json::arrayValue);
    for (const SeedCategory& category : m_state.seed().categories()) {
        const std::string url = request.base + "/index/roomlist/" + std::to_string(category.id);
        Json::Value entry = categoryEntry(category, url, request.base);
        if (!category.sons.empty()) {
            Json::Value& sons = entry["son"] = Json::Value(Json::arrayValue);
            for (const SeedCategory& son : category.sons) {
                sons.append(categoryEntry(son, url + "/" + std::to_string(son.id), request.base));
            }
        }
        list.append(entry);
    }
    return list;
}

Json::Value WebApi::searchChannels(const WebRequest& request)
{
    return searchResults(m_state, m_store, text(request.form, "keyes").value_or(""));
}

Json::Value WebApi::searchPage(const WebRequest& request)
{
    // This kind carries the search text in Base64.
    return searchResults(m_state, m_store, fromBase64(text(request.form, "keyes").value_or("")));
}

// The anchors come from the seed user's follows, with ids sent as text. A user the seed does not
// know gets an empty list, not an error.
Json::Value WebApi::liveNotifyList(const WebRequest& request)
{
    Json::Value reply(Json::objectValue);
    Json::Value& data = reply["data"] = Json::Value(Json::arrayValue);
    if (const SeedUser* user = m_state.seed().user(request.userId)) {
        for (std::uint64_t anchor : user->liveFollows) {
            Json::Value entry(Json::objectValue);
            entry["anchorid"] = std::to_string(anchor);
            data.append(entry);
        }
    }
    return reply;
}

Json::Value WebApi::videoBackground(const WebRequest& request)
{
    Json::Value reply(Json::objectValue);
    Json::Value& rs = reply["rs"] = Json::Value(Json::objectValue);
    const SeedRoom* room = m_state.seed().room(number(request.form, "channelid"));
    // An unknown channel is answered like one with no activity, so this kind has no not-found
    // reply.
    if (!room || !room->videoBackground.running) {
        rs["issta"] = "0"; // no activity runs
        return reply;
    }
    const SeedVideoBackground& background = room->videoBackground;
    rs["issta"] = "1";
    rs["pic1"] = background.pic1;
    rs["pic2"] = background.pic2;
    rs["pic3"] = background.pic3;
    rs["stime"] = background.startTime;
    rs["etime"] = background.endTime;
    return reply;
}

// Checks run from the room to the right to the text, and only then is evidence saved and the
// report added. The order matters: a report refused by the earlier checks leaves no evidence file
// behind, and one whose evidence is refused is never stored.
Json::Value WebApi::report(const WebRequest& request)
{
    Report report;
    report.reporter = request.userId;
    report.channelId = number(request.form, "channelid");
    // "informed" is preferred; when it reads as 0, the id is taken from "informing" instead.
    report.reported = number(request.form, "informed") != 0 ? number(request.form, "informed")
                                                             : number(request.form, "informing");
    report.type = static_cast<std::int32_t>(signedNumber(request.form, "type").value_or(0));
    report.describe = text(request.form, "describe").value_or("");
    const SeedRoom* room = m_state.seed().room(report.channelId);
    if (!room) {
        return reportReply(404, "没有这个频道");
    }
    // The lobby offers to report a room to the levels whose rights hold it;
    // the play window's report of an anchor on the microphone (reportt=2)
    // is everyone's.
    if (text(request.form, "reportt").value_or("") != kAnchorReport
        && !m_rights.grants(manageLevel(*room, request.userId), Right::ReportChannel)) {
        return reportReply(403, "没有举报频道的权限");
    }
    if (!isAcceptableText(report.describe, kMaxDescribeBytes)) {
        return reportReply(400, "举报说明太长或无法识别");
    }
    // Starting as Empty lets a report without any evidence through the switch below, with an empty
    // evidence name.
    Uploads::Result evidence{Uploads::Outcome::Empty, {}};
    // A picture takes precedence: when "picname" is there, "mucname" is not looked at. Data whose
    // type cannot be told is marked NotAPicture without being passed to saveData().
    if (const std::optional<std::string> picture = text(request.form, "picname")) {
        evidence = Uploads::pictureType(*picture).empty()
                       ? Uploads::Result{Uploads::Outcome::NotAPicture, {}}
                       : m_uploads.saveData("report", request.userId, *picture,
                                            Uploads::pictureType(*picture));
    } else if (const std::optional<std::string> recording = text(request.form, "mucname")) {
        // The recording is handed over just as it came, with "b64" as its type; unlike a picture,
        // its content is not examined here.
        evidence = m_uploads.saveData("report", request.userId, *recording, "b64");
    }
    // Saved and Empty go on to store the report, and the others return. There is no default, so a
    // newly added outcome would also go on to be stored unless it gets a case here.
    switch (evidence.outcome) {
    case Uploads::Outcome::Saved:
    case Uploads::Outcome::Empty:
        break;
    case Uploads::Outcome::TooLarge:
        return reportReply(413, "举报材料太大");
    case Uploads::Outcome::NotAPicture:
        return reportReply(415, "举报图片无法识别");
    case Uploads::Outcome::Failed:
        return reportReply(500, "举报材料无法保存");
    }
    report.evidence = evidence.name;
    m_store.addReport(report);
    return reportReply(200, "");
}

Json::Value WebApi::groupHead(const WebRequest& request)
{
    Json::Value reply(Json::objectValue);
    Json::Value& rs = reply["rs"] = Json::Value(Json::objectValue);
    // Blank names are set first so that the refusals below still carry all three members.
    rs["s"] = rs["m"] = rs["l"] = "";
    // The picture is filed under the session's user, so a form naming someone else is refused
    // before anything is saved.
    if (number(request.form, "userid") != request.userId) {
        reply["resultcode"] = 403;
        return reply;
    }
    const Uploads::Result saved =
        m_uploads.savePicture("group", request.userId, text(request.form, "userpic").value_or(""));
    if (saved.outcome != Uploads::Outcome::Saved) {
        reply["resultcode"] = saved.outcome == Uploads::Outcome::TooLarge ? 413 : 415;
        return reply;
    }
    // One picture serves the small, middle and large sizes.
    rs["s"] = rs["m"] = rs["l"] = saved.name;
    reply["resultcode"] = 200;
    return reply;
}

// A request without a version is passed on as an empty one, which leaves the decision to
// UpdateOffer.
Json::Value WebApi::updateInfo(const WebRequest& request)
{
    const auto version = request.form.find("version");
    return m_updateOffer.answer(version == request.form.end() ? std::string() : version->second,
                                request.base);
}

// Files the log under id 0 and not under a user, as this kind carries no session. The code goes
// under "status": 200 when saved, 413 when too large and 400 for every other outcome.
Json::Value WebApi::uploadLog(const WebRequest& request)
{
    Json::Value reply(Json::objectValue);
    const Uploads::Result saved = m_uploads.saveData(
        "log", 0, text(request.form, "error_level_content").value_or(""), "log");
    reply["status"] = saved.outcome == Uploads::Outcome::Saved ? 200
                      : saved.outcome == Uploads::Outcome::TooLarge ? 413
                                                                     : 400;
    return reply;
}

} // namespace kora::localservice
