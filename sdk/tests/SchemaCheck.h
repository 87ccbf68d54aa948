#pragma once

// Helpers shared by the schema tests: byte strings written as hex, tables of
// the fields a message must declare, and tables of byte strings to parse.
// Everything is looked up through the generated pool and the generated
// factory, so one table can cover messages of several types.

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/stubs/logging.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace schema_check {

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;
using google::protobuf::Message;

constexpr auto kRequired = FieldDescriptor::LABEL_REQUIRED;
constexpr auto kOptional = FieldDescriptor::LABEL_OPTIONAL;
constexpr auto kRepeated = FieldDescriptor::LABEL_REPEATED;

constexpr auto kU64 = FieldDescriptor::TYPE_UINT64;
constexpr auto kU32 = FieldDescriptor::TYPE_UINT32;
constexpr auto kBool = FieldDescriptor::TYPE_BOOL;
constexpr auto kString = FieldDescriptor::TYPE_STRING;
constexpr auto kMessage = FieldDescriptor::TYPE_MESSAGE;
constexpr auto kEnum = FieldDescriptor::TYPE_ENUM;

// "08 95 9a" -> the three bytes; spaces are ignored, either case is accepted.
inline std::string fromHex(const std::string& hex)
{
    std::string out;
    int high = -1;
    for (char c : hex) {
        if (c == ' ')
            continue;
        const int digit = std::isdigit(static_cast<unsigned char>(c))
                              ? c - '0'
                              : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        if (digit < 0 || digit > 15) {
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

// Bytes as upper-case hex pairs separated by one space, the form fromHex reads.
inline std::string toHex(const std::string& bytes)
{
    std::string out;
    char pair[4];
    for (unsigned char b : bytes) {
        std::snprintf(pair, sizeof pair, out.empty() ? "%02X" : " %02X", b);
        out += pair;
    }
    return out;
}

// Same bytes in the canonical form of toHex, so tables may use either case.
inline std::string normalHex(const std::string& hex)
{
    return toHex(fromHex(hex));
}

inline const FileDescriptor* generatedFile(const std::string& name)
{
    return DescriptorPool::generated_pool()->FindFileByName(name);
}

inline const Descriptor* generatedMessage(const std::string& fullName)
{
    return DescriptorPool::generated_pool()->FindMessageTypeByName(fullName);
}

// A new, empty message of the named type from the generated factory.
inline std::unique_ptr<Message> newMessage(const std::string& fullName)
{
    const Descriptor* descriptor = generatedMessage(fullName);
    if (descriptor == nullptr) {
        ADD_FAILURE() << "no generated message " << fullName;
        return nullptr;
    }
    const Message* prototype =
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(descriptor);
    return std::unique_ptr<Message>(prototype->New());
}

// One declared field. typeName is the full name of a message or enum type
// ("" for scalars); defaultValue is the declared default as text ("" none).
struct FieldRow
{
    const char* name;
    int number;
    FieldDescriptor::Label label;
    FieldDescriptor::Type type;
    const char* typeName = "";
    const char* defaultValue = "";
};

struct MessageRow
{
    const char* fullName;
    std::vector<FieldRow> fields;
};

inline std::string declaredDefault(const FieldDescriptor* field)
{
    if (!field->has_default_value())
        return "";
    switch (field->cpp_type()) {
    case FieldDescriptor::CPPTYPE_UINT64:
        return std::to_string(field->default_value_uint64());
    case FieldDescriptor::CPPTYPE_UINT32:
        return std::to_string(field->default_value_uint32());
    case FieldDescriptor::CPPTYPE_BOOL:
        return field->default_value_bool() ? "true" : "false";
    case FieldDescriptor::CPPTYPE_STRING:
        return field->default_value_string();
    case FieldDescriptor::CPPTYPE_ENUM:
        return field->default_value_enum()->name();
    default:
        return "<unexpected default>";
    }
}

// The message declares exactly the fields of the row, in this order, with
// these numbers, labels, types and defaults; repeated numbers are unpacked.
inline void expectFields(const Descriptor* descriptor, const MessageRow& row)
{
    SCOPED_TRACE(row.fullName);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->full_name(), row.fullName);
    ASSERT_EQ(descriptor->field_count(), static_cast<int>(row.fields.size()));
    EXPECT_EQ(descriptor->oneof_decl_count(), 0);
    EXPECT_EQ(descriptor->extension_range_count(), 0);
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
        EXPECT_EQ(typeName, expected.typeName);
        EXPECT_EQ(declaredDefault(field), expected.defaultValue);
        EXPECT_FALSE(field->is_packed());
    }
}

// One byte string read as one message type.
//   complete:     the whole parse (every required field present) succeeds.
//   text:         what the partial parse reads, as a one-line text dump
//                 (unknown fields appear as "<number>: <value>"); nullptr when
//                 the bytes are malformed and even the partial parse fails.
//   reserialized: the partial serialization of what was read; nullptr when it
//                 must give back exactly the input.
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
    {
        // A rejected parse logs why; the cases expect the rejection.
        google::protobuf::LogSilencer quiet;
        EXPECT_EQ(whole->ParseFromString(bytes), c.complete);
    }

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
    const std::string again = partial->SerializePartialAsString();
    EXPECT_EQ(toHex(again), normalHex(c.reserialized != nullptr ? c.reserialized : c.bytes));
}

// One message built through its generated setters and the bytes it must
// serialize to.
struct EncodeCase
{
    const char* what;
    std::unique_ptr<Message> (*build)();
    const char* bytes;
};

// Builds, checks completeness, compares the bytes and reads them back into a
// message of the same type that serializes identically.
inline void expectEncode(const EncodeCase& c)
{
    SCOPED_TRACE(std::string(c.what) + " [" + c.bytes + "]");
    std::unique_ptr<Message> built = c.build();
    ASSERT_NE(built, nullptr);
    EXPECT_TRUE(built->IsInitialized()) << built->InitializationErrorString();
    const std::string bytes = built->SerializeAsString();
    EXPECT_EQ(toHex(bytes), normalHex(c.bytes));
    EXPECT_EQ(built->ByteSizeLong(), fromHex(c.bytes).size());

    std::unique_ptr<Message> back(built->New());
    ASSERT_TRUE(back->ParseFromString(bytes));
    EXPECT_EQ(back->ShortDebugString(), built->ShortDebugString());
}

// A message of the named type filled from the one-line text format; required
// fields may be missing, so that incomplete messages can be written too.
inline std::unique_ptr<Message> fromText(const std::string& type, const std::string& text)
{
    std::unique_ptr<Message> message = newMessage(type);
    if (message == nullptr)
        return nullptr;
    google::protobuf::TextFormat::Parser parser;
    parser.AllowPartialMessage(true);
    if (!parser.ParseFromString(text, message.get())) {
        ADD_FAILURE() << "cannot read " << type << " from \"" << text << "\"";
        return nullptr;
    }
    return message;
}

// A complete message given as text and the bytes it must serialize to.
struct TextEncodeCase
{
    const char* what;
    const char* type;
    const char* text;
    const char* bytes;
};

inline void expectTextEncode(const TextEncodeCase& c)
{
    SCOPED_TRACE(std::string(c.what) + " [" + c.type + ": " + c.text + "]");
    std::unique_ptr<Message> built = fromText(c.type, c.text);
    ASSERT_NE(built, nullptr);
    EXPECT_TRUE(built->IsInitialized()) << built->InitializationErrorString();
    const std::string bytes = built->SerializeAsString();
    EXPECT_EQ(toHex(bytes), normalHex(c.bytes));

    std::unique_ptr<Message> back(built->New());
    ASSERT_TRUE(back->ParseFromString(bytes));
    EXPECT_EQ(back->ShortDebugString(), built->ShortDebugString());
}

// Whether a message holding exactly the fields of the text is complete.
struct CompletenessCase
{
    const char* what;
    const char* type;
    const char* text;
    bool complete;
};

inline void expectCompleteness(const CompletenessCase& c)
{
    SCOPED_TRACE(std::string(c.what) + " [" + c.type + ": " + c.text + "]");
    std::unique_ptr<Message> message = fromText(c.type, c.text);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->IsInitialized(), c.complete);

    // The same holds for its bytes read back with the whole parse.
    std::unique_ptr<Message> back(message->New());
    google::protobuf::LogSilencer quiet;
    EXPECT_EQ(back->ParseFromString(message->SerializePartialAsString()), c.complete);
}

} // namespace schema_check
