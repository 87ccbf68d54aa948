/*
 * Drives the room decoders the way a live connection would, but without one: bytes built here go
 * straight into the dispatcher or the notification decoder, and whatever comes out lands in a
 * recorder that stands in for the application. A test builds a body, wraps it, passes it to the
 * harness and then compares the recorded calls. Record contents have to be checked from the
 * inspect hook, because the recorder keeps names, numbers and texts but not the record. The expect
 * helpers at the end compare record fields with values derived from a field number and a salt, so
 * a field filled from its neighbour shows up as a mismatch.
 */
#pragma once

// Shared test code of the room answer and notification tests: a receiver that
// records every room call and lets a test look at the live record (its lists
// are valid only during the call), frames built around bodies, and the
// expected record fields of golden messages (RoomDispatchVectors.h).

#include "FakeFrameServer.h"
#include "GroupId.def.pb.h"
#include "IKoraCallBackNotify.h"
#include "MessageTransferServer.pb.h"
#include "RoomAnswerRecords.h"
#include "RoomDispatchVectors.h"
#include "RoomNotifyRecords.h"
#include "dispatch/HandlerRegistry.h"
#include "dispatch/ShowResponseDispatcher.h"
#include "dispatch/room/ListStore.h"
#include "dispatch/room/RoomNotifyDecoder.h"
#include "roomserver-v1.74.pb.h"
#include "transport/CKoraSocket.h"
#include "transport/NotifyGate.h"
#include "transport/PacketHeader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace roomtest {

// The serialized golden message of type M with `listSize` elements in every
// repeated field.
template <typename M> std::string golden(int listSize)
{
    // The checks below are EXPECT and not ASSERT because a fatal assertion returns without a
    // value, which a function returning a string cannot do. After a failure the body is still
    // serialized and the test goes on.
    M m;
    EXPECT_TRUE(fillGolden(m, listSize)) << M::descriptor()->full_name();
    // Serializing needs every required field set. Checking here names the message type at fault,
    // instead of leaving a decoder test to fail later on a body that does not parse.
    EXPECT_TRUE(m.IsInitialized()) << M::descriptor()->full_name();
    return m.SerializeAsString();
}

// ---- Frames -----------------------------------------------------------------

// A frame as the server sends it; an answer unless `kind` says otherwise.
inline std::string frame(std::uint16_t commandId, std::uint16_t status, std::uint32_t sequence,
                         const std::string& body, std::uint8_t kind = kora::FrameKind::Answer)
{
    // The argument order changes here: status comes before sequence in frame(), but kind and
    // sequence come before status in makeFrame(). All of them are integers that convert silently,
    // so a swapped pair would still compile.
    return kora::test::makeFrame(commandId, kind, sequence, status, body);
}

// A downlink group message carrying a room notification.
inline std::string groupMessageBody(std::uint64_t group, std::uint64_t sender, std::uint32_t pts,
                                    std::uint32_t type, const std::string& message)
{
    // Sender and group are both 64-bit numbers and sit side by side in the parameter list, group
    // first. Exchanging them at a call compiles and shows only in the values that a receiver is
    // told.
    lumo_mts::DownlinkGroupMessageRequest m;
    m.set_from_user_id(sender);
    // Both group lines work on the same nested message: the first mutable call creates it and the
    // second returns it again.
    m.mutable_group_id()->set_number(group);
    m.mutable_group_id()->set_type(static_cast<lumo_im_group::GroupType>(0));
    m.set_message(message);
    m.set_message_pts(pts);
    m.set_message_type(type);
    return m.SerializeAsString();
}

// A copy of a field of a byte-packed record. The test macros take their
// arguments by reference, and a reference to a misaligned field is undefined
// behaviour: compare copies.
template <typename T> T field(T value)
{
    // The copy is made when the argument is passed, since the parameter is a value. An array would
    // decay to a pointer into the record, so text arrays are compared through std::string and not
    // through this function.
    return value;
}

