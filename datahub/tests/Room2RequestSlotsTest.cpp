// The room's request slots: each fills its record from the room state, sends
// it and keeps the sequence number for its answer; a failed send is logged
// and stores 0; without a network owner nothing happens at all.

#include "DataManager.h"
#include "Room2TestSupport.h"
#include "show/ShowSeCodeLink.h"

#include <QMutexLocker>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using roomtest::recordOf;
using roomtest::RoomFixture;

using room2test::fieldValue;

namespace {

// Owner 9, anchor 77 and member 88 all differ, so a record filled from the wrong one of the three
// fails its check.
constexpr qint64 kAnchorId = 77;
constexpr quint64 kOwnerId = 9;
constexpr qint64 kMemberId = 88;

// The rows call the hub as the room's callers do, and the journal is read right after the call.
// The manager therefore has to be connected directly: a queued delivery would leave the journal
// empty at that point.
DataIntActGlobalSignal* hubOf()
{
    return DataIntActGlobalSignal::instance();
}

// One row of the table that three tests share: the normal send, the failed send and the call
// without a network owner. A new request slot needs just one row here to be covered by all three.
struct SlotCase
{
    const char* name;
    // Takes the manager because some rows prepare its state first or call it directly instead of
    // going through the hub.
    std::function<void(ShowDataManager&)> call;
    std::string operation;
    // The key under which ShowSeCodeLink keeps the sequence number. Each row has its own, and one
    // operation may use two: RequestFreeVoice stores under 44 or 45 depending on its argument.
    int key;
    // Compared with the newest message in Requestfailed.txt, character for character, so a changed
    // log text has to be changed here too.
    QString failure;
    // Checks the record that went out.
    std::function<void(const CoreFakeCall&)> check;
};

// Builds the table anew for each test. The check lambdas run after this function has returned, so
// they capture room and own by value; a capture by reference would dangle.
std::vector<SlotCase> slotCases()
{
    using M = ShowDataManager;
    // Has to stay a const initialised from a constant. The "channel settings" row passes it from a
    // lambda that captures nothing, which the language allows only for such a constant. The checks
    // do need a capture, because EXPECT_EQ binds its arguments by reference.
    const quint64 room = RoomFixture::kChannelId;
    const quint64 own = static_cast<quint64>(RoomFixture::kOwnUserId);
    return {
        {"channel info, a negative id keeps its sign",
         [](M&) { hubOf()->GetChannelInfoRequest(-2); }, "GetChannelInfo", 2,
         QStringLiteral("获取频道信息失败"),
         [](const CoreFakeCall& c) {
             // The int -2 is widened with its sign to 64 bits. Widening it as an unsigned number
             // would send 0xFFFFFFFE, which is 4294967294.
             EXPECT_EQ(fieldValue(recordOf<GetChannelInfoRequest_s>(c).channel_id),
                       0xFFFFFFFFFFFFFFFEull);
         }},
        {"VIP users", [](M&) { hubOf()->GetVipUsersRequest(); }, "GetVipUsers", 36,
         QStringLiteral("发送获取贵宾榜信息请求失败"),
         [=](const CoreFakeCall& c) {
             const auto r = recordOf<GetVipUsersRequest_s>(c);
             EXPECT_EQ(fieldValue(r.uid), own);
             EXPECT_EQ(fieldValue(r.channel_id), room);
             // The slot has no arguments for these two, and both go out as zero.
             EXPECT_EQ(fieldValue(r.index), 0u);
             EXPECT_EQ(fieldValue(r.singlepack_count), 0u);
         }},
        {"supporting team of the owner", [](M&) { hubOf()->GetSupportTeamsRequest(); },
         "GetSupportTeams", 24, QStringLiteral("获取后援团请求失败"),
         [=](const CoreFakeCall& c) {
             const auto r = recordOf<GetSupportTeamsRequest_s>(c);
             EXPECT_EQ(fieldValue(r.uid), own);
             EXPECT_EQ(fieldValue(r.channel_id), room);
             // The second id is the room owner's, 9 from m_curChannelInfo, while the gift, top
             // spender and intimacy rows expect the anchor's, 77.
             EXPECT_EQ(fieldValue(r.uid2), kOwnerId);
         }},
        {"kick", [](M&) { hubOf()->KickChannelUserRequest(kMemberId, 5, QStringLiteral("spam")); },
         "KickChannelUser", 38, QStringLiteral("踢出频道请求失败"),
         [=](const CoreFakeCall& c) {
             const auto r = recordOf<KickChannelUserRequest_s>(c);
             EXPECT_EQ(fieldValue(r.uid), static_cast<quint64>(kMemberId));
             EXPECT_EQ(fieldValue(r.operator_uid), own);
             EXPECT_EQ(fieldValue(r.channel_id), room);
             // The argument is 5 minutes, so 5 * 60 = 300.
             EXPECT_EQ(fieldValue(r.duration), 300u) << "minutes go out as seconds";
             EXPECT_STREQ(r.reason, "spam");
         }},
        {"channel black list",
         [](M&) { hubOf()->SetBlackListRequest(kMemberId, QStringLiteral("why")); },
         "SetChannelBlackList", 17, QStringLiteral("设置频道黑名单请求失败"),
         [=](const CoreFakeCall& c) {
             const auto r = recordOf<SetChannelBlackListRequest_s>(c);
             EXPECT_EQ(fieldValue(r.uid), own);
             EXPECT_EQ(fieldValue(r.channel_id), room);
             EXPECT_EQ(fieldValue(r.hacker_u), static_cast<quint64>(kMemberId));
             // The slot takes no option argument; it supplies the 1 itself.
             EXPECT_EQ(fieldValue(r.set_opt), 1u);
             EXPECT_STREQ(r.why, "why");
         }},
        {"own block list, codes cut to 32 bits",
         [](M&) { hubOf()->SetUserHackerListRequest(kMemberId, 0x100000011LL, 2); },
         "SetUserBlackList", 12, QStringLiteral("设置用户的黑名单信息请求失败"),
         [=](const CoreFakeCall& c) {
             const auto r = recordOf<SetUserBlackListRequest_s>(c);
             EXPECT_EQ(fieldValue(r.uid), own);
             EXPECT_EQ(fieldValue(r.user_id), static_cast<quint64>(kMemberId));
             // 0x100000011 has bit 32 set above the low word 0x00000011. Cutting to 32 bits drops
             // that bit and leaves 0x11, which is 17.
             EXPECT_EQ(fieldValue(r.block_type), 0x11u);
             EXPECT_EQ(fieldValue(r.operator_opt), 2u);
         }},
        {"manage level of a user in the room",
         [](M&) { hubOf()->SetChannelManageUserInfoRequest(kMemberId, manage_level_ma, 3); },
         "SetChannelManageUserInfo", 8, QStringLiteral("设置频道管理员请求失败"),
         [=](const CoreFakeCall& c) {
             // The request combines three sources: the own id as operator, the level and option
             // from the arguments, and the VIP level and gender from the member's entry in the
             // room list. The user must therefore be in that list when the slot runs.
             const auto r = recordOf<SetChannelManageUserInfoRequest_s>(c);
             EXPECT_EQ(fieldValue(r.operator_uid), own);
             EXPECT_EQ(fieldValue(r.uid), static_cast<quint64>(kMemberId));
             EXPECT_EQ(fieldValue(r.channel_id), room);
             EXPECT_EQ(fieldValue(r.vip_lvl), 2u) << "the user's own VIP level";
             // manage_level_ma goes out as the number 4.
             EXPECT_EQ(fieldValue(r.channel_manage_level), 4);
             EXPECT_EQ(fieldValue(r.gender), 1) << "the user's own gender";
             EXPECT_EQ(fieldValue(r.set_opt), 3u);
             // The slot leaves this text empty although it copies other details of the user.
             EXPECT_EQ(r.icontail[0], '\0');
         }},
        {"managers", [](M&) { hubOf()->GetChannelManagerRequest(); }, "GetChannelManager", 7,
         QStringLiteral("查询频道管理员请求失败"),
         [=](const CoreFakeCall& c) {
             EXPECT_EQ(fieldValue(recordOf<GetChannelManagerRequest_s>(c).channel_id), room);
         }},
        {"rights table", [](M&) { hubOf()->GetControlGlobalRequest(); }, "GetControlGlobal", 26,
         QStringLiteral("获取全局等级配置信息请求失败"),
         [=](const CoreFakeCall& c) {
             EXPECT_EQ(fieldValue(recordOf<GetControlGlobalRequest_s>(c).uid), own);
         }},
        {"limited users", [](M&) { hubOf()->GetChannelLimitUserList(); }, "GetChannelLimitUserList",
         40, QStringLiteral("获取频道被限制用户列表(禁止打字，禁止语音)请求失败"),
         [=](const CoreFakeCall& c) {
             const auto r = recordOf<GetChannelLimitUserListRequest_s>(c);
             EXPECT_EQ(fieldValue(r.uid), own);
             EXPECT_EQ(fieldValue(r.channel_id), room);
         }},
        {"limit one user", [](M&) { hubOf()->SetChannelLimitUser(kMemberId, 2, 1); },
         "SetChannelLimitUser", 41,
         QStringLiteral("频道管理员设置限制用户(禁止打字，禁止语音)请求失败"),
         [=](const CoreFakeCall& c) {
             const auto r = recordOf<SetChannelLimitUserRequest_s>(c);
             EXPECT_EQ(fieldValue(r.channelid), room);
             EXPECT_EQ(fieldValue(r.uid), static_cast<quint64>(kMemberId));
             EXPECT_EQ(fieldValue(r.operator_uid), own);
             // Type and option have different values, 2 and 1, so an exchange of the two arguments
             // would show.
             EXPECT_EQ(fieldValue(r.operator_type), 2u);
             EXPECT_EQ(fieldValue(r.operator_opt), 1u);
             EXPECT_EQ(r.calias[0], '\0');
         }},
        {"typing limit", [](M&) { hubOf()->GetChannelWriteLimit(); }, "GetChannelWriteLimit", 42,
         QStringLiteral("获取频道打字设置请求失败"),
         [=](const CoreFakeCall& c) {
             EXPECT_EQ(fieldValue(recordOf<GetChannelWriteLimitRequest_s>(c).channel_id), room);
         }},
        {"set typing limit", [](M&) { hubOf()->SetChannelWriteLimit(2); }, "SetChannelWriteLimit",
         43, QStringLiteral("频道管理员修改打字设置请求失败"),
         [=](const CoreFakeCall& c) {
             const auto r = recordOf<SetChannelWriteLimitRequest_s>(c);
             EXPECT_EQ(fieldValue(r.uid), own);
             EXPECT_EQ(fieldValue(r.channelid), room);
             EXPECT_EQ(fieldValue(r.operator_opt), 2u);
         }},
        {"own information (empty)", [](M&) { hubOf()->SetUserInfoRequest(); }, "SetUserInfo", 5,
         QStringLiteral("设置用户信息请求失败"),
         [](const CoreFakeCall& c) { EXPECT_EQ(c.record, std::string(sizeof(UserInfo_s), '\0')); }},
        {"queue command", [](M&) { hubOf()->ControlMicQueueRequest(3, 0); }, "ControlMicQueue", 21,
         QStringLiteral("用户相关麦序命令请求失败"),
         [=](const CoreFakeCall& c) {
             const auto r = recordOf<ControlMicQueueRequest_s>(c);
             EXPECT_EQ(fieldValue(r.uid), own);
             EXPECT_EQ(fieldValue(r.channel_id), room);
             // Type and action come from the two arguments in that order; the serial number has no
             // argument and stays zero.
             EXPECT_EQ(fieldValue(r.type), 3);
             EXPECT_EQ(fieldValue(r.action), 0u);
             EXPECT_EQ(fieldValue(r.serial_num), 0u);
         }},
        {"menu command passed unchanged",
         [](M&) {
             // The caller fills this record itself. The four different values 5 to 8 show that no
             // field is swapped and that the slot does not put the current room in place of
             // channel 7.
             ControlMenuMicRequest_s menu{};
             menu.operator_id = 5;
             menu.to_uid = 6;
             menu.channel_id = 7;
             menu.action = 8;
             hubOf()->ControlMenuMicRequest(menu);
         },
         "ControlMenuMic", 19, QStringLiteral("管理员管理麦序请求失败"),
         [](const CoreFakeCall& c) {
             const auto r = recordOf<ControlMenuMicRequest_s>(c);
             EXPECT_EQ(fieldValue(r.operator_id), 5u);
             EXPECT_EQ(fieldValue(r.to_uid), 6u);
             EXPECT_EQ(fieldValue(r.channel_id), 7u);
             EXPECT_EQ(fieldValue(r.action), 8u);
         }},
        {"queue list", [](M&) { hubOf()->GetMicUserListRequest(); }, "GetMicUserList", 20,
         QStringLiteral("获取麦序用户列表请求失败"),
         [=](const CoreFakeCall& c) {
             EXPECT_EQ(fieldValue(recordOf<GetMicUserListRequest_s>(c).channel_id), room);
         }},
        {"free voice: ask for the floor", [](M&) { hubOf()->RequestFreeVoice(0); },
         "RequestFreeVoice", 44, QStringLiteral("语音发言请求失败"),
         [=](const CoreFakeCall& c) {
             const auto r = recordOf<RequestFreeVoiceRequest_s>(c);
             EXPECT_EQ(fieldValue(r.user_id), own);
             EXPECT_EQ(fieldValue(r.channel_id), room);
             EXPECT_EQ(fieldValue(r.action), 0u);
         }},
        {"free voice: give it back", [](M&) { hubOf()->RequestFreeVoice(-1); }, "RequestFreeVoice",
         45, QStringLiteral("语音发言请求失败"),
         [](const CoreFakeCall& c) {
             // The int -1 becomes 64 one bits. Without the sign extension the action would be
             // 0xFFFFFFFF.
             EXPECT_EQ(fieldValue(recordOf<RequestFreeVoiceRequest_s>(c).action), ~0ull)
                 << "widened with its sign";
         }},
        {"live notice subscription", [](M&) { hubOf()->SetLiveNotifyMeRequest(1, kAnchorId + 1); },
         "SetLiveNotifyMe", 15, QStringLiteral("设置直播通知请求失败"),
         [=](const CoreFakeCall& c) {
             const auto r = recordOf<SetLiveNotifyMeRequest_s>(c);
             EXPECT_EQ(fieldValue(r.uid), own);
             EXPECT_EQ(fieldValue(r.channel_id), room);
             EXPECT_EQ(fieldValue(r.ancher_uid), static_cast<quint64>(kAnchorId + 1));
             EXPECT_EQ(fieldValue(r.check_opt), 1u);
         }},
        {"gift", [](M&) { hubOf()->SendGiftRequest(QStringLiteral("12"), 3, 1); }, "SendGift", 23,
         QStringLiteral("发送礼物请求失败"),
         [=](const CoreFakeCall& c) {
             // The gift id arrives as text and is sent as a number, "12" as 12. The receiver is
             // not an argument: it is the anchor in the room state.
             const auto r = recordOf<SendGiftRequest_s>(c);
             EXPECT_EQ(fieldValue(r.uid), own);
             EXPECT_EQ(fieldValue(r.ancher_uid), static_cast<quint64>(kAnchorId));
             EXPECT_EQ(fieldValue(r.channel_id), room);
             EXPECT_EQ(fieldValue(r.gift_id), 12u);
             EXPECT_EQ(fieldValue(r.count), 3u);
             EXPECT_EQ(fieldValue(r.currency), 1u);
         }},
        {"gift catalogue", [](M&) { hubOf()->GetGiftRequest(); }, "GetGift", 22,
         QStringLiteral("获取礼物区请求失败"),
         [=](const CoreFakeCall& c) {
             EXPECT_EQ(fieldValue(recordOf<GetGiftRequest_s>(c).uid), own);
         }},
        {"balance of every currency", [](M&) { hubOf()->GetQueryAccountBalanceRequest(); },
         "QueryAccountBalance", 35, QStringLiteral("获取账户余额信息请求失败"),
         [=](const CoreFakeCall& c) {
             const auto r = recordOf<QueryAccounBalancetRequest_s>(c);
             EXPECT_EQ(fieldValue(r.uid), own);
             EXPECT_EQ(fieldValue(r.currency), 0u);
         }},
        {"amusement task", [](M&) { hubOf()->GetAmusementTaskRequest(); }, "GetAmusementTask", 13,
         QStringLiteral("获取个人娱乐任务请求失败"),
         [=](const CoreFakeCall& c) {
             EXPECT_EQ(fieldValue(recordOf<GetAmusementTaskRequest_s>(c).uid), own);
         }},
        {"flowers",
         [](M& m) {
             // The request has no argument for the number of flowers, so the row collects them
             // first. Two calls give a count of 2; the value 5 passed to each is not added up to
             // 10.
             m.AddOwnFlower(5);
             m.AddOwnFlower(5);
             hubOf()->SetAmusementTaskFlowerRequest();
         },
         "SetAmusementTaskFlower", 14, QStringLiteral("设置个人娱乐任务请求失败"),
         [=](const CoreFakeCall& c) {
             const auto r = recordOf<SetAmusementTaskFlowerRequest_s>(c);
             EXPECT_EQ(fieldValue(r.uid), own);
             // The literal is compared byte by byte, so this file has to be compiled with UTF-8 as
             // its execution character set. The name takes six bytes here; the heart and trumpet
             // records carry the same name as four bytes of GBK.
             EXPECT_STREQ(r.calias, "自己") << "the nick name in UTF-8";
             EXPECT_EQ(fieldValue(r.channel_id), room);
             EXPECT_EQ(fieldValue(r.operator_uid), static_cast<quint64>(kAnchorId));
             EXPECT_EQ(fieldValue(r.flower_count), 2u);
             EXPECT_EQ(fieldValue(r.time), 0u);
         }},
        {"heart, from the room state only",
         [](M&) { hubOf()->SetAmusementTaskHeartRequest(12345, QStringLiteral("ignored")); },
         "SetAmusementTaskHeart", 31,
         QStringLiteral("完成个人任务.心 请求失败!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"),
         [=](const CoreFakeCall& c) {
             const auto r = recordOf<SetAmusementTaskHeartRequest_s>(c);
             EXPECT_EQ(fieldValue(r.uid), own);
             EXPECT_EQ(fieldValue(r.operator_uid), static_cast<quint64>(kAnchorId));
             EXPECT_EQ(fieldValue(r.channel_id), room);
             // 4242 and 5353 are the m_nLumonum values that the fixture gives to the own user and
             // to the anchor.
             EXPECT_EQ(fieldValue(r.lumoid), 4242u);
             EXPECT_EQ(fieldValue(r.operator_lumoid), 5353u);
             // QByteArray copies up to the first zero byte, so the comparison covers the text and
             // its length but not the rest of the field.
             EXPECT_EQ(QByteArray(r.calias), QByteArray("\xd7\xd4\xbc\xba")) << "GBK";
             EXPECT_EQ(QByteArray(r.operator_calias), QByteArray("\xd6\xf7\xb2\xa5")) << "GBK";
         }},
        {"car catalogue", [](M&) { hubOf()->GetCarConfigRequest(); }, "GetCarConfig", 37,
         QStringLiteral("获取豪车配置请求失败"),
         [=](const CoreFakeCall& c) {
             EXPECT_EQ(fieldValue(recordOf<GetCarConfigRequest_s>(c).uid), own);
         }},
        {"top spenders", [](M&) { hubOf()->GetExpendTopUserRequest(); }, "GetExpendTopUser", 27,
         QStringLiteral("获取贡献榜信息请求失败"),
         [=](const CoreFakeCall& c) {
             const auto r = recordOf<GetExpendTopUserRequest_s>(c);
             EXPECT_EQ(fieldValue(r.channel_id), room);
             EXPECT_EQ(fieldValue(r.uid2), static_cast<quint64>(kAnchorId));
         }},
        {"intimacy", [](M&) { hubOf()->GetIntimateRequest(); }, "GetIntimate", 25,
         QStringLiteral("获取自己点心亲密度请求失败"),
         [=](const CoreFakeCall& c) {
             EXPECT_EQ(fieldValue(recordOf<GetIntimateRequest_s>(c).uid2),
                       static_cast<quint64>(kAnchorId));
         }},
        {"trumpet", [](M&) { hubOf()->ShoutTrumpetRequest(QStringLiteral("喊")); }, "ShoutTrumpet",
         46, QStringLiteral("喊喇叭，喊话请求失败"),
         [=](const CoreFakeCall& c) {
             const auto r = recordOf<ShoutTrumpetRequest_s>(c);
             EXPECT_EQ(fieldValue(r.uid), own);
             EXPECT_EQ(fieldValue(r.channel_id), room);
             // The message is converted to GBK, one character to two bytes; in UTF-8 it would take
             // three.
             EXPECT_EQ(QByteArray(r.msg), QByteArray("\xba\xb0")) << "GBK";
             EXPECT_EQ(QByteArray(r.calias), QByteArray("\xd7\xd4\xbc\xba"));
             // Both stay zero; the own m_nLumonum is 4242 at this point and is not copied, unlike
             // in the heart request.
             EXPECT_EQ(fieldValue(r.time), 0u);
             EXPECT_EQ(fieldValue(r.lumoid), 0u);
         }},
        {"channel settings", [](M&) { hubOf()->SetChannelInfoRequest(room); }, "SetChannelInfo", 3,
         QStringLiteral("设置频道信息请求失败"),
         [=](const CoreFakeCall& c) {
             EXPECT_EQ(fieldValue(recordOf<SetChannelInfoRequest_s>(c).channel_id), room);
         }},
        {"notice", [](M&) { hubOf()->GetChannelNoticeRequest(); }, "GetChannelNotice", 9,
         QStringLiteral("获取频道公告请求失败"),
         [=](const CoreFakeCall& c) {
             const auto r = recordOf<GetChannelNoticeRequest_s>(c);
             EXPECT_EQ(fieldValue(r.uid), own);
             EXPECT_EQ(fieldValue(r.channel_id), room);
         }},
        {"set notice", [](M&) { hubOf()->SetChannelNoticeRequest(QStringLiteral("公告")); },
         "SetChannelNotice", 10, QStringLiteral("设置频道公告请求失败"),
         [](const CoreFakeCall& c) {
             // The notice text goes out as GBK, two bytes for each of its two characters.
             EXPECT_EQ(QByteArray(recordOf<SetChannelNoticeRequest_s>(c).notice),
                       QByteArray("\xb9\xab\xb8\xe6"));
         }},
        {"broadcast",
         [](M&) {
             // This is the struct of the application side. The slot turns it into the
             // SetBroadcastRequest_s that is sent, which is a different type despite the similar
             // name.
             SetBroadcastRequest request;
             // The count tells how many entries of m_nLevels are filled, so it has to agree with
             // the two assignments that follow.
             request.m_nLevelCount = 2;
             request.m_nLevels[0] = 4;
             request.m_nLevels[1] = 6;
             std::strcpy(request.m_szMessage, "hello");
             request.m_nSenderId = 1001;
             // emit expands to nothing, so this is a plain call like those in the other rows, and
             // directly connected receivers have finished when it returns.
             emit hubOf()->SendMsg_SetBroadcastRequest(request);
         },
         "SetBroadcast", 39, QStringLiteral("设置频道广播请求失败"),
         [=](const CoreFakeCall& c) {
             const auto r = recordOf<SetBroadcastRequest_s>(c);
             // The struct filled above sets no channel; the slot adds the current room.
             EXPECT_EQ(fieldValue(r.channel_id), room);
             EXPECT_EQ(fieldValue(r.level_count), 2);
             EXPECT_STREQ(r.broadcast_msg, "hello");
             EXPECT_EQ(fieldValue(r.uid), own);
             EXPECT_EQ(fieldValue(r.font), 0u);
             EXPECT_EQ(r.calias[0], '\0');
         }},
        {"collected channels", [](M&) { hubOf()->GetCollectionUserChannelRequest(); },
         "GetCollectionUserChannel", 29, QStringLiteral("获取频道收藏信息请求失败"),
         [=](const CoreFakeCall& c) {
             const auto r = recordOf<GetCollectionUserChannelRequest_s>(c);
             EXPECT_EQ(fieldValue(r.uid), own);
             EXPECT_EQ(fieldValue(r.index), 0u);
             EXPECT_EQ(fieldValue(r.singlepack_count), 0u);
         }},
        {"collect the room", [](M&) { hubOf()->SetCollectionUserChannelRequest(); },
         "SetCollectionUserChannel", 30, QStringLiteral("设置频道收藏信息请求失败"),
         [=](const CoreFakeCall& c) {
             const auto r = recordOf<SetCollectionUserChannelRequest_s>(c);
             EXPECT_EQ(fieldValue(r.channel_id), room);
             // Neither the option nor the remark is an argument. The remark is a fixed text of
             // eight bytes, which the server has to receive in exactly this encoding.
             EXPECT_EQ(fieldValue(r.set_opt), 0u);
             EXPECT_EQ(QByteArray(r.remarks), QByteArray("\xb2\xc5\xbb\xaa\xba\xe1\xd2\xe7"));
         }},
        {"visit records (called directly)", [](M& m) { m._SendMsg_GetVisitRecordRequest(); },
         "GetVisitRecord", 28, QStringLiteral("获取频道访问记录请求失败"),
         [=](const CoreFakeCall& c) {
             EXPECT_EQ(fieldValue(recordOf<GetVisitRecordRequest_s>(c).uid), own);
         }},
        {"union channels of any user", [](M&) { hubOf()->GetChannelUnionListRequest(4242); },
         "GetChannelUnionList", 32, QStringLiteral("获取工会成员列表信息请求失败"),
         [](const CoreFakeCall& c) {
             // The id is the one passed in, not the own id that most requests use as uid.
             EXPECT_EQ(fieldValue(recordOf<GetChannelUnionListRequest_s>(c).uid), 4242u);
         }},
    };
}

// Puts into the manager the room state that the rows of slotCases() expect in their records. A
// value changed here has to be changed in the matching checks too.
class Room2RequestSlotsTest : public RoomFixture
{
protected:
    // The base class is already constructed, so manager() can be used. The values are written
    // straight into the manager's fields instead of through server messages, which keeps these
    // tests independent of the receiving side.
    Room2RequestSlotsTest()
    {
        ShowDataManager& m = manager();
        m.m_curUserInfo.m_strNickName = QStringLiteral("自己");
        m.m_curUserInfo.m_nLumonum = 4242;
        m.m_curAnchorInfo.m_Anchor_id = kAnchorId;
        m.m_curAnchorInfo.m_strAnchorText = QStringLiteral("主播");
        m.m_curAnchorInfo.m_nLumonum = 5353;
        m.m_curChannelInfo.m_nOwnerID = kOwnerId;
        // Stored under kChannelId, the same id that the "channel settings" row passes to its slot.
        ChannelInfoAndSet settings;
        settings.m_strSetJson = QStringLiteral("{}");
        m.m_channelSetMap.insert(kChannelId, settings);
        // The manage level row reads VIP level 2 and gender 1 back from this entry.
        SHOW_USER_INFO member;
        member.m_nUserID = kMemberId;
        member.m_nVipLevel = 2;
        member.m_nSex = 1;
        m.m_ChannelUserList.append(member);
    }

