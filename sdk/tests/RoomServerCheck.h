#pragma once

// Helpers for the room-server schema tests: tables of declared fields checked
// against the generated descriptors, byte strings written as hex, and tables
// of byte strings that must encode or parse in a given way.

#include "roomserver-v1.74.pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace room_check {

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;
using google::protobuf::Message;

inline constexpr const char* kFileName = "roomserver-v1.74.proto";
inline constexpr const char* kPackage = "roomserver";

constexpr auto kReq = FieldDescriptor::LABEL_REQUIRED;
constexpr auto kOpt = FieldDescriptor::LABEL_OPTIONAL;
constexpr auto kRep = FieldDescriptor::LABEL_REPEATED;

constexpr auto kU64 = FieldDescriptor::TYPE_UINT64;
constexpr auto kU32 = FieldDescriptor::TYPE_UINT32;
constexpr auto kI32 = FieldDescriptor::TYPE_INT32;
constexpr auto kStr = FieldDescriptor::TYPE_STRING;
constexpr auto kBool = FieldDescriptor::TYPE_BOOL;
constexpr auto kDbl = FieldDescriptor::TYPE_DOUBLE;
constexpr auto kFx32 = FieldDescriptor::TYPE_FIXED32;
constexpr auto kEnum = FieldDescriptor::TYPE_ENUM;
constexpr auto kMsg = FieldDescriptor::TYPE_MESSAGE;

inline const FileDescriptor* roomFile()
{
    return DescriptorPool::generated_pool()->FindFileByName(kFileName);
}

// "08 ac 02" -> the three bytes; blanks are ignored, either case is accepted.
inline std::string fromHex(const std::string& hex)
{
    std::string out;
    int high = -1;
    for (char c : hex) {
        if (c == ' ')
            continue;
        const int lower = std::tolower(static_cast<unsigned char>(c));
        int digit = -1;
        if (lower >= '0' && lower <= '9')
            digit = lower - '0';
        else if (lower >= 'a' && lower <= 'f')
            digit = lower - 'a' + 10;
        if (digit < 0) {
            ADD_FAILURE() << "not a hex digit in \"" << hex << "\"";
            return {};
        }
        if (high < 0) {
            high = digit;
        } else {
            out.push_back(static_cast<char>(high * 16 + digit));
            high = -1;
        }
    }
    if (high >= 0)
        ADD_FAILURE() << "odd number of hex digits in \"" << hex << "\"";
    return out;
}

// Bytes as lower-case hex pairs separated by one blank, the form fromHex reads.
inline std::string toHex(const std::string& bytes)
{
    std::string out;
    char pair[4];
    for (unsigned char b : bytes) {
        std::snprintf(pair, sizeof pair, out.empty() ? "%02x" : " %02x", b);
        out += pair;
    }
    return out;
}

inline std::string normalHex(const std::string& hex)
{
    return toHex(fromHex(hex));
}

// A new, empty message of the named type of the package, from the generated
// factory.
inline std::unique_ptr<Message> newMessage(const std::string& name)
{
    const Descriptor* descriptor =
        DescriptorPool::generated_pool()->FindMessageTypeByName(std::string(kPackage) + "." + name);
    if (descriptor == nullptr) {
        ADD_FAILURE() << "no generated message " << name;
        return nullptr;
    }
    const Message* prototype =
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(descriptor);
    return std::unique_ptr<Message>(prototype->New());
}

// One declared field; typeName names an enumeration or message of the package
// (without the package) for enum- and message-typed fields.
struct FieldRow
{
    int number;
    const char* name;
    FieldDescriptor::Label label;
    FieldDescriptor::Type type;
    const char* typeName = "";
};

struct MessageRow
{
    const char* name;
    std::vector<FieldRow> fields;
};

