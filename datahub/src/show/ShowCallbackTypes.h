#pragma once

// The room callback types: for each type code 1 to 77, the network library's
// record that a CALLBACK_DATA of that code carries, the key of the
// room-request sequence store that an answer must match (kNoKey for pushes
// and for the answers taken without a check), whether its handler takes the
// extra int 1 before the error flag, and the pointer members whose targets
// are copied to the heap.
//
// This list is the one place that ties a type code to its record: the
// callback receiver builds records through makeCallbackData<Type>, the queue
// frees through the runtime table, and the handler routes
// (ShowCallbackRoutes.h) read the record as RoomCallbackTraits<Type>::Record,
// so a handler with the wrong record type does not compile.

#include "CallbackData.h"
#include "IKoraCommon.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace showcallback {

constexpr int kNoKey = -1;

enum class PieceKind : std::uint8_t
{
    None,
    List,      // `count` elements of `elementSize` bytes
    Text,      // `length` bytes, copied with a NUL after them
    TextToNul, // a NUL-terminated text without a length member
};

// One pointer member of a record and what it points to.
struct Piece
{
    PieceKind kind = PieceKind::None;
    std::size_t pointerOffset = 0;
    std::size_t countOffset = 0; // list count or text length (4 bytes)
    bool countSigned = false;
    std::size_t elementSize = 0;
};

struct Pieces
{
    constexpr Pieces(Piece one = Piece(), Piece two = Piece())
        : first(one), second(two)
    {
    }
    Piece first;
    Piece second;
};

template <int Type>
struct RoomCallbackTraits; // one specialisation per type code below

// The runtime view of one type code.
struct CallbackTypeInfo
{
    int type = 0;
    std::size_t recordSize = 0;
    int key = kNoKey;
    bool extraOne = false;
    Pieces pieces;
};

// The row of a type code, or null outside 1 to 77. Exported like the route
// override (ShowCallbackRoutes.h): the other libraries' tests record routed
// calls with the data library's test support, against the shared library.
DATAHUB_EXPORT const CallbackTypeInfo* callbackTypeInfo(int type);

} // namespace showcallback

#define KORA_CB_NONE showcallback::Piece{}
#define KORA_CB_LIST(R, pointer, count)                                                     \
    showcallback::Piece                                                                       \
    {                                                                                         \
        showcallback::PieceKind::List, offsetof(R, pointer), offsetof(R, count),             \
            std::is_signed_v<decltype(R::count)>,                                             \
            sizeof(std::remove_pointer_t<decltype(R::pointer)>)                               \
    }
#define KORA_CB_TEXT(R, pointer, length)                                                    \
    showcallback::Piece                                                                       \
    {                                                                                         \
        showcallback::PieceKind::Text, offsetof(R, pointer), offsetof(R, length), false, 1   \
    }
#define KORA_CB_TEXT_TO_NUL(R, pointer)                                                     \
    showcallback::Piece                                                                       \
    {                                                                                         \
        showcallback::PieceKind::TextToNul, offsetof(R, pointer), 0, false, 1                 \
    }

#define KORA_ROOM_CALLBACK(code, R, key, extraOne, ...)                                     \
    template <>                                                                               \
    struct showcallback::RoomCallbackTraits<code>                                            \
    {                                                                                         \
        using Record = R;                                                                     \
        static constexpr int kKey = key;                                                      \
        static constexpr bool kExtraOne = extraOne;                                           \
        static constexpr Pieces pieces() { return Pieces{__VA_ARGS__}; }                      \
    };

using showcallback::kNoKey;

