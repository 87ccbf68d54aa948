// Writes the seed corpus of a fuzz target into a folder, one file per input:
//     fuzz_seeds <target> <folder>      (frame_dispatch, service_http, service_frames)
// frame_dispatch: the frames of the dispatch tests (ImDispatchVectors.h),
// every room answer and notification with all its fields set
// (RoomDispatchVectors.h), plus a header-only frame for every command that
// has a handler.
// service_frames: every request operation's frame as the client's own
// builders make it (RequestOperationTable.h), before a login and in the
// session, a few with the session's own ids (entering the room, its
// settings, a line, a gift), and requests whose lists are as long as they
// may be and one entry longer.
// service_http: a request of every web kind with the session's fields, the
// pages, pictures and update files, chunked and back-to-back requests, and
// the load balancer's look-ups.

#include "ImDispatchVectors.h"
#include "RequestOperationTable.h"
#include "RoomDispatchVectors.h"
#include "ServiceMarks.h"
#include "dispatch/HandlerRegistry.h"
#include "transport/PacketHeader.h"

#include "MessageTransferServer.pb.h"
#include "roomserver-v1.74.pb.h"
#include "terminal_protocol.pb.h"

#include <google/protobuf/io/coded_stream.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace kora;

constexpr char kAccess = 0;
// These values form the first byte of a frame seed, in front of the header; it tells the target
// which connection the frame belongs to.
constexpr char kTransmit = 1;

// Builds one seed: the connection byte, the header and the body. The empty braces zero the header
// fields that are not set here.
std::string frame(char connection, std::uint16_t commandId, std::uint8_t kind, std::uint16_t status,
                  const std::string& body)
{
    PacketHeader header{};
    header.magic[0] = 'K';
    header.magic[1] = 'R';
    header.fixed2 = 1;
    header.fixed3 = 1;
    // The length counts the body alone, without the header or the leading connection byte.
    header.bodyLength = static_cast<std::uint32_t>(body.size());
    header.kind = kind;
    header.fixed9 = 2;
    header.commandId = commandId;
    header.fixed12 = 4;
    header.status = status;
    header.sequence = 1;
    std::string bytes(1, connection);
    bytes.append(reinterpret_cast<const char*>(&header), kHeaderSize);
    return bytes + body;
}

// Message-transfer commands arrive on the message-transfer connection.
char connectionOf(std::uint16_t commandId)
{
    // && binds tighter than || and both bind tighter than ?:, so either mask is enough for
    // kAccess. 0x4149 gives 0x4100 and 0x3109 gives 0x3000, both kAccess; 0x4224 gives 0x4200 and
    // 0x4000, so kTransmit.
    return (commandId & 0xFF00) == 0x4100 || (commandId & 0xF000) == 0x3000 ? kAccess : kTransmit;
}

// Writes each input to a numbered file of its own. One Writer serves a whole run, so the numbers
// go on across the loops that share it.
class Writer
{
public:
    explicit Writer(std::string folder) : m_folder(std::move(folder)) {}
    bool write(const std::string& input)
    {
        char name[64];
        // The first file is seed-0000. Four digits are a minimum width, so seed 10000 simply gets
        // a longer name.
        std::snprintf(name, sizeof name, "/seed-%04d", m_count++);
        // Binary mode keeps the bytes as they are; text mode on Windows would turn each 0x0A into
        // two bytes. The folder has to exist, since ofstream does not create it.
        std::ofstream out(m_folder + name, std::ios::binary);
        out.write(input.data(), static_cast<std::streamsize>(input.size()));
        return static_cast<bool>(out);
    }
    int count() const { return m_count; }

private:
    std::string m_folder;
    int m_count = 0;
};

