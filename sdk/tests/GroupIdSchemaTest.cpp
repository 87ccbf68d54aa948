// The group identifier shared by the message transfer server's messages.

#include "GroupId.def.pb.h"
#include "SchemaCheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace schema_check;

namespace {

TEST(GroupIdSchema, FileIsRegisteredUnderItsNameWithOneMessageAndOneEnum)
{
    const FileDescriptor* file = generatedFile("GroupId.def.proto");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->package(), "lumo_im_group");
    // Later tests rest on proto2 rules: fields can be required, a set field is written even when
    // it is zero, and an undeclared enum number goes to the unknown fields.
    EXPECT_EQ(file->syntax(), FileDescriptor::SYNTAX_PROTO2);
    EXPECT_EQ(file->dependency_count(), 0);
    EXPECT_EQ(file->service_count(), 0);
    EXPECT_EQ(file->extension_count(), 0);
    ASSERT_EQ(file->message_type_count(), 1);
    // Compares addresses: the descriptor found through the file must be the very object that the
    // generated class uses.
    EXPECT_EQ(file->message_type(0), lumo_im_group::GroupId::descriptor());
    ASSERT_EQ(file->enum_type_count(), 1);
    EXPECT_EQ(file->enum_type(0), lumo_im_group::GroupType_descriptor());
}

TEST(GroupIdSchema, GroupIdDeclaresNumberThenType)
{
    // Both fields are required, so a GroupId that lacks either one is incomplete and fails to
    // parse.
    expectFields(
        lumo_im_group::GroupId::descriptor(),
        {"lumo_im_group.GroupId",
         {{"number", 1, kReq, kU64}, {"type", 2, kReq, kEnum, "lumo_im_group.GroupType"}}});
}

TEST(GroupIdSchema, GroupTypeValuesInDeclarationOrder)
{
    struct Value
    {
        const char* name;
        int number;
    };
    // The names must match the schema letter for letter, FOUCS included, because protobuf's text
    // form prints enum values by name.
    const Value values[] = {
        {"GENERIC_GROUP_TYPE", 0},     {"COMPERE_GROUP_TYPE", 1},       {"FOUCS_GROUP_TYPE", 2},
        {"LIVE_NOTIFY_GROUP_TYPE", 3}, {"FREE_GROUP_TYPE", 2147483647},
    };
    const EnumDescriptor* type = lumo_im_group::GroupType_descriptor();
    // Asserted, not just expected: the loop runs to the schema's count and would read past the
    // table if a value had been added.
    ASSERT_EQ(type->value_count(), 5);
    for (int i = 0; i < type->value_count(); ++i) {
        SCOPED_TRACE(values[i].name);
        EXPECT_EQ(type->value(i)->name(), values[i].name);
        EXPECT_EQ(type->value(i)->number(), values[i].number);
    }
    // The generated constants carry the same numbers.
    EXPECT_EQ(lumo_im_group::COMPERE_GROUP_TYPE, 1);
    EXPECT_EQ(lumo_im_group::LIVE_NOTIFY_GROUP_TYPE, 3);
    EXPECT_EQ(lumo_im_group::FREE_GROUP_TYPE, 0x7FFFFFFF);
}