// A text array of `size` bytes that a received text was cut into: it holds
// `expected` and zero bytes up to its end.
inline void expectCutText(const char* array, std::size_t size, const std::string& expected)
{
    // Reads up to the first zero byte, so the array has to hold a terminator within its size. An
    // expected text with a zero byte inside can't match here.
    EXPECT_EQ(std::string(array), expected);
    // Starts at the terminator itself. With a 64-byte array and 63 expected characters just byte
    // 63 is checked; with an empty text all 64 bytes are. This catches leftovers behind the
    // terminator that a string comparison would miss.
    for (std::size_t i = expected.size(); i < size; ++i) {
        EXPECT_EQ(array[i], '\0') << "byte " << i << " behind \"" << expected << "\"";
    }
}

// ---- The recording receiver -------------------------------------------------

struct Hit
{
    std::string name;
    int seq = 0;  // sequence number, or the notification's integer argument
    int flag = 0; // error flag of an answer
    // Tells a null text from an empty one, which look the same in the text member.
    bool textNull = true;
    std::string text;
    unsigned commandId = 0;        // OnCmdResponseError
    unsigned status = 0;           // OnCmdResponseError
    unsigned long long group = 0;  // OnNotifyMessageError
    unsigned long long sender = 0; // OnNotifyMessageError
    unsigned messageType = 0;      // OnNotifyMessageError
    // The type of the record that came with the call. Error reports carry no record and keep void.
    // A type_index has no default constructor, so the member needs this starting value.
    std::type_index recordType = typeid(void);
};

// Implements the receiver interface with one generated override per room operation, all ending in
// the private answer() template. The two error reports are written out by hand because they carry
// no record.
class RoomRecorder : public IKoraCallBackNotify
{
public:
    virtual ~RoomRecorder() = default;

    // Runs inside every record call, while the record and its lists live.
    std::function<void(const Hit&, const void* record)> inspect;
    // Makes every record call throw after inspect ran.
    bool throwFromCallbacks = false;
    // Calls in the order they arrived, across all frames given to the same harness; nothing here
    // clears them. The entries own their strings and stay valid after the call, unlike the record.
    std::vector<Hit> hits;

