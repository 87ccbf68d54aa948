// Entering a room: the channel's black list, the enter request and its answer,
// the own room information that completes the entering, and the exit answer.

#include "DataIntActGlobalSignal.h"
#include "ShowDataManager.h"
#include "managers/TopicLog.h"
#include "show/ShowCallbackRoutes.h"
#include "show/room1/RoomText.h"

#include <QMutexLocker>

namespace {

// Takes the user into a room through a chain of server answers, where one handler sends the
// request that leads to the next. A black list without the user leads to the enter request, a
// granted entry to the request for the own user information, and that answer fills m_curUserInfo
// and tells the UI. Apart from a kick, answers are checked against the current user or room, so
// late ones are dropped. The room records are written under m_roomRecordMutex. This registration
// ties the callback numbers to the handlers.
const showcallback::RouteRegistration kEnterRoutes{
    showcallback::route<1, &ShowDataManager::RecvMsg_EnterChannel>(),
    showcallback::route<2, &ShowDataManager::RecvMsg_ExitChannel>(),
    showcallback::route<6, &ShowDataManager::RecvMsg_GetUserInfo>(),
    showcallback::route<25, &ShowDataManager::RecvMsg_GetChannelBlackList>(),
};

const QString kEnterLog = QStringLiteral("Enterroom.txt");

constexpr int kBlackListPartSize = 200;
constexpr int kRightGoOnWhenQueued = 10002;

constexpr quint16 kEntered = 0;
constexpr quint16 kQueued = 2;

const char kKickedText[] = "error code 451";

QString idPair(const QString& pattern, qint64 userId, quint64 channelId)
{
    // Each arg call fills the lowest marker still left, so a pattern with %3 keeps it for a
    // further arg by the caller, as the vest level line does.
    return pattern.arg(userId).arg(static_cast<qint64>(channelId));
}

} // namespace

// ---- Answers ----------------------------------------------------------------

void ShowDataManager::RecvMsg_GetChannelBlackList(GetChannelBlackListResponse_s res, int err_no,
                                                  const char*)
{
    if (err_no != 0) {
        return;
    }
    const quint64 channelId = currentChannelId();
    if (res.channel_id != channelId) {
        return;
    }
    const qint64 userId = currentUserId();
    KORA_TOPIC_LOG(kEnterLog, idPair(QStringLiteral("获取频道黑名单列表响应，用户id:%1,房间id：%2"),
                                     userId, channelId));
    // A null list counts as empty, so the loop below never reads through it.
    const int count = res.users ? res.user_count : 0;
    if (count <= 0) {
        m_nChannelBlackListPart = 0;
        _SendMsg_EnterChannelRequest(channelId, static_cast<quint64>(userId));
        return;
    }
    for (int i = 0; i < count; ++i) {
        const ChannelBlackUser_s entry = res.users[i];
        // Both ids must match: an entry for the same user in another channel does not bar this
        // room.
        if (entry.hacker_u == static_cast<quint64>(userId) && entry.channel_id == channelId) {
            m_nChannelBlackListPart = 0;
            {
                // The lock ends with this block, before the signal, so that slots called directly
                // do not run while it is held.
                QMutexLocker locker(&m_roomRecordMutex);
                m_curChannelInfo.InitData();
            }
            emit DataIntActGlobalSignal::instance()->ForbidEnterChannel_signal();
            return;
        }
    }
    // A part that is not full is the last one: 37 entries without the user lead straight to the
    // enter request. Exactly 200 may mean that more follow, so the list is requested again, and an
    // empty answer then enters through the branch above.
    if (count < kBlackListPartSize) {
        _SendMsg_EnterChannelRequest(channelId, static_cast<quint64>(userId));
    } else if (count == kBlackListPartSize) {
        _SendMsg_GetChannelBlackListRequest();
    }
}

void ShowDataManager::RecvMsg_EnterChannel(EnterChannelResponse_s res, int, const char* err_msg)
{
    // A kick is told by the status alone, whatever the answer's ids.
    if (err_msg && qstrcmp(err_msg, kKickedText) == 0) {
        emit DataIntActGlobalSignal::instance()->BeTickoutChannel_signal();
        return;
    }
    const quint64 channelId = currentChannelId();
    const SHOW_USER_INFO self = currentUserInfo();
    if (res.channel_id != channelId || res.uid != static_cast<quint64>(self.m_nUserID)) {
        return;
    }
    // The status comes from the answer's own err_no; the callback's error number is not used.
    switch (res.err_no) {
    case kEntered:
        KORA_TOPIC_LOG(kEnterLog, idPair(QStringLiteral("进入频道响应，用户id:%1,房间id：%2"),
                                         self.m_nUserID, channelId));
        _SendMsg_GetUserInfoRequest();
        m_bLeftRoom = false;
        break;
    case kQueued:
        KORA_TOPIC_LOG(kEnterLog, idPair(QStringLiteral("进入频道响应排队，用户id:%1,房间id：%2"),
                                         self.m_nUserID, channelId));
        // Users whose level may pass the queue go on entering.
        if (HasAuthority(authority_grade_vest, self.m_nVestLevel, kRightGoOnWhenQueued)) {
            _SendMsg_GetUserInfoRequest();
        }
        break;
    default:
        break;
    }
}

