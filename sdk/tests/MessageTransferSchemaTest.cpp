// The message transfer server's schema as the generated pool holds it: file,
// message order, every message's fields and the command code enums.

#include "GroupId.def.pb.h"
#include "MessageTransferServer.pb.h"
#include "SchemaCheck.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

using namespace schema_check;

namespace {

// The generated pool looks a file up by exactly the name it was compiled under, so a renamed or
// moved schema file has to be changed here too.
const char* const kFile = "MessageTransferServer.proto";
// Full names, package included, are what the descriptors report for a message-typed field; this
// one is declared in the imported file.
const char* const kGroupId = "lumo_im_group.GroupId";

// Checks the file as a whole before the later tests look inside it: its package, its syntax, its
// single import, and that it declares neither services nor extensions.
TEST(MessageTransferSchema, FileIsRegisteredUnderItsNameAndImportsTheGroupId)
{
    const FileDescriptor* file = generatedFile(kFile);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->package(), "lumo_mts");
    // The later tests depend on this syntax: it allows the required fields in the table and the
    // explicit default of from_user_id, and it tracks the presence of scalar fields.
    EXPECT_EQ(file->syntax(), FileDescriptor::SYNTAX_PROTO2);
    ASSERT_EQ(file->dependency_count(), 1);
    EXPECT_EQ(file->dependency(0)->name(), "GroupId.def.proto");
    EXPECT_EQ(file->service_count(), 0);
    EXPECT_EQ(file->extension_count(), 0);
    // Compares pointers, not contents: the class compiled into the program and the lookup by file
    // name must lead to the same descriptor object.
    EXPECT_EQ(lumo_mts::LoginRequest::descriptor()->file(), file);
}

TEST(MessageTransferSchema, ThirtyMessagesInFileOrder)
{
    // The list follows the order of declaration, which is the order of the descriptor's indexes. A
    // message inserted in the middle shifts all later entries, so it has to be added at the same
    // place here.
    const std::vector<std::string> names = {
        "LoginRequest",
        "LogoutRequest",
        "RegisterInterestGroupIdRequest",
        "UnRegisterInterestGroupIdRequest",
        "UplinkMessageRequest",
        "DownlinkMessageRequest",
        "UplinkGroupMessageRequest",
        "DownlinkGroupMessageRequest",
        "HistoryMessageRequest",
        "HistoryMessageResponse",
        "HistoryMessageCountInfoRequest",
        "HistoryMessageCountInfoResponse",
        "HistoryMessageFromUserRequest",
        "HistoryMessageFromUserResponse",
        "HistoryGroupMessageRequest",
        "HistoryGroupMessageResponse",
        "HistorySysMessageRequest",
        "HistorySysMessageResponse",
        "MTS_DEBUG_UserInfo",
        "MTS_DEBUG_ServiceInfo",
        "MTS_DEBUG_ListUsersRequest",
        "MTS_DEBUG_ListUsersResponse",
        "MTS_DEBUG_ListOtherServicesRequest",
        "MTS_DEBUG_ListOtherServicesResponse",
        "MTS_DEBUG_ListGroupsBelongToUserRequest",
        "MTS_DEBUG_ListGroupsBelongToUserResponse",
        "MTS_DEBUG_ListGroupsBelongToGroupserverRequest",
        "MTS_DEBUG_ListGroupsBelongToGroupserverResponse",
        "MTS_DEBUG_ListUsersBelongToGroupRequest",
        "MTS_DEBUG_ListUsersBelongToGroupResponse",
    };
    const FileDescriptor* file = generatedFile(kFile);
    ASSERT_NE(file, nullptr);
    // Asserted rather than expected, because the loop indexes names by the descriptor's count and
    // would run past the end if the file had more messages.
    ASSERT_EQ(file->message_type_count(), static_cast<int>(names.size()));
    for (int i = 0; i < file->message_type_count(); ++i)
        EXPECT_EQ(file->message_type(i)->name(), names[static_cast<size_t>(i)]) << "index " << i;
}

