/*
 * Defines how the friend, group, login and exchange records are built, copied and reset. The
 * records are plain values without locks or links to each other. They fall into two groups: some
 * constructors call InitData(), so a new record and a reset one agree on the fields listed there;
 * the others are defaulted and take their starting values from the class declaration, leaving
 * InitData() to callers that reuse a record.
 */
#include "ImRecords.h"

// ---- FriendBaseInfo, FriendBaseInfo1 -----------------------------------------

FriendBaseInfo::FriendBaseInfo()
{
    InitData();
}

// Defaulted here and not in the class, the copy members count as user-provided. The record is
// therefore not trivially copyable and must be copied by assignment, not with memcpy. The same
// holds for the other records below that are written this way.
FriendBaseInfo::FriendBaseInfo(const FriendBaseInfo& other) = default;
FriendBaseInfo& FriendBaseInfo::operator=(const FriendBaseInfo& other) = default;
FriendBaseInfo::~FriendBaseInfo() = default;

void FriendBaseInfo::InitData()
{
    m_nUserID = 0;
    // Writing the first character is enough to make each array an empty C string. The bytes after
    // it stay: "Anna" becomes a NUL followed by "nna". Read these arrays up to the NUL and do not
    // compare them as raw blocks.
    m_szNickName[0] = '\0';
    m_szAvatar[0] = '\0';
    m_szRemark[0] = '\0';
    m_szSign[0] = '\0';
}

void FriendBaseInfo1::InitData()
{
}

// ---- CROWD_INFO --------------------------------------------------------------

CROWD_INFO::CROWD_INFO()
{
    InitData();
}

CROWD_INFO::CROWD_INFO(const CROWD_INFO& other) = default;
CROWD_INFO& CROWD_INFO::operator=(const CROWD_INFO& other) = default;
CROWD_INFO::~CROWD_INFO() = default;

// Run by the constructor and again on reuse, so a new field belongs in this list to start out and
// to reset alike.
void CROWD_INFO::InitData()
{
    m_nCrowdId = 0;
    m_strCrowdName.clear();
    m_strCrowdText.clear();
}

// ---- GroupMemberInfo, GROUP_INFO, GroupMemberCardInfo ------------------------

GroupMemberInfo::GroupMemberInfo()
{
    InitData();
}

GroupMemberInfo::GroupMemberInfo(const GroupMemberInfo& other) = default;
GroupMemberInfo& GroupMemberInfo::operator=(const GroupMemberInfo& other) = default;
GroupMemberInfo::~GroupMemberInfo() = default;

// The avatar is held twice, as a number and as a text; both are reset, so that neither can still
// point to the previous member's picture.
void GroupMemberInfo::InitData()
{
    m_nUserID = 0;
    m_strNickName.clear();
    m_nAvatarId = 0;
    m_strAvatar.clear();
    m_nOnlineState = 0;
}

GROUP_INFO::GROUP_INFO()
{
    InitData();
}

GROUP_INFO::GROUP_INFO(const GROUP_INFO& other) = default;
GROUP_INFO& GROUP_INFO::operator=(const GROUP_INFO& other) = default;
GROUP_INFO::~GROUP_INFO() = default;

void GROUP_INFO::InitData()
{
    m_nGroupId = 0;
    m_strGroupName.clear();
    m_strGroupText.clear();
}

// No reset runs on construction here: the starting values come from the declaration alone.
// registerDataHubMetaTypes() registers this type, which needs its default constructor, copy
// constructor and destructor to stay public.
GroupMemberCardInfo::GroupMemberCardInfo() = default;
GroupMemberCardInfo::GroupMemberCardInfo(const GroupMemberCardInfo& other) = default;
GroupMemberCardInfo& GroupMemberCardInfo::operator=(const GroupMemberCardInfo& other) = default;
GroupMemberCardInfo::~GroupMemberCardInfo() = default;

void GroupMemberCardInfo::InitData()
{
}

// ---- Exchange records --------------------------------------------------------

StuRevAddFriend::StuRevAddFriend() = default;
// From here to StuLiveInfo the constructors do not call InitData(). A number added to one of these
// records needs an initializer in the class, or it starts out undefined.
StuRevAddFriend::StuRevAddFriend(const StuRevAddFriend& other) = default;
StuRevAddFriend& StuRevAddFriend::operator=(const StuRevAddFriend& other) = default;
StuRevAddFriend::~StuRevAddFriend() = default;

StuRevAddFriendRequest::StuRevAddFriendRequest() = default;
StuRevAddFriendRequest::StuRevAddFriendRequest(const StuRevAddFriendRequest& other) = default;
StuRevAddFriendRequest& StuRevAddFriendRequest::operator=(const StuRevAddFriendRequest& other) = default;
StuRevAddFriendRequest::~StuRevAddFriendRequest() = default;

// For reuse only, since construction does not pass through here. Call it before filling a record
// again when some fields may be left unset.
void StuRevAddFriendRequest::InitData()
{
    m_nValue1 = 0;
    m_nValue2 = 0;
    m_nValue3 = 0;
    m_nValue4 = 0;
}

StuSendAddFriend::StuSendAddFriend() = default;
StuSendAddFriend::StuSendAddFriend(const StuSendAddFriend& other) = default;
StuSendAddFriend& StuSendAddFriend::operator=(const StuSendAddFriend& other) = default;
StuSendAddFriend::~StuSendAddFriend() = default;