    // Socket errors are dropped, so they don't appear in names() and can't disturb a comparison of
    // the whole list.
    void OnSocketError(int, const char*, int) override {}

// Defines one override for an answer. The operation name is turned into the string that tests
// compare, so it must be spelled as in the interface; override makes the build fail when the name
// or the record type doesn't match.
#define ROOM_ANSWER(Op, Record)                                                                    \
    void Op(const Record& record, int seq, int flag, const char* text) override                    \
    {                                                                                              \
        answer(#Op, record, seq, flag, text);                                                      \
    }
// The same for a notification, which has one integer and no error flag. The integer is stored in
// seq and flag is left at 0, so a notification can't be told from a successful answer by flag
// alone.
#define ROOM_NOTIFY(Op, Record)                                                                    \
    void Op(const Record& record, int value, const char* text) override                            \
    {                                                                                              \
        answer(#Op, record, value, 0, text);                                                       \
    }
    // A new room operation of the interface needs a line here. OnNotifySysBroadcastMsg stands
    // among the answers but takes the notification form, having no error flag. Several operations
    // share the record cmd_resp, so for those the name tells what arrived and the record type does
    // not.
    ROOM_ANSWER(OnEnterChannel, EnterChannelResponse_s)
    ROOM_ANSWER(OnSetChannelInfo, cmd_resp)
    ROOM_ANSWER(OnSetUserInfo, cmd_resp)
    ROOM_ANSWER(OnSetChannelBlackList, cmd_resp)
    ROOM_ANSWER(OnSetAmusementTaskFlower, SetAmusementTaskFlowerResponse_s)
    ROOM_ANSWER(OnGetChannelManager, GetChannelManagerResponse_s)
    ROOM_ANSWER(OnSetChannelNotice, cmd_resp)
    ROOM_ANSWER(OnGetUserBlackList, GetUserBlackListResponse_s)
    ROOM_NOTIFY(OnNotifySysBroadcastMsg, SendSysBroadcastMsgRequest_s)
    ROOM_ANSWER(OnSetLiveNotifyMe, cmd_resp)
    ROOM_ANSWER(OnExitChannel, ExitChannelResponse_s)
    ROOM_ANSWER(OnGetChannelInfo, GetChannelInfoResponse_s)
    ROOM_ANSWER(OnGetChannelBlackList, GetChannelBlackListResponse_s)
    ROOM_ANSWER(OnGetAmusementTask, GetAmusementTaskResponse_s)
    ROOM_ANSWER(OnGetChannelNotice, GetChannelNoticeResponse_s)
    ROOM_ANSWER(OnGetMicStateInfo, GetMicStateInfoResponse_s)
    ROOM_ANSWER(OnGetGift, GetGiftResponse_s)
    ROOM_ANSWER(OnGetSupportTeams, GetSupportTeamsResponse_s)
    ROOM_ANSWER(OnGetIntimate, GetIntimateResponse_s)
    ROOM_ANSWER(OnGetAnchorInfo, GetAnchorInfoResponse_s)
    ROOM_ANSWER(OnGetUserInfo, UserInfo_s)
    ROOM_ANSWER(OnSetChannelManageUserInfo, cmd_resp)
    ROOM_ANSWER(OnGetControlGlobal, LevelControl_s)
    ROOM_ANSWER(OnGetExpendTopUser, GetExpendTopUserResponse_s)
    ROOM_ANSWER(OnGetVisitRecord, GetVisitRecordResponse_s)
    ROOM_ANSWER(OnSetCollectionUserChannel, cmd_resp)
    ROOM_ANSWER(OnSetAmusementTaskHeart, SetAmusementTaskHeartResponse_s)
    ROOM_ANSWER(OnGetChannelUnionList, GetChannelUnionListResponse_s)
    ROOM_ANSWER(OnSetUserBlackList, cmd_resp)
    ROOM_ANSWER(OnGetCollectionUserChannel, GetCollectionUserChannelResponse_s)
    ROOM_ANSWER(OnGetOnlineUserInfo, GetOnlineUserInfoResponse_s)
    ROOM_ANSWER(OnSendGift, SendGiftResponse_s)
    ROOM_ANSWER(OnControlMenuMic, ControlMenuMicResponse_s)
    ROOM_ANSWER(OnGetMicUserList, GetMicUserListResponse_s)
    ROOM_ANSWER(OnControlMicQueue, ControlMicQueueResponse_s)
    ROOM_ANSWER(OnQueryAccountBalance, QueryAccountBalanceResponse_s)
    ROOM_ANSWER(OnGetVipUsers, GetVipUsersResponse_s)
    ROOM_ANSWER(OnGetCarConfig, GetCarConfigResponse_s)
    ROOM_ANSWER(OnKickChannelUser, KickChannelUserResponse_s)
    ROOM_ANSWER(OnSetBroadcast, SetBroadcastResponse_s)
    ROOM_ANSWER(OnGetFreeVoiceUserList, GetFreeVoiceUserListResponse_s)
    ROOM_ANSWER(OnRequestFreeVoice, RequestFreeVoiceResponse_s)
    ROOM_ANSWER(OnShoutTrumpet, ShoutTrumpetResponse_s)
    ROOM_ANSWER(OnNotifyLiveStart, NotifyLiveStartResponse_s)
    ROOM_ANSWER(OnGetChannelLimitUserList, GetChannelLimitUserListResponse_s)
    ROOM_ANSWER(OnSetChannelLimitUser, SetChannelLimitUserResponse_s)
    ROOM_ANSWER(OnGetChannelWriteLimit, GetChannelWriteLimitResponse_s)
    ROOM_ANSWER(OnSetChannelWriteLimit, SetChannelWriteLimitResponse_s)
    ROOM_ANSWER(OnGetGlobalGiftConf, GetGlobalGiftConfResponse_s)
    ROOM_ANSWER(OnGetGlobalGiftInfo, GetGlobalGiftInfoResponse_s)
    ROOM_ANSWER(OnGetLevelControlVest, GetLevelControlVestResponse_s)
    ROOM_ANSWER(OnGetLevelControlVip, GetLevelControlVipResponse_s)
    ROOM_ANSWER(OnGetLevelControlNoble, GetLevelControlNobleResponse_s)
    ROOM_ANSWER(OnGetLevelControlAnchor, GetLevelControlAnchorResponse_s)

    ROOM_NOTIFY(OnNotifyUserOnline, UserOnlineNotify_s)
    ROOM_NOTIFY(OnNotifyOnlineUserCount, OnlineUserCountNotify_s)
    ROOM_NOTIFY(OnNotifySupportingTeam, SupportingTeamNotify_s)
    ROOM_NOTIFY(OnNotifySendFlower, SendFlowerNotify_s)
    ROOM_NOTIFY(OnNotifyClickHeart, ClickHeartNotify_s)
    ROOM_NOTIFY(OnNotifySetChannelInfo, SetChannelInfoNotify_s)
    ROOM_NOTIFY(OnNotifyControlMic, ControlMicNotify_s)
    ROOM_NOTIFY(OnNotifyMicControlMenu, MicControlMenuNotify_s)
    ROOM_NOTIFY(OnNotifySendGift, SendGiftNotify_s)
    ROOM_NOTIFY(OnNotifyExitChannel, ExitChannelNotify_s)
    ROOM_NOTIFY(OnNotifySubscribeLiveCount, SubscribeLiveCountNotify_s)
    ROOM_NOTIFY(OnNotifySetChannelBaseInfo, SetChannelBaseInfoNotify_s)
    ROOM_NOTIFY(OnNotifySetChannelManager, SetChannelManagerNotify_s)
    ROOM_NOTIFY(OnNotifySetChannelBroadcast, SetChannelBroadcastNotify_s)
    ROOM_NOTIFY(OnNotifySetChannelBlackUser, SetChannelBlackUserNotify_s)
    ROOM_NOTIFY(OnNotifySetUserInfo, UserOnlineNotify_s)
    ROOM_NOTIFY(OnNotifySetAnchorInfo, SetAnchorInfoNotify_s)
    ROOM_NOTIFY(OnNotifyExpendTopUserChange, ExpendTopUserChangeNotify_s)
    ROOM_NOTIFY(OnNotifyKickChannelUser, KickChannelUserNotify_s)
    ROOM_NOTIFY(OnNotifyChangeSupportingTeam, ChangeSupportingTeamNotify_s)
    ROOM_NOTIFY(OnNotifyBroadcastMsg, BroadcastMsgNotify_s)
    ROOM_NOTIFY(OnNotifySetBroadcast, SetBroadcastNotify_s)
    ROOM_NOTIFY(OnNotifySetGift, SetGiftNotify_s)
    ROOM_NOTIFY(OnNotifySetControlGlobal, SetControlGlobalNotify_s)
    ROOM_NOTIFY(OnNotifyUpdateCarConfig, UpdateCarConfigNotify_s)
    ROOM_NOTIFY(OnNotifyChannelManageUserInfo, ChannelManageUserInfoNotify_s)
    ROOM_NOTIFY(OnNotifyVoiceUserChanged, VoiceUserChangedNotify_s)
    ROOM_NOTIFY(OnNotifyShoutTrumpet, ShoutTrumpetNotify_s)
    ROOM_NOTIFY(OnNotifyFrozenChannel, FrozenChannelNotify_s)
    ROOM_NOTIFY(OnNotifyAnchorMicStarted, AnchorMicStartedNotify_s)
    ROOM_NOTIFY(OnNotifySetNoble, SetNobleNotify_s)
    ROOM_NOTIFY(OnNotifyRenewNoble, RenewNobleNotify_s)
    ROOM_NOTIFY(OnNotifyLiveStarted, LiveStartedNotify_s)
    ROOM_NOTIFY(OnNotifySetChannelLimitUser, SetChannelLimitUserNotify_s)
    ROOM_NOTIFY(OnNotifyChannelWriteLimit, ChannelWriteLimitNotify_s)
    ROOM_NOTIFY(OnNotifyUserUpdateLumoid, UserUpdateLumoidNotify_s)
    ROOM_NOTIFY(OnNotifyUserSignVip, UserSignVipNotify_s)
    ROOM_NOTIFY(OnNotifyUserUpdateBaseInfo, UserUpdateBaseInfoNotify_s)
    ROOM_NOTIFY(OnNotifyUserUpdateCar, UserUpdateCarNotify_s)
    ROOM_NOTIFY(OnNotifyForbidChannelMic, ForbidChannelMicNotify_s)
    ROOM_NOTIFY(OnNotifyForbidAnchorMic, ForbidAnchorMicNotify_s)
    ROOM_NOTIFY(OnNotifySetUpdateConfig, SetUpdateConfigNotify_s)
#undef ROOM_ANSWER
#undef ROOM_NOTIFY

    void OnCmdResponseError(unsigned short commandId, unsigned short status,
                            const char* text) override
    {
        // Built without answer(), so neither inspect nor throwFromCallbacks has an effect on an
        // error report. A test whose checks live in inspect must therefore also compare names(),
        // or a frame that was refused would pass with no check run.
        Hit hit;
        hit.name = "OnCmdResponseError";
        hit.commandId = commandId;
        hit.status = status;
        setText(hit, text);
        hits.push_back(hit);
    }

    void OnNotifyMessageError(unsigned long long group, unsigned long long sender,
                              unsigned int type, const char* text) override
    {
        // As with the command error, no hook runs here. The ids and the type are those the decoder
        // reports, kept apart from seq, which stays 0.
        Hit hit;
        hit.name = "OnNotifyMessageError";
        hit.group = group;
        hit.sender = sender;
        hit.messageType = type;
        setText(hit, text);
        hits.push_back(hit);
    }

    // Comparing this whole list with the expected one checks three things at once: which calls
    // came, in what order, and that no other call was recorded.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const Hit& hit : hits) {
            out.push_back(hit.name);
        }
        return out;
    }

private:
    // Constructing a std::string from a null pointer is undefined, so null is stored as an empty
    // text and remembered in textNull.
    static void setText(Hit& hit, const char* text)
    {
        hit.textNull = text == nullptr;
        hit.text = text ? text : "";
    }

