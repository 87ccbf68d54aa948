// Every text that a peer can make the service keep or hand on to others
// passes one check at the door: bytes that are not UTF-8 (or, where the
// protocol carries GBK, not GBK) and lone surrogates are refused with the
// request's error answer, and are found neither in the store nor in what
// the others hear; well-formed Chinese text is accepted and kept.

#include "ServiceHarness.h"
#include "WebClient.h"

#include "store/ServiceStore.h"
#include "util/Utf8Text.h"
#include "util/WireText.h"

#include "testsupport/TempDir.h"
#include "testsupport/Wait.h"

#include <gtest/gtest.h>
#include <json/json.h>
#include <sqlite3.h>

#include <functional>
#include <string>

namespace kora::localservice::test {
namespace {

// How a case's request carries its text.
enum class Carrier {
    Utf8, // a protobuf string
    Gbk,  // a protobuf string in GBK
    Json, // a JSON string
    Form, // a percent-encoded form field
};

// A text for a request, in the form its carrier needs.
struct Sample
{
    // Already escaped for its carrier, because the cases paste it into their request as it is. A
    // case that escaped it again would turn the broken bytes into harmless ASCII and test nothing.
    std::string carried; // as the request carries it
    // Searched for instead of the carried text, because a copy may have lost or changed the broken
    // bytes on its way. If "BAD1\xff\xfe" were kept with replacement characters in place of the
    // last two bytes, a search for the whole text would miss it, while "BAD1" would still be
    // found. ASCII letters and digits are the same bytes in UTF-8 and GBK, so one search covers
    // both.
    std::string marker;  // ASCII in it that a kept or handed-on copy would show
};

// Four characters: 12 bytes in UTF-8, 8 in GBK. The text must not occur in the seed or in anything
// the set-up sends, such as the group names below; otherwise the search for it would succeed even
// though the tested request had kept nothing.
const std::string kGood = "绿茶蛋糕";

// Two texts each carrier must refuse: raw bytes that are no text, and a
// lone surrogate (GBK has none: a double-byte character cut at its end).
std::vector<Sample> refusedSamples(Carrier carrier)
{
    switch (carrier) {
    case Carrier::Utf8:
        // The bytes FF and FE occur nowhere in UTF-8. ED B0 80 has the shape of a three-byte
        // sequence, but its bits give D000 + C00 + 0 = U+DC00, a low surrogate with no high one
        // before it. A check that looks at lead and continuation bytes alone would let it through.
        return {{"BAD1\xff\xfe", "BAD1"}, {"BAD2\xed\xb0\x80", "BAD2"}};
    case Carrier::Gbk:
        // FF cannot begin a GBK character. In the second text two whole characters and the ASCII
        // marker come first, so the decoder is in step when it meets B0, a lead byte whose second
        // byte is missing. The cases must put nothing after the text, since a following byte could
        // complete the character.
        return {{"BAD1\xff\xfe", "BAD1"}, {toWireGbk("名字") + "BAD2\xb0", "BAD2"}};
    case Carrier::Json:
        return {{"BAD1\xff\xfe", "BAD1"}, {"BAD2\\udc00", "BAD2"}};
    case Carrier::Form:
        // Percent-encoding leaves plain ASCII in the body. The broken bytes come into being when
        // the service decodes the field, so the decoded value is what has to be checked.
        return {{encodeValue("BAD1\xff\xfe"), "BAD1"}, {encodeValue("BAD2\xed\xb0\x80"), "BAD2"}};
    }
    // Each carrier returns above, so this is reached by a value outside the enum. A carrier added
    // without a case of its own would end up here too, and the loops over its refused texts would
    // then run zero times.
    return {};
}

std::string carriedGood(Carrier carrier)
{
    switch (carrier) {
    case Carrier::Gbk:
        return toWireGbk(kGood);
    case Carrier::Form:
        return encodeValue(kGood);
    // UTF-8 and JSON share this branch: the text has no quote, backslash or control character, so
    // it can stand in a JSON string unescaped.
    default:
        return kGood;
    }
}

// Every byte the store holds, table by table, value by value.
std::string storedBytes(const std::string& runFolder)
{
    sqlite3* db = nullptr;
    std::string bytes;
    // A second connection to the file that the running service uses. Opening it read-only keeps
    // the check from changing what it inspects, and without the create flag a missing store is an
    // error instead of a new empty database in which nothing would be found.
    if (sqlite3_open_v2(ServiceStore::pathIn(runFolder).c_str(), &db, SQLITE_OPEN_READONLY,
                        nullptr)
        != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it has to be closed.
        // Closing a null handle does nothing.
        sqlite3_close(db);
        throw std::runtime_error("cannot open the store");
    }
    std::vector<std::string> tables;
    sqlite3_stmt* statement = nullptr;
    // Asking the database for its tables means that a table added to the store later is searched
    // without a change here. The names are collected first, so this statement is finalized before
    // its variable is used again for each table.
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &statement,
                       nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    for (const std::string& table : tables) {
        const std::string sql = "SELECT * FROM \"" + table + "\"";
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                // The pointer is fetched before the length, the order SQLite asks for: the length
                // then belongs to the form just fetched. Numbers come back as their text. The
                // pointer is null for NULL and for an empty blob, and then zero bytes are
                // appended.
                const void* value = sqlite3_column_blob(statement, column);
                bytes.append(static_cast<const char*>(value),
                             value ? static_cast<std::size_t>(sqlite3_column_bytes(statement, column))
                                   : 0);
                // A separator after each value, so that a search cannot match across two of them:
                // "BA" beside "D1" must not read as "BAD1".
                bytes += '\n';
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return bytes;
}

// Alice, Bob and Carol (the owner of room 1001) inside the room, a group of
// Alice's and one of Bob's, and Dave offline. Bob listens: what the others hear, he hears.
struct World
{
    // The order of these members matters. They are initialized from top to bottom, the service
    // needing the folder and the users needing the service, and destroyed in reverse: the clients
    // go first, then the service, and the folder last, when nothing uses it any more.
    testsupport::TempDir runFolder;
    std::unique_ptr<LocalService> service = startService(runFolder.str());
    TestUser alice = loginUser(*service, "alice", "alice-pw");
    TestUser bob = loginUser(*service, "bob", "bob-pw");
    TestUser carol = loginUser(*service, "carol", "carol-pw");
    std::uint64_t groupId = 0;
    std::uint64_t bobsGroupId = 0;

    World()
    {
        // A failed set-up throws, because the fatal assertions of googletest cannot be used in a
        // constructor. The exception ends the test as failed, so a user left outside the room is
        // not mistaken for a refused text.
        for (TestUser* user : {&alice, &bob, &carol}) {
            if (enterRoom(*user, kRoom).header.status != kStatusOk) {
                throw std::runtime_error("cannot enter the room");
            }
        }
        // Groups come from the constructor's body because their owners must be logged in first.
        // There are two because GroupJoinMessage needs Alice to ask for entry to a group that is
        // not her own, while the other group cases change hers.
        groupId = newGroup(alice);
        bobsGroupId = newGroup(bob);
    }

    // A group that asks for a verification to join.
    static std::uint64_t newGroup(TestUser& owner)
    {
        TerminalProtocol::CreateGroupRequest group;
        group.set_user_id(owner.id);
        group.set_group_name("小组");
        group.set_verify_type(1);
        return parse<TerminalProtocol::CreateGroupResponse>(call(*owner.access, 0x4126, group))
            .group_id();
    }

    // Whether the bytes are in the store or in anything Bob received.
    bool foundAnywhere(const std::string& bytes) const
    {
        // Both searches are for raw bytes. A protobuf message carries its strings unescaped, so a
        // text shows in a frame's body without the message being parsed, and a case need not say
        // which message Bob should get. His two connections are both searched for the same reason.
        if (storedBytes(runFolder.str()).find(bytes) != std::string::npos) {
            return true;
        }
        for (const FrameClient* client : {bob.access.get(), bob.mts.get()}) {
            for (const Frame& frame : client->frames()) {
                if (frame.body.find(bytes) != std::string::npos) {
                    return true;
                }
            }
        }
        return false;
    }
};

// Sends the request with the text as its carrier carries it; returns the
// refusal or acceptance: the frame status, or a web reply's resultcode.
using Send = std::function<int(World& world, const std::string& text)>;

struct TextCase
{
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores, as googletest demands.
    const char* name;
    Carrier carrier;
    Send send;
};

// Found by googletest through the argument's namespace, so it has to stay in the same namespace as
// TextCase. Without it a failing case would be printed as a dump of the struct's bytes.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

int status(const Frame& answer)
{
    return answer.header.status;
}

template <typename Message>
int access(TestUser& user, std::uint16_t command, const Message& request)
{
    return status(call(*user.access, command, request));
}

int web(World& w, TestUser& user, const std::string& path, const std::string& fields)
{
    // A reply without a resultcode reads as 0, since JsonCpp turns a null value into 0. That fails
    // the test's demand for 400 or more, so a missing code does not pass as a refusal.
    return webCall(*w.service, user, path, fields)["resultcode"].asInt();
}

// Sends Alice's id and whatever the caller fills in. With one text field set per case, a refusal
// can be put down to that field.
int profile(World& w, const std::function<void(TerminalProtocol::UpdateUserInfoRequest&)>& fill)
{
    TerminalProtocol::UpdateUserInfoRequest request;
    request.set_user_id(w.alice.id);
    fill(request);
    return access(w.alice, 0x4117, request);
}

int groupInfo(World& w, const std::function<void(TerminalProtocol::UpdateGroupInfoRequest&)>& fill)
{
    TerminalProtocol::UpdateGroupInfoRequest request;
    request.set_user_id(w.alice.id);
    request.set_group_id(w.groupId);
    fill(request);
    return access(w.alice, 0x412c, request);
}

// The callers put the tested text into one of the two parameters and a fixed text into the other,
// so the answer depends on the tested one. Each accepted call makes another group and leaves the
// one in World untouched.
int createGroup(World& w, const std::string& name, const std::string& intro)
{
    TerminalProtocol::CreateGroupRequest request;
    request.set_user_id(w.alice.id);
    request.set_group_name(name);
    request.set_group_intro(intro);
    return access(w.alice, 0x4126, request);
}

int roomSettings(World& w, const std::string& json)
{
    roomserver::channel_master_info request;
    request.set__channel_id(kRoom);
    request.set__channel_set_msg(json);
    return access(w.carol, 0x3001, request);
}

int channelEdit(World& w, const std::string& members)
{
    // The members are pasted after a comma and before the closing brace, so they must be one or
    // more complete members. "channelname":"绿茶蛋糕" gives {"channelid":1001,"channelname":"绿茶蛋糕"}.
    return web(w, w.carol, "/Connector/queryapphomepage", R"({"channelid":1001,)" + members + "}");
}

// Dave, logged in for a moment, asks Alice to be his friend and logs out.
void daveAsksAlice(World& w)
{
    TestUser dave = loginUser(*w.service, "dave", "dave-pw");
    TerminalProtocol::AddFriendVerifyRequest ask;
    ask.set_user_id(dave.id);
    ask.set_friend_id(w.alice.id);
    ask.set_type(0);
    ask.set_verify_msg("hi");
    // Thrown and not returned, because this request is preparation: its status must not be taken
    // for the answer to the tested text.
    if (access(dave, 0x410f, ask) != kStatusOk) {
        throw std::runtime_error("dave cannot ask");
    }
    // Gone once his logout is answered, so that what Alice answers him waits
    // in the store.
    TerminalProtocol::LogoutRequest logout;
    logout.set_user_id(dave.id);
    logout.set_terminal_type(0);
    if (access(dave, Cmd::Logout, logout) != kStatusOk) {
        throw std::runtime_error("dave cannot log out");
    }
}

// The parameterized test runs a row three times on one World, with two refused texts and then the
// good one, so a row must bear being repeated and must prepare anew whatever a send uses up. The
// last test runs all rows in turn on a single World with the refused texts alone.
const TextCase kTextCases[] = {
    // The own profile and friends (access connection).
    {"Nickname", Carrier::Utf8,
     [](World& w, const std::string& text) {
         TerminalProtocol::UpdateUserNickNameRequest request;
         request.set_user_id(w.alice.id);
         request.set_nick_name(text);
         return access(w.alice, 0x4119, request);
     }},
    {"ProfileNickname", Carrier::Utf8,
     [](World& w, const std::string& text) {
         // The inner lambda holds the text by reference. That is sound because profile() calls it
         // before returning and keeps no copy. Its auto& parameter takes the request type from
         // profile(), and the group rows use groupInfo() in the same way.
         return profile(w, [&](auto& r) { r.set_nick_name(text); });
     }},
    {"ProfileSign", Carrier::Utf8,
     [](World& w, const std::string& text) { return profile(w, [&](auto& r) { r.set_sign(text); }); }},
    {"ProfileCity", Carrier::Utf8,
     [](World& w, const std::string& text) { return profile(w, [&](auto& r) { r.set_city(text); }); }},
    {"Mood", Carrier::Utf8,
     [](World& w, const std::string& text) {
         TerminalProtocol::UpdateUserMoodRequest request;
         request.set_user_id(w.alice.id);
         request.set_mood(text);
         return access(w.alice, 0x4118, request);
     }},
    {"HeadPicture", Carrier::Utf8,
     [](World& w, const std::string& text) {
         TerminalProtocol::UpdateAvatarRequest request;
         request.set_user_id(w.alice.id);
         request.set_avatar(text);
         return access(w.alice, 0x411a, request);
     }},
    {"NewBranch", Carrier::Utf8,
     [](World& w, const std::string& text) {
         TerminalProtocol::AddBranchRequest request;
         request.set_user_id(w.alice.id);
         request.set_branch_name(text);
         return access(w.alice, 0x4111, request);
     }},
    {"BranchName", Carrier::Utf8,
     [](World& w, const std::string& text) {
         TerminalProtocol::UpdateBranchNameRequest request;
         request.set_user_id(w.alice.id);
         request.set_branch_id(ServiceStore::kDefaultBranchId);
         request.set_branch_name(text);
         return access(w.alice, 0x4113, request);
     }},
    {"FriendRemark", Carrier::Utf8,
     [](World& w, const std::string& text) {
         TerminalProtocol::UpdateFriendRemarkRequest request;
         request.set_user_id(w.alice.id);
         request.set_friend_id(kBob);
         request.set_remark(text);
         return access(w.alice, 0x410b, request);
     }},
    {"FriendQuestionAnswer", Carrier::Utf8,
     [](World& w, const std::string& text) {
         TerminalProtocol::SetFriendOptionRequest request;
         request.set_user_id(w.alice.id);
         request.set_verify_type(1);
         request.set_answer(text);
         return access(w.alice, 0x4146, request);
     }},
    {"FriendRequestMessage", Carrier::Utf8,
     [](World& w, const std::string& text) {
         // To Dave, who is offline: it waits in the store.
         TerminalProtocol::AddFriendVerifyRequest request;
         request.set_user_id(w.alice.id);
         request.set_friend_id(kDave);
         request.set_type(0);
         request.set_verify_msg(text);
         return access(w.alice, 0x410f, request);
     }},
    {"FriendAnswerMessage", Carrier::Utf8,
     [](World& w, const std::string& text) {
         // Runs on each send, so that every answer of Alice's has a request from Dave before it
         // and goes out while he is offline.
         daveAsksAlice(w);
         TerminalProtocol::AddFriendConfirmRequest request;
         request.set_user_id(w.alice.id);
         request.set_friend_id(kDave);
         request.mutable_result()->set_code(0);
         request.mutable_result()->set_msg(text);
         return access(w.alice, 0x4143, request);
     }},
    // Groups.
    {"GroupName", Carrier::Utf8,
     [](World& w, const std::string& text) { return createGroup(w, text, ""); }},
    {"GroupIntroduction", Carrier::Utf8,
     [](World& w, const std::string& text) { return createGroup(w, "第二组", text); }},
    {"GroupNewName", Carrier::Utf8,
     [](World& w, const std::string& text) {
         return groupInfo(w, [&](auto& r) { r.set_group_name(text); });
     }},
    {"GroupRemark", Carrier::Utf8,
     [](World& w, const std::string& text) { return groupInfo(w, [&](auto& r) { r.set_remark(text); }); }},
    {"GroupInfoNotice", Carrier::Utf8,
     [](World& w, const std::string& text) {
         return groupInfo(w, [&](auto& r) { r.set_group_notice(text); });
     }},
    {"GroupNotice", Carrier::Utf8,
     [](World& w, const std::string& text) {
         // The notice of a group can be sent through two commands, this one and 0x412c in the row
         // above. Each has its own row, since a check in one says nothing about the other.
         TerminalProtocol::UpdateGroupNotice request;
         request.set_user_id(w.alice.id);
         request.set_group_id(w.groupId);
         request.set_notice(text);
         return access(w.alice, 0x4129, request);
     }},
    {"GroupMemberRemark", Carrier::Utf8,
     [](World& w, const std::string& text) {
         TerminalProtocol::UpdateGroupRemarkRequest request;
         request.set_user_id(w.alice.id);
         request.set_group_id(w.groupId);
         // Alice names herself as the member, because nobody else joins her group in this World.
         request.set_group_user_id(w.alice.id);
         request.set_remark(text);
         return access(w.alice, 0x4128, request);
     }},
    {"GroupCard", Carrier::Utf8,
     [](World& w, const std::string& text) {
         TerminalProtocol::UpdateGroupUserCardRequest request;
         request.set_user_id(w.alice.id);
         request.set_group_id(w.groupId);
         request.set_nickname(text);
         return access(w.alice, 0x412e, request);
     }},
    {"GroupJoinMessage", Carrier::Utf8,
     [](World& w, const std::string& text) {
         TerminalProtocol::JoinGroupVerifyRequest request;
         request.set_user_id(w.alice.id);
         request.set_group_id(w.bobsGroupId);
         request.set_verify_msg(text);
         return access(w.alice, 0x414b, request);
     }},
    // Rooms.
    {"RoomName", Carrier::Json,
     [](World& w, const std::string& text) {
         // The raw strings close right after the inner quote, so the pieces join to
         // {"ChannelInfo":{"ChannelName":"绿茶蛋糕"}}. The text goes in unescaped, which is why the
         // JSON samples are written as JSON source.
         return roomSettings(w, R"({"ChannelInfo":{"ChannelName":")" + text + R"("}})");
     }},
    {"RoomWelcome", Carrier::Json,
     [](World& w, const std::string& text) {
         return roomSettings(w, R"({"ChannelWelCome":")" + text + R"("})");
     }},
    {"RoomSetUp", Carrier::Json,
     [](World& w, const std::string& text) {
         // Puts the text three objects deep, under a key of its own. A check of the top-level
         // members alone would not reach it.
         return roomSettings(w, R"({"channelsetup":{"memberlimit":{"note":")" + text + R"("}}})");
     }},
    {"RoomNickname", Carrier::Utf8,
     [](World& w, const std::string& text) {
         roomserver::user_info request;
         request.set__uid(w.alice.id);
         request.set__calias(text);
         return access(w.alice, 0x3002, request);
     }},
    {"RoomNotice", Carrier::Gbk,
     [](World& w, const std::string& text) {
         roomserver::channel_base_info request;
         request.set__uid(w.carol.id);
         request.set__channel_id(kRoom);
         request.set__channel_noitce(text);
         return access(w.carol, 0x3009, request);
     }},
    {"BlackListReason", Carrier::Utf8,
     [](World& w, const std::string& text) {
         roomserver::hacker_user request;
         request.set__uid(w.carol.id);
         request.set__channel_id(kRoom);
         request.set__hacker_u(kBob);
         request.set__set_opt(1);
         request.set__why(text);
         return access(w.carol, 0x3004, request);
     }},
    {"KickReason", Carrier::Utf8,
     [](World& w, const std::string& text) {
         // Here _uid is the user to be kicked and _operator_uid the one who acts, whereas in the
         // black-list request above _uid is the acting user. The accepted kick comes last in the
         // test, so Bob is still in the room while the refused ones are tried.
         roomserver::kick_channel_user request;
         request.set__uid(kBob);
         request.set__operator_uid(w.carol.id);
         request.set__channel_id(kRoom);
         request.set__reason(text);
         return access(w.carol, 0x3040, request);
     }},
    {"Broadcast", Carrier::Utf8,
     [](World& w, const std::string& text) {
         roomserver::channel_broadcast request;
         request.set__uid(w.carol.id);
         request.set__channel_id(kRoom);
         request.add__channel_manage_level(roomserver::manage_level_null);
         // The text follows a complete JSON object and is not part of it, as in
         // {"f":"SimSun"}绿茶蛋糕. The carrier is therefore plain UTF-8, and the surrogate is sent as
         // raw bytes and not as a JSON escape.
         request.set__broadcast_msg(R"({"f":"SimSun"})" + text);
         return access(w.carol, 0x3020, request);
     }},
    {"Trumpet", Carrier::Gbk,
     [](World& w, const std::string& text) {
         roomserver::shout_trumpet request;
         request.set__uid(w.alice.id);
         request.set__channel_id(kRoom);
         request.set__msg(text);
         return access(w.alice, 0x3051, request);
     }},
    {"CollectionRemark", Carrier::Gbk,
     [](World& w, const std::string& text) {
         roomserver::user_collection_channel request;
         request.set__uid(w.alice.id);
         request.add__channel_id(kRoom);
         request.set__set_opt(0);
         request.set__remarks(text);
         return access(w.alice, 0x301e, request);
     }},
    // Chat lines (message-transfer connection).
    {"RoomLine", Carrier::Utf8,
     [](World& w, const std::string& text) {
         lumo_mts::UplinkGroupMessageRequest request;
         request.set_from_user_id(w.alice.id);
         request.mutable_group_id()->set_number(kRoom);
         request.mutable_group_id()->set_type(lumo_im_group::COMPERE_GROUP_TYPE);
         request.set_message(text);
         request.set_message_type(1);
         // Chat lines go over the user's mts connection, so this row and the next use call()
         // directly; the access() helper would send them over the other connection.
         return status(call(*w.alice.mts, Cmd::UplinkGroupMessage, request));
     }},
    {"PrivateLine", Carrier::Utf8,
     [](World& w, const std::string& text) {
         lumo_mts::UplinkMessageRequest request;
         request.set_from_user_id(w.alice.id);
         request.set_to_user_id(kBob);
         request.set_is_online(1);
         request.set_message(text);
         request.set_message_type(100);
         return status(call(*w.alice.mts, Cmd::UplinkMessage, request));
     }},
    // The web API.
    {"WebNickname", Carrier::Form,
     [](World& w, const std::string& text) {
         // The ids in the form rows are written out and must match the user who sends them: 10001
         // for Alice, 10003 for Carol. The text comes last and is already percent-encoded, so it
         // cannot run into another field.
         return web(w, w.alice, "/Showpc/edituserinfo", "userID=10001&nickName=" + text);
     }},
    {"WebSign", Carrier::Form,
     [](World& w, const std::string& text) {
         return web(w, w.alice, "/Showpc/edituserinfo", "userID=10001&sign=" + text);
     }},
    {"WebChannelName", Carrier::Json,
     [](World& w, const std::string& text) { return channelEdit(w, R"("channelname":")" + text + "\""); }},
    {"WebChannelDescription", Carrier::Json,
     [](World& w, const std::string& text) { return channelEdit(w, R"("strChnDesc":")" + text + "\""); }},
    {"WebChannelRemark", Carrier::Form,
     [](World& w, const std::string& text) {
         return web(w, w.carol, "/Channelpc/channelmark",
                    "userid=10003&channelid=1001&action=2&channelmark=" + text);
     }},
    {"WebCollectionNote", Carrier::Form,
     [](World& w, const std::string& text) {
         // Puts the room into Alice's collection, so that the note has an entry to belong to. The
         // answer is dropped: this call carries no tested text, and on the later sends the room
         // has been collected before.
         web(w, w.alice, "/Channelpc/collection", "userid=10001&channelid=1001&action=1");
         return web(w, w.alice, "/Channelpc/collection",
                    "userid=10001&channelid=1001&action=2&channelmark=" + text);
     }},
    {"WebReport", Carrier::Form,
     [](World& w, const std::string& text) {
         return web(w, w.alice, "/ChannelReport/report",
                    "channelid=1001&informed=10003&type=1&reportt=2&describe=" + text);
     }},
};

// Empty, because each test builds its own World. The parameterized tests are listed under
// Paths/PeerTextTest, apart from the plain test at the end that shares the class's name, so a
// filter for one does not select the other.
class PeerTextTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(PeerTextTest, OnlyWellFormedTextGetsIn)
{
    const TextCase& c = GetParam();
    // A new service and folder for each case, so that a text kept by another row can neither
    // satisfy nor spoil the searches below.
    World world;
    for (const Sample& sample : refusedSamples(c.carrier)) {
        const int answer = c.send(world, sample.carried);
        EXPECT_NE(answer, kStatusOk) << sample.marker;
        // Being different from OK is not enough: an answer of 399 would pass the line above and
        // fail here.
        EXPECT_GE(answer, 400) << sample.marker;
    }
    // Sent by the same row on the same connections after the refusals. Its acceptance shows that
    // the rest of the request is in order, so the text was the reason for the refusals, and that
    // they left the connection usable.
    EXPECT_EQ(c.send(world, carriedGood(c.carrier)), kStatusOk);
    // Kept (as UTF-8), or heard by Bob as it was sent. Whatever the refused
    // requests had made Bob hear would have come before it.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        // Two searches, because the form found depends on the path. A GBK text may be kept as 12
        // bytes of UTF-8 or reach Bob as the 8 bytes that were sent; for the UTF-8 and JSON
        // carriers both searches are the same. Polling is needed because Bob's frames can arrive
        // after the sender has its answer.
        return world.foundAnywhere(kGood) || world.foundAnywhere(carriedGood(c.carrier));
    }));
    for (const Sample& sample : refusedSamples(c.carrier)) {
        EXPECT_FALSE(world.foundAnywhere(sample.marker)) << sample.marker << " got in";
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, PeerTextTest, ::testing::ValuesIn(kTextCases),
                         [](const ::testing::TestParamInfo<TextCase>& info) {
                             // Names each test after its row, as in
                             // Paths/PeerTextTest.OnlyWellFormedTextGetsIn/Nickname, where
                             // googletest would otherwise use the row's index.
                             return std::string(info.param.name);
                         });

