/*
 * Holds the request objects as members and finds them by kind number. One table of member pointers
 * drives it: the constructor makes the manager the parent of each listed member,
 * InitHttpInfaType() gives each its kind, and requestOfType() searches the same table. A request
 * member that is added to the class must be entered there too, or it gets neither parent nor kind.
 */
#include "HttpReqAndResManager.h"

#include <array>

namespace {

// Every member with its kind, in declaration order (0: no kind).
struct MemberKind
{
    // Names a field and not an object, so one constant table serves any manager.
    HttpReqAndRes HttpReqAndResManager::*member;
    int kind;
};

// The count must match the list. One entry too many does not compile, but one too few leaves a
// zeroed entry at the end, whose null member pointer the constructor would then apply.
constexpr std::array<MemberKind, 37> kMembers = {{
    {&HttpReqAndResManager::m_reqVerifyUserInfo, HTTP_VERIFY_USER_INFO},
    {&HttpReqAndResManager::m_reqCurUserInfo, HTTP_GET_CUR_USER_INFO},
    {&HttpReqAndResManager::m_reqUserInfo, HTTP_GET_USER_INFO},
    {&HttpReqAndResManager::m_reqChannelInfo, HTTP_GET_CHANNEL_INFO},
    {&HttpReqAndResManager::m_reqManagerList, HTTP_GET_MANAGER_LIST},
    {&HttpReqAndResManager::m_reqEditUserInfo, HTTP_EDIT_USER_INFO},
    {&HttpReqAndResManager::m_reqProvince, HTTP_GET_PROVINCE},
    {&HttpReqAndResManager::m_reqCity, HTTP_GET_CITY},
    {&HttpReqAndResManager::m_reqReport, HTTP_REPORT},
    {&HttpReqAndResManager::m_reqReportMusic, HTTP_REPORT_MUSIC},
    {&HttpReqAndResManager::m_reqUploadUserPic, HTTP_UPLOAD_USER_PIC},
    {&HttpReqAndResManager::m_reqUserCard, HTTP_GET_USER_CARD},
    {&HttpReqAndResManager::m_reqModCurUserInfo, HTTP_MOD_CUR_USER_INFO},
    {&HttpReqAndResManager::m_reqChannelList, HTTP_CHANNEL_LIST},
    {&HttpReqAndResManager::m_reqAddChannelInfo, HTTP_ADD_CHANNEL_INFO},
    {&HttpReqAndResManager::m_reqChannelRemark, HTTP_CHANNEL_REMARK},
    {&HttpReqAndResManager::m_reqClearHistory, 0},
    {&HttpReqAndResManager::m_reqRecordToCollect, HTTP_RECORD_TO_COLLECT},
    {&HttpReqAndResManager::m_reqCollectList, HTTP_COLLECT_LIST},
    {&HttpReqAndResManager::m_reqRecordList, HTTP_RECORD_LIST},
    {&HttpReqAndResManager::m_reqRecordChannelInfo, HTTP_RECORD_CHANNEL_INFO},
    {&HttpReqAndResManager::m_reqCollectChannelInfo, HTTP_COLLECT_CHANNEL_INFO},
    {&HttpReqAndResManager::m_reqUploadGroupHead, HTTP_UPLOAD_GROUP_HEAD},
    {&HttpReqAndResManager::m_reqSubClass, HTTP_GET_SUB_CLASS},
    {&HttpReqAndResManager::m_reqSearchChannel, HTTP_SEARCH_CHANNEL},
    {&HttpReqAndResManager::m_reqAnchorPics, HTTP_GET_ANCHOR_PICS},
    {&HttpReqAndResManager::m_reqAnchorLevel, HTTP_GET_ANCHOR_LEVEL},
    {&HttpReqAndResManager::m_reqModChannelInfo, HTTP_MOD_CHANNEL_INFO},
    {&HttpReqAndResManager::m_reqModChannelSet, HTTP_MOD_CHANNEL_SET},
    {&HttpReqAndResManager::m_reqModChannelHead, HTTP_MOD_CHANNEL_HEAD},
    {&HttpReqAndResManager::m_reqUploadChannelHead, HTTP_UPLOAD_CHANNEL_HEAD},
    {&HttpReqAndResManager::m_reqVideoBackground, HTTP_GET_VIDEO_BACKGROUND},
    {&HttpReqAndResManager::m_reqUpdateInfo, HTTP_GET_UPDATE_INFO},
    {&HttpReqAndResManager::m_reqUploadLog, HTTP_UPLOAD_LOG},
    {&HttpReqAndResManager::m_reqSearchInfo, HTTP_SEARCH_INFO},
    {&HttpReqAndResManager::m_reqLiveNotifyUserList, HTTP_LIVE_NOTIFY_USER_LIST},
    {&HttpReqAndResManager::m_reqPageTicket, HTTP_PAGE_TICKET},
}};

} // namespace

HttpReqAndResManager::HttpReqAndResManager() : QObject(nullptr)
{
    // As children, the members follow the manager when it is moved to another thread. They are
    // destroyed as fields before the QObject base and leave its child list then, so they are not
    // deleted twice.
    for (const MemberKind& entry : kMembers) {
        (this->*entry.member).setParent(this);
    }
    InitHttpInfaType();
}

// The members' destructors let a running reading thread finish first.
HttpReqAndResManager::~HttpReqAndResManager() = default;

void HttpReqAndResManager::InitHttpInfaType()
{
    for (const MemberKind& entry : kMembers) {
        // m_reqClearHistory is passed over and keeps the kind it was built with.
        if (entry.kind != 0) {
            (this->*entry.member).SetReqUrl(static_cast<HTTPREQUEST_TYPE>(entry.kind));
        }
    }
}

// Gives null for a number outside the range and for one inside it that no entry carries. The
// manager keeps ownership, so the pointer must not be deleted or outlive it.
HttpReqAndRes* HttpReqAndResManager::requestOfType(int type)
{
    if (type < kFirstHttpRequestType || type > kLastHttpRequestType) {
        return nullptr;
    }
    for (const MemberKind& entry : kMembers) {
        if (entry.kind == type) {
            return &(this->*entry.member);
        }
    }
    return nullptr;
}