    // Common end of the generated overrides. The order matters: record the hit, run the hook, then
    // throw, so that a throwing receiver still leaves its call in hits and has had its record
    // inspected.
    template <typename Record>
    void answer(const char* name, const Record& record, int seq, int flag, const char* text)
    {
        Hit hit;
        hit.name = name;
        hit.seq = seq;
        hit.flag = flag;
        setText(hit, text);
        // Taken from the parameter type of the override, which lets a test match the call against
        // the type index that check() returns.
        hit.recordType = typeid(Record);
        hits.push_back(hit);
        if (inspect) {
            // The hook gets the local hit and not the vector's element, so its reference stays
            // valid even if hits grows meanwhile. The record pointer is untyped; the hook must
            // cast it to the record type of the operation named in the hit.
            inspect(hit, &record);
        }
        if (throwFromCallbacks) {
            // Leaves through the dispatcher's call into the receiver, while the record's lists are
            // still allocated. That is how a test can see them counted during the call and gone
            // after it.
            throw std::runtime_error("receiver failure");
        }
    }
};

// ---- The dispatch set-up ----------------------------------------------------

class IdleConnection : public kora::CKoraSocket
{
public:
    // Exists to give the dispatcher and the context a connection object to be built with.
    IdleConnection() : CKoraSocket("test") {}

protected:
    // Returns at once: tests hand bytes directly to the harness, so there is no link to keep
    // alive.
    void keepAliveLoop() override {}
    const char* keepAliveStartedText() const override { return ""; }
};

