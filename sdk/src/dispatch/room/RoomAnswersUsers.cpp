// Room answers about users: a user's room profile, the online list, the
// managers, the channel's and the user's own black lists, collections, visit
// records, union channels, the VIP board and the limited users.

#include "dispatch/room/RoomAnswerSkeleton.h"
#include "dispatch/room/RoomFill.h"

namespace kora::dispatch::room {
namespace {

using namespace roomserver;

// The profile answer and the online list's elements are the same record.
void fillUserElement(const user_info& m, UserInfo_s& r, ListStore&)
{
    // Nothing is allocated here, so the same function serves both as an element fill for copyList
    // and as the top-level fill of HandleGetUserInfo.
    fillUserInfo(m, r);
}

// Adapts fillChannelManager to the three arguments copyList passes for an element. The message
// also has lumoid, operator_calias and operator_lumoid, which this list does not deliver.
void fillManagerElement(const channel_manage_user_info& m, ChannelManageUser_s& r, ListStore&)
{
    fillChannelManager(m, r);
}

// Adapter for copyList, like fillManagerElement. The message's why text is not copied into list
// entries.
void fillBlackUserElement(const hacker_user& m, ChannelBlackUser_s& r, ListStore&)
{
    fillBlackUser(m, r);
}

// Runs once for each visit in the answer, called by copyList with one zero-filled array slot. The
// uid is stored per record as well as in the enclosing answer, and both are taken from the message
// separately.
void fillVisitRecord(const user_visit_record& m, VisitRecord_s& r, ListStore&)
{
    r.uid = m._uid();
    r.channel_id = m._channel_id();
    r.live_b = m._live_b();
    copyText(r.channel_name, m._channel_name());
    r.visit_time = m._visit_time();
}

// Element fill for the union channel list. Elements carry no uid of their own; the user is named
// once, in the enclosing answer.
void fillUnionChannel(const union_channel& m, UnionChannel_s& r, ListStore&)
{
    r.channel_id = m._channel_id();
    r.channel_integral = m._channel_integral();
    r.channel_manage_level = m._channel_manage_level();
    copyText(r.channel_name, m._channel_name());
}

// Close to fillExpendTopUser, but that template accepts an expend_top_user message and also sets a
// spending sum and the ancher's name and number. vip_top_user is a different message type, so its
// fields are copied here.
void fillVipTopUser(const vip_top_user& m, VipTopUser_s& r, ListStore&)
{
    r.uid = m._uid();
    r.channel_id = m._channel_id();
    r.ancher_uid = m._ancher_uid();
    r.noble_level = m._noble_level();
    r.guard_level = m._guard_level();
    copyText(r.calias, m._calias());
    r.lumoid = m._lumoid();
}

// Two different counts are delivered: online_count is a number the message states, user_count is
// how many elements this message holds. With online_count 500 and 20 elements, user_count is 20
// and users has 20 entries, so loops over users must be bounded by user_count.
void fillGetOnlineUserInfo(const online_user_info& m, GetOnlineUserInfoResponse_s& r,
                           ListStore& lists)
{
    r.channel_id = m._channel_id();
    r.index = m._index();
    r.online_count = m._online_count();
    r.user_count = m._online_user_info_size();
    // The array comes from the store, not from the record, and its elements are filled before the
    // callback gets the record. For an empty list users is null and user_count is 0.
    r.users = copyList<UserInfo_s>(lists, m._online_user_info(), fillUserElement);
}

// manager_count is taken from the same repeated field that copyList walks, so the count and the
// array length agree. Keep the two lines on the same field when changing either.
void fillGetChannelManager(const channel_manage_list& m, GetChannelManagerResponse_s& r,
                           ListStore& lists)
{
    r.channel_id = m._channel_id();
    r.manager_count = m._manage_list_size();
    r.managers = copyList<ChannelManageUser_s>(lists, m._manage_list(), fillManagerElement);
}

// The channel is stated once for the answer and again in the entries, because fillBlackUser copies
// a channel_id for each of them.
void fillGetChannelBlackList(const hacker_user_list& m, GetChannelBlackListResponse_s& r,
                             ListStore& lists)
{
    r.channel_id = m._channel_id();
    r.user_count = m._hacker_u_size();
    r.users = copyList<ChannelBlackUser_s>(lists, m._hacker_u(), fillBlackUserElement);
}

// Delivers two independent lists of user ids, each with its own count. If the message holds two
// ids in _hacker_msg_u and none in _hacker_voice_u, msg_count is 2, voice_count is 0 and
// voice_user_ids is null. An id may appear in both lists, as nothing here compares them.
void fillGetUserBlackList(const user_hacker_user_list& m, GetUserBlackListResponse_s& r,
                          ListStore& lists)
{
    r.uid = m._uid();
    r.msg_count = m._hacker_msg_u_size();
    r.voice_count = m._hacker_voice_u_size();
    // Plain ids need no element fill, so copyNumbers converts them one by one to 64-bit unsigned
    // values, keeping message order.
    r.msg_user_ids = copyNumbers<std::uint64_t>(lists, m._hacker_msg_u());
    r.voice_user_ids = copyNumbers<std::uint64_t>(lists, m._hacker_voice_u());
    r.operator_opt = m._operator_opt();
}

// The message's _channel_id is a repeated field despite its singular name, so it is read as a list
// here and its length comes from _channel_id_size(). In the other fills of this group the accessor
// of that name yields a single number.
void fillGetCollectionUserChannel(const user_collection_channel& m,
                                  GetCollectionUserChannelResponse_s& r, ListStore& lists)
{
    r.uid = m._uid();
    copyText(r.remarks, m._remarks());
    r.channel_ids = copyNumbers<std::uint64_t>(lists, m._channel_id());
    r.channel_count = m._channel_id_size();
}

// The answer names the user once, then lists the visits in message order; no sorting by visit_time
// takes place here.
void fillGetVisitRecord(const user_visit_record_list& m, GetVisitRecordResponse_s& r,
                        ListStore& lists)
{
    r.uid = m._uid();
    r.record_count = m._visit_record_size();
    r.records = copyList<VisitRecord_s>(lists, m._visit_record(), fillVisitRecord);
}

// With three channels in the message, channel_count is 3 and channels[0] to channels[2] are valid.
// With none, channels is null, so a reader must look at the count before the pointer.
void fillGetChannelUnionList(const union_channel_list& m, GetChannelUnionListResponse_s& r,
                             ListStore& lists)
{
    r.uid = m._uid();
    r.channel_count = m._union_channel_list_size();
    r.channels = copyList<UnionChannel_s>(lists, m._union_channel_list(), fillUnionChannel);
}

// Elements are delivered in the order the message gives them; this code computes no ranking from
// noble_level or guard_level.
void fillGetVipUsers(const vip_top_user_list& m, GetVipUsersResponse_s& r, ListStore& lists)
{
    r.channel_id = m._channel_id();
    r.user_count = m._vip_user_size();
    r.users = copyList<VipTopUser_s>(lists, m._vip_user(), fillVipTopUser);
}

// Same two-list layout as fillGetUserBlackList, but keyed by a channel instead of a user. Message
// and record both spell the field channelid, without the underscore used by most records here.
void fillGetChannelLimitUserList(const channel_limit_user_list& m,
                                 GetChannelLimitUserListResponse_s& r, ListStore& lists)
{
    r.channelid = m._channelid();
    r.msg_count = m._limit_msg_u_size();
    r.msg_user_ids = copyNumbers<std::uint64_t>(lists, m._limit_msg_u());
    r.voice_count = m._limit_voice_u_size();
    r.voice_user_ids = copyNumbers<std::uint64_t>(lists, m._limit_voice_u());
}

// The answer is a bare user_info with no enclosing list, so the element fill is passed directly as
// the fill for the entire message.
int HandleGetUserInfo(const Context& context, const char* frame)
{
    return decodeAnswer<user_info, UserInfo_s, &fillUserElement,
                        &IKoraCallBackNotify::OnGetUserInfo>(context, frame);
}

// The template arguments fix the path of the answer: the message type to parse, the record to
// fill, the fill function and the callback that receives the record. The message and record types
// must match the fill's parameters or the instantiation does not compile.
int HandleGetOnlineUserInfo(const Context& context, const char* frame)
{
    return decodeAnswer<online_user_info, GetOnlineUserInfoResponse_s, &fillGetOnlineUserInfo,
                        &IKoraCallBackNotify::OnGetOnlineUserInfo>(context, frame);
}

int HandleGetChannelManager(const Context& context, const char* frame)
{
    return decodeAnswer<channel_manage_list, GetChannelManagerResponse_s, &fillGetChannelManager,
                        &IKoraCallBackNotify::OnGetChannelManager>(context, frame);
}

int HandleGetChannelBlackList(const Context& context, const char* frame)
{
    return decodeAnswer<hacker_user_list, GetChannelBlackListResponse_s, &fillGetChannelBlackList,
                        &IKoraCallBackNotify::OnGetChannelBlackList>(context, frame);
}

// Uses a message type of its own, user_hacker_user_list, which holds bare ids; the channel's black
// list above is decoded from hacker_user_list, with full entries.
int HandleGetUserBlackList(const Context& context, const char* frame)
{
    return decodeAnswer<user_hacker_user_list, GetUserBlackListResponse_s, &fillGetUserBlackList,
                        &IKoraCallBackNotify::OnGetUserBlackList>(context, frame);
}

// Delivers channel ids without names or other details, since the message's list is plain numbers.
int HandleGetCollectionUserChannel(const Context& context, const char* frame)
{
    return decodeAnswer<user_collection_channel, GetCollectionUserChannelResponse_s,
                        &fillGetCollectionUserChannel,
                        &IKoraCallBackNotify::OnGetCollectionUserChannel>(context, frame);
}

int HandleGetVisitRecord(const Context& context, const char* frame)
{
    return decodeAnswer<user_visit_record_list, GetVisitRecordResponse_s, &fillGetVisitRecord,
                        &IKoraCallBackNotify::OnGetVisitRecord>(context, frame);
}

int HandleGetChannelUnionList(const Context& context, const char* frame)
{
    return decodeAnswer<union_channel_list, GetChannelUnionListResponse_s, &fillGetChannelUnionList,
                        &IKoraCallBackNotify::OnGetChannelUnionList>(context, frame);
}

int HandleGetVipUsers(const Context& context, const char* frame)
{
    return decodeAnswer<vip_top_user_list, GetVipUsersResponse_s, &fillGetVipUsers,
                        &IKoraCallBackNotify::OnGetVipUsers>(context, frame);
}

// Both id arrays are allocated from the one store handed to the fill, so they share its lifetime.
int HandleGetChannelLimitUserList(const Context& context, const char* frame)
{
    return decodeAnswer<channel_limit_user_list, GetChannelLimitUserListResponse_s,
                        &fillGetChannelLimitUserList,
                        &IKoraCallBackNotify::OnGetChannelLimitUserList>(context, frame);
}

// Rows are not sorted by number, so a new one can stand anywhere as long as its number is not
// already used in the room table, including by rows in other sources. As an example, 0x3023 leads
// to HandleGetOnlineUserInfo, which parses online_user_info and ends in OnGetOnlineUserInfo.
const Registration kRoomAnswersUsersRows{
    {Table::Room, 0x3102, &HandleGetUserInfo},
    {Table::Room, 0x3023, &HandleGetOnlineUserInfo},
    {Table::Room, 0x3101, &HandleGetChannelManager},
    {Table::Room, 0x3104, &HandleGetChannelBlackList},
    {Table::Room, 0x300a, &HandleGetUserBlackList},
    {Table::Room, 0x3022, &HandleGetCollectionUserChannel},
    {Table::Room, 0x311c, &HandleGetVisitRecord},
    {Table::Room, 0x3120, &HandleGetChannelUnionList},
    {Table::Room, 0x303e, &HandleGetVipUsers},
    {Table::Room, 0x3052, &HandleGetChannelLimitUserList},
};

} // namespace
} // namespace kora::dispatch::room
