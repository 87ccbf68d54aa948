#pragma once

// Instant-messaging records (friends, branches, groups, members), the small
// exchange records offered to the host side, the login description and the
// update check's answer.

#include "DataHubExport.h"

#include <QMap>
#include <QString>

#include <cstdint>

// One friend, with fixed text arrays so that the network library's record can
// be copied into it.
struct DATAHUB_EXPORT FriendBaseInfo
{
    FriendBaseInfo();
    FriendBaseInfo(const FriendBaseInfo& other);
    FriendBaseInfo& operator=(const FriendBaseInfo& other);
    ~FriendBaseInfo();

    // Sets the user id to 0 and empties nickname, avatar, remark and
    // signature; keeps the other fields.
    void InitData();

    qint64 m_nUserID = 0;
    char m_szNickName[64] = {};
    quint16 m_nAvatarId = 0;
    char m_szAvatar[512] = {};
    char m_szRemark[64] = {};
    char m_szSign[128] = {};
    quint32 m_nLevel = 0;
    quint32 m_nTerminalType = 0;
    quint16 m_nOnlineState = 0;
    char m_szMtsAddress[32] = {};
    quint32 m_nMtsPort = 0;
    quint32 m_nFriendValue = 0;
    QString m_strFriendText;
};

// A plain block laid out as the first seven fields of FriendBaseInfo.
struct DATAHUB_EXPORT FriendBaseInfo1
{
    // Does nothing: the block is copied and filled as it is.
    void InitData();

    qint64 m_nUserID;
    char m_szNickName[64];
    quint16 m_nAvatarId;
    char m_szAvatar[512];
    char m_szRemark[64];
    char m_szSign[128];
    quint32 m_nLevel;
};
static_assert(sizeof(FriendBaseInfo1) == 784, "FriendBaseInfo1 is copied as a 784-byte block");

// One friend branch.
struct DATAHUB_EXPORT CROWD_INFO
{
    CROWD_INFO();
    CROWD_INFO(const CROWD_INFO& other);
    CROWD_INFO& operator=(const CROWD_INFO& other);
    ~CROWD_INFO();

    // Sets the id to 0 and both texts to empty.
    void InitData();

    qint64 m_nCrowdId = 0;
    QString m_strCrowdName;
    QString m_strCrowdText;
    qint64 m_nFriendCount = 0;
    quint16 m_nSort = 0;
    QMap<qint64, FriendBaseInfo> m_mapFriend;
};

// One member of a group.
struct DATAHUB_EXPORT GroupMemberInfo
{
    GroupMemberInfo();
    GroupMemberInfo(const GroupMemberInfo& other);
    GroupMemberInfo& operator=(const GroupMemberInfo& other);
    ~GroupMemberInfo();

    // Resets id, nickname, avatar id, avatar and online state.
    void InitData();

    qint64 m_nUserID = 0;
    QString m_strNickName;
    quint16 m_nAvatarId = 0;
    QString m_strAvatar;
    quint16 m_nOnlineState = 0;
    QString m_strTel;
    QString m_strEmail;
    QString m_strRemark;
    int m_nRole = 0; // 0 owner, 1 manager, 2 ordinary member
};

// One instant-messaging group.
struct DATAHUB_EXPORT GROUP_INFO
{
    GROUP_INFO();
    GROUP_INFO(const GROUP_INFO& other);
    GROUP_INFO& operator=(const GROUP_INFO& other);
    ~GROUP_INFO();

    // Sets the id to 0 and the name and text to empty.
    void InitData();

    qint64 m_nGroupId = 0;
    QString m_strGroupName;
    QString m_strGroupText;
    quint16 m_nAvatarId = 0;
    QString m_strListAvatar;
    QString m_strRemark;
    int m_nType = 0;
    QString m_strIntro;
    QString m_strNotice;
    QString m_strInfoAvatar;
    quint16 m_nGroupValue = 0;
    qint64 m_nOwnerId = 0;
    int m_nVerifyType = 0;
    qint64 m_nChannelID = 0;
    int m_nMsgMode = 0;
    int m_nTalkMode = 0;
    QMap<qint64, GroupMemberInfo> m_mapMember;
};