// A receiver behind its own gate, the room answer dispatcher and the context
// that the notification decoder takes.
struct Harness
{
    // Members are constructed in this order and destroyed in reverse. The gate and the connection
    // must stay above the dispatcher and the context, which are initialized from them, and the
    // recorder outlives everything that can call it.
    RoomRecorder recorder;
    kora::NotifyGate gate;
    IdleConnection connection;
    kora::dispatch::ShowResponseDispatcher answers{gate, connection};
    kora::dispatch::Context context{gate, connection};

    // The gate is given the address of a member of this very object, so a harness should stay
    // where it was built and not be copied.
    Harness() { gate.set(&recorder); }
    // The destructor body runs before any member is destroyed, so the recorder is detached while
    // both it and the gate are still alive.
    ~Harness() { gate.clear(&recorder); }

    // Passes a pointer without a length, so the string must hold one whole frame, as frame()
    // builds it. The tests expect 1 when an operation was called, even one that threw, and 0 when
    // the body did not parse or the command has no decoder.
    int answer(const std::string& bytes) { return answers.Process(bytes.data()); }
    // Calls the notification decoder directly, with no frame or group message around the text. The
    // type comes first here because most callers can leave the rest at 0, while the decoder takes
    // group and sender before it.
    int notify(std::uint32_t type, const std::string& message, std::uint64_t group = 0,
               std::uint64_t sender = 0, std::uint32_t pts = 0)
    {
        return kora::dispatch::room::DecodeRoomNotify(context, group, sender, type, message, pts);
    }
};

