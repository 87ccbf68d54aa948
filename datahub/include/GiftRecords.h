#pragma once

// Gift catalogue, received gifts, cars and video background pictures.

#include "DataHubExport.h"

#include <QList>
#include <QString>

// A group of the gift catalogue ("globalgiftgroup").
struct DATAHUB_EXPORT GIFT_GROUP
{
    GIFT_GROUP();
    GIFT_GROUP(const GIFT_GROUP& other);
    GIFT_GROUP& operator=(const GIFT_GROUP& other);
    ~GIFT_GROUP();

    int m_nId = 0;
    int m_nCounts = 0;
    QString m_strName;
    QString m_strDesc;
};

// An effect of the gift catalogue ("globalgifteffect").
struct DATAHUB_EXPORT GIFT_EFFECT
{
    GIFT_EFFECT();
    GIFT_EFFECT(const GIFT_EFFECT& other);
    GIFT_EFFECT& operator=(const GIFT_EFFECT& other);
    ~GIFT_EFFECT();

    int m_nId = 0;
    int m_nEffectNum = 0; // the combo count
    QString m_strEffectName;
};

// One gift of the room's gift catalogue.
struct DATAHUB_EXPORT GIFT_INFO
{
    GIFT_INFO();
    GIFT_INFO(const GIFT_INFO& other);
    GIFT_INFO& operator=(const GIFT_INFO& other);
    ~GIFT_INFO();

    int m_nGiftId = 0;
    QString m_strPid;
    int m_nOrder = 0;           // position in the catalogue, from 1
    QString m_strLmoney;
    QString m_strLticket;
    int m_nLmetacs = 0;
    QString m_strPic;
    QString m_strPicGif;
    QString m_strPicPath;       // program folder + "/skin/gift/" + name
    QString m_strMpicgifPath;
    QString m_strSelectpicPath;
    QString m_strPicGifPath;
    int m_nGiftValue = 0;
    QString m_strMpicgif;
    QString m_strSelectpic;
    int m_nStype = 0;
    QString m_strName;
    QString m_strDesc;
    QList<GIFT_GROUP> m_listGroup;
    QList<GIFT_EFFECT> m_listEffect;
};

// One gift that someone sent in the room.
struct DATAHUB_EXPORT RECV_GIFT_INFO
{
    RECV_GIFT_INFO();
    RECV_GIFT_INFO(const RECV_GIFT_INFO& other);
    RECV_GIFT_INFO& operator=(const RECV_GIFT_INFO& other);
    ~RECV_GIFT_INFO();

    quint64 m_nSendUserID = 0;
    QString m_strSendNickName;
    int m_nSendNobleLevel = 0;
    quint64 m_nAnchorID = 0;
    QString m_strAnchorNickName;
    int m_nGiftId = 0;
    int m_nCount = 0;
    bool m_bContinue = false; // part of a combo
};

// One step of a combo gift, for the flying banner.
struct DATAHUB_EXPORT RECV_GIFT_INFO_CONTINUE
{
    RECV_GIFT_INFO_CONTINUE();
    RECV_GIFT_INFO_CONTINUE(const RECV_GIFT_INFO_CONTINUE& other);
    RECV_GIFT_INFO_CONTINUE& operator=(const RECV_GIFT_INFO_CONTINUE& other);
    ~RECV_GIFT_INFO_CONTINUE();

    quint64 m_nSendUserID = 0;
    int m_nSendNobleLevel = 0;
    QString m_strSendNickName;
    qint64 m_nGiftId = 0;
    QString m_strGiftPath;
    qint64 m_nStarBg = 0;
    qint64 m_nCount = 0;
    qint64 m_nContinueState = 0;
};

// One car of the car catalogue.
struct DATAHUB_EXPORT CARCONFIG
{
    CARCONFIG();
    CARCONFIG(const CARCONFIG& other);
    CARCONFIG& operator=(const CARCONFIG& other);
    ~CARCONFIG();

    int m_nCarId = 0;
    QString m_strCarName;
    QString m_strBrandImg;
    QString m_strCarImg;
    QString m_strDescription;
    QString m_strLmoney;
    QString m_strLticket;
    int m_nType = 0;
    QString m_strCarImgPath;   // program folder + "/skin/gift/" + name
    QString m_strBrandImgPath;
};

// The pictures shown in the video area while no video plays.
struct DATAHUB_EXPORT VIDEOBACKGROUND
{
    VIDEOBACKGROUND();
    VIDEOBACKGROUND(const VIDEOBACKGROUND& other);
    VIDEOBACKGROUND& operator=(const VIDEOBACKGROUND& other);
    ~VIDEOBACKGROUND();

    QString m_strPic1;
    QString m_strPic1Path;
    QString m_strPic2;
    QString m_strPic2Path;
    QString m_strPic3;
    QString m_strPic3Path;
    QString m_strStime; // start of the period, as sent
    QString m_strEtime; // end of the period, as sent
};