// A member's card in a group.
struct DATAHUB_EXPORT GroupMemberCardInfo
{
    static constexpr int kTextCount = 64;

    GroupMemberCardInfo();
    GroupMemberCardInfo(const GroupMemberCardInfo& other);
    GroupMemberCardInfo& operator=(const GroupMemberCardInfo& other);
    ~GroupMemberCardInfo();

    // Does nothing.
    void InitData();

    QString m_strCardTexts[kTextCount];
    quint32 m_nCardValue1 = 0;
    quint32 m_nCardValue2 = 0;
    quint32 m_nCardValue3 = 0;
    quint32 m_nCardValue4 = 0;
    quint32 m_nCardValue5 = 0;
    char m_szCardName[32] = {};
    char m_szCardText[500] = {};
};

// ---- Exchange records, carried unchanged for the host side ---------------------

struct DATAHUB_EXPORT StuRevAddFriend
{
    StuRevAddFriend();
    StuRevAddFriend(const StuRevAddFriend& other);
    StuRevAddFriend& operator=(const StuRevAddFriend& other);
    ~StuRevAddFriend();

    int m_nValue1 = 0;
};

struct DATAHUB_EXPORT StuRevAddFriendRequest
{
    StuRevAddFriendRequest();
    StuRevAddFriendRequest(const StuRevAddFriendRequest& other);
    StuRevAddFriendRequest& operator=(const StuRevAddFriendRequest& other);
    ~StuRevAddFriendRequest();

    // Sets every field to 0 or empty.
    void InitData();

    int m_nValue1 = 0;
    int m_nValue2 = 0;
    int m_nValue3 = 0;
    int m_nValue4 = 0;
};

struct DATAHUB_EXPORT StuSendAddFriend
{
    StuSendAddFriend();
    StuSendAddFriend(const StuSendAddFriend& other);
    StuSendAddFriend& operator=(const StuSendAddFriend& other);
    ~StuSendAddFriend();

    // Sets every field to 0 or empty.
    void InitData();

    int m_nValue1 = 0;
    int m_nValue2 = 0;
    int m_nValue3 = 0;
    int m_nValue4 = 0;
};

struct DATAHUB_EXPORT StuRevFrdVerRequest
{
    StuRevFrdVerRequest();
    StuRevFrdVerRequest(const StuRevFrdVerRequest& other);
    StuRevFrdVerRequest& operator=(const StuRevFrdVerRequest& other);
    ~StuRevFrdVerRequest();

    // Sets every field to 0 or empty.
    void InitData();

    qint64 m_nValue1 = 0;
    qint64 m_nValue2 = 0;
    int m_nValue3 = 0;
    QString m_strText1;
};

struct DATAHUB_EXPORT StuSendFrdVerRequest
{
    StuSendFrdVerRequest();
    StuSendFrdVerRequest(const StuSendFrdVerRequest& other);
    StuSendFrdVerRequest& operator=(const StuSendFrdVerRequest& other);
    ~StuSendFrdVerRequest();

    // Sets every field to 0 or empty.
    void InitData();

    qint64 m_nValue1 = 0;
    qint64 m_nValue2 = 0;
    int m_nValue3 = 0;
    QString m_strText1;
};

struct DATAHUB_EXPORT StuSendFrdVerRes
{
    StuSendFrdVerRes();
    StuSendFrdVerRes(const StuSendFrdVerRes& other);
    StuSendFrdVerRes& operator=(const StuSendFrdVerRes& other);
    ~StuSendFrdVerRes();

    // Does nothing: the record keeps its values.
    void InitData();

    qint64 m_nValue1 = 0;
    qint64 m_nValue2 = 0;
    quint16 m_nValue3 = 0;
    QString m_strText1;
    quint16 m_nValue4 = 0;
    QString m_strText2;
};

struct DATAHUB_EXPORT StuRevFriendList
{
    StuRevFriendList();
    StuRevFriendList(const StuRevFriendList& other);
    StuRevFriendList& operator=(const StuRevFriendList& other);
    ~StuRevFriendList();

    // Sets every field to 0 or empty.
    void InitData();

