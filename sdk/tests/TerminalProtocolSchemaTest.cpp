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
using google::protobuf::MessageFactory;
using namespace terminal_protocol_table;

const FileDescriptor* schemaFile()
{
    return DescriptorPool::generated_pool()->FindFileByName("terminal_protocol.proto");
}

const MessageSpec* specByName(const std::string& name)
{
    for (const MessageSpec& spec : kMessages) {
        if (name == spec.name)
            return &spec;
    }
    return nullptr;
}

FieldDescriptor::Label toLabel(Label label)
{
    switch (label) {
    case Label::Required:
        return FieldDescriptor::LABEL_REQUIRED;
    case Label::Optional:
        return FieldDescriptor::LABEL_OPTIONAL;
    case Label::Repeated:
        return FieldDescriptor::LABEL_REPEATED;
    }
    return FieldDescriptor::LABEL_OPTIONAL;
}

FieldDescriptor::Type toType(Type type)
{
    switch (type) {
    case Type::UInt64:
        return FieldDescriptor::TYPE_UINT64;
    case Type::UInt32:
        return FieldDescriptor::TYPE_UINT32;
    case Type::Int32:
        return FieldDescriptor::TYPE_INT32;
    case Type::Bool:
        return FieldDescriptor::TYPE_BOOL;
    case Type::String:
        return FieldDescriptor::TYPE_STRING;
    case Type::Message:
        return FieldDescriptor::TYPE_MESSAGE;
    }
    return FieldDescriptor::TYPE_BYTES;
}

std::unique_ptr<Message> newMessage(const Descriptor* descriptor)
{
    const Message* prototype = MessageFactory::generated_factory()->GetPrototype(descriptor);
    return std::unique_ptr<Message>(prototype ? prototype->New() : nullptr);
}

// Sets every field that the table marks required, recursively into required
// sub-messages, with non-zero values. Optional and repeated fields stay unset.
void fillRequired(Message& message, const MessageSpec& spec)
{
    const Descriptor* descriptor = message.GetDescriptor();
    const auto* reflection = message.GetReflection();
    for (const FieldSpec& field : spec.fields) {
        if (field.label != Label::Required)
            continue;
        const FieldDescriptor* fd = descriptor->FindFieldByName(field.name);
        ASSERT_NE(fd, nullptr) << spec.name << "." << field.name;
        switch (field.type) {
        case Type::UInt64:
            reflection->SetUInt64(&message, fd, 1000 + field.number);
            break;
        case Type::UInt32:
            reflection->SetUInt32(&message, fd, 100 + field.number);
            break;
        case Type::Int32:
            reflection->SetInt32(&message, fd, -field.number);
            break;
        case Type::Bool:
            reflection->SetBool(&message, fd, true);
            break;
        case Type::String:
            reflection->SetString(&message, fd, field.name);
            break;
        case Type::Message: {
            const MessageSpec* sub = specByName(field.messageType);
            ASSERT_NE(sub, nullptr) << field.messageType;
            fillRequired(*reflection->MutableMessage(&message, fd), *sub);
            break;
        }
        }
    }
}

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
    ASSERT_EQ(kMessages.size(), 88u);
}