// A check of a record of type R wrapped for a table of rows of mixed types.
using RecordCheck = std::function<void(const void* record, int listSize)>;

// Erases the record type so that checks for different records fit in one table. The type index
// beside the function is what still tells which record it may be given.
template <typename R>
std::pair<std::type_index, RecordCheck> check(std::function<void(const R&, int)> fn)
{
    // The cast is unchecked: calling the function with a record of another type is undefined, so
    // compare the index with the recordType of the hit first. The lambda owns a copy of fn and can
    // outlive the caller's.
    return {typeid(R), [fn](const void* record, int k) { fn(*static_cast<const R*>(record), k); }};
}

// Checks a list of `k` elements: the count, and a null pointer exactly when
// it is empty.
template <typename Count, typename T> void expectList(Count count, const T* elements, int k)
{
    // Counts differ in width and sign between records. Widening to long long compares them with k
    // by value, and the by-value parameter also copies the count out of a packed record.
    EXPECT_EQ(static_cast<long long>(count), k);
    // Holds in both directions: for k = 0 a non-null pointer fails, and for k = 3 a null one does.
    EXPECT_EQ(elements == nullptr, k == 0);
}

// ---- Field mappings shared by several records ------------------------------
// Each takes a record (or element) filled from a golden message of salt e.

// Last values of the enumerations.
constexpr int kGenderLast = 1;      // man_type
// Enumeration fields can't take arbitrary salted numbers, so the helpers below compare them with
// these constants whatever the salt is.
constexpr int kPlatformLast = 7;    // platform_mac
constexpr int kNobleLast = 7;       // kingliness_lvl
constexpr int kManageLevelLast = 8; // government_supervisor
constexpr int kAnchorTypeLast = 3;  // anchor_gold_star
constexpr int kMicControlLast = 5;  // forbid_mic_mode
constexpr int kCloseTypeLast = 6;   // close_system_other_kick

// user_info, fields 1 to 18 (19 is not carried).
template <typename R> void expectUserInfo(const R& r, int e)
{
    // The first argument of u64, u32 and text is the field's number in the message, the second is
    // the salt of the element. Two elements of one list thus differ, and an element copied into
    // the wrong slot is noticed.
    EXPECT_EQ(field(r.uid), u64(1, e));
    EXPECT_EQ(std::string(r.header_pic_id), text(2, e));
    EXPECT_EQ(std::string(r.car_id), text(3, e));
    EXPECT_EQ(std::string(r.grow_value), text(4, e));
    EXPECT_EQ(field(r.gender), kGenderLast);
    EXPECT_EQ(field(r.platform_type), kPlatformLast);
    EXPECT_EQ(field(r.vip_level), u32(7, e));
    EXPECT_EQ(field(r.anchor_level), u32(8, e));
    EXPECT_EQ(field(r.noble_level), kNobleLast);
    EXPECT_EQ(field(r.channel_manage_level), kManageLevelLast);
    EXPECT_EQ(field(r.anchor_type), kAnchorTypeLast);
    EXPECT_EQ(std::string(r.calias), text(12, e));
    EXPECT_EQ(std::string(r.rear_light_icon), text(13, e));
    EXPECT_EQ(std::string(r.cidiograph), text(14, e));
    EXPECT_EQ(field(r.channel_id), u64(15, e));
    EXPECT_EQ(field(r.government_level), u32(16, e));
    EXPECT_EQ(field(r.lumoid), u64(17, e));
    EXPECT_EQ(field(r.car_type_id), u64(18, e));
}