int writeFrameDispatch(Writer& writer)
{
    bool ok = true;
    for (const test::ImVector& vector : test::imVectors()) {
        const std::uint8_t kind = vector.push ? FrameKind::Push : FrameKind::Answer;
        // write() stands to the left of && here and in the loops below, so it still runs after an
        // earlier failure. The other way round, the first failed file would suppress all later
        // seeds.
        ok = writer.write(
                 frame(connectionOf(vector.commandId), vector.commandId, kind, 200, vector.body)) &&
             ok;
    }
    for (const test::GroupVector& vector : test::groupVectors()) {
        // Group vectors are not frames of their own: type and text are wrapped in a group message,
        // which travels as a push with command 0x4224.
        ok = writer.write(frame(kTransmit, 0x4224, FrameKind::Push, 200,
                                test::vectors::groupMessage(vector.type, vector.text))) &&
             ok;
    }
    // Room answers have their own command and carry the message directly as the body, unlike the
    // notifications in the next loop.
    for (const roomtest::RoomAnswerMessage& room : roomtest::kRoomAnswerMessages) {
        ok = writer.write(frame(kAccess, room.command, FrameKind::Answer, 200,
                                roomtest::goldenBody(room.message, 2))) &&
             ok;
    }
    // A notification is nested twice: the room message is the text of a group message, and that is
    // the body of a 0x4224 push. The type inside the group message tells the notifications apart,
    // as the command is the same for all of them.
    for (const roomtest::RoomNotifyMessage& room : roomtest::kRoomNotifyMessages) {
        ok = writer.write(frame(kTransmit, 0x4224, FrameKind::Push, 200,
                                test::vectors::groupMessage(room.type,
                                                            roomtest::goldenBody(room.message, 2)))) &&
             ok;
    }
    for (const dispatch::Entry& entry : dispatch::registeredEntries()) {
        const std::uint8_t kind =
            entry.table == dispatch::Table::Push ? FrameKind::Push : FrameKind::Answer;
        // Each registered command gets two frames with an empty body, one with status 200 and one
        // with 404, so a handler meets both a missing body and a status other than 200.
        ok = writer.write(frame(connectionOf(entry.commandId), entry.commandId, kind, 200, "")) &&
             ok;
        ok = writer.write(frame(connectionOf(entry.commandId), entry.commandId, kind, 404, "")) &&
             ok;
    }
    return ok ? 0 : 1;
}

// The service's frame target: flag bit 1 is the session, bit 2 raw bytes.
constexpr char kInSession = 2;
// Bits are counted from 0, and bit 0 still holds the connection: kTransmit | kInSession is 3, kRaw
// | kInSession is 6.
constexpr char kRaw = 4;
constexpr std::uint64_t kOwner = 10003; // the session's user, owner of room 1001
constexpr std::uint64_t kRoom = 1001;

// The flags take the place of the connection byte in frame(), so session and connection share one
// byte.
std::string request(char flags, std::uint16_t commandId, const std::string& body)
{
    return frame(flags, commandId, FrameKind::Request, 200, body);
}

// Encodes one number as protobuf does, seven bits per byte with the lowest first; 64 bits
// therefore need up to ten bytes. 10001 becomes the two bytes 91 4E.
std::string varint(std::uint64_t value)
{
    std::uint8_t bytes[10]; // the longest varint
    const std::uint8_t* end =
        google::protobuf::io::CodedOutputStream::WriteVarint64ToArray(value, bytes);
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(end - bytes));
}

bool writeLongLists(Writer& writer)
{
    bool ok = true;
    // The first pass fills the lists to their bounds (500 ids, 16 types, 64 groups, 9 levels), the
    // second adds one entry to each (501, 17, 65, 10). A changed limit in the service has to be
    // followed here, or the seeds no longer sit on the edge.
    for (const std::size_t extra : {std::size_t{0}, std::size_t{1}}) {
        lumo_mts::HistoryMessageCountInfoRequest counts;
        counts.set_to_user_id(kOwner);
        TerminalProtocol::GetUserOnlineStateRequest states;
        TerminalProtocol::GetFriendBasicInfoRequest profiles;
        profiles.set_user_id(kOwner);
        roomserver::cmd_req query;
        query.set__uid(kOwner);
        query.set__channel_id(kRoom);
        std::string packedIds;
        for (std::size_t i = 0; i < 500 + extra; ++i) {
            // The ids run from 10001 to 10009 and start again, so the list is long but names just
            // nine users.
            const std::uint64_t id = 10001 + i % 9;
            counts.add_from_user_ids(id);
            states.add_user_id(id);
            profiles.add_friend_id(id);
            query.add__uid_list(id);
            // Collects the same ids as bare varints, without a key in front of each, for the
            // packed form below.
            packedIds += varint(id);
        }
        for (std::uint32_t type = 0; type < 16 + extra; ++type) {
            counts.add_message_types(type);
        }
        ok = writer.write(request(kTransmit | kInSession, 0x4231, counts.SerializeAsString())) && ok;
        ok = writer.write(request(kAccess | kInSession, 0x4149, states.SerializeAsString())) && ok;
        ok = writer.write(request(kAccess | kInSession, 0x410c, profiles.SerializeAsString())) && ok;
        ok = writer.write(request(kAccess | kInSession, 0x3109, query.SerializeAsString())) && ok;
        // The same senders in one packed run (field 2, length-delimited).
        const std::string packed =
            "\x08" + varint(kOwner) + "\x12" + varint(packedIds.size()) + packedIds;
        // 0x08 is the key of field 1 as a varint and 0x12 that of field 2 as a length-delimited
        // run. The ids take two bytes each, so the run is 1000 bytes long at the bound and 1002
        // past it. Protobuf parsers accept both forms of a repeated number, so a limit has to
        // count entries in either.
        ok = writer.write(request(kTransmit | kInSession, 0x4231, packed)) && ok;

        // The group numbers differ from each other (50000 to 50063, or 50064 in the second pass).
        // The same body serves two commands, 0x4211 and 0x4212.
        lumo_mts::RegisterInterestGroupIdRequest interest;
        interest.set_user_id(kOwner);
        for (std::size_t i = 0; i < 64 + extra; ++i) {
            lumo_im_group::GroupId* group = interest.add_groupid_list();
            group->set_number(50000 + i);
            group->set_type(lumo_im_group::COMPERE_GROUP_TYPE);
        }
        ok = writer.write(request(kTransmit | kInSession, 0x4211, interest.SerializeAsString()))
             && ok;
        ok = writer.write(request(kTransmit | kInSession, 0x4212, interest.SerializeAsString()))
             && ok;

        roomserver::channel_broadcast broadcast;
        broadcast.set__channel_id(kRoom);
        broadcast.set__broadcast_msg("to every level");
        for (std::size_t level = 0; level < 9 + extra; ++level) {
            // The modulo keeps the value between 0 and 8: the tenth entry is level 0 again, so
            // that seed is too long without holding an unknown level.
            broadcast.add__channel_manage_level(static_cast<roomserver::manage_level>(level % 9));
        }
        ok = writer.write(request(kAccess | kInSession, 0x3020, broadcast.SerializeAsString()))
             && ok;
    }
    return ok;
}

