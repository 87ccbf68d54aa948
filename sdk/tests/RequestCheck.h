#pragma once

// Helpers for the request operation tests: what an operation would send for a
// record (its connection, command id and message, or a refusal), compared
// with the expected message written in protobuf text format. Two messages are
// the same when they serialise to the same bytes, so presence counts: a field
// set to 0 or "" differs from an absent one.

#include "ImRequestRecords.h"
#include "RoomRequestRecords.h"
#include "TestText.h"
#include "requests/RequestEmit.h"

#include <google/protobuf/message.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

namespace request_check {

using kora::detail::Connection;
using test_text::setText;
using test_text::testName;
using test_text::toHex;

// What an operation does with one record.
struct Outcome
{
    Connection connection = Connection::Access;
    std::uint16_t commandId = 0;
    std::unique_ptr<google::protobuf::Message> message; // null: nothing is sent
};

// The record type is taken from the operation alone, so that a null pointer
// or a record of a derived type converts as it does at the interface.
template <class T> struct NoDeduce
{
    using type = T;
};

template <class Record, class Message>
Outcome outcomeOf(const kora::detail::RequestOp<Record, Message>& op,
                  const typename NoDeduce<Record>::type* record)
{
    Outcome outcome;
    outcome.connection = op.connection;
    outcome.commandId = op.commandId;
    if (std::optional<Message> built = kora::detail::buildRequest(op, record)) {
        outcome.message = std::make_unique<Message>(std::move(*built));
    }
    return outcome;
}

template <class Record, class Message>
Outcome outcomeOf(const kora::detail::RequestOp<Record, Message>& op,
                  const typename NoDeduce<Record>::type& record)
{
    return outcomeOf(op, &record);
}

inline const char* connectionName(Connection connection)
{
    return connection == Connection::Access ? "access" : "transmit";
}

// One case of an operation: the record it gets (built inside `run`) and
// where and what it must send; no `expected` text means it must refuse.
struct RequestCase
{
    std::string name;
    std::function<Outcome()> run;
    Connection connection;
    std::uint16_t commandId;
    std::optional<std::string> expected;
};

inline void PrintTo(const RequestCase& c, std::ostream* os)
{
    *os << c.name;
}

// gtest parameter names: the case names with anything but letters and digits
// replaced.
inline std::string caseName(const ::testing::TestParamInfo<RequestCase>& info)
{
    return testName(info.param.name);
}

// The expected text parsed into a message of the same type as `actual`.
inline std::unique_ptr<google::protobuf::Message> parseLike(const google::protobuf::Message& actual,
                                                            const std::string& text)
{
    std::unique_ptr<google::protobuf::Message> expected(actual.New());
    if (!google::protobuf::TextFormat::ParseFromString(text, expected.get())) {
        ADD_FAILURE() << "expected text does not parse as " << actual.GetTypeName() << ": " << text;
    }
    return expected;
}

inline void checkCase(const RequestCase& c)
{
    const Outcome outcome = c.run();
    EXPECT_EQ(outcome.connection, c.connection) << connectionName(outcome.connection);
    EXPECT_EQ(outcome.commandId, c.commandId) << std::hex << outcome.commandId;
    if (!c.expected) {
        EXPECT_EQ(outcome.message, nullptr)
            << "sends " << outcome.message->ShortDebugString() << " but must refuse";
        return;
    }
    ASSERT_NE(outcome.message, nullptr) << "refused but must send " << *c.expected;
    const auto expected = parseLike(*outcome.message, *c.expected);
    EXPECT_EQ(outcome.message->SerializeAsString(), expected->SerializeAsString())
        << "sends    " << outcome.message->ShortDebugString() << "\nexpected "
        << expected->ShortDebugString();
}

// Fills a whole array with `c` and no terminating zero.
template <std::size_t N> void fillFull(char (&field)[N], char c)
{
    std::memset(field, c, N);
}

// A record of variable length: the record followed by `extraBytes` more
// bytes for its list, zero-filled and aligned. List elements are written
// bytewise at their offset in the record.
template <class Record> class VarRecord
{
public:
    explicit VarRecord(std::size_t extraBytes)
        : m_storage(
              (sizeof(Record) + extraBytes + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t), 0)
    {}

    Record& record() { return *reinterpret_cast<Record*>(m_storage.data()); }
    const Record* get() const { return reinterpret_cast<const Record*>(m_storage.data()); }

    template <class T> void put(std::size_t offset, std::size_t index, const T& value)
    {
        std::memcpy(reinterpret_cast<unsigned char*>(m_storage.data()) + offset + index * sizeof(T),
                    &value, sizeof(T));
    }

private:
    std::vector<std::uint64_t> m_storage;
};

// A record that every operation accepts: zero, except the values that must
// be in a range or point somewhere.
template <class Record> Record acceptedRecord()
{
    static const std::int32_t levels[] = {1};
    static const std::uint32_t gifts[] = {7};
    Record record{};
    if constexpr (std::is_same_v<Record, EnterChannelRequest_s>) {
        record.platform_type = 6;
    } else if constexpr (std::is_same_v<Record, UserInfo_s>) {
        record.platform_type = 6;
    } else if constexpr (std::is_same_v<Record, SendGiftRequest_s>) {
        record.count = 1;
    } else if constexpr (std::is_same_v<Record, SetBroadcastRequest_s>) {
        record.level_count = 1;
        record.manage_levels = levels;
    } else if constexpr (std::is_same_v<Record, GetGlobalGiftInfoRequest_s>) {
        record.gift_count = 1;
        record.gift_ids = gifts;
    } else if constexpr (std::is_same_v<Record, HistoryMessageRequest_t>) {
        record.from_user_id = 6;
    }
    return record;
}

} // namespace request_check
