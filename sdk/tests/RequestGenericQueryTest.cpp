// The twenty plain room queries share two messages; the table behind them
// decides which record field fills which message field. Each query gets a
// record whose fields all hold distinct values, so a field taken from the
// wrong place, or sent when it must stay absent, shows.

#include "RequestCheck.h"
#include "RoomRequestRecords.h"
#include "requests/GenericQueries.h"

#include <set>

namespace {

using namespace request_check;
using namespace kora::detail;

// One row of expectations for a query. The command id and the text are written out here rather
// than read from the table under test, so a wrong table entry cannot confirm itself.
struct QueryCase
{
    GenericQueryKind kind;
    std::uint16_t commandId;
    // Builds the query's message from a record filled by the case.
    std::function<std::unique_ptr<google::protobuf::Message>(const GenericQuery&)> run;
    // Names every field that must be sent. A record field left out of this text must be absent
    // from the message as well.
    const char* expected;
};

// gtest finds this by argument-dependent lookup and prints the operation's name instead of the raw
// bytes of the case.
void PrintTo(const QueryCase& c, std::ostream* os)
{
    *os << genericQuery(c.kind).operation;
}

// Picks the builder by the query's `byChannel` flag and hides the two message types behind their
// common base, so that one test body can check both. A refusal by the builder becomes a null
// pointer.
template <class Record>
std::unique_ptr<google::protobuf::Message> build(const GenericQuery& query, const Record& record)
{
    if (query.byChannel) {
        // The size goes along with the pointer because the builder uses it to refuse a record that
        // is not the query's own.
        auto message = buildCmdReqByChannel(query, &record, sizeof record);
        return message ? std::make_unique<roomserver::cmd_req_by_channel>(*message) : nullptr;
    }
    auto message = buildCmdReq(query, &record, sizeof record);
    return message ? std::make_unique<roomserver::cmd_req>(*message) : nullptr;
}

// Records with uid 1, channel 3, uid2 2, index 4, part size 5 where they have
// such fields.
template <class Record>
std::function<std::unique_ptr<google::protobuf::Message>(const GenericQuery&)>
withRecord(std::function<void(Record&)> fill)
{
    // `fill` is captured by value, since the parameter is gone by the time the test runs the case.
    // The closure also fixes the record type, which QueryCase itself does not carry.
    return [fill](const GenericQuery& query) {
        // Value-initialised, so a field that `fill` does not set is zero rather than
        // indeterminate.
        Record record{};
        fill(record);
        return build(query, record);
    };
}

const std::vector<QueryCase>& queryCases()
{
    using K = GenericQueryKind;
    // Built once, on the first call. The record type is spelled out in each row because it cannot
    // be deduced from a lambda passed as std::function.
    static const std::vector<QueryCase> cases = {
        {K::UserBlackList, 0x300a, withRecord<GetUserBlackListRequest_s>([](auto& r) {
             // The values fill the members in their declaration order, so reordering a record's
             // members changes what these rows mean.
             r = {1, 4, 5};
         }),
         "_uid: 1 _index: 4 _singlepack_count: 5"},
        {K::ChannelBlackList, 0x3104, withRecord<GetChannelBlackListRequest_s>([](auto& r) {
             r = {1, 3, 4, 5};
         }),
         "_uid: 1 _channel_id: 3 _index: 4 _singlepack_count: 5"},
        {K::AmusementTask, 0x3107, withRecord<GetAmusementTaskRequest_s>([](auto& r) { r = {1}; }),
         "_uid: 1"},
        {K::ChannelNotice, 0x3109, withRecord<GetChannelNoticeRequest_s>([](auto& r) {
             r = {1, 3};
         }),
         "_uid: 1 _channel_id: 3"},
        {K::MicStateInfo, 0x310c, withRecord<GetMicStateInfoRequest_s>([](auto& r) {
             // The record carries uid 1, yet the expected text has only the channel: this query
             // sends no user.
             r = {1, 3};
         }),
         "_channel_id: 3"},
        {K::Gift, 0x310d, withRecord<GetGiftRequest_s>([](auto& r) { r = {1}; }), "_uid: 1"},
        {K::SupportTeams, 0x3110, withRecord<GetSupportTeamsRequest_s>([](auto& r) {
             // The record holds the channel before the second user, the reverse of the text below.
             // Distinct values make a swap of the two visible.
             r = {1, 3, 2};
         }),
         "_uid: 1 _uid2: 2 _channel_id: 3"},
        {K::Intimate, 0x311f, withRecord<GetIntimateRequest_s>([](auto& r) {
             r = {1, 3, 2};
         }),
         "_uid: 1 _uid2: 2 _channel_id: 3"},
        {K::AnchorInfo, 0x3112, withRecord<GetAnchorInfoRequest_s>([](auto& r) {
             r = {1, 3, 2};
         }),
         "_uid: 1 _uid2: 2 _channel_id: 3"},
        {K::ShowUserInfo, 0x3102, withRecord<GetUserInfoRequest_s>([](auto& r) {
             r = {1, 3};
         }),
         "_uid: 1 _channel_id: 3"},
        {K::ControlGlobal, 0x3119, withRecord<GetControlGlobalRequest_s>([](auto& r) { r = {1}; }),
         "_uid: 1"},
        {K::ExpendTopUser, 0x311b, withRecord<GetExpendTopUserRequest_s>([](auto& r) {
             r = {1, 3, 2};
         }),
         "_uid: 1 _uid2: 2 _channel_id: 3"},
        {K::VisitRecord, 0x311c, withRecord<GetVisitRecordRequest_s>([](auto& r) { r = {1}; }),
         "_uid: 1"},
        {K::ChannelUnionList, 0x3120,
         withRecord<GetChannelUnionListRequest_s>([](auto& r) { r = {1}; }), "_uid: 1"},
        {K::CollectionUserChannel, 0x3022,
         withRecord<GetCollectionUserChannelRequest_s>([](auto& r) {
             // The largest 32-bit index must arrive as 4294967295; treating it as signed on the
             // way would turn it into -1.
             r = {1, 0xFFFFFFFF, 5};
         }),
         "_uid: 1 _index: 4294967295 _singlepack_count: 5"},
        {K::OnlineUserInfo, 0x3023, withRecord<GetOnlineUserInfoRequest_s>([](auto& r) {
             // Here 2 is the index and 50 the part size, unlike the values used in the other rows.
             r = {1, 3, 2, 50};
         }),
         "_uid: 1 _channel_id: 3 _index: 2 _singlepack_count: 50"},
        {K::MicUserList, 0x3502, withRecord<GetMicUserListRequest_s>([](auto& r) {
             r = {1, 3};
         }),
         "_channel_id: 3"},
        {K::VipUsers, 0x303e, withRecord<GetVipUsersRequest_s>([](auto& r) {
             r = {1, 3, 4, 5};
         }),
         "_uid: 1 _channel_id: 3 _index: 4 _singlepack_count: 5"},
        {K::ChannelLimitUserList, 0x3052, withRecord<GetChannelLimitUserListRequest_s>([](auto& r) {
             r = {1, 3};
         }),
         "_uid: 1 _channel_id: 3"},
        {K::ChannelWriteLimit, 0x3054, withRecord<GetChannelWriteLimitRequest_s>([](auto& r) {
             r = {1, 3};
         }),
         "_uid: 1 _channel_id: 3"},
    };
    return cases;
}

class GenericQueries : public ::testing::TestWithParam<QueryCase>
{
};

TEST_P(GenericQueries, SendTheRecordFieldsTheirRowNames)
{
    const QueryCase& c = GetParam();
    const GenericQuery& query = genericQuery(c.kind);
    // Confirms that the lookup returned the row asked for, before its other values are trusted.
    EXPECT_EQ(query.kind, c.kind);
    EXPECT_EQ(query.commandId, c.commandId) << std::hex << query.commandId;
    const auto message = c.run(query);
    ASSERT_NE(message, nullptr) << "refused its own record";
    // The text is parsed as the type that was actually built, so a field name unknown to that type
    // is reported as a failure by parseLike.
    const auto expected = parseLike(*message, c.expected);
    EXPECT_EQ(message->SerializeAsString(), expected->SerializeAsString())
        << "sends    " << message->ShortDebugString() << "\nexpected "
        << expected->ShortDebugString();
}

INSTANTIATE_TEST_SUITE_P(Room, GenericQueries, ::testing::ValuesIn(queryCases()),
                         [](const ::testing::TestParamInfo<QueryCase>& info) {
                             // The operation name is used unchanged, so it must be unique and
                             // contain only characters that gtest accepts in a test name.
                             return std::string(genericQuery(info.param.kind).operation);
                         });

TEST(GenericQueryTable, CoversEveryQueryOnceWithItsOwnCommand)
{
    std::set<std::uint16_t> commands;
    for (const GenericQuery& query : genericQueries()) {
        EXPECT_TRUE(commands.insert(query.commandId).second)
            << query.operation << " shares command " << std::hex << query.commandId;
    }
    // A query added to the table without a row above fails here. Listing one query twice cannot
    // make up the number, because gtest rejects two cases with the same generated name.
    EXPECT_EQ(queryCases().size(), genericQueries().size());
}

TEST(GenericQueryTable, AMissingOrForeignRecordIsRefused)
{
    const GenericQuery& blackList = genericQuery(GenericQueryKind::ChannelBlackList);
    const GetChannelBlackListRequest_s record{1, 3, 4, 5};
    // The size is the right one, so only the null pointer can cause the refusal.
    EXPECT_FALSE(buildCmdReq(blackList, nullptr, sizeof record).has_value());
    const GetGiftRequest_s smaller{1};
    // A record with a single value, passed with its true size, stands in for one with four.
    // Accepting it would mean reading past its end.
    EXPECT_FALSE(buildCmdReq(blackList, &smaller, sizeof smaller).has_value());
    // A query of one message never builds the other.
    EXPECT_FALSE(buildCmdReqByChannel(blackList, &record, sizeof record).has_value());
    // The opposite direction: this query belongs to the channel message, so the other builder
    // refuses it even with its own record and the right size.
    const GenericQuery& mic = genericQuery(GenericQueryKind::MicUserList);
    const GetMicUserListRequest_s micRecord{1, 3};
    EXPECT_FALSE(buildCmdReq(mic, &micRecord, sizeof micRecord).has_value());
}

TEST(GenericQueryBodies, MatchTheProtocolExamples)
{
    const GetAmusementTaskRequest_s zeroUser{0};
    const auto task =
        buildCmdReq(genericQuery(GenericQueryKind::AmusementTask), &zeroUser, sizeof zeroUser);
    ASSERT_TRUE(task.has_value());
    // 08 is the key of field 1 as a varint and 00 its value: a zero user id is still sent, not
    // dropped as a default.
    EXPECT_EQ(toHex(task->SerializeAsString()), "08 00");

    // The requesting user never reaches the wire of a channel-only query.
    const GenericQuery& mic = genericQuery(GenericQueryKind::MicStateInfo);
    // The two records differ only in the user, so any trace of it would make the two bodies
    // differ.
    const GetMicStateInfoRequest_s first{1, 1001};
    const GetMicStateInfoRequest_s second{2, 1001};
    const auto a = buildCmdReqByChannel(mic, &first, sizeof first);
    const auto b = buildCmdReqByChannel(mic, &second, sizeof second);
    // Both are dereferenced below, which is undefined for an empty optional, so the test must stop
    // here if either was refused.
    ASSERT_TRUE(a.has_value() && b.has_value());
    // 1001 is 7 * 128 + 105. The low seven bits, 0x69, get the continuation bit and become E9; the
    // remaining 7 follows as 07.
    EXPECT_EQ(toHex(a->SerializeAsString()), "08 E9 07");
    EXPECT_EQ(a->SerializeAsString(), b->SerializeAsString());
}

} // namespace