void ShowDataManager::RecvMsg_ExitChannel(ExitChannelResponse_s, int, const char*)
{
    // Leaving is completed when the exit request is sent.
}

void ShowDataManager::RecvMsg_GetUserInfo(UserInfo_s res, int, const char*)
{
    // The count rises only at the end of this method, so an answer rejected below for a wrong user
    // or room does not shut out the right one.
    if (m_nGetUserInfoCount != 0) {
        return;
    }
    qint64 userId = 0;
    quint64 channelId = 0;
    int manageLevel = 0;
    int gender = 0;
    {
        // Held from the checks to the last field, so the room cannot change in between. What the
        // logging needs later is copied to locals, because it runs after the unlock.
        QMutexLocker locker(&m_roomRecordMutex);
        SHOW_USER_INFO& self = m_curUserInfo;
        if (res.uid != static_cast<quint64>(self.m_nUserID)) {
            return;
        }
        // A late answer of a room already left: no room is open, or it names
        // another room.
        const quint64 current = m_curChannelInfo.m_nChannelID;
        // An answer with channel id 0 names no room and is accepted: with room 500 open, 0 and 500
        // pass and 501 is dropped.
        if (current == 0 || (res.channel_id != 0 && res.channel_id != current)) {
            return;
        }
        userId = self.m_nUserID;
        channelId = m_curChannelInfo.m_nChannelID;

        self.m_nAnchorLevel = static_cast<int>(res.anchor_level);
        self.m_nAnchorType = TransferAnchorType(res.anchor_type);
        self.m_strNickName = room1::detail::utf8Text(res.calias);
        self.m_strCarId = room1::detail::utf8Text(res.car_id);
        self.m_nVestLevel = res.channel_manage_level;
        self.m_nGovernmentLevel = static_cast<int>(res.government_level);
        self.m_strSign = room1::detail::utf8Text(res.cidiograph);
        self.m_nSex = res.gender;
        // The level arrives as text; toInt gives 0 when it is empty or not a number.
        self.m_nLevel = room1::detail::utf8Text(res.grow_value).toInt();
        self.m_strHeadPicId = room1::detail::utf8Text(res.header_pic_id);
        self.m_nNobleLevel = res.noble_level;
        self.m_nPlatformType = TransferPlatformType(res.platform_type);

        // The decoration text overrides the noble level and the anchor type.
        const QJsonObject decoration =
            room1::detail::jsonObjectOf(res.rear_light_icon, sizeof(res.rear_light_icon));
        // Must come after the plain fields are stored. A number the decoration lacks leaves the
        // value set above.
        if (const auto noble = room1::detail::decorationNumber(decoration, "noblelevel")) {
            self.m_nNobleLevel = *noble;
        }
        if (const auto anchorType = room1::detail::decorationNumber(decoration, "anchortype")) {
            self.m_nAnchorType = TransferAnchorType(*anchorType);
        }

        self.m_nLumonum = static_cast<qint64>(res.lumoid);
        self.m_nVipLevel = static_cast<int>(res.vip_level);
        self.m_nCarTypeId = res.car_type_id;
        manageLevel = self.m_nVestLevel;
        gender = self.m_nSex;
    }

    KORA_TOPIC_LOG(kEnterLog, idPair(QStringLiteral("获取用户信息响应，用户id:%1,房间id：%2"),
                                     userId, channelId));
    KORA_TOPIC_LOG(kEnterLog,
                   idPair(QStringLiteral("获取用户信息响应，用户id:%1,房间id：%2,马甲等级[%3]"),
                          userId, channelId)
                       .arg(manageLevel));
    QString genderLine;
    if (gender == 1) {
        genderLine = QStringLiteral("用户ID为：%1，进入房间获取当前用户性别为男——————").arg(userId);
    } else if (gender == 0) {
        genderLine = QStringLiteral("用户ID为：%1，进入房间获取当前用户性别为女——————").arg(userId);
    }
    KORA_TOPIC_LOG(QStringLiteral("Modifysex.txt"), genderLine);

    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    // Called after the unlock and with the record already filled, so slots that read m_curUserInfo
    // find the new values.
    hub->UpDataUI_EnterChannel();
    KORA_TOPIC_LOG(kEnterLog,
                   idPair(QStringLiteral("进入频道成功通知ui，用户id:%1,房间id：%2========="),
                          userId, channelId));
    hub->UpDataUI_GetUserInfo();
    hub->UpDataUI_CurUserheaderpic();
    ++m_nGetUserInfoCount;
}

// ---- Number mappings -------------------------------------------------------

int ShowDataManager::TransferAnchorType(int anchorType)
{
    // Types 1 to 3 pass unchanged and the rest become 0, so 3 stays 3 and 4 gives 0.
    return anchorType >= 1 && anchorType <= 3 ? anchorType : 0;
}

int ShowDataManager::TransferPlatformType(int platformType)
{
    // Apply this once, to the server's number only: 1 gives 4, but mapping that 4 again would give
    // 6. Numbers without a case, such as 6, give 0.
    switch (platformType) {
    case 1:
        return 4;
    case 2:
        return 2;
    case 3:
        return 3;
    case 4:
        return 6;
    case 5:
        return 5;
    case 7:
        return 1;
    default:
        return 0;
    }
}