// Establishes which messages have nested types and that there are no others, first through a total
// over the file and then by the names within each parent.
TEST(MessageTransferSchema, NestedMessagesFollowTheirParentsFieldsInOrder)
{
    struct Parent
    {
        const char* name;
        std::vector<std::string> nested;
    };
    const Parent parents[] = {
        {"LoginRequest", {"AccessAddr"}},
        {"HistoryMessageCountInfoResponse",
         {"HistoryMessageType2CountInfo", "HistoryMessageUser2CountInfo"}},
    };
    const FileDescriptor* file = generatedFile(kFile);
    ASSERT_NE(file, nullptr);
    int nestedTotal = 0;
    for (int i = 0; i < file->message_type_count(); ++i) {
        const Descriptor* message = file->message_type(i);
        // nested_type_count covers direct children only, so a type nested one level deeper would
        // not be part of this total.
        nestedTotal += message->nested_type_count();
        // No message may declare an enum of its own; the three enums of the schema stand at file
        // level and are checked separately.
        EXPECT_EQ(message->enum_type_count(), 0) << message->name();
    }
    // One type in LoginRequest and two in HistoryMessageCountInfoResponse make three. Together
    // with the exact lists below, this total leaves no room for nested types in any other
    // top-level message.
    EXPECT_EQ(nestedTotal, 3);
    for (const Parent& parent : parents) {
        SCOPED_TRACE(parent.name);
        // The lookup is made within the file and takes the short name; the package is not part of
        // it.
        const Descriptor* message = file->FindMessageTypeByName(parent.name);
        ASSERT_NE(message, nullptr);
        // Stops the test before the loop could index parent.nested beyond its end.
        ASSERT_EQ(message->nested_type_count(), static_cast<int>(parent.nested.size()));
        for (int i = 0; i < message->nested_type_count(); ++i)
            EXPECT_EQ(message->nested_type(i)->name(), parent.nested[static_cast<size_t>(i)]);
    }
    // Generated classes join parent and nested name with an underscore.
    EXPECT_EQ(lumo_mts::LoginRequest_AccessAddr::descriptor()->full_name(),
              "lumo_mts.LoginRequest.AccessAddr");
    // The underscore exists only in the C++ class name. The descriptor's full name keeps the dots,
    // and that is the form the table in the next test uses.
    EXPECT_EQ(lumo_mts::HistoryMessageCountInfoResponse_HistoryMessageUser2CountInfo::descriptor()
                  ->full_name(),
              "lumo_mts.HistoryMessageCountInfoResponse.HistoryMessageUser2CountInfo");
}

