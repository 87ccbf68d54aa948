#pragma once

#include "DataHubExport.h"
#include "HttpReqAndRes.h"

#include <QObject>

// One web request object per request kind, so that each kind has its own
// network access, its own stored body and its own reading thread. Owners
// (the room data manager, the user, group, channel and update managers) each
// hold one and post through the member of the kind they need, for example
// m_reqChannelList.SetPostData(...) then m_reqChannelList.PostRequest().
//
// The members belong to the thread that creates the manager, which must run
// an event loop; they are children of the manager, so moving the manager to
// another thread moves them with it.
class DATAHUB_EXPORT HttpReqAndResManager : public QObject
{
    Q_OBJECT

public:
    HttpReqAndResManager();
    ~HttpReqAndResManager() override;

    // Gives every member its kind; m_reqClearHistory keeps none.
    void InitHttpInfaType();

    HttpReqAndRes m_reqVerifyUserInfo;     // 3
    HttpReqAndRes m_reqCurUserInfo;        // 1
    HttpReqAndRes m_reqUserInfo;           // 2
    HttpReqAndRes m_reqChannelInfo;        // 4
    HttpReqAndRes m_reqManagerList;        // 5
    HttpReqAndRes m_reqEditUserInfo;       // 6
    HttpReqAndRes m_reqProvince;           // 7
    HttpReqAndRes m_reqCity;               // 8
    HttpReqAndRes m_reqReport;             // 9
    HttpReqAndRes m_reqReportMusic;        // 10
    HttpReqAndRes m_reqUploadUserPic;      // 11
    HttpReqAndRes m_reqUserCard;           // 12
    HttpReqAndRes m_reqModCurUserInfo;     // 13
    HttpReqAndRes m_reqChannelList;        // 14
    HttpReqAndRes m_reqAddChannelInfo;     // 18
    HttpReqAndRes m_reqChannelRemark;      // 15
    HttpReqAndRes m_reqClearHistory;       // no kind: a post fails at once
    HttpReqAndRes m_reqRecordToCollect;    // 21
    HttpReqAndRes m_reqCollectList;        // 17
    HttpReqAndRes m_reqRecordList;         // 16
    HttpReqAndRes m_reqRecordChannelInfo;  // 19
    HttpReqAndRes m_reqCollectChannelInfo; // 20
    HttpReqAndRes m_reqUploadGroupHead;    // 22
    HttpReqAndRes m_reqSubClass;           // 23
    HttpReqAndRes m_reqSearchChannel;      // 24
    HttpReqAndRes m_reqAnchorPics;         // 25
    HttpReqAndRes m_reqAnchorLevel;        // 26
    HttpReqAndRes m_reqModChannelInfo;     // 27
    HttpReqAndRes m_reqModChannelSet;      // 28
    HttpReqAndRes m_reqModChannelHead;     // 29
    HttpReqAndRes m_reqUploadChannelHead;  // 30
    HttpReqAndRes m_reqVideoBackground;    // 31
    HttpReqAndRes m_reqUpdateInfo;         // 32
    HttpReqAndRes m_reqUploadLog;          // 33
    HttpReqAndRes m_reqSearchInfo;         // 34
    HttpReqAndRes m_reqLiveNotifyUserList; // 35
    HttpReqAndRes m_reqPageTicket;         // 36

private:
    // Kept for the tests, which reach them through HttpReqAndResManagerTestAccess.
    friend struct HttpReqAndResManagerTestAccess;
    // The member of a kind; null for a value that is no kind.
    HttpReqAndRes* requestOfType(int type);
};
