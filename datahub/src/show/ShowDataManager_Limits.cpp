// Talk and typing limits: the users barred from talking or typing, the
// room's typing-limit mode, their requests, answers and notices.
//
// The two id lists and the pending per-user change are guarded by
// m_roomRecordMutex; the mode is one atomic int.

#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "ShowDataManager.h"
#include "managers/TopicLog.h"
#include "show/ShowCallbackRoutes.h"
#include "show/room1/RoomRequests.h"

#include <QMutexLocker>

namespace {

// Built at static initialization, this ties four callback numbers to the handlers below. Requests
// copy the room and user ids under m_roomRecordMutex and go out through sendRoomRequest. Answers
// and notices come back through these routes, are dropped on an error number or another room's id,
// and end with a signal on the global hub. The two per-user handlers also change the id lists and
// the icon state first; the two write-limit handlers only pass values on.
const showcallback::RouteRegistration kLimitsRoutes{
    showcallback::route<73, &ShowDataManager::RecvMsg_SetChannelLimitUser>(),
    showcallback::route<74, &ShowDataManager::RecvMsg_NotifySetChannelLimitUser>(),
    showcallback::route<76, &ShowDataManager::RecvMsg_SetChannelWriteLimit>(),
    showcallback::route<77, &ShowDataManager::RecvMsg_NotifySetChannelWriteLimit>(),
};

constexpr int kKeyLimitUserList = 40;
constexpr int kKeySetLimitUser = 41;
constexpr int kKeyWriteLimit = 42;
constexpr int kKeySetWriteLimit = 43;

// Type and operation are always judged as a pair, both for the pending change and for a notice:
// type 1 with operation 1 puts the user on the talk list, type 2 with operation 0 takes him off
// the typing list.
constexpr int kTypeTalk = 1;
constexpr int kTypeText = 2;
constexpr int kOpFree = 0;
constexpr int kOpBar = 1;

// A user barred from typing wears the "forbidden to type" icon state in the
// room's user lists, as the online list's answer gives it him, unless the
// microphone gives him a state of its own; freed, he loses it. The lists are
// told to redraw him.
void markTypingBan(ShowDataManager& data, qint64 userId, bool barred)
{
    // Set when at least one record really changed, so that a user found both in the map and in the
    // list is announced once, and an unchanged one not at all.
    bool changed = false;
    {
        QMutexLocker locker(&data.m_onlineUserMutex);
        // Only the exact opposite state is replaced, which is what keeps a microphone state
        // intact. Barring a user twice is harmless: the second time his state is already
        // state_forbid_input, not state_null, so nothing changes and no redraw is asked for.
        const auto mark = [barred, &changed](SHOW_USER_INFO& user) {
            const int from = barred ? state_null : state_forbid_input;
            if (user.m_nTalkType == from) {
                user.m_nTalkType = barred ? state_forbid_input : state_null;
                changed = true;
            }
        };
        const auto found = data.m_userInfoMap.find(userId);
        if (found != data.m_userInfoMap.end()) {
            mark(*found);
        }
        // The list is not keyed by user id, so it is walked to its end, and each record of this
        // user is marked, not just the first.
        for (SHOW_USER_INFO& user : data.m_ChannelUserList) {
            if (user.m_nUserID == userId) {
                mark(user);
            }
        }
    }
    // Told after the lock's block has closed, so that a receiver which reads the user back through
    // GetUserInfo can take m_onlineUserMutex itself.
    if (changed) {
        DataIntActGlobalSignal::instance()->ChangeUserInfo(static_cast<qlonglong>(userId));
    }
}

// Index of the pending change in m_nDisTalkUserInfo.
constexpr int kPendingUser = 0;
constexpr int kPendingType = 1;
constexpr int kPendingOpt = 2;

// Whether a typing-limit mode bars a user of that manage level from typing.
bool modeLimits(int mode, int manageLevel)
{
    // Mode 1 bars levels up to 3, so level 3 is barred and level 4 may type; mode 2 bars level 0
    // alone. Mode 0 and unknown modes bar nobody.
    return (mode == 1 && manageLevel <= 3) || (mode == 2 && manageLevel == 0);
}

// Works on the guarded lists without locking, so the caller must already hold m_roomRecordMutex.
// Keeping each id single makes repeated notices and repeated passes over the online users
// harmless.
void addOnce(QList<qint64>& ids, qint64 id)
{
    if (!ids.contains(id)) {
        ids.append(id);
    }
}

} // namespace