    qint64 m_nValue1 = 0;
    QString m_strText1;
    quint16 m_nValue2 = 0;
    QString m_strText2;
    QString m_strText3;
    QString m_strText4;
    quint16 m_nValue3 = 0;
    int m_nValue4 = 0;
    int m_nValue5 = 0;
};

struct DATAHUB_EXPORT StuSendFriendList
{
    StuSendFriendList();
    StuSendFriendList(const StuSendFriendList& other);
    StuSendFriendList& operator=(const StuSendFriendList& other);
    ~StuSendFriendList();

    // Sets every field to 0 or empty.
    void InitData();

    int m_nValue1 = 0;
    int m_nValue2 = 0;
};

struct DATAHUB_EXPORT StuRevLogout
{
    StuRevLogout();
    StuRevLogout(const StuRevLogout& other);
    StuRevLogout& operator=(const StuRevLogout& other);
    ~StuRevLogout();

    // Sets every field to 0 or empty.
    void InitData();

    qint64 m_nValue1 = 0;
    quint16 m_nValue2 = 0;
    QString m_strText1;
};

struct DATAHUB_EXPORT StuSendLogout
{
    StuSendLogout();
    StuSendLogout(const StuSendLogout& other);
    StuSendLogout& operator=(const StuSendLogout& other);
    ~StuSendLogout();

    // Sets the first three fields to 0; the fourth keeps its value.
    void InitData();

    int m_nValue1 = 0;
    int m_nValue2 = 0;
    int m_nValue3 = 0;
    int m_nValue4 = 0;
};

struct DATAHUB_EXPORT StuLiveInfo
{
    StuLiveInfo();
    StuLiveInfo(const StuLiveInfo& other);
    StuLiveInfo& operator=(const StuLiveInfo& other);
    ~StuLiveInfo();

    // Sets the first three fields to 0; the fourth keeps its value.
    void InitData();

    int m_nValue1 = 0;
    int m_nValue2 = 0;
    int m_nValue3 = 0;
    int m_nValue4 = 0;
};

// A login description offered to the host side.
struct DATAHUB_EXPORT QLoginDef
{
    QLoginDef();
    QLoginDef(const QLoginDef& other);
    QLoginDef& operator=(const QLoginDef& other);
    ~QLoginDef();

    // Texts to empty, numbers to 0.
    void InitData();

    QString m_strLoginText1;
    quint16 m_nLoginValue1 = 0;
    QString m_strLoginText2;
    quint16 m_nLoginValue2 = 0;
    quint16 m_nLoginValue3 = 0;
    QString m_strLoginText3;
    quint16 m_nLoginValue4 = 0;
};

// The answer of the update check (JSON keys in the comments).
struct DATAHUB_EXPORT UpdateInfoDef
{
    UpdateInfoDef();
    UpdateInfoDef(const UpdateInfoDef& other);
    UpdateInfoDef& operator=(const UpdateInfoDef& other);
    ~UpdateInfoDef();

    bool m_bResult = false;        // "result" is "ok"
    QString m_strVersion;          // "version"
    QString m_strVersionNote;      // "version_note"
    QString m_strMinVersion;       // "min_version"
    QString m_strUpdateMetaFile;   // "update_meta_file"
    quint16 m_nDevice = 0;         // "device"
    QString m_strProduct;          // "product"
    QString m_strUpdateType;       // "update_type"
    bool m_bMandatory = false;     // true unless "mandatory" is "false"
    QString m_strClientVersion;    // "client_version"
    bool m_bInstall = true;        // "update_file_type" is "install"
    QString m_strInstallFile;      // "install_file"
};

#pragma pack(push, 1)
// The user's answer to a friend's verification request, as the data library
// hands it on. The network library has no operation for it, so the record
// belongs to the data library; it is byte-packed like the network library's
// blocks and laid out like its verification answer.
struct FriendVerificationResponse_t
{
    std::uint64_t user_id;
    std::uint64_t friend_id;
    std::uint16_t is_allow;
    char reason[128];
};
#pragma pack(pop)
static_assert(sizeof(FriendVerificationResponse_t) == 146, "byte-packed block");