// Holds the whole message layout as a table and compares each row with the generated descriptor.
// Field numbers and types decide how the bytes are read, so a change to either breaks the exchange
// with a peer that uses the old layout.
TEST(MessageTransferSchema, EveryMessageDeclaresItsFields)
{
    // A field entry gives name, number, label and type, then the full message name for message
    // fields. The from_user_id entry of HistoryMessageFromUserRequest leaves that place blank to
    // reach the next one, the default value as decimal text. Names are compared literally, so the
    // spelling is_equeal_message_types must stay as the schema has it. Messages without fields
    // have an empty list.
    const MessageRow rows[] = {
        {"lumo_mts.LoginRequest",
         {{"user_id", 1, kReq, kU64},
          {"dev_type", 2, kOpt, kU32},
          {"token", 3, kOpt, kStr},
          {"access_addr", 4, kOpt, kMsg, "lumo_mts.LoginRequest.AccessAddr"}}},
        {"lumo_mts.LoginRequest.AccessAddr", {{"ip", 1, kOpt, kStr}, {"port", 2, kOpt, kU32}}},
        {"lumo_mts.LogoutRequest", {{"user_id", 1, kReq, kU64}, {"dev_type", 2, kOpt, kU32}}},
        {"lumo_mts.RegisterInterestGroupIdRequest",
         {{"user_id", 1, kReq, kU64}, {"groupid_list", 2, kRep, kMsg, kGroupId}}},
        {"lumo_mts.UnRegisterInterestGroupIdRequest",
         {{"user_id", 1, kReq, kU64}, {"groupid_list", 2, kRep, kMsg, kGroupId}}},
        {"lumo_mts.UplinkMessageRequest",
         {{"from_user_id", 1, kReq, kU64},
          {"to_user_id", 2, kReq, kU64},
          {"is_online", 3, kReq, kU32},
          {"message", 4, kReq, kStr},
          {"message_type", 5, kOpt, kU32},
          {"mts_ip", 6, kOpt, kStr},
          {"mts_port", 7, kOpt, kU32}}},
        {"lumo_mts.DownlinkMessageRequest",
         {{"from_user_id", 1, kReq, kU64},
          {"to_user_id", 2, kReq, kU64},
          {"message_pts", 3, kReq, kU32},
          {"message", 4, kReq, kStr},
          {"message_type", 5, kOpt, kU32}}},
        {"lumo_mts.UplinkGroupMessageRequest",
         {{"from_user_id", 1, kReq, kU64},
          {"group_id", 2, kReq, kMsg, kGroupId},
          {"message", 3, kReq, kStr},
          {"message_type", 4, kOpt, kU32},
          {"message_priority", 5, kOpt, kU32}}},
        {"lumo_mts.DownlinkGroupMessageRequest",
         {{"from_user_id", 1, kReq, kU64},
          {"group_id", 2, kReq, kMsg, kGroupId},
          {"message", 3, kReq, kStr},
          {"message_pts", 4, kReq, kU32},
          {"message_type", 5, kOpt, kU32},
          {"message_priority", 6, kOpt, kU32}}},
        {"lumo_mts.HistoryMessageRequest",
         {{"user_id", 1, kReq, kU64},
          {"begin_time", 2, kOpt, kU32},
          {"time_length", 3, kOpt, kU32},
          {"message_count", 4, kOpt, kU32}}},
        {"lumo_mts.HistoryMessageResponse",
         {{"user_id", 1, kReq, kU64},
          {"messages", 2, kRep, kMsg, "lumo_mts.DownlinkMessageRequest"},
          {"current_time", 3, kOpt, kU32},
          {"total_count", 4, kOpt, kU32},
          {"count", 5, kOpt, kU32},
          {"index", 6, kOpt, kU32}}},
        {"lumo_mts.HistoryMessageCountInfoRequest",
         {{"to_user_id", 1, kReq, kU64},
          {"from_user_ids", 2, kRep, kU64},
          {"begin_time", 3, kOpt, kU32},
          {"time_length", 4, kOpt, kU32},
          {"message_types", 5, kRep, kU32}}},
        {"lumo_mts.HistoryMessageCountInfoResponse",
         {{"to_user_id", 1, kReq, kU64},
          {"begin_time", 2, kOpt, kU32},
          {"time_length", 3, kOpt, kU32},
          {"message_types", 4, kRep, kU32},
          {"message_count_infos", 5, kRep, kMsg,
           "lumo_mts.HistoryMessageCountInfoResponse.HistoryMessageUser2CountInfo"}}},
        {"lumo_mts.HistoryMessageCountInfoResponse.HistoryMessageType2CountInfo",
         {{"message_type", 1, kReq, kU32}, {"count", 2, kReq, kU32}}},
        {"lumo_mts.HistoryMessageCountInfoResponse.HistoryMessageUser2CountInfo",
         {{"from_user_id", 1, kReq, kU64},
          {"countinfos", 2, kRep, kMsg,
           "lumo_mts.HistoryMessageCountInfoResponse.HistoryMessageType2CountInfo"}}},
        {"lumo_mts.HistoryMessageFromUserRequest",
         {{"to_user_id", 1, kReq, kU64},
          {"from_user_id", 2, kOpt, kU64, "", "9223372036854775792"},
          {"begin_time", 3, kOpt, kU32},
          {"time_length", 4, kOpt, kU32},
          {"message_types", 5, kRep, kU32},
          {"is_equeal_message_types", 6, kOpt, kBool},
          {"message_count", 7, kOpt, kU32}}},
        {"lumo_mts.HistoryMessageFromUserResponse",
         {{"to_user_id", 1, kReq, kU64},
          {"from_user_id", 2, kOpt, kU64},
          {"message_types", 3, kRep, kU32},
          {"is_equeal_message_types", 4, kOpt, kBool},
          {"messages", 5, kRep, kMsg, "lumo_mts.DownlinkMessageRequest"},
          {"current_time", 6, kOpt, kU32},
          {"total_count", 7, kOpt, kU32},
          {"count", 8, kOpt, kU32},
          {"index", 9, kOpt, kU32}}},
        {"lumo_mts.HistoryGroupMessageRequest",
         {{"group_id", 1, kReq, kMsg, kGroupId},
          {"begin_time", 2, kOpt, kU32},
          {"time_length", 3, kOpt, kU32},
          {"message_count", 4, kOpt, kU32}}},
        {"lumo_mts.HistoryGroupMessageResponse",
         {{"group_id", 1, kReq, kMsg, kGroupId},
          {"messages", 2, kRep, kMsg, "lumo_mts.DownlinkGroupMessageRequest"},
          {"current_time", 3, kOpt, kU32},
          {"total_count", 4, kOpt, kU32},
          {"count", 5, kOpt, kU32},
          {"index", 6, kOpt, kU32}}},
        {"lumo_mts.HistorySysMessageRequest",
         {{"message_type", 1, kOpt, kU32},
          {"begin_time", 2, kOpt, kU32},
          {"time_length", 3, kOpt, kU32},
          {"message_count", 4, kOpt, kU32}}},
        {"lumo_mts.HistorySysMessageResponse",
         {{"message_type", 1, kOpt, kU32},
          {"messages", 2, kRep, kMsg, "lumo_mts.DownlinkMessageRequest"}}},
        {"lumo_mts.MTS_DEBUG_UserInfo",
         {{"user_id", 1, kReq, kU64},
          {"user_ip", 2, kReq, kStr},
          {"user_port", 3, kReq, kU32},
          {"login_time", 4, kOpt, kU32}}},
        {"lumo_mts.MTS_DEBUG_ServiceInfo",
         {{"serve_type", 1, kReq, kU32},
          {"serve_ip", 2, kReq, kStr},
          {"serve_port", 3, kReq, kU32},
          {"connect_time", 4, kOpt, kU32}}},
        {"lumo_mts.MTS_DEBUG_ListUsersRequest", {}},
        {"lumo_mts.MTS_DEBUG_ListUsersResponse",
         {{"users", 1, kRep, kMsg, "lumo_mts.MTS_DEBUG_UserInfo"}}},
        {"lumo_mts.MTS_DEBUG_ListOtherServicesRequest", {}},
        {"lumo_mts.MTS_DEBUG_ListOtherServicesResponse",
         {{"services", 1, kRep, kMsg, "lumo_mts.MTS_DEBUG_ServiceInfo"}}},
        {"lumo_mts.MTS_DEBUG_ListGroupsBelongToUserRequest", {{"user_id", 1, kReq, kU64}}},
        {"lumo_mts.MTS_DEBUG_ListGroupsBelongToUserResponse",
         {{"user_id", 1, kReq, kU64}, {"group_ids", 2, kRep, kMsg, kGroupId}}},
        {"lumo_mts.MTS_DEBUG_ListGroupsBelongToGroupserverRequest",
         {{"groupserver_ip", 1, kReq, kStr}, {"groupserver_port", 2, kOpt, kU32}}},
        {"lumo_mts.MTS_DEBUG_ListGroupsBelongToGroupserverResponse",
         {{"groupserver_ip", 1, kReq, kStr},
          {"groupserver_port", 2, kOpt, kU32},
          {"group_ids", 3, kRep, kMsg, kGroupId}}},
        {"lumo_mts.MTS_DEBUG_ListUsersBelongToGroupRequest",
         {{"group_id", 1, kReq, kMsg, kGroupId}}},
        {"lumo_mts.MTS_DEBUG_ListUsersBelongToGroupResponse",
         {{"group_id", 1, kReq, kMsg, kGroupId},
          {"users", 2, kRep, kMsg, "lumo_mts.MTS_DEBUG_UserInfo"}}},
    };
    // 30 top-level messages and 3 nested ones.
    EXPECT_EQ(std::size(rows), 33u);
    // Nested messages are looked up by their dotted full names, just like the top-level ones, so a
    // single loop handles all rows.
    for (const MessageRow& row : rows)
        expectFields(generatedMessage(row.name), row);
}