// ---- Requests --------------------------------------------------------------

void ShowDataManager::_SendMsg_GetChannelLimitUserList()
{
    GetChannelLimitUserListRequest_s request{};
    {
        // The lock covers only the copying of the ids, so that both belong to the same moment; it
        // is released before the request is sent.
        QMutexLocker locker(&m_roomRecordMutex);
        request.uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request.channel_id = m_curChannelInfo.m_nChannelID;
    }
    room1::detail::sendRoomRequest(
        kKeyLimitUserList, QStringLiteral("获取频道被限制用户列表(禁止打字，禁止语音)请求失败"),
        [&](DataManager& dm) { return dm.GetChannelLimitUserList(request); });
}

// Only sends. The answer handler takes type and operation from the pending change, not from these
// arguments, so SetDisTalkUserInfo has to be called with the same values before the answer
// arrives.
void ShowDataManager::_SendMsg_SetChannelLimitUser(qlonglong uid, qlonglong operator_type,
                                                   qlonglong operator_opt)
{
    SetChannelLimitUserRequest_s request{};
    {
        QMutexLocker locker(&m_roomRecordMutex);
        request.channelid = m_curChannelInfo.m_nChannelID;
        request.operator_uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
    }
    request.uid = static_cast<quint64>(uid);
    request.operator_type = static_cast<quint64>(operator_type);
    request.operator_opt = static_cast<quint64>(operator_opt);
    room1::detail::sendRoomRequest(
        kKeySetLimitUser, QStringLiteral("频道管理员设置限制用户(禁止打字，禁止语音)请求失败"),
        [&](DataManager& dm) { return dm.SetChannelLimitUser(request); });
}

void ShowDataManager::_SendMsg_GetChannelWriteLimit()
{
    GetChannelWriteLimitRequest_s request{};
    {
        QMutexLocker locker(&m_roomRecordMutex);
        request.uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request.channel_id = m_curChannelInfo.m_nChannelID;
    }
    room1::detail::sendRoomRequest(
        kKeyWriteLimit, QStringLiteral("获取频道打字设置请求失败"),
        [&](DataManager& dm) { return dm.GetChannelWriteLimit(request); });
}

// Leaves m_nChannelLimitType alone. The answer handler publishes that member, so
// SetChannelLimitType must have been given the same mode by then.
void ShowDataManager::_SendMsg_SetChannelWriteLimit(qlonglong limitType)
{
    SetChannelWriteLimitRequest_s request{};
    {
        QMutexLocker locker(&m_roomRecordMutex);
        request.uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request.channelid = m_curChannelInfo.m_nChannelID;
    }
    request.operator_opt = static_cast<quint64>(limitType);
    room1::detail::sendRoomRequest(
        kKeySetWriteLimit, QStringLiteral("频道管理员修改打字设置请求失败"),
        [&](DataManager& dm) { return dm.SetChannelWriteLimit(request); });
}

// ---- Mode and pending change -----------------------------------------------

void ShowDataManager::SetChannelLimitType(int mode)
{
    // Stores the number and nothing more: the typing list follows a mode only through
    // SetLimitUserList(int).
    m_nChannelLimitType = mode;
}

// There is room for one pending change, and a later call replaces the earlier one. The three
// values are written under one lock, so the answer handler cannot read the type of one change with
// the operation of another.
void ShowDataManager::SetDisTalkUserInfo(qint64 userId, int type, int opt)
{
    QMutexLocker locker(&m_roomRecordMutex);
    m_nDisTalkUserInfo[kPendingUser] = userId;
    m_nDisTalkUserInfo[kPendingType] = type;
    m_nDisTalkUserInfo[kPendingOpt] = opt;
}

// ---- The two lists -----------------------------------------------------------

void ShowDataManager::SetLimitUserList(qint64 userId, int type, int op)
{
    QMutexLocker locker(&m_roomRecordMutex);
    // The four known pairs are handled one by one; with any other type or operation the lists stay
    // as they are. Freeing a user who is not listed does nothing.
    if (op == kOpBar && type == kTypeTalk) {
        addOnce(m_limitTalkUserList, userId);
    } else if (op == kOpBar && type == kTypeText) {
        addOnce(m_limitTextUserList, userId);
    } else if (op == kOpFree && type == kTypeTalk) {
        m_limitTalkUserList.removeAll(userId);
    } else if (op == kOpFree && type == kTypeText) {
        m_limitTextUserList.removeAll(userId);
    }
}