TEST(GroupIdSchema, GroupTypeIsValidAcceptsExactlyTheDeclaredNumbers)
{
    struct Case
    {
        int number;
        bool valid;
    };
    // The declared numbers have a wide gap between 3 and 2147483647. The rows for 4 and 2147483646
    // test both edges of it, so a plain range check would fail.
    const Case cases[] = {
        {0, true},   {1, true},           {2, true},
        {3, true},   {2147483647, true},  {4, false},
        {-1, false}, {2147483646, false}, {std::numeric_limits<int>::min(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lumo_im_group::GroupType_IsValid(c.number), c.valid) << c.number;
}

TEST(GroupIdSchema, DefaultInstanceHasNeitherFieldAndReadsZeroAndGeneric)
{
    const lumo_im_group::GroupId& empty = lumo_im_group::GroupId::default_instance();
    EXPECT_FALSE(empty.has_number());
    EXPECT_FALSE(empty.has_type());
    // An absent field reads as its default, and the default of type is the first declared value. A
    // reader that needs to tell an absent type from GENERIC_GROUP_TYPE has to ask has_type.
    EXPECT_EQ(empty.number(), 0u);
    EXPECT_EQ(empty.type(), lumo_im_group::GENERIC_GROUP_TYPE);
    EXPECT_FALSE(empty.IsInitialized());
}

TEST(GroupIdSchema, SerializesNumberBeforeTypeAndWritesTypeZero)
{
    struct Case
    {
        std::uint64_t number;
        lumo_im_group::GroupType type;
        const char* bytes;
    };
    // 08 and 10 are the tags of fields 1 and 2, both varints. A varint holds 7 bits per byte,
    // lowest first, with the top bit set while more follow: 10001 is 78 * 128 + 17, so it becomes
    // 91 (17 plus the top bit) and 4E (78). The 64-bit maximum needs ten bytes and 2147483647
    // needs five.
    const Case cases[] = {
        {123456789, lumo_im_group::COMPERE_GROUP_TYPE, "08 95 9A EF 3A 10 01"},
        {0xFFFFFFFFFFFFFFFFull, lumo_im_group::COMPERE_GROUP_TYPE,
         "08 FF FF FF FF FF FF FF FF FF 01 10 01"},
        {1, lumo_im_group::GENERIC_GROUP_TYPE, "08 01 10 00"},
        {10001, lumo_im_group::LIVE_NOTIFY_GROUP_TYPE, "08 91 4E 10 03"},
        {5, lumo_im_group::FREE_GROUP_TYPE, "08 05 10 FF FF FF FF 07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        lumo_im_group::GroupId id;
        // Set in reverse order: the wire order is the field-number order.
        id.set_type(c.type);
        id.set_number(c.number);
        ASSERT_TRUE(id.IsInitialized());
        EXPECT_EQ(toHex(id.SerializeAsString()), normalHex(c.bytes));

        lumo_im_group::GroupId back;
        // Parses the listed bytes, not the string just produced, so that reading is checked
        // independently of writing.
        ASSERT_TRUE(back.ParseFromString(fromHex(c.bytes)));
        EXPECT_EQ(back.number(), c.number);
        EXPECT_EQ(back.type(), c.type);
    }
    lumo_im_group::GroupId allBits;
    allBits.set_number(0xFFFFFFFFFFFFFFFFull);
    allBits.set_type(lumo_im_group::COMPERE_GROUP_TYPE);
    // One tag byte and ten bytes of number, then one tag byte and one byte of type: 13.
    EXPECT_EQ(allBits.ByteSizeLong(), 13u);
}

TEST(GroupIdSchema, ParsesInAnyOrderAndKeepsUnknownTypeNumbersAsUnknownFields)
{
    // An undeclared type is stored under unknown field 2, so the required type stays absent and
    // parsing fails, though what was read is kept. When a valid type came earlier, it stays and
    // parsing succeeds. A negative enum number is sent as a sign-extended 64-bit varint, which is
    // why -1 appears as 18446744073709551615. In the last case 95 and 9A both announce a further
    // byte that never comes.
    const ParseCase cases[] = {
        {"fields in reverse order", "lumo_im_group.GroupId", "10 01 08 05", true,
         "number: 5 type: COMPERE_GROUP_TYPE", "08 05 10 01"},
        {"largest declared type", "lumo_im_group.GroupId", "08 05 10 FF FF FF FF 07", true,
         "number: 5 type: FREE_GROUP_TYPE"},
        {"type 4 is no value: kept as unknown field 2, type absent", "lumo_im_group.GroupId",
         "08 05 10 04", false, "number: 5 2: 4"},
        {"negative type number is no value either", "lumo_im_group.GroupId",
         "08 05 10 FF FF FF FF FF FF FF FF FF 01", false, "number: 5 2: 18446744073709551615"},
        {"number alone", "lumo_im_group.GroupId", "08 05", false, "number: 5"},
        {"field met twice keeps the last value", "lumo_im_group.GroupId", "08 05 10 01 08 06 10 03",
         true, "number: 6 type: LIVE_NOTIFY_GROUP_TYPE", "08 06 10 03"},
        {"invalid type after a valid one leaves the valid one", "lumo_im_group.GroupId",
         "08 05 10 01 10 09", true, "number: 5 type: COMPERE_GROUP_TYPE 2: 9", "08 05 10 01 10 09"},
        {"field 1 as a length-delimited field is unknown", "lumo_im_group.GroupId",
         "0A 01 05 10 01", false, "type: COMPERE_GROUP_TYPE 1: \"\\005\"", "10 01 0A 01 05"},
        {"undeclared field is kept and written after the declared ones", "lumo_im_group.GroupId",
         "18 07 08 05 10 00", true, "number: 5 type: GENERIC_GROUP_TYPE 3: 7", "08 05 10 00 18 07"},
        {"truncated varint", "lumo_im_group.GroupId", "08 95 9A", false, nullptr},
    };
    for (const ParseCase& c : cases)
        expectParse(c);
}

// The check for required fields goes down into nested messages, so one missing type inside
// group_id fails a push whose other fields are all there. In the bytes, 12 04 opens group_id with
// 4 bytes, 08 09 10 04; the second case has 12 02 and just the number.
TEST(GroupIdSchema, IncompleteGroupIdMakesTheWholePushFail)
{
    // A pushed group message whose group has an unknown type: the GroupId
    // keeps the number among its unknown fields and the push is rejected.
    const ParseCase cases[] = {
        {"push with group type 4", "lumo_mts.DownlinkGroupMessageRequest",
         "08 07 12 04 08 09 10 04 1A 02 68 69 20 03", false,
         "from_user_id: 7 group_id { number: 9 2: 4 } message: \"hi\" message_pts: 3"},
        {"push with group number only", "lumo_mts.DownlinkGroupMessageRequest",
         "08 07 12 02 08 09 1A 02 68 69 20 03", false,
         "from_user_id: 7 group_id { number: 9 } message: \"hi\" message_pts: 3"},
    };
    for (const ParseCase& c : cases)
        expectParse(c);
}

} // namespace