// One declared constant: its name as the schema spells it and its number.
struct EnumValue
{
    const char* name;
    int number;
};

// Compares an enum with a list by position, so the order of declaration counts as well as names
// and numbers. The assertions return from this helper only; the calling test goes on to its next
// enum.
void expectEnum(const EnumDescriptor* type, const std::vector<EnumValue>& values)
{
    ASSERT_NE(type, nullptr);
    // The failing lines lie in this shared helper, so the trace adds the enum's name to tell which
    // of the three calls failed.
    SCOPED_TRACE(type->full_name());
    // Guards the indexing below, which runs to the descriptor's count and not to the length of the
    // list.
    ASSERT_EQ(type->value_count(), static_cast<int>(values.size()));
    for (int i = 0; i < type->value_count(); ++i) {
        EXPECT_EQ(type->value(i)->name(), values[static_cast<size_t>(i)].name);
        EXPECT_EQ(type->value(i)->number(), values[static_cast<size_t>(i)].number);
    }
}

TEST(MessageTransferSchema, ThreeEnumsFollowTheMessagesWithTheirCodes)
{
    const FileDescriptor* file = generatedFile(kFile);
    ASSERT_NE(file, nullptr);
    // Asserted because the fixed indexes 0 to 2 below are valid only if there are three enums.
    ASSERT_EQ(file->enum_type_count(), 3);
    EXPECT_EQ(file->enum_type(0)->name(), "COMMAND");
    EXPECT_EQ(file->enum_type(1)->name(), "DEBUG_COMMAND");
    EXPECT_EQ(file->enum_type(2)->name(), "MACRO_DEFINE");

    // The numbers are not continuous: 0x4225, 0x4229 and 0x4230 are left out. A code added to the
    // schema needs an entry at the matching place here, and the validity cases in the next test
    // may need a change as well.
    const std::vector<EnumValue> commands = {
        {"KRCP_MTS_USER_LOGIN", 0x4201},
        {"KRCP_MTS_USER_LOGOUT", 0x4202},
        {"KRCP_MTS_EVT_REG_INTEREST_GROUP", 0x4211},
        {"KRCP_MTS_EVT_UNREG_INTEREST_GROUP", 0x4212},
        {"KRCP_MTS_UPLINK_MSG", 0x4221},
        {"KRCP_MTS_DOWNLINK_MSG", 0x4222},
        {"KRCP_MTS_UPLINK_GROUP_MSG", 0x4223},
        {"KRCP_MTS_DOWNLINK_GROUP_MSG", 0x4224},
        {"KRCP_MTS_HISTORY_MSG", 0x4226},
        {"KRCP_MTS_HISTORY_GROUP_MSG", 0x4227},
        {"KRCP_MTS_HISTORY_SYS_MSG", 0x4228},
        {"KRCP_MTS_HISTORY_MSG_COUNT_INFO", 0x4231},
        {"KRCP_MTS_HISTORY_MSG_FROM_USER", 0x4232},
    };
    // These codes form an enum of their own, so COMMAND_IsValid rejects them although they share
    // the 0x42 prefix with the ordinary commands.
    const std::vector<EnumValue> debugCommands = {
        {"KRCP_MTS_DEBUG_LIST_USERS", 0x42A1},
        {"KRCP_MTS_DEBUG_LIST_OTHER_SERVICES", 0x42A2},
        {"KRCP_MTS_DEBUG_LIST_GROUPS_BELONG_TO_USER", 0x42A3},
        {"KRCP_MTS_DEBUG_LIST_GROUPS_BELONG_TO_GROUPSERVER", 0x42A4},
        {"KRCP_MTS_DEBUG_LIST_USERS_BELONG_TO_GROUP", 0x42A5},
    };
    expectEnum(file->enum_type(0), commands);
    expectEnum(file->enum_type(1), debugCommands);
    // 0x7FFFFFF0 lies 15 below the largest 32-bit signed value, so it still fits an int. It does
    // not fit 16 bits, unlike the command codes above.
    expectEnum(file->enum_type(2), {{"KRCP_MTS_QUERY_FUZZY_MESSAGE_TYPE", 0x7FFFFFF0}});

    // The decimal numbers as the command field of a frame header carries them.
    EXPECT_EQ(lumo_mts::KRCP_MTS_USER_LOGIN, 16897);
    // For example, 0x4211 is 16896 for 0x4200 plus 17 for 0x11, which gives 16913. The constants
    // are unscoped and live directly in the namespace, so a name cannot be used in two of the
    // enums.
    EXPECT_EQ(lumo_mts::KRCP_MTS_EVT_REG_INTEREST_GROUP, 16913);
    EXPECT_EQ(lumo_mts::KRCP_MTS_DOWNLINK_GROUP_MSG, 16932);
    EXPECT_EQ(lumo_mts::KRCP_MTS_HISTORY_MSG_FROM_USER, 16946);
    EXPECT_EQ(lumo_mts::KRCP_MTS_DEBUG_LIST_USERS_BELONG_TO_GROUP, 17061);
    EXPECT_EQ(lumo_mts::KRCP_MTS_QUERY_FUZZY_MESSAGE_TYPE, 2147483632);
}