int writeServiceFrames(Writer& writer)
{
    bool ok = true;
    for (const request_table::Operation& operation : request_table::operations()) {
        const char connection = operation.server == request_table::Server::Transmit ? kTransmit
                                                                                    : kAccess;
        // The body is built once and used for both seeds, which therefore differ only in the
        // session bit.
        const std::string body = operation.body();
        // The table uses this text in place of a body when there is no frame to send, so the
        // operation gives no seed.
        if (body == "<refused>") {
            continue;
        }
        ok = writer.write(request(connection, operation.commandId, body)) && ok;
        ok = writer.write(request(connection | kInSession, operation.commandId, body)) && ok;
    }
    TerminalProtocol::LoginRequest login;
    login.set_login_name("alice");
    login.set_password("alice-pw");
    login.set_online_state(1);
    login.set_terminal_type(6);
    login.set_mac_addr("00-11-22-33-44-55");
    login.set_has_camera(0);
    login.set_login_type(0);
    // The login goes without the session bit, as it is the request sent before a session exists.
    ok = writer.write(request(kAccess, 0x4101, login.SerializeAsString())) && ok;

    // This message is used three times: as a frame of its own here, and again for the two raw
    // inputs at the end.
    roomserver::enter_info enter;
    enter.set__uid(kOwner);
    enter.set__channel_id(kRoom);
    enter.set__cmd(roomserver::platform_pc);
    enter.set__lumoid(0);
    ok = writer.write(request(kAccess | kInSession, 0x3008, enter.SerializeAsString())) && ok;

    roomserver::channel_master_info settings;
    settings.set__channel_id(kRoom);
    // The settings are JSON inside a protobuf text field; the two raw literals join into one
    // string. The nested array and object under "channelsetup" take the JSON reader deeper than
    // one level.
    settings.set__channel_set_msg(
        R"({"ChannelInfo":{"ChannelName":"n"},"ChannelWelCome":"w","ChannelMicTime":60,)"
        R"("HeaderPicId":"1","channelsetup":{"a":[1,{"b":"c"}]}})");
    ok = writer.write(request(kAccess | kInSession, 0x3001, settings.SerializeAsString())) && ok;

    lumo_mts::UplinkGroupMessageRequest line;
    line.set_from_user_id(kOwner);
    line.mutable_group_id()->set_number(kRoom);
    line.mutable_group_id()->set_type(lumo_im_group::COMPERE_GROUP_TYPE);
    line.set_message("a line");
    line.set_message_type(0);
    line.set_message_priority(0);
    ok = writer.write(request(kTransmit | kInSession, 0x4223, line.SerializeAsString())) && ok;

    // Requests with long lists, at their bounds and one entry past them
    // (refused before they are parsed), ids one key each and packed.
    ok = writeLongLists(writer) && ok;

    // Two frames in one go, and a frame cut short.
    const std::string keepAlive = request(kAccess, 0x4102, "").substr(1);
    // substr(1) drops the flags byte. A raw input has one flags byte at its very front, and what
    // follows is the plain byte stream of the connection.
    const std::string enterFrame = request(kAccess, 0x3008, enter.SerializeAsString()).substr(1);
    // The keep-alive has no body, so its header follows directly after the last body byte of the
    // first frame. The reader has to use bodyLength to find where it starts.
    ok = writer.write(std::string(1, kRaw | kInSession) + enterFrame + keepAlive) && ok;
    // Three bytes are missing at the end while the header still announces the full body, so the
    // frame stays incomplete.
    ok = writer.write(std::string(1, kRaw) + enterFrame.substr(0, enterFrame.size() - 3)) && ok;
    return ok ? 0 : 1;
}

