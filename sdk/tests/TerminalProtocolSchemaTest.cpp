// The compiled instant-messaging schema against the hand-written table of
// what the access server expects: file, message order, every field, and the
// required-field rules seen through the generated classes.

#include "TerminalProtocolSchemaTable.h"
#include "terminal_protocol.pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;
using google::protobuf::Message;
using schema_check::expectFields;
using schema_check::FieldRow;
using schema_check::kMsg;
using schema_check::kReq;
using schema_check::MessageRow;
using schema_check::newMessage;
using terminal_protocol_table::kMessages;

// The lookup goes by the registered file name, so every check below depends on that name staying
// as it is. Tests that read from the result assert first that it is not null, and descriptor()
// passes a null on as its own null.
const FileDescriptor* schemaFile()
{
    return schema_check::generatedFile("terminal_protocol.proto");
}

// Linear search by the bare message name, without the package. The typeName of a message field is
// looked up here too, so the table must spell it exactly like the name of the row it refers to.
// The result is null when no row matches, and the callers turn that into a test failure.
const MessageRow* rowByName(const std::string& name)
{
    for (const MessageRow& row : kMessages) {
        if (name == row.name)
            return &row;
    }
    return nullptr;
}

// Sets every field that the table marks required, recursively into required
// sub-messages, with non-zero values. Optional and repeated fields stay unset.
void fillRequired(Message& message, const MessageRow& row)
{
    const Descriptor* descriptor = message.GetDescriptor();
    const auto* reflection = message.GetReflection();
    for (const FieldRow& field : row.fields) {
        if (field.label != kReq)
            continue;
        const FieldDescriptor* fd = descriptor->FindFieldByName(field.name);
        // A fatal assertion returns from this function alone, which is why it has to return void.
        // The caller carries on with a message that may be half filled, so the tests check
        // IsInitialized() where completeness matters.
        ASSERT_NE(fd, nullptr) << row.name << "." << field.name;
        switch (field.type) {
        case FieldDescriptor::TYPE_UINT64:
            // Adding the field number gives neighbouring fields different values, so two swapped
            // fields would not look alike: number 2 gets 1002 and number 3 gets 1003.
            reflection->SetUInt64(&message, fd, 1000 + field.number);
            break;
        case FieldDescriptor::TYPE_UINT32:
            reflection->SetUInt32(&message, fd, 100 + field.number);
            break;
        case FieldDescriptor::TYPE_INT32:
            // A negative value takes the sign-extended ten-byte varint form, so the round trip
            // covers that as well: field number 3 gets -3.
            reflection->SetInt32(&message, fd, -field.number);
            break;
        case FieldDescriptor::TYPE_BOOL:
            reflection->SetBool(&message, fd, true);
            break;
        case FieldDescriptor::TYPE_STRING:
            reflection->SetString(&message, fd, field.name);
            break;
        case FieldDescriptor::TYPE_MESSAGE: {
            const MessageRow* sub = rowByName(field.typeName);
            ASSERT_NE(sub, nullptr) << field.typeName;
            // MutableMessage creates the sub-message and marks it present, which a required field
            // needs even if nothing inside it is required. The recursion ends because required
            // fields cannot form a cycle in a message that can be completed at all.
            fillRequired(*reflection->MutableMessage(&message, fd), *sub);
            break;
        }
        default:
            // A required field of a type not handled above must fail here. Left unset, it would
            // make the message incomplete and hide the cause.
            FAIL() << "no value for the type of " << row.name << "." << field.name;
        }
    }
}

// Returns false both for malformed bytes and for a well-formed body that lacks a required field.
// Tests that need to tell these apart parse again with ParsePartialFromArray.
bool parses(Message& message, const std::string& bytes)
{
    return message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
}

TEST(TerminalProtocolFile, IsRegisteredUnderItsNameWithOnlyMessages)
{
    const FileDescriptor* file = schemaFile();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->package(), "TerminalProtocol");
    EXPECT_EQ(file->syntax(), FileDescriptor::SYNTAX_PROTO2);
    EXPECT_EQ(file->message_type_count(), 88);
    EXPECT_EQ(file->enum_type_count(), 0);
    EXPECT_EQ(file->service_count(), 0);
    EXPECT_EQ(file->extension_count(), 0);
    EXPECT_EQ(file->dependency_count(), 0);
    // The count 88 also stands in the schema check above and in the Range of the instantiation at
    // the end. Adding a message means changing all three together, as well as the table.
    ASSERT_EQ(kMessages.size(), 88u);
}

TEST(TerminalProtocolFile, FixedMessagesStandAtTheirIndexes)
{
    struct Anchor
    {
        const char* name;
        int index;
    };
    // These indexes are written out apart from the table, so an insertion made in both schema and
    // table still shows up. A message added before index 42 moves both middle anchors, and 87 is
    // the last index of 88 messages.
    const Anchor anchors[] = {{"Result", 0},
                              {"AddFriendNotify", 42},
                              {"DeleteFriendRequest", 43},
                              {"GetGroupManagerListResponse", 87}};
    for (const Anchor& anchor : anchors) {
        const Descriptor* d = DescriptorPool::generated_pool()->FindMessageTypeByName(
            std::string("TerminalProtocol.") + anchor.name);
        ASSERT_NE(d, nullptr) << anchor.name;
        EXPECT_EQ(d->file(), schemaFile()) << anchor.name;
        EXPECT_EQ(d->index(), anchor.index) << anchor.name;
    }
}