// Each number is put to all three tests, so a code accepted by the wrong enum fails just as one
// that is wrongly refused.
TEST(MessageTransferSchema, ValidityTestsAcceptOnlyDeclaredCodes)
{
    struct Case
    {
        int number;
        bool command;
        bool debugCommand;
        bool macro;
    };
    // Most refused numbers sit next to declared ones. 0x4225 lies between the declared 0x4224 and
    // 0x4226, and 0x4229 and 0x4230 fall between 0x4228 and 0x4231, so a plain range test would
    // accept them. 0x4200, 0x42A0, 0x42A6 and 0x7FFFFFEF lie just outside a group.
    const Case cases[] = {
        {0x4201, true, false, false},      {0x4232, true, false, false},
        {0x4225, false, false, false},     {0x4229, false, false, false},
        {0x4230, false, false, false},     {0x4200, false, false, false},
        {0x4411, false, false, false},     {0x42A0, false, false, false},
        {0x42A1, false, true, false},      {0x42A5, false, true, false},
        {0x42A6, false, false, false},     {0x7FFFFFF0, false, false, true},
        {0x7FFFFFEF, false, false, false}, {0, false, false, false},
    };
    for (const Case& c : cases) {
        // The trace prints the number in decimal, so a failure for 0x4225 is shown as 16933.
        SCOPED_TRACE(c.number);
        EXPECT_EQ(lumo_mts::COMMAND_IsValid(c.number), c.command);
        EXPECT_EQ(lumo_mts::DEBUG_COMMAND_IsValid(c.number), c.debugCommand);
        EXPECT_EQ(lumo_mts::MACRO_DEFINE_IsValid(c.number), c.macro);
    }
    // Every value of every enum passes its own test.
    for (int i = 0; i < lumo_mts::COMMAND_descriptor()->value_count(); ++i)
        EXPECT_TRUE(lumo_mts::COMMAND_IsValid(lumo_mts::COMMAND_descriptor()->value(i)->number()));
    // Reading the values from the descriptor also covers codes that the table above does not name.
    // MACRO_DEFINE needs no such loop, as its only value is in the table.
    for (int i = 0; i < lumo_mts::DEBUG_COMMAND_descriptor()->value_count(); ++i)
        EXPECT_TRUE(lumo_mts::DEBUG_COMMAND_IsValid(
            lumo_mts::DEBUG_COMMAND_descriptor()->value(i)->number()));
}

