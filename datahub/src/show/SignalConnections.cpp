/*
 * Joins a sender's signals to a receiver's slots at run time, from tables of name pairs and Qt's
 * meta-object data. For each row, connectByName finds the signal by its bare name, builds the
 * slot's signature from the signal's parameter types and connects the two if the receiver declares
 * such a slot. A row that fails at either step is noted in the outcome and the others go on, so a
 * mistyped name shows up there and not at compile time.
 */
#include "show/SignalConnections.h"

#include <QMetaMethod>
#include <QMetaObject>

namespace showconnect {

// The size is repeated in the header and must change with the rows. Fewer rows than the size would
// still compile and leave entries with null names at the end.
const ConnectionRow kWebRequestConnections[22] = {
    {"GetUserInfo_signle", "GetUserInfoFun"},
    {"GetCurUserInfo_signle", "GetCurUserInfo"},
    {"GetVerifyUserInfo_signal", "GetVerifyUserInfo"},
    {"ModCurUserInfo_signle", "ModCurUserInfo"},
    {"editUserInfo_signle", "editUserInfo"},
    {"getProvince_signle", "getProvinceInfo"},
    {"getCity_signle", "getCityInfo"},
    {"ReportInfo_signle", "ReportInfoFun"},
    {"ReportHostInfo_signle", "ReportHostInfoFun"},
    {"uploadUserPic_signle", "slot_uploadUserPic"},
    {"GetUserCardInfo_signle", "GetUserCardInfo"},
    {"GetSubClass_signle", "GetSubClassFun"},
    {"GetSearchChnInfo_signle", "GetSearchChnInfoFun"},
    {"GetAncPics_signle", "GetAncPicsFun"},
    {"GetAncLev_signle", "GetAncLevFun"},
    {"ModChnInfo_signle", "ModChnInfoFun"},
    {"ModChnSet_signle", "ModChnSetFun"},
    {"ModChnHead_signle", "ModChnHeadFun"},
    {"UploadChnHead_signle", "UploadChnHeadFun"},
    {"GetChnInfo_signle", "GetChnInfo_signleFun"},
    {"GetMgrList_signle", "GetMgrList_signleFun"},
    {"GetVideoBackPics_signle", "GetVideoBackpic"},
};

// The slot bears the signal's name with an underscore in front, except where
// a row says otherwise. The visit-record request has no slot of its own.
const ConnectionRow kRoomRequestConnections[45] = {
    {"SendMsg_EnterChannelRequest", "_SendMsg_EnterChannelRequest"},
    {"SendMsg_ExitChannelRequest", "_SendMsg_ExitChannelRequest"},
    {"SendMsg_GetChannelInfoRequest", "_SendMsg_GetChannelInfoRequest"},
    {"SendMsg_SetChannelInfoRequest", "_SendMsg_SetChannelInfoRequest"},
    {"SendMsg_GetUserInfoRequest", "_SendMsg_GetUserInfoRequest"},
    {"SendMsg_SetUserInfoRequest", "_SendMsg_SetUserInfoRequest"},
    {"SendMsg_GetAnchorInfoRequest", "_SendMsg_GetAnchorInfoRequest"},
    {"SendMsg_GetChannelManagerRequest", "_SendMsg_GetChannelManagerRequest"},
    {"SendMsg_SetChannelManageUserInfoRequest", "_SendMsg_SetChannelManageUserInfoRequest"},
    {"SendMsg_GetChannelNoticeRequest", "_SendMsg_GetChannelNoticeRequest"},
    {"SendMsg_SetChannelNoticeRequest", "_SendMsg_SetChannelNoticeRequest"},
    {"SendMsg_GetBlackListRequest", "_SendMsg_GetBlackListRequest"},
    {"SendMsg_SetUserHackerListRequest", "_SendMsg_SetUserHackerListRequest"},
    {"SendMsg_GetAmusementTaskRequest", "_SendMsg_GetAmusementTaskRequest"},
    {"SendMsg_SetAmusementTaskFlowerRequest", "_SendMsg_SetAmusementTaskFlowerRequest"},
    {"SendMsg_SetLiveNotifyMeRequest", "_SendMsg_SetLiveNotifyMeRequest"},
    {"SendMsg_GetChannelBlackListRequest", "_SendMsg_GetChannelBlackListRequest"},
    {"SendMsg_SetBlackListRequest", "_SendMsg_SetBlackListRequest"},
    {"SendMsg_GetMicStateInfoRequest", "_SendMsg_GetMicStateInfoRequest"},
    {"SendMsg_ControlMenuMicRequest", "_SendMsg_ControlMenuMicRequest"},
    {"SendMsg_GetMicUserListRequest", "_SendMsg_GetMicUserListRequest"},
    {"SendMsg_ControlMicQueueRequest", "_SendMsg_ControlMicQueueRequest"},
    {"SendMsg_RequestFreeVoice", "_Send_RequestFreeVoice"},
    {"Send_RequestNotifyLiveStart", "_Send_RequestNotifyLiveStart"},
    {"SendMsg_GetGiftRequest", "_SendMsg_GetGiftRequest"},
    {"SendMsg_SendGiftRequest", "_SendMsg_SendGiftRequest"},
    {"SendMsg_GetSupportTeamsRequest", "_SendMsg_GetSupportTeamsRequest"},
    {"SendMsg_GetIntimateRequest", "_SendMsg_GetIntimateRequest"},
    {"SendMsg_GetControlGlobalRequest", "_SendMsg_GetControlGlobalRequest"},
    {"SendMsg_GetExpendTopUserRequest", "_SendMsg_GetExpendTopUserRequest"},
    {"SendMsg_GetCollectionUserChannelRequest", "_SendMsg_GetCollectionUserChannelRequest"},
    {"SendMsg_SetCollectionUserChannelRequest", "_SendMsg_SetCollectionUserChannelRequest"},
    {"SendMsg_SetAmusementTaskHeartRequest", "_SendMsg_SetAmusementTaskHeartRequest"},
    {"SendMsg_ShoutTrumpet", "_SendMsg_ShoutTrumpet"},
    {"SendMsg_GetChannelUnionListRequest", "_SendMsg_GetChannelUnionListRequest"},
    {"SendMsg_GetOnlineUserInfoRequest", "_SendMsg_GetOnlineUserInfoRequest"},
    {"SendMsg_GetQueryAccountBalanceRequest", "_SendMsg_GetQueryAccountBalanceRequest"},
    {"SendMsg_GetVipUsersRequest", "_SendMsg_GetVipUsersRequest"},
    {"SendMsgGetCarConfigRequest", "_SendMsg_GetCarConfigRequest"},
    {"SendMsg_KickChannelUserRequest", "_SendMsg_KickChannelUserRequest"},
    {"SendMsg_SetBroadcastRequest", "_SendMsg_SetBroadcastRequest"},
    {"SendMsg_GetChannelLimitUserList_signle", "_SendMsg_GetChannelLimitUserList"},
    {"SendMsg_SetChannelLimitUser_signle", "_SendMsg_SetChannelLimitUser"},
    {"SendMsg_GetChannelWriteLimit_signle", "_SendMsg_GetChannelWriteLimit"},
    {"SendMsg_SetChannelWriteLimit_signle", "_SendMsg_SetChannelWriteLimit"},
};

namespace {

// Matches by name alone, without parameters, so of several overloads the one with the lowest index
// wins.
QMetaMethod findSignal(const QMetaObject* meta, const char* name)
{
    // The count covers inherited methods too, and those of the base classes come first.
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal && method.name() == name) {
            return method;
        }
    }
    // A default-constructed method is invalid, which is how the caller tells that no signal has
    // the name.
    return QMetaMethod();
}

} // namespace

