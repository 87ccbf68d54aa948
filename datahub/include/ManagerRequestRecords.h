#pragma once

// Request records of the data managers that the network library has no
// operation for: DataManager accepts them and sends nothing (their
// operations return 0), and the login worker's keep-alive record, which the
// network library's own keep-alive threads make unnecessary. Byte-packed like
// the network library's records, so that they cross library boundaries by
// value.

#include <cstdint>

#pragma pack(push, 1)

struct KeepLiveInfo_t
{
    std::uint64_t user_id;
};

struct GetAttentionIDListRequest_t
{
    std::uint64_t user_id;
};

struct SetAttentionRequest_t
{
    std::uint64_t user_id;
    std::uint64_t target_id;
    std::uint16_t operation;
};

struct SetAuthorityRequest_t
{
    std::uint64_t user_id;
    std::uint16_t authority;
};

struct GetGroupUserInfoRequest_t
{
    std::uint64_t group_id;
    std::uint64_t user_id;
};

struct GroupVerificationRequest_t
{
    std::uint64_t user_id;
    std::uint64_t group_id;
    char reason[128];
};

struct GroupVerificationResponse_t
{
    std::uint64_t user_id;
    std::uint64_t group_id;
    std::uint16_t is_allow;
    char reason[128];
};

struct SetGroupUserGagRequest_t
{
    std::uint64_t group_id;
    std::uint64_t user_id;
    std::uint32_t duration;
};

// The second 64-bit field is the group id.
struct UpdateGroupRemarkRequest_t
{
    std::uint64_t user_id;
    std::uint64_t group_id;
    char remark[64];
};

#pragma pack(pop)

static_assert(sizeof(KeepLiveInfo_t) == 8, "byte-packed record");
static_assert(sizeof(UpdateGroupRemarkRequest_t) == 80, "byte-packed record");