// Reading a message field that is not set is allowed: it returns a reference to the one default
// instance of the field's type, without creating an object or marking the field present. Callers
// therefore have to ask has_ to learn whether anything was sent.
TEST(MessageTransferSchema, AbsentMessageFieldsReadAsSharedDefaultInstances)
{
    const lumo_mts::LoginRequest& login = lumo_mts::LoginRequest::default_instance();
    EXPECT_FALSE(login.has_access_addr());
    // The addresses are compared, since an equal but separate object would not prove that the
    // instance is shared.
    EXPECT_EQ(&login.access_addr(), &lumo_mts::LoginRequest_AccessAddr::default_instance());

    lumo_mts::MTS_DEBUG_ListUsersBelongToGroupRequest users;
    EXPECT_FALSE(users.has_group_id());
    // The same holds across files: GroupId comes from the imported schema and has its default
    // instance in its own package.
    EXPECT_EQ(&users.group_id(), &lumo_im_group::GroupId::default_instance());
    EXPECT_EQ(users.group_id().number(), 0u);
    // group_id is required here, so the message counts as incomplete while it is unset, even
    // though it can be read. A serialized message without it would not parse.
    EXPECT_FALSE(users.IsInitialized());

    lumo_mts::UplinkGroupMessageRequest uplink;
    EXPECT_EQ(&uplink.group_id(), &lumo_im_group::GroupId::default_instance());
}