TEST(TerminalProtocolFile, FixedMessagesStandAtTheirIndexes)
{
    struct Anchor
    {
        const char* name;
        int index;
    };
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

class TerminalProtocolMessage : public ::testing::TestWithParam<int>
{
protected:
    const MessageSpec& spec() const { return kMessages.at(static_cast<size_t>(GetParam())); }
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
    EXPECT_EQ(d->name(), spec().name);
    EXPECT_EQ(d->full_name(), std::string("TerminalProtocol.") + spec().name);
    EXPECT_EQ(d->nested_type_count(), 0);
    EXPECT_EQ(d->enum_type_count(), 0);
    EXPECT_EQ(d->extension_range_count(), 0);
    EXPECT_EQ(d->oneof_decl_count(), 0);

    ASSERT_EQ(d->field_count(), static_cast<int>(spec().fields.size())) << d->DebugString();
    for (int i = 0; i < d->field_count(); ++i) {
        const FieldDescriptor* fd = d->field(i);
        const FieldSpec& want = spec().fields[static_cast<size_t>(i)];
        SCOPED_TRACE(std::string(spec().name) + "." + want.name);
        EXPECT_EQ(fd->name(), want.name);
        EXPECT_EQ(fd->number(), want.number);
        EXPECT_EQ(fd->label(), toLabel(want.label));
        EXPECT_EQ(fd->type(), toType(want.type));
        EXPECT_FALSE(fd->has_default_value());
        EXPECT_FALSE(fd->is_packed());
        if (want.type == Type::Message) {
            ASSERT_NE(fd->message_type(), nullptr);
            EXPECT_EQ(fd->message_type()->full_name(),
                      std::string("TerminalProtocol.") + want.messageType);
        }
    }
}

TEST_P(TerminalProtocolMessage, GeneratedClassRoundTripsWhenRequiredFieldsAreSet)
{
    auto message = newMessage(descriptor());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetDescriptor(), descriptor());
    fillRequired(*message, spec());
    ASSERT_TRUE(message->IsInitialized());

    const std::string bytes = message->SerializeAsString();
    EXPECT_EQ(bytes.size(), message->ByteSizeLong());
    auto parsed = newMessage(descriptor());
    ASSERT_TRUE(parses(*parsed, bytes));
    EXPECT_EQ(parsed->SerializeAsString(), bytes);
}

TEST_P(TerminalProtocolMessage, EachMissingRequiredFieldFailsInitialisationAndParse)
{
    for (const FieldSpec& field : spec().fields) {
        if (field.label != Label::Required)
            continue;
        SCOPED_TRACE(field.name);
        auto message = newMessage(descriptor());
        ASSERT_NE(message, nullptr);
        fillRequired(*message, spec());
        const FieldDescriptor* fd = descriptor()->FindFieldByName(field.name);
        ASSERT_NE(fd, nullptr);
        message->GetReflection()->ClearField(message.get(), fd);

        EXPECT_FALSE(message->IsInitialized());
        const std::string partial = message->SerializePartialAsString();
        auto parsed = newMessage(descriptor());
        EXPECT_FALSE(parses(*parsed, partial));
        EXPECT_TRUE(
            parsed->ParsePartialFromArray(partial.data(), static_cast<int>(partial.size())));
    }
}

// A present sub-message must be complete, whether the field holding it is
// required or optional, single or a list element.
TEST_P(TerminalProtocolMessage, IncompleteSubMessageFailsTheWholeParse)
{
    for (const FieldSpec& field : spec().fields) {
        if (field.type != Type::Message)
            continue;
        const MessageSpec* sub = specByName(field.messageType);
        ASSERT_NE(sub, nullptr);
        for (const FieldSpec& missing : sub->fields) {
            if (missing.label != Label::Required)
                continue;
            SCOPED_TRACE(std::string(field.name) + " without " + missing.name);
            auto message = newMessage(descriptor());
            ASSERT_NE(message, nullptr);
            fillRequired(*message, spec());
            const auto* reflection = message->GetReflection();
            const FieldDescriptor* fd = descriptor()->FindFieldByName(field.name);
            ASSERT_NE(fd, nullptr);
            Message* element = fd->is_repeated() ? reflection->AddMessage(message.get(), fd)
                                                 : reflection->MutableMessage(message.get(), fd);
            fillRequired(*element, *sub);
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

std::string messageName(const ::testing::TestParamInfo<int>& info)
{
    return std::to_string(info.param) + "_" + kMessages.at(static_cast<size_t>(info.param)).name;
}

INSTANTIATE_TEST_SUITE_P(AllMessages, TerminalProtocolMessage, ::testing::Range(0, 88),
                         messageName);

} // namespace