    // Reads the sequence number kept for a key. The result of lookup is ignored and value starts
    // at 0, so a key without an entry can look the same as a stored 0. Tests that expect 0
    // therefore insert another number first.
    static int stored(int key)
    {
        int value = 0;
        ShowSeCodeLink::instance()->lookup(key, &value);
        return value;
    }
};

// Runs every row with a send that succeeds, and checks the operation, the stored number and the
// record's content.
TEST_F(Room2RequestSlotsTest, EachSlotSendsItsRecordAndKeepsTheSequence)
{
    // Counts up before each send, so the first row gets 101 and the next 102. With a new number
    // every time, a value left by an earlier row can't pass for the current one.
    int sequence = 100;
    for (const SlotCase& c : slotCases()) {
        SCOPED_TRACE(c.name);
        // Without this the journal would still hold the previous row's call and the size check
        // below would fail.
        journal().clearCalls();
        // The number scripted here is what the send returns; the slot must store that number under
        // its key.
        journal().scriptResults({++sequence});
        c.call(manager());
        const std::vector<CoreFakeCall> calls = journal().calls();
        // Has to be an ASSERT: front() on an empty vector is undefined, so the test must stop if
        // nothing was sent.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls.front().operation, c.operation);
        EXPECT_EQ(stored(c.key), sequence);
        c.check(calls.front());
    }
    // Checked once after the loop, which covers all rows: a send that returns a non-zero number
    // must not be logged.
    EXPECT_TRUE(logMessages(QStringLiteral("Requestfailed.txt")).isEmpty());
}

// The hub takes the id as an int, which can't hold every room id. For the open room the slot has
// to send the full 64-bit id from the manager's state instead of widening the argument.
TEST_F(Room2RequestSlotsTest, AChannelInfoRequestForTheOpenRoomKeepsItsWholeId)
{
    // 3000000000 fits 32 bits but becomes -1294967296 as an int, and widening that with its sign
    // would give a wrong id. 2^33 + 5 is 8589934597, of which the int keeps only 5.
    const quint64 rooms[] = {Q_UINT64_C(3000000000), (Q_UINT64_C(1) << 33) + 5};
    for (const quint64 room : rooms) {
        SCOPED_TRACE(room);
        // Has to come before the request, since the argument alone no longer contains the upper
        // half of the id.
        manager().setCurrentChannelId(room);
        journal().clearCalls();
        journal().scriptResults({1});
        // Callers hand the hub the room's low 32 bits as an int.
        hubOf()->GetChannelInfoRequest(static_cast<int>(static_cast<quint32>(room)));
        const std::vector<CoreFakeCall> calls = journal().calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(fieldValue(recordOf<GetChannelInfoRequest_s>(calls.front()).channel_id), room);
    }
}

// A send that returns 0 counts as failed. Each row must then overwrite its stored number and add
// its own message to the log.
TEST_F(Room2RequestSlotsTest, AFailedSendIsLoggedAndStoresZero)
{
    // Set once for the whole loop, as no row scripts a result of its own here.
    journal().setDefaultResult(0);
    for (const SlotCase& c : slotCases()) {
        SCOPED_TRACE(c.name);
        // Puts a number other than 0 under the key, so that the check below proves the slot wrote
        // the 0 and did not just leave the key alone.
        ShowSeCodeLink::instance()->insert(c.key, 9);
        c.call(manager());
        EXPECT_EQ(stored(c.key), 0) << "a late answer of the kind is dropped";
        const QStringList failures = logMessages(QStringLiteral("Requestfailed.txt"));
        // last() needs a list that is not empty, so the test stops here if nothing was logged.
        ASSERT_FALSE(failures.isEmpty());
        // The log is not cleared between rows and grows with each one; the newest entry belongs to
        // the current row.
        EXPECT_EQ(failures.last(), c.failure);
    }
}

// With no owner the slots have to return before they touch the sequence number. This differs from
// a failed send, which stores 0 and writes to the log.
TEST_F(Room2RequestSlotsTest, WithoutANetworkOwnerNothingIsSentLoggedOrStored)
{
    // The release comes before the journal is cleared, so calls recorded while the owner goes away
    // are not counted against the slots.
    DataManager::release();
    journal().clearCalls();
    for (const SlotCase& c : slotCases()) {
        SCOPED_TRACE(c.name);
        ShowSeCodeLink::instance()->insert(c.key, 9);
        c.call(manager());
        // The 9 inserted above must survive; a 0 would mean that the slot took the path of a
        // failed send.
        EXPECT_EQ(stored(c.key), 9);
    }
    // The journal is not cleared inside the loop, so this one check covers the calls of all rows.
    EXPECT_TRUE(journal().calls().empty());
    EXPECT_TRUE(logMessages(QStringLiteral("Requestfailed.txt")).isEmpty());
}

} // namespace
