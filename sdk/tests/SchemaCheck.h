#pragma once

// Helpers shared by the schema tests: tables of the fields a message must
// declare, checked against the generated descriptors, and tables of messages
// and byte strings that must encode or parse in a given way. Everything is
// looked up through the generated pool and the generated factory, so one
// table can cover messages of several types.
//
// Names in the tables are either full ("umsProtocol.Result") or relative to
// a package: a message or type name without a '.' in a field table is taken
// in the package of the message it describes.

#include "TestText.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/message.h>
#include <google/protobuf/stubs/logging.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace schema_check {

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;
using google::protobuf::Message;
using test_text::fromHex;
using test_text::normalHex;
using test_text::testName;
using test_text::toHex;

constexpr auto kReq = FieldDescriptor::LABEL_REQUIRED;
constexpr auto kOpt = FieldDescriptor::LABEL_OPTIONAL;
constexpr auto kRep = FieldDescriptor::LABEL_REPEATED;

constexpr auto kU64 = FieldDescriptor::TYPE_UINT64;
constexpr auto kU32 = FieldDescriptor::TYPE_UINT32;
constexpr auto kI32 = FieldDescriptor::TYPE_INT32;
constexpr auto kBool = FieldDescriptor::TYPE_BOOL;
constexpr auto kStr = FieldDescriptor::TYPE_STRING;
constexpr auto kDbl = FieldDescriptor::TYPE_DOUBLE;
constexpr auto kFx32 = FieldDescriptor::TYPE_FIXED32;
constexpr auto kEnum = FieldDescriptor::TYPE_ENUM;
constexpr auto kMsg = FieldDescriptor::TYPE_MESSAGE;

// name in package, unless name is empty, already full, or package is empty.
inline std::string qualified(const std::string& package, const std::string& name)
{
    if (package.empty() || name.empty() || name.find('.') != std::string::npos)
        return name;
    return package + "." + name;
}

inline const FileDescriptor* generatedFile(const std::string& name)
{
    return DescriptorPool::generated_pool()->FindFileByName(name);
}

inline const Descriptor* generatedMessage(const std::string& fullName)
{
    return DescriptorPool::generated_pool()->FindMessageTypeByName(fullName);
}

// A new, empty message of the described type from the generated factory.
inline std::unique_ptr<Message> newMessage(const Descriptor* descriptor)
{
    const Message* prototype =
        descriptor != nullptr
            ? google::protobuf::MessageFactory::generated_factory()->GetPrototype(descriptor)
            : nullptr;
    return std::unique_ptr<Message>(prototype != nullptr ? prototype->New() : nullptr);
}

inline std::unique_ptr<Message> newMessage(const std::string& fullName)
{
    const Descriptor* descriptor = generatedMessage(fullName);
    if (descriptor == nullptr) {
        ADD_FAILURE() << "no generated message " << fullName;
        return nullptr;
    }
    return newMessage(descriptor);
}

// One declared field. typeName names a message or enum type ("" for
// scalars); defaultValue is the declared default as text ("" none).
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
    const char* name;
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
// these numbers, labels, types and defaults; no options, nothing packed; an
// enum field without a declared default reads its enumeration's first value.
inline void expectFields(const Descriptor* descriptor, const MessageRow& row)
{
    SCOPED_TRACE(row.name);
    ASSERT_NE(descriptor, nullptr);
    const std::string package = descriptor->file()->package();
    EXPECT_EQ(descriptor->full_name(), qualified(package, row.name));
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
        EXPECT_EQ(typeName, qualified(package, expected.typeName));
        EXPECT_EQ(declaredDefault(field), expected.defaultValue);
        EXPECT_FALSE(field->is_packed());
        EXPECT_EQ(field->options().ByteSizeLong(), 0u) << "field options";
        if (field->enum_type() != nullptr && !field->has_default_value()) {
            EXPECT_EQ(field->default_value_enum(), field->enum_type()->value(0));
        }
    }
}

// The rows are the messages first..first+rows.size()-1 (zero-based) of the
// file, in declaration order.
inline void expectMessageRange(const FileDescriptor* file, int first,
                               const std::vector<MessageRow>& rows)
{
    ASSERT_NE(file, nullptr);
    ASSERT_LE(first + static_cast<int>(rows.size()), file->message_type_count());
    for (size_t i = 0; i < rows.size(); ++i) {
        const Descriptor* descriptor = file->message_type(first + static_cast<int>(i));
        EXPECT_EQ(descriptor->full_name(), qualified(file->package(), rows[i].name))
            << "message index " << first + i;
        expectFields(descriptor, rows[i]);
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

// package: where c.type is looked up when the table names types in one
// package without writing it.
inline void expectParse(const ParseCase& c, const std::string& package = "")
{
    SCOPED_TRACE(std::string(c.what) + " [" + c.type + ": " + c.bytes + "]");
    const std::string bytes = fromHex(c.bytes);
    const std::string type = qualified(package, c.type);

    std::unique_ptr<Message> whole = newMessage(type);
    ASSERT_NE(whole, nullptr);
    {
        // A rejected parse logs why; the cases expect the rejection.
        google::protobuf::LogSilencer quiet;
        EXPECT_EQ(whole->ParseFromString(bytes), c.complete);
    }

    std::unique_ptr<Message> partial = newMessage(type);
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
    std::function<std::unique_ptr<Message>()> build;
    const char* bytes;
};

inline void PrintTo(const EncodeCase& c, std::ostream* os)
{
    *os << c.what;
}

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
