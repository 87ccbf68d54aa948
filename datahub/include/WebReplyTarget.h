#pragma once

#include "DataHubExport.h"
#include "DataHubRecords.h"

#include <QList>
#include <QMap>
#include <QString>

// The state outside the web API client that web replies fill: the signed-in
// user's records (the instant-messaging user manager), the room's records
// (the room data manager), the group head announcement (the group manager)
// and the live-notify interest group registration (the network bridge).
//
// The data library's own implementation stores into those managers and is
// in force unless another object is installed with
// HttpReqAndRes::setReplyTarget (tests install a recording one).
//
// The store... and take... calls run on a web reply thread while the reply
// data lock (HttpReqAndRes::replyDataMutex()) is held; they only copy values
// into the owner's members (taking the owner's own container lock where it
// has one) and never emit, call out or wait for another thread. The two
// call-outs at the end run on a web reply thread without that lock.
class DATAHUB_EXPORT WebReplyTarget
{
public:
    virtual ~WebReplyTarget();

    // ---- The signed-in user ---------------------------------------------------

    // Own profile: copies m_strNickName, m_strUserName, m_strSign,
    // m_strSmallLogo, m_strLogo, m_strBigLogo, m_nLevel, m_strOpenBuss and
    // m_nSex into the signed-in user's record; its other fields stay.
    virtual void storeCurrentUserProfile(const USER_INFO& profile) = 0;
    // A user's full profile (profile page and user card): replaces both
    // user-information records.
    virtual void storeUserTempInfo(const USER_TEMPINFO& info) = 0;
    // Replace the province and the city tables (id to name).
    virtual void storeProvinces(const QMap<int, QString>& provinces) = 0;
    virtual void storeCities(const QMap<int, QString>& cities) = 0;

    // ---- The room -------------------------------------------------------------

    // Channel information: copies m_nChannelID, m_strChannelName, m_strPic,
    // m_nIconId, m_strRemark and m_strChannelText2 into the current channel;
    // its other fields stay.
    virtual void storeChannelInfo(const CHANNEL_INFO& channel) = 0;
    // Replaces the channel's manager list.
    virtual void storeManagerList(const QList<USER_INFO>& managers) = 0;
    // When userId is the current anchor's id, stores the level, the
    // accumulated value and the value missing to the next level (in that
    // order in the anchor's level fields) and returns true; otherwise changes
    // nothing and returns false.
    virtual bool storeAnchorLevel(qint64 userId, qint64 level, qint64 value, qint64 remaining) = 0;
    // Adds a local picture path to an online user's picture list (the user
    // map first, then the user list; the first match), unless the list holds
    // it already. A user in neither keeps nothing.
    virtual void storeUserPicture(qint64 userId, const QString& localPath) = 0;
    virtual void storeVideoBackground(const VIDEOBACKGROUND& background) = 0;
    // Replaces the lobby's visit records.
    virtual void storeVisitRecords(const QList<CHANNEL_INFO>& records) = 0;
    // Replaces the lobby's category tree.
    virtual void storeProgramClasses(const QList<PROGRAM_CLASS_INFO>& classes) = 0;
    // Returns the search keys kept for the search page and empties them.
    virtual QString takeSearchKeys() = 0;
    virtual void storeSearchUrl(const QString& url) = 0;
    // Replaces the list of anchors whose live start the user is told about.
    virtual void storeLiveNotifyAnchors(const QList<qint64>& anchorIds) = 0;

    // ---- Call-outs (without the reply data lock) ------------------------------

    // Registers the user's live-notify interest groups with the message
    // transfer server: one group of type 3 per anchor id, in this order.
    // Called only with at least one id.
    virtual void registerLiveNotifyGroups(qint64 userId, const QList<qint64>& anchorIds) = 0;
    // A group head picture was uploaded; smallPicture is the address of its
    // small form, handed on unchanged (possibly empty).
    virtual void groupHeadUploaded(const QString& smallPicture) = 0;
};