// The message declares exactly the fields of the row, in this order, with
// these numbers, labels and types; no field declares a default or is packed,
// so an absent field reads as 0, empty, or its enumeration's first value.
inline void expectFields(const Descriptor* descriptor, const MessageRow& row)
{
    SCOPED_TRACE(row.name);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->full_name(), std::string(kPackage) + "." + row.name);
    EXPECT_EQ(descriptor->nested_type_count(), 0);
    EXPECT_EQ(descriptor->enum_type_count(), 0);
    EXPECT_EQ(descriptor->oneof_decl_count(), 0);
    EXPECT_EQ(descriptor->extension_range_count(), 0);
    EXPECT_EQ(descriptor->options().ByteSizeLong(), 0u) << "message options";
    ASSERT_EQ(descriptor->field_count(), static_cast<int>(row.fields.size()));
    for (int i = 0; i < descriptor->field_count(); ++i) {
        const FieldDescriptor* field = descriptor->field(i);
        const FieldRow& expected = row.fields[static_cast<size_t>(i)];
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(field->name(), expected.name);
        EXPECT_EQ(field->number(), expected.number);
        EXPECT_EQ(field->label(), expected.label);
        EXPECT_EQ(field->type(), expected.type);
        std::string typeName;
        if (field->message_type() != nullptr)
            typeName = field->message_type()->full_name();
        else if (field->enum_type() != nullptr)
            typeName = field->enum_type()->full_name();
        const std::string expectedTypeName =
            *expected.typeName != '\0' ? std::string(kPackage) + "." + expected.typeName : "";
        EXPECT_EQ(typeName, expectedTypeName);
        EXPECT_FALSE(field->has_default_value());
        EXPECT_FALSE(field->is_packed());
        EXPECT_EQ(field->options().ByteSizeLong(), 0u) << "field options";
        if (field->enum_type() != nullptr) {
            EXPECT_EQ(field->default_value_enum(), field->enum_type()->value(0));
        }
    }
}

// The rows are the messages first..first+rows.size()-1 (zero-based) of the
// file, in declaration order.
inline void expectMessageRange(int first, const std::vector<MessageRow>& rows)
{
    const FileDescriptor* file = roomFile();
    ASSERT_NE(file, nullptr);
    ASSERT_LE(first + static_cast<int>(rows.size()), file->message_type_count());
    for (size_t i = 0; i < rows.size(); ++i) {
        const Descriptor* descriptor = file->message_type(first + static_cast<int>(i));
        EXPECT_EQ(descriptor->name(), rows[i].name) << "message index " << first + i;
        expectFields(descriptor, rows[i]);
    }
}

// One message built through its generated setters and the bytes it must
// serialize to. The bytes must also parse back into an equal message.
struct EncodeCase
{
    const char* what;
    std::function<std::unique_ptr<Message>()> build;
    const char* bytes;
};

inline void expectEncode(const EncodeCase& c)
{
    SCOPED_TRACE(std::string(c.what) + " [" + c.bytes + "]");
    std::unique_ptr<Message> built = c.build();
    ASSERT_NE(built, nullptr);
    EXPECT_TRUE(built->IsInitialized()) << built->InitializationErrorString();
    const std::string bytes = built->SerializeAsString();
    EXPECT_EQ(toHex(bytes), normalHex(c.bytes));
    EXPECT_EQ(built->ByteSizeLong(), bytes.size());

    std::unique_ptr<Message> back(built->New());
    ASSERT_TRUE(back->ParseFromString(bytes));
    EXPECT_EQ(back->ShortDebugString(), built->ShortDebugString());
}

// One byte string read as one message type.
//   complete:     the parse with the required-field check succeeds.
//   text:         what a parse without that check reads, as the runtime's
//                 one-line dump (unknown fields show as "<number>: <value>");
//                 nullptr when the bytes are malformed and nothing parses.
//   reserialized: what serializing the read message gives back; nullptr when
//                 it must be exactly the input.
struct ParseCase
{
    const char* what;
    const char* type;
    const char* bytes;
    bool complete;
    const char* text;
    const char* reserialized = nullptr;
};

inline void expectParse(const ParseCase& c)
{
    SCOPED_TRACE(std::string(c.what) + " [" + c.type + ": " + c.bytes + "]");
    const std::string bytes = fromHex(c.bytes);

    std::unique_ptr<Message> whole = newMessage(c.type);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->ParseFromString(bytes), c.complete);

    std::unique_ptr<Message> partial = newMessage(c.type);
    const bool read = partial->ParsePartialFromString(bytes);
    if (c.text == nullptr) {
        EXPECT_FALSE(read);
        EXPECT_FALSE(c.complete) << "a malformed case cannot be complete";
        return;
    }
    ASSERT_TRUE(read);
    EXPECT_EQ(partial->IsInitialized(), c.complete);
    EXPECT_EQ(partial->ShortDebugString(), c.text);
    EXPECT_EQ(toHex(partial->SerializePartialAsString()),
              normalHex(c.reserialized != nullptr ? c.reserialized : c.bytes));
}

// Readable test names for parameterized tables: letters, digits and '_' only.
inline std::string testName(const std::string& text)
{
    std::string out;
    for (char c : text)
        out.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    return out;
}

} // namespace room_check
