#pragma once

// Room-side user records. They cross library boundaries by value (signal
// arguments, lists read under a mutex, return values): field order, widths
// and defaults are part of the interface.

#include "DataHubExport.h"
#include "DataHubTypes.h"

#include <QList>
#include <QPixmap>
#include <QString>

// One user; the base of the room user records.
struct DATAHUB_EXPORT USER_INFO
{
    USER_INFO();
    USER_INFO(const USER_INFO& other);
    USER_INFO& operator=(const USER_INFO& other);
    ~USER_INFO();

    // Resets the identity, texts, levels and picture names; keeps the type,
    // the extra texts 1 to 3, the public number, account name, gender, head
    // picture id, extra number 1, platform and the loaded picture.
    void InitData();

    qint16 m_nUserType = 0;   // in the signed-in profile: the login result code
    QString m_strExtra1;      // in the signed-in profile: the login error text
    qint64 m_nUserID = 0;
    qint64 m_nLumonum = 0;    // public number
    QString m_strNickName;
    QString m_strUserName;    // account name
    QString m_strSign;
    int m_nSex = 0;           // 1 male, 0 female
    QString m_strHeadPicId;
    QString m_strExtra2;      // in the signed-in profile: the avatar
    QString m_strExtra3;      // in the signed-in profile: the session token (never logged)
    QString m_strExtra4;
    int m_nExtra1 = 0;
    int m_nPlatformType = 0;
    int m_nLevel = 0;
    int m_nExtra2 = 0;
    int m_nVipLevel = 0;
    int m_nExtra3 = 0;
    int m_nVestLevel = 0;     // manage level in the room
    QString m_strSmallLogo;
    QString m_strLogo;
    QString m_strBigLogo;
    QString m_strOpenBuss;
    QPixmap m_headPixmap;
};

// A user in a room.
struct DATAHUB_EXPORT SHOW_USER_INFO : USER_INFO
{
    SHOW_USER_INFO();
    SHOW_USER_INFO(const SHOW_USER_INFO& other);
    SHOW_USER_INFO& operator=(const SHOW_USER_INFO& other);
    ~SHOW_USER_INFO();

    // USER_INFO::InitData, then the room values, levels, flags and talk
    // state; the anchor type becomes 1. Keeps the picture list and the car.
    void InitData();
    // Takes every field of other except the account name and the loaded
    // picture, which keep their current values.
    void Copy(SHOW_USER_INFO other);

    qint64 m_nRoomValue1 = 0;
    int m_nGovernmentLevel = 0;
    int m_nNobleLevel = 0;      // NobleLel
    qint64 m_nRoomValue2 = 0;
    qint64 m_nRoomValue3 = 0;
    int m_nRoomValue4 = 0;      // own record: hearts the user may still give today
    int m_nRoomValue5 = 0;      // anchor record: the own live-notification choice
    QList<QString> m_listRoomTexts; // local paths of the user's pictures
    QString m_strCarId;
    quint64 m_nCarTypeId = 0;
    int m_nAnchorLevel = 0;
    int m_nAnchorType = 1;      // AuchorType
    bool m_bRowMade = false;    // the audience list has made a row for the user
    int m_nTalkType = 0;        // the state icon shown with the user
};

// The room's anchor.
struct DATAHUB_EXPORT ANCHOR_INFO : SHOW_USER_INFO
{
    static constexpr int kAnchorDataSize = 512;

    ANCHOR_INFO();
    ANCHOR_INFO(const ANCHOR_INFO& other);
    ANCHOR_INFO& operator=(const ANCHOR_INFO& other);
    ~ANCHOR_INFO();

    // Resets the room levels, anchor type (to 1), talk state and the anchor
    // values; keeps the USER_INFO part, the first room value, the picture
    // list, the car, the row flag and the header picture id array.
    void InitData();

    qint64 m_Anchor_id = 0;
    QString m_strAnchorText;    // the anchor's nickname
    qint64 m_nAnchorValue1 = 0; // union id
    qint64 m_nAnchorValue2 = 0; // grow level
    qint64 m_nAnchorValue3 = 0; // grow value
    qint64 m_nAnchorValue4 = 0; // value still missing to the next level
    char m_szAnchorData[kAnchorDataSize] = {}; // header picture id, NUL-terminated
    qint64 m_nAnchorValue5 = 0; // flower total
    int m_nAnchorValue6 = 0;    // users waiting for the anchor's live start
};

// A member of an anchor's supporting team.
struct DATAHUB_EXPORT SUPPORTGRP_INFO : SHOW_USER_INFO
{
    SUPPORTGRP_INFO();
    SUPPORTGRP_INFO(const SUPPORTGRP_INFO& other);
    SUPPORTGRP_INFO& operator=(const SUPPORTGRP_INFO& other);
    ~SUPPORTGRP_INFO();

    int m_nIntimateValue = 0;
    int m_nIntimateLevel = 0;
};

// An entry of a ranking list (top spenders, channel unions).
struct DATAHUB_EXPORT CONTRIUSER_INFO : USER_INFO
{
    CONTRIUSER_INFO();
    CONTRIUSER_INFO(const CONTRIUSER_INFO& other);
    CONTRIUSER_INFO& operator=(const CONTRIUSER_INFO& other);
    ~CONTRIUSER_INFO();

    qint64 m_nRankValue1 = 0; // contribution list: the contribution
    qint64 m_nRankValue2 = 0; // channel-union list: the channel id
    QString m_strRankText;    // channel-union list: the channel name
    int m_nRankLevel = 0;     // contribution list: the noble level
};

// The full editable profile of the signed-in user (names are the JSON keys).
struct DATAHUB_EXPORT USER_TEMPINFO
{
    USER_TEMPINFO();
    USER_TEMPINFO(const USER_TEMPINFO& other);
    USER_TEMPINFO& operator=(const USER_TEMPINFO& other);
    ~USER_TEMPINFO();

    qint64 userID = 0;
    QString userName;
    QString Lumonum;
    QString nickName;
    QString sign;
    QString email;
    int sex = 0;
    QString smalllogo;
    QString logo;
    QString biglogo;
    QString telephone;
    QString qq;
    int birthdayValue = 0; // the age
    QString birthday;      // month and day
    int constellation = 0;
    int zodiac = 0;
    QString emotion;
    int province = 0;
    int city = 0;
    QString provinceName;
    QString cityName;
    QString address;
    QString education;
    QString profession;
    QString industry;
    QString preferred;
    int income = 0;
    QString explain;
    int level = 0;
    int exp = 0;
    int lackexp = 0;
    QString openbuss;
};

// A room private-chat partner.
struct DATAHUB_EXPORT PRICHATUSER_INFO
{
    PRICHATUSER_INFO();
    PRICHATUSER_INFO(const PRICHATUSER_INFO& other);
    PRICHATUSER_INFO& operator=(const PRICHATUSER_INFO& other);
    ~PRICHATUSER_INFO();

    void InitData();

    qint64 m_nUserID = 0;
    QString m_strPartnerText;
    QString m_strMtsAddress; // the partner's message-transfer server
    int m_nMtsPort = 0;
};
