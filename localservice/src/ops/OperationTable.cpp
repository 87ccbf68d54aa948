/*
 * Holds the constant table of request operations and checks it against the commands that the
 * answerers are said to serve. operations() hands out the table itself; checkOperations() walks it
 * in slot order, looks each command up in the list that belongs to the entry's answerer, and
 * collects a line for each one not found. The check goes by the answerer and does not look at the
 * server, and it goes one way: a served command that no entry names is not reported. The table
 * never changes, so threads may read it without a lock.
 */
#include "ops/OperationTable.h"

#include <algorithm>
#include <cstdio>

namespace kora::localservice {
namespace {

// These short names keep a row on one line. In the table A goes with Im or Room, and T with Mts.
constexpr Server A = Server::Access;
constexpr Server T = Server::MessageTransfer;
constexpr Answerer Im = Answerer::Im;
constexpr Answerer Room = Answerer::Room;
constexpr Answerer Mts = Answerer::MessageTransfer;

// Slots run without a gap from 6 to 109, which makes 109 - 6 + 1 = 104 rows, so slot s stands at
// index s - 6: slot 49 is at index 43. The size is written out: a row too many does not compile,
// but a row too few does, and leaves a zeroed entry with a null name at the end. Slots 54 and 56
// share command 0x4232, so a command alone does not identify an operation.
const std::array<Operation, 104> kOperations = {{
    {6, "GetFriendIdList", 0x4105, A, Im},
    {7, "GetFriendBaseInfoList", 0x410c, A, Im},
    {8, "GetGroupList", 0x4106, A, Im},
    {9, "AddFriend", 0x4107, A, Im},
    {10, "FriendVerification", 0x410f, A, Im},
    {11, "DeleteFrient", 0x4108, A, Im},
    {12, "AddFriendConfirm", 0x4143, A, Im},
    {13, "ChangeBranch", 0x4109, A, Im},
    {14, "GetUserInfo", 0x410a, A, Im},
    {15, "UpdateFriendRemark", 0x410b, A, Im},
    {16, "SetFriendSetting", 0x4146, A, Im},
    {17, "GetFriendSetting", 0x4147, A, Im},
    {18, "GetUserOnlineState", 0x4149, A, Im},
    {19, "AddBranch", 0x4111, A, Im},
    {20, "DeleteBranch", 0x4112, A, Im},
    {21, "UpdateBranchName", 0x4113, A, Im},
    {22, "GetBranchList", 0x411b, A, Im},
    {23, "UpdateOnlineState", 0x4114, A, Im},
    {24, "JoinGroup", 0x4121, A, Im},
    {25, "QuitGroup", 0x4122, A, Im},
    {26, "GetGroupMemberIDList", 0x4123, A, Im},
    {27, "GetGroupUserBaseInfo", 0x4131, A, Im},
    {28, "KickoutGroupMember", 0x4124, A, Im},
    {29, "SetGroupManager", 0x4125, A, Im},
    {30, "CreateGroup", 0x4126, A, Im},
    {31, "DropGroup", 0x4127, A, Im},
    {32, "UpdateGroupUserRemark", 0x4128, A, Im},
    {33, "UpdateGroupInfo", 0x412c, A, Im},
    {34, "UpdateGroupSetting", 0x412f, A, Im},
    {35, "GetGroupInfo", 0x412b, A, Im},
    {36, "UpdateGroupNotice", 0x4129, A, Im},
    {37, "GetGroupCard", 0x412d, A, Im},
    {38, "UpdateGroupCard", 0x412e, A, Im},
    {39, "SetGroupMsgMode", 0x4144, A, Im},
    {40, "SetGroupTalkMode", 0x4145, A, Im},
    {41, "GetGroupOption", 0x4148, A, Im},
    {42, "GetGroupManagerList", 0x414a, A, Im},
    {43, "JoinGroupVerify", 0x414b, A, Im},
    {44, "JoinGroupConfirm", 0x414c, A, Im},
    {45, "UpdateUserInfo", 0x4117, A, Im},
    {46, "UpdateUserMood", 0x4118, A, Im},
    {47, "UpdateUserNickname", 0x4119, A, Im},
    {48, "UpdateUserAvatar", 0x411a, A, Im},
    {49, "SendMessage", 0x4221, T, Mts},
    {50, "SendGroupMsg", 0x4223, T, Mts},
    {51, "RegisterInterestGroupId", 0x4211, T, Mts},
    {52, "UnRegisterInterestGroupId", 0x4212, T, Mts},
    {53, "GetHistoryMessageCount", 0x4231, T, Mts},
    {54, "GetHistoryMessage", 0x4232, T, Mts},
    {55, "GetHistoryGroupMessage", 0x4227, T, Mts},
    {56, "GetHistoryNotifyMessage", 0x4232, T, Mts},
    {57, "EnterChannel", 0x3008, A, Room},
    {58, "SetChannelInfo", 0x3001, A, Room},
    {59, "SetUserInfo", 0x3002, A, Room},
    {60, "SetChannelBlackList", 0x3004, A, Room},
    {61, "SetAmusementTaskFlower", 0x3007, A, Room},
    {62, "GetChannelManager", 0x3101, A, Room},
    {63, "SetChannelNotice", 0x3009, A, Room},
    {64, "GetUserBlackList", 0x300a, A, Room},
    {65, "SetLiveNotifyMe", 0x300e, A, Room},
    {66, "ExitChannel", 0x3108, A, Room},
    {67, "GetChannelInfo", 0x3103, A, Room},
    {68, "GetChannelBlackList", 0x3104, A, Room},
    {69, "GetAmusementTask", 0x3107, A, Room},
    {70, "GetChannelNotice", 0x3109, A, Room},
    {71, "GetMicStateInfo", 0x310c, A, Room},
    {72, "GetGift", 0x310d, A, Room},
    {73, "GetSupportTeams", 0x3110, A, Room},
    {74, "GetIntimate", 0x311f, A, Room},
    {75, "GetAnchorInfo", 0x3112, A, Room},
    {76, "GetShowUserInfo", 0x3102, A, Room},
    {77, "SetChannelManageUserInfo", 0x3017, A, Room},
    {78, "GetControlGlobal", 0x3119, A, Room},
    {79, "GetExpendTopUser", 0x311b, A, Room},
    {80, "GetVisitRecord", 0x311c, A, Room},
    {81, "SetCollectionUserChannel", 0x301e, A, Room},
    {82, "SetAmusementTaskHeart", 0x3016, A, Room},
    {83, "GetChannelUnionList", 0x3120, A, Room},
    {84, "SetUserBlackList", 0x3121, A, Room},
    {85, "GetCollectionUserChannel", 0x3022, A, Room},
    {86, "GetOnlineUserInfo", 0x3023, A, Room},
    {87, "SendGift", 0x300d, A, Room},
    {88, "ControlMenuMic", 0x3501, A, Room},
    {89, "GetMicUserList", 0x3502, A, Room},
    {90, "ControlMicQueue", 0x3503, A, Room},
    {91, "QueryAccountBalance", 0x303f, A, Room},
    {92, "GetVipUsers", 0x303e, A, Room},
    {93, "GetCarConfig", 0x3041, A, Room},
    {94, "KickChannelUser", 0x3040, A, Room},
    {95, "SetBroadcast", 0x3020, A, Room},
    {96, "GetFreeVoiceUserList", 0x3043, A, Room},
    {97, "RequestFreeVoice", 0x3044, A, Room},
    {98, "ShoutTrumpet", 0x3051, A, Room},
    {99, "NotifyLiveStart", 0x3050, A, Room},
    {100, "GetChannelLimitUserList", 0x3052, A, Room},
    {101, "SetChannelLimitUser", 0x3053, A, Room},
    {102, "GetChannelWriteLimit", 0x3054, A, Room},
    {103, "SetChannelWriteLimit", 0x3055, A, Room},
    {104, "GetGlobalGiftConf", 0x3056, A, Room},
    {105, "GetGlobalGiftInfo", 0x3057, A, Room},
    {106, "GetLevelControlVest", 0x3058, A, Room},
    {107, "GetLevelControlVip", 0x3059, A, Room},
    {108, "GetLevelControlNoble", 0x3062, A, Room},
    {109, "GetLevelControlAnchor", 0x3063, A, Room},
}};

// A linear search, so the lists need no order and a command given twice does no harm.
bool serves(const std::vector<std::uint16_t>& commands, std::uint16_t command)
{
    return std::find(commands.begin(), commands.end(), command) != commands.end();
}

} // namespace

const std::array<Operation, 104>& operations()
{
    // The table lives as long as the program, so a caller may keep the reference or pointers to
    // entries.
    return kOperations;
}

// An empty result means that each entry's command was found. An empty list reports all that is
// mapped to its answerer: without transferCommands there would be eight lines, for slots 49 to 56.
std::vector<std::string> checkOperations(const std::vector<std::uint16_t>& imCommands,
                                         const std::vector<std::uint16_t>& roomCommands,
                                         const std::vector<std::uint16_t>& transferCommands)
{
    std::vector<std::string> missing;
    for (const Operation& operation : kOperations) {
        bool served = true;
        switch (operation.answerer) {
        case Answerer::Im:
            served = serves(imCommands, operation.command);
            break;
        case Answerer::Room:
            served = serves(roomCommands, operation.command);
            break;
        case Answerer::MessageTransfer:
            served = serves(transferCommands, operation.command);
            break;
        // Nothing is looked up for such an entry; `served` keeps its initial true, so it is not
        // reported.
        case Answerer::NoAnswerByDesign:
            break;
        }
        if (!served) {
            // Slot 54 would read "54 GetHistoryMessage (0x4232) has no handler". snprintf keeps at
            // most 95 characters and the terminator, so a longer name is cut and does not overrun
            // the buffer.
            char line[96];
            std::snprintf(line, sizeof line, "%d %s (0x%04x) has no handler", operation.slot,
                          operation.name, operation.command);
            missing.emplace_back(line);
        }
    }
    return missing;
}

} // namespace kora::localservice