// Shows why a value cannot stand in for a presence check: an absent from_user_id in the query
// reads as a large number, while the field of the same name in the answer reads as zero.
TEST(MessageTransferSchema, AbsentScalarsReadZeroExceptTheAnySenderDefault)
{
    lumo_mts::HistoryMessageFromUserRequest query;
    EXPECT_FALSE(query.has_from_user_id());
    EXPECT_EQ(query.from_user_id(), 9223372036854775792ull);
    // The same value as in the line above, written in hexadecimal: 2 to the power of 63, less 16.
    // The decimal form is the one the field table uses.
    EXPECT_EQ(query.from_user_id(), 0x7FFFFFFFFFFFFFF0ull);

    query.set_from_user_id(7);
    EXPECT_EQ(query.from_user_id(), 7u);
    // Clear returns the field to its declared default, not to zero, and removes its presence, so a
    // reused query behaves like a new one.
    query.Clear();
    EXPECT_FALSE(query.has_from_user_id());
    EXPECT_EQ(query.from_user_id(), 0x7FFFFFFFFFFFFFF0ull);

    // The answer's field of the same name declares no default.
    lumo_mts::HistoryMessageFromUserResponse answer;
    // A default belongs to one field of one message. Code that copies the sender from query to
    // answer without checking presence would turn absent into the large number.
    EXPECT_EQ(answer.from_user_id(), 0u);
    EXPECT_FALSE(answer.is_equeal_message_types());

    lumo_mts::DownlinkMessageRequest push;
    // message_type is optional, so a push without it reads as type 0; only has_message_type()
    // tells that apart from a type 0 that was really sent.
    EXPECT_FALSE(push.has_message_type());
    EXPECT_EQ(push.message_type(), 0u);
    EXPECT_EQ(push.message(), "");
}

} // namespace
