/*
 * Turns a plain query record into a protobuf message and sends it on the access connection, driven
 * by one constant table instead of a function per query. sendGenericQuery finds the row for the
 * kind, lets one of the two builders check the record and copy its fields through readField, and
 * passes the message on with the row's command id. The table's row order must equal the enum
 * order, which is checked while compiling. Nothing here changes after start, so the functions
 * share no mutable state.
 */
#include "requests/GenericQueries.h"

#include "RoomRequestRecords.h"

#include <cstddef>
#include <cstring>

namespace kora::detail {
namespace {

// The field `member` of `Record` as a query field.
#define KORA_QUERY_FIELD(Record, member)                                                           \
    QueryField                                                                                     \
    {                                                                                              \
        static_cast<std::uint16_t>(offsetof(Record, member)),                                      \
            static_cast<std::uint8_t>(sizeof(Record::member))                                      \
    }

// Width 0 is what marks a field as absent. Offset 0 could not do so, because the first member of a
// record lies there.
constexpr QueryField kNotSent{};

// clang-format off
#define KORA_CMD_REQ(kind, operation, command, Record, uid, uid2, channel, index, count)         \
    GenericQuery{GenericQueryKind::kind, operation, command, false, sizeof(Record),              \
                 uid, uid2, channel, index, count}
// Fills only the channel field and sets byChannel to true. A record used here therefore needs a
// member named channel_id, or offsetof fails to compile.
#define KORA_BY_CHANNEL(kind, operation, command, Record)                                        \
    GenericQuery{GenericQueryKind::kind, operation, command, true, sizeof(Record),               \
                 kNotSent, kNotSent, KORA_QUERY_FIELD(Record, channel_id), kNotSent, kNotSent}
#define F(Record, member) KORA_QUERY_FIELD(Record, member)

// In the order of GenericQueryKind.
constexpr std::array<GenericQuery, kGenericQueryCount> kQueries{
    KORA_CMD_REQ(UserBlackList, "GetUserBlackList", 0x300a, GetUserBlackListRequest_s,
        F(GetUserBlackListRequest_s, uid), kNotSent, kNotSent,
        F(GetUserBlackListRequest_s, index), F(GetUserBlackListRequest_s, singlepack_count)),
    KORA_CMD_REQ(ChannelBlackList, "GetChannelBlackList", 0x3104, GetChannelBlackListRequest_s,
        F(GetChannelBlackListRequest_s, uid), kNotSent, F(GetChannelBlackListRequest_s, channel_id),
        F(GetChannelBlackListRequest_s, index), F(GetChannelBlackListRequest_s, singlepack_count)),
    KORA_CMD_REQ(AmusementTask, "GetAmusementTask", 0x3107, GetAmusementTaskRequest_s,
        F(GetAmusementTaskRequest_s, uid), kNotSent, kNotSent, kNotSent, kNotSent),
    KORA_CMD_REQ(ChannelNotice, "GetChannelNotice", 0x3109, GetChannelNoticeRequest_s,
        F(GetChannelNoticeRequest_s, uid), kNotSent, F(GetChannelNoticeRequest_s, channel_id),
        kNotSent, kNotSent),
    KORA_BY_CHANNEL(MicStateInfo, "GetMicStateInfo", 0x310c, GetMicStateInfoRequest_s),
    KORA_CMD_REQ(Gift, "GetGift", 0x310d, GetGiftRequest_s,
        F(GetGiftRequest_s, uid), kNotSent, kNotSent, kNotSent, kNotSent),
    KORA_CMD_REQ(SupportTeams, "GetSupportTeams", 0x3110, GetSupportTeamsRequest_s,
        F(GetSupportTeamsRequest_s, uid), F(GetSupportTeamsRequest_s, uid2),
        F(GetSupportTeamsRequest_s, channel_id), kNotSent, kNotSent),
    KORA_CMD_REQ(Intimate, "GetIntimate", 0x311f, GetIntimateRequest_s,
        F(GetIntimateRequest_s, uid), F(GetIntimateRequest_s, uid2),
        F(GetIntimateRequest_s, channel_id), kNotSent, kNotSent),
    KORA_CMD_REQ(AnchorInfo, "GetAnchorInfo", 0x3112, GetAnchorInfoRequest_s,
        F(GetAnchorInfoRequest_s, uid), F(GetAnchorInfoRequest_s, uid2),
        F(GetAnchorInfoRequest_s, channel_id), kNotSent, kNotSent),
    KORA_CMD_REQ(ShowUserInfo, "GetShowUserInfo", 0x3102, GetUserInfoRequest_s,
        F(GetUserInfoRequest_s, uid), kNotSent, F(GetUserInfoRequest_s, channel_id),
        kNotSent, kNotSent),
    KORA_CMD_REQ(ControlGlobal, "GetControlGlobal", 0x3119, GetControlGlobalRequest_s,
        F(GetControlGlobalRequest_s, uid), kNotSent, kNotSent, kNotSent, kNotSent),
    KORA_CMD_REQ(ExpendTopUser, "GetExpendTopUser", 0x311b, GetExpendTopUserRequest_s,
        F(GetExpendTopUserRequest_s, uid), F(GetExpendTopUserRequest_s, uid2),
        F(GetExpendTopUserRequest_s, channel_id), kNotSent, kNotSent),
    KORA_CMD_REQ(VisitRecord, "GetVisitRecord", 0x311c, GetVisitRecordRequest_s,
        F(GetVisitRecordRequest_s, uid), kNotSent, kNotSent, kNotSent, kNotSent),
    KORA_CMD_REQ(ChannelUnionList, "GetChannelUnionList", 0x3120, GetChannelUnionListRequest_s,
        F(GetChannelUnionListRequest_s, uid), kNotSent, kNotSent, kNotSent, kNotSent),
    KORA_CMD_REQ(CollectionUserChannel, "GetCollectionUserChannel", 0x3022,
        GetCollectionUserChannelRequest_s,
        F(GetCollectionUserChannelRequest_s, uid), kNotSent, kNotSent,
        F(GetCollectionUserChannelRequest_s, index),
        F(GetCollectionUserChannelRequest_s, singlepack_count)),
    KORA_CMD_REQ(OnlineUserInfo, "GetOnlineUserInfo", 0x3023, GetOnlineUserInfoRequest_s,
        F(GetOnlineUserInfoRequest_s, uid), kNotSent, F(GetOnlineUserInfoRequest_s, channel_id),
        F(GetOnlineUserInfoRequest_s, index), F(GetOnlineUserInfoRequest_s, singlepack_count)),
    KORA_BY_CHANNEL(MicUserList, "GetMicUserList", 0x3502, GetMicUserListRequest_s),
    KORA_CMD_REQ(VipUsers, "GetVipUsers", 0x303e, GetVipUsersRequest_s,
        F(GetVipUsersRequest_s, uid), kNotSent, F(GetVipUsersRequest_s, channel_id),
        F(GetVipUsersRequest_s, index), F(GetVipUsersRequest_s, singlepack_count)),
    KORA_CMD_REQ(ChannelLimitUserList, "GetChannelLimitUserList", 0x3052,
        GetChannelLimitUserListRequest_s,
        F(GetChannelLimitUserListRequest_s, uid), kNotSent,
        F(GetChannelLimitUserListRequest_s, channel_id), kNotSent, kNotSent),
    KORA_CMD_REQ(ChannelWriteLimit, "GetChannelWriteLimit", 0x3054,
        GetChannelWriteLimitRequest_s,
        F(GetChannelWriteLimitRequest_s, uid), kNotSent,
        F(GetChannelWriteLimitRequest_s, channel_id), kNotSent, kNotSent),
};
// clang-format on

constexpr bool inKindOrder()
{
    // Compares each row's kind with its position. If the rows of Intimate (7) and AnchorInfo (8)
    // were swapped, position 7 would hold 8 and the result would be false. A forgotten last row is
    // caught too: the array would fill position 19 with a zeroed row, whose kind is 0.
    for (std::size_t i = 0; i < kQueries.size(); ++i) {
        if (static_cast<std::size_t>(kQueries[i].kind) != i) {
            return false;
        }
    }
    return true;
}
// genericQuery indexes the table by the enum value without looking at the row's kind, so a
// misplaced row would send another query's command id. This stops the build instead.
static_assert(inKindOrder(), "the table is indexed by GenericQueryKind");

#undef F
#undef KORA_BY_CHANNEL
#undef KORA_CMD_REQ
#undef KORA_QUERY_FIELD

// A number of the record, widened without sign; fields of packed records are
// read bytewise.
std::uint64_t readField(const void* record, QueryField field)
{
    // The offset counts bytes, so the pointer must be a byte pointer before the addition.
    const auto* bytes = static_cast<const unsigned char*>(record) + field.offset;
    // Width 4 is the one special case; any other width is read as 8 bytes. A field of width 0 must
    // not come here, since it would yield the first 8 bytes of the record, so callers test sent()
    // first wherever a row may leave the field out.
    if (field.width == sizeof(std::uint32_t)) {
        std::uint32_t value;
        // memcpy has no alignment demand, while reading through a cast pointer would need an
        // aligned address, which a packed record does not promise. The 32-bit value 0xFFFFFFFF
        // comes back as 4294967295, not as -1.
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    std::uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// The size is the only evidence of the record's type. Two record types of equal size would both
// pass, so the caller must still pair the kind with the right record.
bool isRecordOf(const GenericQuery& query, const void* record, std::size_t recordSize)
{
    return record != nullptr && recordSize == query.recordSize;
}

} // namespace

// Hands out the table itself, not a copy; it has static storage, so the reference stays valid for
// the whole run.
const std::array<GenericQuery, kGenericQueryCount>& genericQueries()
{
    return kQueries;
}

// The kind must be one of the twenty enumerators, 0 to 19, because operator[] does no range check.
const GenericQuery& genericQuery(GenericQueryKind kind)
{
    return kQueries[static_cast<std::size_t>(kind)];
}

std::optional<roomserver::cmd_req> buildCmdReq(const GenericQuery& query, const void* record,
                                               std::size_t recordSize)
{
    // A row meant for the other message is refused as well, so a caller that picks the wrong
    // builder gets nothing rather than a half-filled message.
    if (query.byChannel || !isRecordOf(query, record, recordSize)) {
        return std::nullopt;
    }
    roomserver::cmd_req message;
    // Needs no sent() test: each row with byChannel false names a uid field.
    message.set__uid(readField(record, query.uid));
    // The row decides whether a field is set, not the value in the record. A uid2 of 0 is still
    // passed to the setter when the row lists uid2, and a row without it leaves the message field
    // untouched.
    if (query.uid2.sent()) {
        message.set__uid2(readField(record, query.uid2));
    }
    if (query.channelId.sent()) {
        message.set__channel_id(readField(record, query.channelId));
    }
    if (query.index.sent()) {
        message.set__index(readField(record, query.index));
    }
    // Paged queries such as VipUsers list both index and singlepack_count; in the table the two
    // are either both present or both absent.
    if (query.singlepackCount.sent()) {
        message.set__singlepack_count(readField(record, query.singlepackCount));
    }
    return message;
}

// The counterpart of buildCmdReq, with the byChannel test reversed. Each row fits exactly one of
// the two builders.
std::optional<roomserver::cmd_req_by_channel>
buildCmdReqByChannel(const GenericQuery& query, const void* record, std::size_t recordSize)
{
    if (!query.byChannel || !isRecordOf(query, record, recordSize)) {
        return std::nullopt;
    }
    roomserver::cmd_req_by_channel message;
    // The channel is read without a sent() test because KORA_BY_CHANNEL always fills it in.
    message.set__channel_id(readField(record, query.channelId));
    return message;
}

// Returns the result of sendRequest as an int, or 0 without sending anything when the builder
// refuses the record. For MicUserList the row has byChannel set, so a cmd_req_by_channel goes out
// with command 0x3502; for Gift it is a cmd_req with 0x310d.
int sendGenericQuery(GenericQueryKind kind, const void* record, std::size_t recordSize)
{
    const GenericQuery& query = genericQuery(kind);
    // The two messages are different types, so each branch builds and sends its own.
    if (query.byChannel) {
        const auto message = buildCmdReqByChannel(query, record, recordSize);
        return message
                   ? static_cast<int>(sendRequest(Connection::Access, query.commandId, *message))
                   : 0;
    }
    const auto message = buildCmdReq(query, record, recordSize);
    return message ? static_cast<int>(sendRequest(Connection::Access, query.commandId, *message))
                   : 0;
}

} // namespace kora::detail