void StuSendAddFriend::InitData()
{
    m_nValue1 = 0;
    m_nValue2 = 0;
    m_nValue3 = 0;
    m_nValue4 = 0;
}

StuRevFrdVerRequest::StuRevFrdVerRequest() = default;
StuRevFrdVerRequest::StuRevFrdVerRequest(const StuRevFrdVerRequest& other) = default;
StuRevFrdVerRequest& StuRevFrdVerRequest::operator=(const StuRevFrdVerRequest& other) = default;
StuRevFrdVerRequest::~StuRevFrdVerRequest() = default;

// The text is cleared along with the numbers; otherwise a request without a text would carry the
// one from the request before it.
void StuRevFrdVerRequest::InitData()
{
    m_nValue1 = 0;
    m_nValue2 = 0;
    m_nValue3 = 0;
    m_strText1.clear();
}

StuSendFrdVerRequest::StuSendFrdVerRequest() = default;
StuSendFrdVerRequest::StuSendFrdVerRequest(const StuSendFrdVerRequest& other) = default;
StuSendFrdVerRequest& StuSendFrdVerRequest::operator=(const StuSendFrdVerRequest& other) = default;
StuSendFrdVerRequest::~StuSendFrdVerRequest() = default;

void StuSendFrdVerRequest::InitData()
{
    m_nValue1 = 0;
    m_nValue2 = 0;
    m_nValue3 = 0;
    m_strText1.clear();
}

StuSendFrdVerRes::StuSendFrdVerRes() = default;
StuSendFrdVerRes::StuSendFrdVerRes(const StuSendFrdVerRes& other) = default;
StuSendFrdVerRes& StuSendFrdVerRes::operator=(const StuSendFrdVerRes& other) = default;
StuSendFrdVerRes::~StuSendFrdVerRes() = default;

void StuSendFrdVerRes::InitData()
{
}

StuRevFriendList::StuRevFriendList() = default;
StuRevFriendList::StuRevFriendList(const StuRevFriendList& other) = default;
StuRevFriendList& StuRevFriendList::operator=(const StuRevFriendList& other) = default;
StuRevFriendList::~StuRevFriendList() = default;

// The order follows no dependency, as each field is reset on its own. What counts is that the list
// is complete: when one object is filled for several entries in turn, a field missed here would
// pass from one entry to the next.
void StuRevFriendList::InitData()
{
    m_nValue1 = 0;
    m_strText1.clear();
    m_nValue2 = 0;
    m_strText2.clear();
    m_strText3.clear();
    m_strText4.clear();
    m_nValue3 = 0;
    m_nValue4 = 0;
    m_nValue5 = 0;
}

StuSendFriendList::StuSendFriendList() = default;
StuSendFriendList::StuSendFriendList(const StuSendFriendList& other) = default;
StuSendFriendList& StuSendFriendList::operator=(const StuSendFriendList& other) = default;
StuSendFriendList::~StuSendFriendList() = default;

void StuSendFriendList::InitData()
{
    m_nValue1 = 0;
    m_nValue2 = 0;
}

StuRevLogout::StuRevLogout() = default;
StuRevLogout::StuRevLogout(const StuRevLogout& other) = default;
StuRevLogout& StuRevLogout::operator=(const StuRevLogout& other) = default;
StuRevLogout::~StuRevLogout() = default;

void StuRevLogout::InitData()
{
    m_nValue1 = 0;
    m_nValue2 = 0;
    m_strText1.clear();
}

StuSendLogout::StuSendLogout() = default;
StuSendLogout::StuSendLogout(const StuSendLogout& other) = default;
StuSendLogout& StuSendLogout::operator=(const StuSendLogout& other) = default;
StuSendLogout::~StuSendLogout() = default;

void StuSendLogout::InitData()
{
    m_nValue1 = 0;
    m_nValue2 = 0;
    m_nValue3 = 0;
}

// Registered as a Qt meta type, so a queued signal stores its own copy made with this constructor,
// and the receiver does not see later changes to the sender's record.
StuLiveInfo::StuLiveInfo() = default;
StuLiveInfo::StuLiveInfo(const StuLiveInfo& other) = default;
StuLiveInfo& StuLiveInfo::operator=(const StuLiveInfo& other) = default;
StuLiveInfo::~StuLiveInfo() = default;

void StuLiveInfo::InitData()
{
    m_nValue1 = 0;
    m_nValue2 = 0;
    m_nValue3 = 0;
}

// ---- QLoginDef, UpdateInfoDef ------------------------------------------------

QLoginDef::QLoginDef()
{
    // Runs after the members' own initializers, so for the fields listed in InitData() the values
    // set there win over those in the declaration.
    InitData();
}

QLoginDef::QLoginDef(const QLoginDef& other) = default;
QLoginDef& QLoginDef::operator=(const QLoginDef& other) = default;
QLoginDef::~QLoginDef() = default;

void QLoginDef::InitData()
{
    m_strLoginText1.clear();
    m_nLoginValue1 = 0;
    m_strLoginText2.clear();
    m_nLoginValue2 = 0;
    m_nLoginValue3 = 0;
    m_strLoginText3.clear();
    m_nLoginValue4 = 0;
}

UpdateInfoDef::UpdateInfoDef() = default;
UpdateInfoDef::UpdateInfoDef(const UpdateInfoDef& other) = default;
UpdateInfoDef& UpdateInfoDef::operator=(const UpdateInfoDef& other) = default;
UpdateInfoDef::~UpdateInfoDef() = default;