// The first ten fields of anchor_info and mic_anchor_info.
template <typename R> void expectAnchorBasics(const R& r, int anchorType)
{
    // The anchor type is a parameter because the two messages don't share one expected value for
    // it. The values use the default salt, so this suits a record filled from a top-level message
    // and not a list element.
    EXPECT_EQ(field(r.user_id), u64(1));
    EXPECT_EQ(std::string(r.anchor_calias), text(2));
    EXPECT_EQ(std::string(r.anchor_rear_light_icon), text(3));
    EXPECT_EQ(field(r.anchor_type), anchorType);
    EXPECT_EQ(field(r.anchor_union_id), u64(5));
    EXPECT_EQ(field(r.anchor_grow_level), u64(6));
    EXPECT_EQ(field(r.anchor_grow_value), u64(7));
    EXPECT_EQ(std::string(r.anchor_header_pic_id), text(8));
    EXPECT_EQ(field(r.anchor_rose_total), u64(9));
    EXPECT_EQ(field(r.anchor_live_notify_total), u64(10));
}

// anchor_info, fields 1 to 24.
template <typename R> void expectAnchorInfo(const R& r)
{
    // Covers fields 1 to 10; the lines below go on at 11, so the numbering must stay in step with
    // the shared part.
    expectAnchorBasics(r, kAnchorTypeLast);
    EXPECT_EQ(field(r.anchor_contract), u32(11));
    EXPECT_EQ(field(r.operate_opt), u32(12));
    EXPECT_EQ(field(r.age), u32(13));
    EXPECT_EQ(field(r.birthday_month), u32(14));
    EXPECT_EQ(field(r.birthday_day), u32(15));
    EXPECT_EQ(std::string(r.constellation), text(16));
    EXPECT_EQ(std::string(r.address1), text(17));
    EXPECT_EQ(std::string(r.address2), text(18));
    EXPECT_EQ(std::string(r.address3), text(19));
    EXPECT_EQ(std::string(r.person_explanation), text(20));
    EXPECT_EQ(field(r.lumoid), u64(21));
    EXPECT_EQ(field(r.live_notify_me), u32(22));
    EXPECT_EQ(field(r.current_level_begin_value), u64(23));
    EXPECT_EQ(field(r.next_level_begin_value), u64(24));
}

// queue_mic_user, fields 1 to 9.
inline void expectQueueMicUser(const QueueMicUser_s& r, int e)
{
    EXPECT_EQ(field(r.uid), u64(1, e));
    EXPECT_EQ(field(r.gender), kGenderLast);
    EXPECT_EQ(field(r.channel_manage_level), kManageLevelLast);
    EXPECT_EQ(std::string(r.calias), text(4, e));
    EXPECT_EQ(field(r.lumoid), u64(5, e));
    EXPECT_EQ(std::string(r.rear_light_icon), text(6, e));
    EXPECT_EQ(std::string(r.header_pic_id), text(7, e));
    EXPECT_EQ(field(r.noble_level), kNobleLast);
    // A plain salted number in this message, unlike the anchor_type of user_info, which is
    // compared with the last value of an enumeration.
    EXPECT_EQ(field(r.anchor_type), u32(9, e));
}

// supporting_team, fields 1 to 5.
inline void expectSupportingTeamUser(const SupportingTeamUser_s& r, int e)
{
    // Not a template, so it needs inline to be defined in a header that several test sources
    // include.
    EXPECT_EQ(field(r.user_id), u64(1, e));
    EXPECT_EQ(std::string(r.calias), text(2, e));
    EXPECT_EQ(field(r.lumoid), u64(3, e));
    EXPECT_EQ(field(r.intimate_level), u32(4, e));
    EXPECT_EQ(field(r.intimate_value), u32(5, e));
}

// expend_top_user, fields 1 to 10.
template <typename R> void expectExpendTopUser(const R& r, int e)
{
    // Three 64-bit ids follow one another here. Their expected values come from different field
    // numbers, which is what exposes an exchange between user, channel and anchor.
    EXPECT_EQ(field(r.uid), u64(1, e));
    EXPECT_EQ(field(r.channel_id), u64(2, e));
    EXPECT_EQ(field(r.ancher_uid), u64(3, e));
    EXPECT_EQ(field(r.expend_kb_sum), u64(4, e));
    EXPECT_EQ(field(r.noble_level), kNobleLast);
    EXPECT_EQ(field(r.guard_level), u32(6, e));
    EXPECT_EQ(std::string(r.calias), text(7, e));
    EXPECT_EQ(field(r.lumoid), u64(8, e));
    EXPECT_EQ(std::string(r.ancher_calias), text(9, e));
    EXPECT_EQ(field(r.ancher_lumoid), u64(10, e));
}