// What the web API gives out of what peers changed stays UTF-8 after peers
// tried every path with broken bytes.
TEST(PeerTextTest, TheWebRepliesStayWellFormed)
{
    World world;
    for (const TextCase& c : kTextCases) {
        for (const Sample& sample : refusedSamples(c.carrier)) {
            // The answers are ignored here, since the test above checks them. This one looks at
            // what the pages say after all the attempts have met in one service.
            c.send(world, sample.carried);
        }
    }
    const std::pair<const char*, std::string> replies[] = {
        {"/Showpc/getUserInfo", "userid=10001"},
        {"/Channelpc/channelInfo", "channelid=1001"},
        {"/Channelpc/channelList", "uid=10003"},
        {"/Channelpc/colllist", "userid=10001&rows=100"},
    };
    for (const auto& [path, fields] : replies) {
        // Each page is requested by both users, so a user's or a room's data is read by its owner
        // and by someone else.
        for (TestUser* user : {&world.alice, &world.carol}) {
            // Uses the plain HTTP call and not webCall(), whose result is parsed JSON: the check
            // needs the body's bytes as they were sent.
            const HttpReply reply =
                httpRequest(world.service->webPort(), "POST", path, form(*user, fields));
            // Without this an error reply with a short ASCII body would pass the UTF-8 check and
            // prove nothing about the page.
            EXPECT_EQ(reply.status, 200) << path;
            EXPECT_TRUE(isValidUtf8Text(reply.body)) << path << ": " << reply.body;
        }
    }
}

} // namespace
} // namespace kora::localservice::test