TEST(TerminalProtocolFile, OnlyMessagesWithoutRequiredFieldsAcceptAnEmptyBody)
{
    // Comparing whole sets catches both directions: a message that lost its last required field
    // appears as an extra name, and one that gained its first is missing.
    const std::set<std::string> expected = {
        "GetFriendBasicInfoResponse", "GetGroupUserListResponse",  "GetGroupUserInfoResponse",
        "DeleteGroupResponse",        "GetUserOnlineStateRequest", "GetUserOnlineStateResponse"};
    std::set<std::string> accepted;
    const FileDescriptor* file = schemaFile();
    ASSERT_NE(file, nullptr);
    for (int i = 0; i < file->message_type_count(); ++i) {
        auto message = newMessage(file->message_type(i));
        ASSERT_NE(message, nullptr);
        if (message->ParseFromArray("", 0))
            accepted.insert(file->message_type(i)->name());
    }
    EXPECT_EQ(accepted, expected);
}

// The parameter is a message index that selects the table row and the schema message alike, so the
// table has to follow declaration order. An index outside the table throws from at(), while one
// outside the schema gives a null descriptor.
class TerminalProtocolMessage : public ::testing::TestWithParam<int>
{
protected:
    const MessageRow& row() const { return kMessages.at(static_cast<size_t>(GetParam())); }
    const Descriptor* descriptor() const
    {
        const FileDescriptor* file = schemaFile();
        return file && GetParam() < file->message_type_count() ? file->message_type(GetParam())
                                                               : nullptr;
    }
};

TEST_P(TerminalProtocolMessage, HasTheNameAndFieldsOfItsIndex)
{
    const Descriptor* d = descriptor();
    ASSERT_NE(d, nullptr);
    // With nothing nested, each sub-message type is a top-level message that rowByName() can find
    // by its bare name.
    EXPECT_EQ(d->nested_type_count(), 0);
    EXPECT_EQ(d->enum_type_count(), 0);
    expectFields(d, row());
}

TEST_P(TerminalProtocolMessage, GeneratedClassRoundTripsWhenRequiredFieldsAreSet)
{
    auto message = newMessage(descriptor());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetDescriptor(), descriptor());
    fillRequired(*message, row());
    ASSERT_TRUE(message->IsInitialized());

    const std::string bytes = message->SerializeAsString();
    EXPECT_EQ(bytes.size(), message->ByteSizeLong());
    auto parsed = newMessage(descriptor());
    ASSERT_TRUE(parses(*parsed, bytes));
    // Comparing the bytes of a second serialisation covers all set fields at once, without a
    // comparison for each type.
    EXPECT_EQ(parsed->SerializeAsString(), bytes);
}

TEST_P(TerminalProtocolMessage, EachMissingRequiredFieldFailsInitialisationAndParse)
{
    for (const FieldRow& field : row().fields) {
        if (field.label != kReq)
            continue;
        SCOPED_TRACE(field.name);
        auto message = newMessage(descriptor());
        ASSERT_NE(message, nullptr);
        fillRequired(*message, row());
        const FieldDescriptor* fd = descriptor()->FindFieldByName(field.name);
        ASSERT_NE(fd, nullptr);
        message->GetReflection()->ClearField(message.get(), fd);

        EXPECT_FALSE(message->IsInitialized());
        // The partial form skips the required-field check, so the bytes can be produced although
        // the message is incomplete.
        const std::string partial = message->SerializePartialAsString();
        auto parsed = newMessage(descriptor());
        EXPECT_FALSE(parses(*parsed, partial));
        // The same bytes pass when required fields are not checked, which shows that the refusal
        // above came from the missing field and not from a broken encoding.
        EXPECT_TRUE(
            parsed->ParsePartialFromArray(partial.data(), static_cast<int>(partial.size())));
    }
}

// A present sub-message must be complete, whether the field holding it is
// required or optional, single or a list element.
TEST_P(TerminalProtocolMessage, IncompleteSubMessageFailsTheWholeParse)
{
    for (const FieldRow& field : row().fields) {
        if (field.type != kMsg)
            continue;
        const MessageRow* sub = rowByName(field.typeName);
        ASSERT_NE(sub, nullptr);
        for (const FieldRow& missing : sub->fields) {
            if (missing.label != kReq)
                continue;
            SCOPED_TRACE(std::string(field.name) + " without " + missing.name);
            auto message = newMessage(descriptor());
            ASSERT_NE(message, nullptr);
            fillRequired(*message, row());
            const auto* reflection = message->GetReflection();
            const FieldDescriptor* fd = descriptor()->FindFieldByName(field.name);
            ASSERT_NE(fd, nullptr);
            // A required single field was already filled by fillRequired(), and MutableMessage
            // returns that same object. An optional one is created here, and a repeated one gets
            // its first element.
            Message* element = fd->is_repeated() ? reflection->AddMessage(message.get(), fd)
                                                 : reflection->MutableMessage(message.get(), fd);
            fillRequired(*element, *sub);
            // Completeness is asserted before the field is cleared, so the failures below can have
            // no other cause than that one field.
            ASSERT_TRUE(message->IsInitialized());
            const FieldDescriptor* missingFd =
                element->GetDescriptor()->FindFieldByName(missing.name);
            ASSERT_NE(missingFd, nullptr);
            element->GetReflection()->ClearField(element, missingFd);

            EXPECT_FALSE(message->IsInitialized());
            auto parsed = newMessage(descriptor());
            EXPECT_FALSE(parses(*parsed, message->SerializePartialAsString()));
        }
    }
}

// The index prefix keeps the names unique and shows which row failed, as in 0_Result. Test names
// may hold only letters, digits and underscores.
std::string messageName(const ::testing::TestParamInfo<int>& info)
{
    return std::to_string(info.param) + "_" + kMessages.at(static_cast<size_t>(info.param)).name;
}

// The end of Range is exclusive, so the indexes run from 0 to 87.
INSTANTIATE_TEST_SUITE_P(AllMessages, TerminalProtocolMessage, ::testing::Range(0, 88),
                         messageName);

} // namespace
