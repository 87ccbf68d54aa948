#pragma once

// Channel (room) records, and the channel broadcast request that the
// audience list hands to the room data manager.

#include "DataHubExport.h"

#include <QList>
#include <QString>

// A channel's settings as the room server sends them in a JSON text; the
// field names are the JSON keys.
struct DATAHUB_EXPORT ChannelInfoAndSet
{
    ChannelInfoAndSet();
    ChannelInfoAndSet(const ChannelInfoAndSet& other);
    ChannelInfoAndSet& operator=(const ChannelInfoAndSet& other);
    ~ChannelInfoAndSet();

    // Every number to 0, every text to empty.
    void clear();
    // Takes all sixteen fields of other.
    void copy(ChannelInfoAndSet other);

    int ChannelId = 0;
    QString ChannelName;
    int ChannelType = 0;
    int ChannelMicTime = 0;
    QString ChannelWelCome;
    QString HeaderPicId;
    int channellimitchatspeedisclock = 0;
    int channellimitchatspeedeffect = 0;
    int channellimitchatspeedtime = 0;
    int channelforbidvisitorfreemic = 0;
    int channelforbidvisitorprivatechat = 0;
    int channellimitmambertype = 0;
    int channelvisitorsendtextlength = 0;
    int channelforbidpower = 0;
    int m_nSetOwnerID = 0;   // the owner's user id as sent in the settings
    QString m_strSetJson;    // the whole JSON text as received
};

// One channel (room).
struct DATAHUB_EXPORT CHANNEL_INFO
{
    static constexpr int kDefaultChannelValue = 300;

    CHANNEL_INFO();
    CHANNEL_INFO(const CHANNEL_INFO& other);
    CHANNEL_INFO& operator=(const CHANNEL_INFO& other);
    ~CHANNEL_INFO();

    // Resets everything except the picture name, icon id, manage level,
    // remark and the channel-information reply text.
    void InitData();

    quint64 m_nChannelID = 0;
    QString m_strChannelName;
    QString m_strIntroduce;
    QString m_strClassification;
    int m_nOnline = 0;
    bool m_bChannelFlag1 = false; // the channel is live
    QString m_strPicPath;         // local path of the downloaded picture
    QString m_strPic;             // picture name
    int m_nIconId = 0;
    int m_nVestLevel = 0;         // the current user's manage level here
    QString m_strChannelText1;
    bool m_bChannelFlag2 = false;
    QString m_strRemark;
    QString m_strChannelText2;    // the unchanged channel-information reply
    bool m_bChannelFlag3 = false;
    int m_nChannelValue = kDefaultChannelValue;
    quint64 m_nOwnerID = 0;
    ChannelInfoAndSet m_channelSet;
};

// One entry of a channel list (history, collections).
struct DATAHUB_EXPORT CHANLLIST_INFO
{
    CHANLLIST_INFO();
    CHANLLIST_INFO(const CHANLLIST_INFO& other);
    CHANLLIST_INFO& operator=(const CHANLLIST_INFO& other);
    ~CHANLLIST_INFO();

    // Resets the manage level, id, name and picture; keeps icon, online
    // count and remark.
    void InitData();

    int m_nVestLevel = 0;
    qint64 m_nChannelID = 0;
    QString m_strChannelName;
    QString m_strPic;
    int m_nIconId = 0;
    int m_nOnline = 0;
    QString m_strRemark;
};

// One lobby category with its sub-categories.
struct DATAHUB_EXPORT PROGRAM_CLASS_INFO
{
    PROGRAM_CLASS_INFO();
    PROGRAM_CLASS_INFO(const PROGRAM_CLASS_INFO& other);
    PROGRAM_CLASS_INFO& operator=(const PROGRAM_CLASS_INFO& other);
    ~PROGRAM_CLASS_INFO();

    QString m_strName;
    QString m_strNorPicUrl;
    QString m_strSelPicUrl;
    QString m_strNorPicPath; // "./skin/image/" followed by the picture's name
    QString m_strSelPicPath;
    QString m_strUrl;
    bool m_bSelected = false;
    int m_nClassValue = 0;
    QList<PROGRAM_CLASS_INFO> m_listSubClass;
};

// A channel broadcast as the broadcast editor fills it: the receivers'
// manage levels, the text and the sender.
struct DATAHUB_EXPORT SetBroadcastRequest
{
    static constexpr int kMaxLevels = 10;
    static constexpr int kMessageSize = 8196;

    SetBroadcastRequest();

    int m_nLevelCount = 0;            // how many of m_nLevels are used
    int m_nLevels[kMaxLevels] = {};   // receiver manage levels
    int m_nReserved1 = 0;
    int m_nReserved2 = 0;
    char m_szMessage[kMessageSize] = {}; // UTF-8, NUL-terminated
    qint64 m_nSenderId = 0;
};
