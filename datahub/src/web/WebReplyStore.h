#pragma once

#include "WebReplyTarget.h"

namespace datahub::web::detail {

// The reply target of the data library: stores what replies bring into the
// managers that own it (the instant-messaging user manager, the room data
// manager, the group manager). A manager that does not exist gets nothing:
// nobody would read it. Each record is written under the lock its owner
// names for it (the user manager's profile mutex, the room's record and
// online-user mutexes), inside the reply data lock.
class WebReplyStore : public WebReplyTarget
{
public:
    void storeCurrentUserProfile(const USER_INFO& profile) override;
    void storeUserTempInfo(const USER_TEMPINFO& info) override;
    void storeProvinces(const QMap<int, QString>& provinces) override;
    void storeCities(const QMap<int, QString>& cities) override;
    void storeChannelInfo(const CHANNEL_INFO& channel) override;
    void storeManagerList(const QList<USER_INFO>& managers) override;
    bool storeAnchorLevel(qint64 userId, qint64 level, qint64 value, qint64 remaining) override;
    void storeUserPicture(qint64 userId, const QString& localPath) override;
    void storeVideoBackground(const VIDEOBACKGROUND& background) override;
    void storeVisitRecords(const QList<CHANNEL_INFO>& records) override;
    void storeProgramClasses(const QList<PROGRAM_CLASS_INFO>& classes) override;
    QString takeSearchKeys() override;
    void storeSearchUrl(const QString& url) override;
    void storeLiveNotifyAnchors(const QList<qint64>& anchorIds) override;
    void registerLiveNotifyGroups(qint64 userId, const QList<qint64>& anchorIds) override;
    void groupHeadUploaded(const QString& smallPicture) override;
};

} // namespace datahub::web::detail