// clang-format off
KORA_ROOM_CALLBACK(1, EnterChannelResponse_s, 0, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(2, ExitChannelResponse_s, 1, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(3, GetChannelInfoResponse_s, 2, false,
                   KORA_CB_TEXT(GetChannelInfoResponse_s, set_msg, set_msg_length))
KORA_ROOM_CALLBACK(4, cmd_resp, 3, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(5, SetChannelInfoNotify_s, kNoKey, false,
                   KORA_CB_TEXT(SetChannelInfoNotify_s, set_msg, set_msg_length))
KORA_ROOM_CALLBACK(6, UserInfo_s, 4, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(7, cmd_resp, 5, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(8, GetAnchorInfoResponse_s, 6, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(9, SetAnchorInfoNotify_s, kNoKey, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(10, AnchorMicStartedNotify_s, kNoKey, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(11, GetChannelManagerResponse_s, 7, false,
                   KORA_CB_LIST(GetChannelManagerResponse_s, managers, manager_count))
KORA_ROOM_CALLBACK(12, ChannelManageUserInfoNotify_s, kNoKey, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(13, cmd_resp, 8, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(14, SetChannelManagerNotify_s, kNoKey, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(15, GetChannelNoticeResponse_s, 9, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(16, cmd_resp, 10, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(17, SetChannelBaseInfoNotify_s, kNoKey, false,
                   KORA_CB_TEXT(SetChannelBaseInfoNotify_s, notice, notice_length))
KORA_ROOM_CALLBACK(18, GetUserBlackListResponse_s, 11, false,
                   KORA_CB_LIST(GetUserBlackListResponse_s, msg_user_ids, msg_count),
                   KORA_CB_LIST(GetUserBlackListResponse_s, voice_user_ids, voice_count))
KORA_ROOM_CALLBACK(19, cmd_resp, 12, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(20, GetAmusementTaskResponse_s, 13, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(21, SetAmusementTaskFlowerResponse_s, 14, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(22, SendFlowerNotify_s, kNoKey, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(23, cmd_resp, 15, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(24, SubscribeLiveCountNotify_s, kNoKey, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(25, GetChannelBlackListResponse_s, 16, false,
                   KORA_CB_LIST(GetChannelBlackListResponse_s, users, user_count))
KORA_ROOM_CALLBACK(26, cmd_resp, 17, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(27, SetChannelBlackUserNotify_s, kNoKey, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(28, GetMicStateInfoResponse_s, 18, false,
                   KORA_CB_LIST(GetMicStateInfoResponse_s, speech_ids, speech_count))
KORA_ROOM_CALLBACK(29, ControlMenuMicResponse_s, 19, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(30, GetMicUserListResponse_s, 20, false,
                   KORA_CB_LIST(GetMicUserListResponse_s, users, user_count))
KORA_ROOM_CALLBACK(31, ControlMicQueueResponse_s, 21, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(32, ControlMicNotify_s, kNoKey, false,
                   KORA_CB_LIST(ControlMicNotify_s, mic_users, count))
KORA_ROOM_CALLBACK(33, MicControlMenuNotify_s, kNoKey, false,
                   KORA_CB_LIST(MicControlMenuNotify_s, mic_users, count))
KORA_ROOM_CALLBACK(34, RequestFreeVoiceResponse_s, 44, false,
                   KORA_CB_LIST(RequestFreeVoiceResponse_s, user_ids, user_count))
KORA_ROOM_CALLBACK(35, QueryAccountBalanceResponse_s, 35, true,
                   KORA_CB_LIST(QueryAccountBalanceResponse_s, accounts, account_count))
KORA_ROOM_CALLBACK(36, GetGiftResponse_s, 22, false,
                   KORA_CB_TEXT(GetGiftResponse_s, json, json_length))
KORA_ROOM_CALLBACK(37, SetGiftNotify_s, kNoKey, false,
                   KORA_CB_TEXT(SetGiftNotify_s, json, json_length))
KORA_ROOM_CALLBACK(38, SendGiftResponse_s, 23, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(39, SendGiftNotify_s, kNoKey, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(40, GetSupportTeamsResponse_s, 24, false,
                   KORA_CB_LIST(GetSupportTeamsResponse_s, users, user_count))
KORA_ROOM_CALLBACK(41, SupportingTeamNotify_s, kNoKey, false,
                   KORA_CB_LIST(SupportingTeamNotify_s, users, count))
KORA_ROOM_CALLBACK(42, ChangeSupportingTeamNotify_s, kNoKey, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(43, GetIntimateResponse_s, 25, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(44, SetAmusementTaskHeartResponse_s, 31, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(45, ClickHeartNotify_s, kNoKey, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(46, ShoutTrumpetResponse_s, 46, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(47, ShoutTrumpetNotify_s, kNoKey, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(48, LevelControl_s, 26, false,
                   KORA_CB_TEXT_TO_NUL(LevelControl_s, json))
// The rights document of the change notification is copied too: the handler
// reads it after the network library has freed its own.
KORA_ROOM_CALLBACK(49, SetControlGlobalNotify_s, kNoKey, false,
                   KORA_CB_TEXT(SetControlGlobalNotify_s, json, json_length))
KORA_ROOM_CALLBACK(50, GetExpendTopUserResponse_s, 27, false,
                   KORA_CB_LIST(GetExpendTopUserResponse_s, users, user_count))
KORA_ROOM_CALLBACK(51, ExpendTopUserChangeNotify_s, kNoKey, false, KORA_CB_NONE)
// Visit records and collecting a channel are taken without a sequence check.
KORA_ROOM_CALLBACK(52, GetVisitRecordResponse_s, kNoKey, false,
                   KORA_CB_LIST(GetVisitRecordResponse_s, records, record_count))
KORA_ROOM_CALLBACK(53, GetCollectionUserChannelResponse_s, kNoKey, false,
                   KORA_CB_LIST(GetCollectionUserChannelResponse_s, channel_ids, channel_count))
KORA_ROOM_CALLBACK(54, cmd_resp, kNoKey, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(55, GetChannelUnionListResponse_s, 32, false,
                   KORA_CB_LIST(GetChannelUnionListResponse_s, channels, channel_count))
KORA_ROOM_CALLBACK(56, GetOnlineUserInfoResponse_s, 33, false,
                   KORA_CB_LIST(GetOnlineUserInfoResponse_s, users, user_count))
KORA_ROOM_CALLBACK(57, UserOnlineNotify_s, kNoKey, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(58, OnlineUserCountNotify_s, kNoKey, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(59, ExitChannelNotify_s, kNoKey, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(60, UserOnlineNotify_s, kNoKey, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(61, GetVipUsersResponse_s, 36, true,
                   KORA_CB_LIST(GetVipUsersResponse_s, users, user_count))
KORA_ROOM_CALLBACK(62, SetNobleNotify_s, kNoKey, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(63, GetCarConfigResponse_s, 37, true,
                   KORA_CB_TEXT_TO_NUL(GetCarConfigResponse_s, json))
KORA_ROOM_CALLBACK(64, UpdateCarConfigNotify_s, kNoKey, false,
                   KORA_CB_TEXT(UpdateCarConfigNotify_s, json, json_length))
KORA_ROOM_CALLBACK(65, KickChannelUserResponse_s, 38, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(66, KickChannelUserNotify_s, kNoKey, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(67, SetBroadcastResponse_s, 39, true, KORA_CB_NONE)
// Every addressed manage level is copied, not only the first.
KORA_ROOM_CALLBACK(68, SetBroadcastNotify_s, kNoKey, false,
                   KORA_CB_LIST(SetBroadcastNotify_s, manage_levels, level_count))
KORA_ROOM_CALLBACK(69, BroadcastMsgNotify_s, kNoKey, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(70, SendSysBroadcastMsgRequest_s, kNoKey, false, KORA_CB_NONE)
// The broadcast text points into the library's message: copied as well.
KORA_ROOM_CALLBACK(71, SetChannelBroadcastNotify_s, kNoKey, false,
                   KORA_CB_TEXT(SetChannelBroadcastNotify_s, broadcast_msg, broadcast_msg_length))
KORA_ROOM_CALLBACK(72, GetChannelLimitUserListResponse_s, 40, true,
                   KORA_CB_LIST(GetChannelLimitUserListResponse_s, msg_user_ids, msg_count),
                   KORA_CB_LIST(GetChannelLimitUserListResponse_s, voice_user_ids, voice_count))
KORA_ROOM_CALLBACK(73, SetChannelLimitUserResponse_s, 41, true, KORA_CB_NONE)
KORA_ROOM_CALLBACK(74, SetChannelLimitUserNotify_s, kNoKey, false, KORA_CB_NONE)
KORA_ROOM_CALLBACK(75, GetChannelWriteLimitResponse_s, 42, true, KORA_CB_NONE)
KORA_ROOM_CALLBACK(76, SetChannelWriteLimitResponse_s, 43, true, KORA_CB_NONE)
KORA_ROOM_CALLBACK(77, ChannelWriteLimitNotify_s, kNoKey, false, KORA_CB_NONE)
// clang-format on

namespace showcallback::detail {

// Builds a CALLBACK_DATA of `type` from a record of `recordSize` bytes: the
// record copied whole, each pointer member replaced by a heap copy of its
// target, the error flag, and the text cut to 1,023 bytes (empty for null).
// A type outside 1 to 77 or a size that is not the type's yields an empty
// object.
DATAHUB_EXPORT CALLBACK_DATA makeCallbackDataRaw(int type, const void* record,
                                                 std::size_t recordSize, int error,
                                                 const char* text);

// The number of heap copies made and not yet freed, process-wide (tests
// check that every copy is freed exactly once).
DATAHUB_EXPORT long liveHeapCopies();

} // namespace showcallback::detail

namespace showcallback {

template <int Type>
CALLBACK_DATA makeCallbackData(const typename RoomCallbackTraits<Type>::Record& record, int error,
                               const char* text)
{
    static_assert(sizeof(record) <= CALLBACK_DATA::kRecordAreaSize, "record fits the area");
    return detail::makeCallbackDataRaw(Type, &record, sizeof(record), error, text);
}

} // namespace showcallback