// Both objects must be non-null and `rows` must hold at least `count` entries. A second call with
// the same arguments connects every matching pair again, and each emission then runs its slot
// twice.
ConnectOutcome connectByName(QObject* sender, QObject* receiver, const ConnectionRow* rows,
                             std::size_t count)
{
    ConnectOutcome outcome;
    for (std::size_t i = 0; i < count; ++i) {
        const QMetaMethod signal = findSignal(sender->metaObject(), rows[i].signalName);
        if (!signal.isValid()) {
            outcome.unknownSignals.append(rows[i].signalName);
            continue;
        }
        // A signal with the parameters qlonglong and int, paired with ModChnHeadFun, gives
        // "ModChnHeadFun(qlonglong,int)"; one without parameters gives empty brackets. Normalizing
        // puts the text in the form that the meta-object lookup compares.
        const QByteArray slotSignature = QMetaObject::normalizedSignature(
            QByteArray(rows[i].slotName) + '(' + signal.parameterTypes().join(',') + ')');
        // Finds only methods declared as slots, inherited ones included. The parameter types must
        // match exactly: a slot that takes fewer parameters than the signal is not found, though
        // Qt could connect it.
        const int slotIndex = receiver->metaObject()->indexOfSlot(slotSignature.constData());
        if (slotIndex < 0) {
            outcome.missing.append(slotSignature);
            continue;
        }
        // With an automatic connection the slot runs at once if the signal is emitted in the
        // receiver's thread, and otherwise through the receiver's event loop, which needs
        // parameter types known to Qt's meta-type system.
        QObject::connect(sender, signal, receiver, receiver->metaObject()->method(slotIndex),
                         Qt::AutoConnection);
        outcome.connected.append(slotSignature);
    }
    // Each row has added one entry to one of the three lists, so their sizes add up to `count`.
    return outcome;
}

} // namespace showconnect