void ShowDataManager::SetLimitUserList(int mode)
{
    // Users barred one by one and users barred by the mode share the typing list, so mode 0
    // empties it of both. The talk list is not touched.
    if (mode == 0) {
        QMutexLocker locker(&m_roomRecordMutex);
        m_limitTextUserList.clear();
        return;
    }
    // The users first (their own lock), then the list: never both at once.
    const QList<SHOW_USER_INFO> users = GetOnLineUserList();
    // The list joins the user map and the channel list, so a user may come up twice; addOnce keeps
    // his id single. Each call locks m_roomRecordMutex for itself.
    for (const SHOW_USER_INFO& user : users) {
        SetLimitUserList(user, mode);
    }
}

void ShowDataManager::SetLimitUserList(SHOW_USER_INFO user, int mode)
{
    // Level 2 is added under mode 1 but leaves here under mode 2, before any lock is taken. This
    // overload never removes an id.
    if (!modeLimits(mode, user.m_nVestLevel)) {
        return;
    }
    QMutexLocker locker(&m_roomRecordMutex);
    addOnce(m_limitTextUserList, user.m_nUserID);
}

// ---- Answers and notices -----------------------------------------------------

void ShowDataManager::RecvMsg_SetChannelLimitUser(SetChannelLimitUserResponse_s res, int,
                                                  int err_no, const char*)
{
    if (err_no != 0) {
        return;
    }
    int type = 0;
    int opt = 0;
    {
        // The room check and the reading of the pending change share one lock. It must be released
        // before SetLimitUserList below, which takes the same mutex.
        QMutexLocker locker(&m_roomRecordMutex);
        if (res.channel_id != m_curChannelInfo.m_nChannelID) {
            return;
        }
        // The change that was asked for, not values of the answer.
        type = static_cast<int>(m_nDisTalkUserInfo[kPendingType]);
        opt = static_cast<int>(m_nDisTalkUserInfo[kPendingOpt]);
    }
    const qint64 userId = static_cast<qint64>(res.uid);
    SetLimitUserList(userId, type, opt);
    // Talk limits have no icon state here, so only a typing change with a known operation reaches
    // the user lists.
    if (type == kTypeText && (opt == kOpBar || opt == kOpFree)) {
        markTypingBan(*this, userId, opt == kOpBar);
    }
    // Sent last, so that a receiver finds the lists and the icon state already changed.
    DataIntActGlobalSignal::instance()->UpdataUI_SetChannelLimitUser(userId, type, opt);
}

void ShowDataManager::RecvMsg_SetChannelWriteLimit(SetChannelWriteLimitResponse_s res, int,
                                                   int err_no, const char*)
{
    if (err_no != 0 || res.channel_id != currentChannelId()) {
        return;
    }
    // The mode was stored when the request was made.
    DataIntActGlobalSignal::instance()->UpdataUI_SetChannelWriteLimit(m_nChannelLimitType.load());
}

void ShowDataManager::RecvMsg_NotifySetChannelLimitUser(SetChannelLimitUserNotify_s res, int err_no,
                                                        const char*)
{
    // A notice about another room changes nothing here.
    if (err_no != 0 || res.channelid != currentChannelId()) {
        return;
    }
    const qint64 userId = static_cast<qint64>(res.uid);
    // A notice brings its own type and operation, so the pending change is neither read nor
    // altered.
    SetLimitUserList(userId, static_cast<int>(res.operator_type),
                     static_cast<int>(res.operator_opt));
    if (res.operator_type == kTypeText && (res.operator_opt == kOpBar || res.operator_opt == kOpFree)) {
        markTypingBan(*this, userId, res.operator_opt == kOpBar);
    }
    DataIntActGlobalSignal::instance()->UpdataUI_NotifySetChannelLimitUser(
        static_cast<qlonglong>(res.operator_uid), userId, static_cast<qlonglong>(res.operator_type),
        static_cast<qlonglong>(res.operator_opt));
}

// Passes on who changed the limit and the option sent; neither m_nChannelLimitType nor the typing
// list changes here.
void ShowDataManager::RecvMsg_NotifySetChannelWriteLimit(ChannelWriteLimitNotify_s res, int err_no,
                                                         const char*)
{
    if (err_no != 0 || res.channelid != currentChannelId()) {
        return;
    }
    // The mode itself comes with the write-limit answer.
    DataIntActGlobalSignal::instance()->UpdataUI_NotifySetChannelWriteLimit(
        static_cast<qlonglong>(res.uid), static_cast<qlonglong>(res.operator_opt));
}