// The service's HTTP target: the first byte chooses the port.
constexpr char kWeb = 0;
constexpr char kWebTls = 2;
constexpr char kLoadBalancer = 3;

// There is no '&' at the end, so callers put one in before they add fields.
std::string sessionFields()
{
    return std::string("token_userid=") + fuzz::kUserMark + "&token=" + fuzz::kTokenMark
           + "&device=6&version=1";
}

// The fields argument holds extra header lines. Each has to end in \r\n, because Content-Length
// follows directly; the length is taken from the body, so the two always agree.
std::string post(const std::string& path, const std::string& body,
                 const std::string& fields = std::string())
{
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           + "Content-Type: application/x-www-form-urlencoded\r\n" + fields
           + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string get(const std::string& path, const std::string& method = "GET")
{
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

int writeServiceHttp(Writer& writer)
{
    // Pairs of path and form fields. A path appears more than once where a value may select
    // another branch, such as reid 0 and 11 or action 1 and 2. Values are already form-encoded, so
    // a '=' inside one is written %3D.
    const std::vector<std::pair<std::string, std::string>> kinds = {
        {"/Showpc/getUserInfo", "userid=10003"},
        {"/Showpc/edituserinfo", "userID=10003&nickName=n&sex=1&sign=s&birthday=2000-01-02"
                                 "&province=1&city=2&zodiac=3&constellation=4"},
        {"/Showpc/getcitylist", "reid=0"},
        {"/Showpc/getcitylist", "reid=11"},
        {"/User/updateuserlogo", "logoid=3"},
        {"/User/updateuserlogo", "logoid=-1&userpic=iVBORw0KGgoAAAANSUhEUg%3D%3D"},
        {"/Anchor/anchorLevelInfo", "userid=10003"},
        {"/Anchor/starAnchorImg", "userid=10003"},
        {"/Channelpc/channelInfo", "channelid=1001"},
        {"/Channelpc/getadminchanneluserlist", "channelid=1001"},
        {"/Channelpc/channelList", "userid=10003"},
        {"/Channelpc/channelmark", "userid=10003&channelid=1001&channelmark=note"},
        {"/Channelpc/history", "userid=10003&rows=10"},
        {"/Channelpc/colllist", "userid=10003&rows=10"},
        {"/Channelpc/collection", "userid=10003&channelid=1001&action=1"},
        {"/Channelpc/collection", "userid=10003&channelid=1001&action=2&channelmark=n"},
        {"/Connector/queryapphomepage",
         R"({"channelid":1001,"channelname":"n","strChnDesc":"d","type":2})"},
        {"/Channelpc/editchannelpic", "channelid=1001&iconid=3"},
        {"/Channelpc/editchannelphoto", "channelid=1001&picname=iVBORw0KGgo%3D"},
        {"/Showpc/label", ""},
        {"/Indexroom/seekchannel", "keyes=MTAwMQ%3D%3D"},
        {"/Searchgroup/searchgroupim", "keyes=MTAwMQ%3D%3D"},
        {"/Live/liveonlismgme", "userid=10003"},
        {"/Activity/queryactivity/unioninfoid/11111289", "channelid=1001"},
        {"/ChannelReport/report", "channelid=1001&userid=10003&type=1&describe=d&informed=10002"
                                  "&informing=10003&reportt=1&explain=e"},
        {"/ChannelReport/reportmusc", "channelid=1001&userid=10003&mucname=m&describe=d"},
        {"/Upload/allupload", "picname=iVBORw0KGgo%3D"},
        {"/Vms/v_http", "version=1.0.0.1"},
        {"/Vms/v_log", "error_level_content=e"},
    };
    bool ok = true;
    for (const auto& [path, fields] : kinds) {
        // For an entry without fields, such as /Showpc/label, the body ends in a bare '&', which
        // the form reader then has to accept.
        const std::string body = sessionFields() + "&" + fields;
        // kWeb is a char of value 0, so + puts one zero byte in front of the request. std::string
        // keeps it, and Writer goes by size(), so it does not end the text.
        ok = writer.write(kWeb + post(path, body)) && ok;
    }
    ok = writer.write(kWebTls + post("/Showpc/getUserInfo", sessionFields() + "&userid=10003"))
         && ok;
    const char* const pages[] = {
        "/index/roomlist",
        "/index/roomlist/1/2",
        "/Indexroom/seekchannel?keyes=1001",
        "/Indexroom/seekchannel/a/keys/star",
        "/live/Channel/channelinfo?UserId=10003",
        "/Noble/index?info=1&data=%7B%22userid%22%3A10003%7D",
        "/Noble/detail",
        "/index/pay/originate/IMpersonalcomputer",
        "/Showpc/showshare?ChannelId=1001&AnchorName=c&Mode=1",
        "/live/Anchor/channellist",
        "/upload/user/a.png",
        "/gift/rose.png",
        "/pc/Lumo/1.0.3.5/Lumo/meta.xml",
    };
    for (const char* page : pages) {
        ok = writer.write(kWeb + get(page)) && ok;
    }
    ok = writer.write(kWeb + get("/index/roomlist", "HEAD")) && ok;
    ok = writer.write(kWebTls + get("/pc/Lumo/1.0.3.5/Lumo/meta.xml")) && ok;
    // The session is split here: the user id stands in the query and the token in the body, so
    // both places have to be read to find the two.
    ok = writer.write(kWeb + post("/index/roomlist?token_userid=" + std::string(fuzz::kUserMark),
                                  std::string("token=") + fuzz::kTokenMark))
         && ok;
    // A chunked body, a body after 100-continue, and requests back to back.
    const std::string rest = std::string("_userid=") + fuzz::kUserMark + "&token="
                             + fuzz::kTokenMark + "&userid=10003";
    char restSize[16];
    // Chunk sizes are hexadecimal without a prefix, hence %zx.
    std::snprintf(restSize, sizeof restSize, "%zx", rest.size());
    // The first chunk holds the 5 bytes "token" and the second starts with "_userid=", so the
    // field name token_userid is complete only after the chunks are joined. The second size line
    // carries an extension (;x=y), and a trailer line follows the final chunk of size 0.
    const std::string chunked = "POST /Showpc/getUserInfo HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Transfer-Encoding: chunked\r\n\r\n5\r\ntoken\r\n"
                                + std::string(restSize) + ";x=y\r\n" + rest
                                + "\r\n0\r\nTrailer: t\r\n\r\n";
    ok = writer.write(kWeb + chunked) && ok;
    // The body follows the headers at once, without waiting for the interim answer that the Expect
    // line asks for.
    ok = writer.write(kWeb + post("/Showpc/label", sessionFields(), "Expect: 100-continue\r\n"))
         && ok;
    // Two requests in one input: the first one's Content-Length marks where the second begins.
    ok = writer.write(kWeb + post("/Showpc/label", sessionFields()) + get("/index/roomlist")) && ok;
    ok = writer.write(kLoadBalancer + get("/")) && ok;
    ok = writer.write(kLoadBalancer + get("/media") + get("/")) && ok;
    ok = writer.write(kLoadBalancer + post("/", "a=b")) && ok;
    return ok ? 0 : 1;
}

} // namespace

// Returns 0 when the seeds were written, 1 when a write failed, and 2 for a wrong number of
// arguments or an unknown target; in the last case no file is created. The folder has to exist
// before the call.
int main(int argc, char** argv)
{
    const char* const targets = "frame_dispatch, service_frames or service_http";
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <%s> <folder>\n", argv[0], targets);
        return 2;
    }
    Writer writer(argv[2]);
    int status = 2;
    if (std::strcmp(argv[1], "frame_dispatch") == 0) {
        status = writeFrameDispatch(writer);
    } else if (std::strcmp(argv[1], "service_frames") == 0) {
        status = writeServiceFrames(writer);
    } else if (std::strcmp(argv[1], "service_http") == 0) {
        status = writeServiceHttp(writer);
    } else {
        std::fprintf(stderr, "%s: no seeds for %s (%s)\n", argv[0], argv[1], targets);
        return 2;
    }
    std::printf("%d seeds written to %s\n", writer.count(), argv[2]);
    return status;
}