// channel_manage_user_info, the nine fields of a list element.
template <typename R> void expectChannelManager(const R& r, int e)
{
    EXPECT_EQ(field(r.uid), u64(1, e));
    EXPECT_EQ(field(r.vip_lvl), u64(2, e));
    EXPECT_EQ(field(r.channel_id), u64(3, e));
    EXPECT_EQ(field(r.gender), kGenderLast);
    // Compared as a salted number and not with kManageLevelLast, as this message's level is not
    // checked as an enumeration.
    EXPECT_EQ(field(r.channel_manage_level), u32(5, e));
    EXPECT_EQ(std::string(r.calias), text(6, e));
    // The number jumps from 6 to 8: field 7 of the message has no counterpart in this check.
    EXPECT_EQ(std::string(r.icontail), text(8, e));
    EXPECT_EQ(field(r.set_opt), u32(9, e));
    EXPECT_EQ(field(r.operator_uid), u64(10, e));
}

// hacker_user, fields 1 to 8.
template <typename R> void expectBlackUser(const R& r, int e)
{
    // The record names two people, each with an id, a text and a lumoid: fields 1 to 3 for the
    // first and 5 to 7 for the second. Mixing up the pairs is the mistake these numbers catch.
    EXPECT_EQ(field(r.uid), u64(1, e));
    EXPECT_EQ(std::string(r.calias), text(2, e));
    EXPECT_EQ(field(r.lumoid), u64(3, e));
    EXPECT_EQ(field(r.channel_id), u64(4, e));
    EXPECT_EQ(field(r.hacker_u), u64(5, e));
    EXPECT_EQ(std::string(r.hacker_calias), text(6, e));
    EXPECT_EQ(field(r.hacker_lumoid), u64(7, e));
    EXPECT_EQ(field(r.set_opt), u64(8, e));
}

// amusement_task, fields 1 to 11, nested with salt e.
template <typename R> void expectAmusementTask(const R& r, int e)
{
    // Apart from the first two, the fields are similar 32-bit counters, so the field number in
    // each line is what keeps them distinguishable.
    EXPECT_EQ(field(r.uid), u64(1, e));
    EXPECT_EQ(field(r.time), u64(2, e));
    EXPECT_EQ(field(r.amusement_level), u32(3, e));
    EXPECT_EQ(field(r.amusement_value), u32(4, e));
    EXPECT_EQ(field(r.amusement_task_level), u32(5, e));
    EXPECT_EQ(field(r.amusement_current_task_step), u32(6, e));
    EXPECT_EQ(field(r.amusement_current_task_number), u32(7, e));
    EXPECT_EQ(field(r.flower), u32(8, e));
    EXPECT_EQ(field(r.heart), u32(9, e));
    EXPECT_EQ(field(r.current_level_start_value), u32(10, e));
    EXPECT_EQ(field(r.next_level_start_value), u32(11, e));
}

// A list of plain 64-bit numbers from repeated field n of a message of salt e.
template <typename Count>
void expectIds(Count count, const std::uint64_t* ids, int k, int n, int e = 0)
{
    // A failed expectation doesn't stop the function. The loop therefore tests the pointer again,
    // so that a missing list is reported as a failure and not read through null.
    expectList(count, ids, k);
    for (int j = 0; j < k && ids != nullptr; ++j) {
        // Each element has its own salt, made from the message's salt and its index. With e = 0
        // and k = 3 the salts are itemSalt(0, 0) to itemSalt(0, 2), so a list in the wrong order
        // fails.
        EXPECT_EQ(ids[j], u64(n, itemSalt(e, j))) << "element " << j;
    }
}

// The 32-bit counterpart of expectIds. The pointer type is fixed in both, so passing a list of the
// other width doesn't compile.
template <typename Count>
void expectNumbers(Count count, const std::uint32_t* values, int k, int n, int e = 0)
{
    expectList(count, values, k);
    for (int j = 0; j < k && values != nullptr; ++j) {
        EXPECT_EQ(values[j], u32(n, itemSalt(e, j))) << "element " << j;
    }
}

} // namespace roomtest
