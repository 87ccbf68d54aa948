#pragma once

// The plain room queries. Twenty operations carry nothing but a few ids and
// share two messages, `cmd_req` and `cmd_req_by_channel`: only the command id
// tells the server which query it is. One table says, for each of them, which
// record field fills which message field.

#include "requests/RequestEmit.h"
#include "roomserver-v1.74.pb.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace kora::detail {

// Where a number lies in a query record: its byte offset and width (8, or 4
// for a 32-bit field that is widened without sign). Width 0: not sent.
struct QueryField
{
    std::uint16_t offset = 0;
    std::uint8_t width = 0;

    constexpr bool sent() const { return width != 0; }
};

enum class GenericQueryKind
{
    UserBlackList,
    ChannelBlackList,
    AmusementTask,
    ChannelNotice,
    MicStateInfo,
    Gift,
    SupportTeams,
    Intimate,
    AnchorInfo,
    ShowUserInfo,
    ControlGlobal,
    ExpendTopUser,
    VisitRecord,
    ChannelUnionList,
    CollectionUserChannel,
    OnlineUserInfo,
    MicUserList,
    VipUsers,
    ChannelLimitUserList,
    ChannelWriteLimit,
};

struct GenericQuery
{
    GenericQueryKind kind;
    const char* operation;
    std::uint16_t commandId;
    bool byChannel; // cmd_req_by_channel (the channel alone) instead of cmd_req
    std::size_t recordSize;
    QueryField uid;
    QueryField uid2;
    QueryField channelId;
    QueryField index;
    QueryField singlepackCount;
};

inline constexpr std::size_t kGenericQueryCount = 20;

const std::array<GenericQuery, kGenericQueryCount>& genericQueries();
const GenericQuery& genericQuery(GenericQueryKind kind);

// The message of a query for a record of `recordSize` bytes at `record`;
// nothing when the record is missing or is not the query's record.
std::optional<roomserver::cmd_req> buildCmdReq(const GenericQuery& query, const void* record,
                                               std::size_t recordSize);
std::optional<roomserver::cmd_req_by_channel>
buildCmdReqByChannel(const GenericQuery& query, const void* record, std::size_t recordSize);

int sendGenericQuery(GenericQueryKind kind, const void* record, std::size_t recordSize);

template <class Record> int sendGenericQuery(GenericQueryKind kind, const Record* record)
{
    return sendGenericQuery(kind, record, sizeof(Record));
}

} // namespace kora::detail
