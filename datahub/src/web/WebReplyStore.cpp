/*
 * Copies the values of web replies into fields of the user and room managers, and passes group
 * registrations and uploaded group pictures on to the group manager. Setters that take a mutex
 * here guard fields shared with other code under that mutex; the plain list and address setters of
 * the room take none and rely on the caller already holding the reply data lock. Calls therefore
 * belong inside that lock, with the manager's own mutex taken second.
 */
#include "WebReplyStore.h"

#include "ImRequestRecords.h"
#include "QGroupManger.h"
#include "QUserManger.h"
#include "im/QUserMangerLocks.h"
#include "show/ShowDataManagerLocks.h"

#include <QMutexLocker>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace datahub::web::detail {

namespace {

// The group type of live-start notices on the message transfer server.
constexpr std::uint32_t kLiveNotifyGroupType = 3;

// Asks isInstance() before instance(), so a missing manager gives nullptr and the callers drop the
// value. room() does the same for the room data.
QUserManger* users()
{
    return QUserManger::isInstance() ? QUserManger::instance() : nullptr;
}

ShowDataManager* room()
{
    return ShowDataManager::isInstance() ? ShowDataManager::instance() : nullptr;
}

// Adds a picture path to a user's list unless it is there already.
void addPicture(SHOW_USER_INFO& user, const QString& localPath)
{
    if (!user.m_listRoomTexts.contains(localPath)) {
        user.m_listRoomTexts.append(localPath);
    }
}

} // namespace

// Copies field by field instead of assigning the whole record, so that members of m_userInfo not
// named here keep their values.
void WebReplyStore::storeCurrentUserProfile(const USER_INFO& profile)
{
    QUserManger* owner = users();
    if (!owner) {
        return;
    }
    QMutexLocker locker(&QUserMangerLocks::profile(owner));
    USER_INFO& own = owner->m_userInfo;
    own.m_strNickName = profile.m_strNickName;
    own.m_strUserName = profile.m_strUserName;
    own.m_strSign = profile.m_strSign;
    own.m_strSmallLogo = profile.m_strSmallLogo;
    own.m_strLogo = profile.m_strLogo;
    own.m_strBigLogo = profile.m_strBigLogo;
    own.m_nLevel = profile.m_nLevel;
    own.m_strOpenBuss = profile.m_strOpenBuss;
    own.m_nSex = profile.m_nSex;
}

// Both copies are written under one lock, so a reader holding it finds them equal after a store.
void WebReplyStore::storeUserTempInfo(const USER_TEMPINFO& info)
{
    if (QUserManger* owner = users()) {
        QMutexLocker locker(&QUserMangerLocks::profile(owner));
        owner->m_tempInfo = info;
        owner->m_tempInfo2 = info;
    }
}

void WebReplyStore::storeProvinces(const QMap<int, QString>& provinces)
{
    if (QUserManger* owner = users()) {
        QMutexLocker locker(&QUserMangerLocks::profile(owner));
        owner->m_provinceMap = provinces;
    }
}

void WebReplyStore::storeCities(const QMap<int, QString>& cities)
{
    if (QUserManger* owner = users()) {
        QMutexLocker locker(&QUserMangerLocks::profile(owner));
        owner->m_cityMap = cities;
    }
}

// As with the user profile, only the named fields are replaced; the rest of the current channel's
// record survives the reply.
void WebReplyStore::storeChannelInfo(const CHANNEL_INFO& channel)
{
    ShowDataManager* owner = room();
    if (!owner) {
        return;
    }
    QMutexLocker locker(&ShowDataManagerLocks::roomRecord(owner));
    CHANNEL_INFO& current = owner->m_curChannelInfo;
    current.m_strChannelText2 = channel.m_strChannelText2;
    current.m_nChannelID = channel.m_nChannelID;
    current.m_strChannelName = channel.m_strChannelName;
    current.m_strPic = channel.m_strPic;
    current.m_nIconId = channel.m_nIconId;
    current.m_strRemark = channel.m_strRemark;
}

void WebReplyStore::storeManagerList(const QList<USER_INFO>& managers)
{
    if (ShowDataManager* owner = room()) {
        owner->m_mgrList = managers; // guarded by the reply data lock
    }
}

// Returns true only when the values were stored. A reply may arrive after the current anchor has
// changed, so the id is compared under the same lock as the write; a level for another anchor is
// dropped with false.
bool WebReplyStore::storeAnchorLevel(qint64 userId, qint64 level, qint64 value, qint64 remaining)
{
    ShowDataManager* owner = room();
    if (!owner) {
        return false;
    }
    QMutexLocker locker(&ShowDataManagerLocks::roomRecord(owner));
    ANCHOR_INFO& anchor = owner->m_curAnchorInfo;
    if (anchor.m_Anchor_id != userId) {
        return false;
    }
    anchor.m_nAnchorValue2 = level;
    anchor.m_nAnchorValue3 = value;
    anchor.m_nAnchorValue4 = remaining;
    return true;
}

// Looks in the user map first and walks the channel list only when the map has no entry. One lock
// covers search and change, because addPicture() works on a reference into the container. An
// unknown user is ignored, and a path already listed is not added twice.
void WebReplyStore::storeUserPicture(qint64 userId, const QString& localPath)
{
    ShowDataManager* owner = room();
    if (!owner) {
        return;
    }
    QMutexLocker locker(&owner->m_onlineUserMutex);
    auto found = owner->m_userInfoMap.find(userId);
    if (found != owner->m_userInfoMap.end()) {
        addPicture(found.value(), localPath);
        return;
    }
    for (SHOW_USER_INFO& user : owner->m_ChannelUserList) {
        if (user.m_nUserID == userId) {
            addPicture(user, localPath);
            return;
        }
    }
}

void WebReplyStore::storeVideoBackground(const VIDEOBACKGROUND& background)
{
    if (ShowDataManager* owner = room()) {
        owner->m_videoBackground = background;
    }
}

void WebReplyStore::storeVisitRecords(const QList<CHANNEL_INFO>& records)
{
    if (ShowDataManager* owner = room()) {
        owner->m_recordChannelList = records;
    }
}

void WebReplyStore::storeProgramClasses(const QList<PROGRAM_CLASS_INFO>& classes)
{
    if (ShowDataManager* owner = room()) {
        owner->m_programClassList = classes;
    }
}

// No part of the client keeps search keys for the search page: the search
// words travel in the search request's body.
QString WebReplyStore::takeSearchKeys()
{
    return QString();
}

void WebReplyStore::storeSearchUrl(const QString& url)
{
    if (ShowDataManager* owner = room()) {
        owner->m_strSearchUrl = url;
    }
}

void WebReplyStore::storeLiveNotifyAnchors(const QList<qint64>& anchorIds)
{
    if (ShowDataManager* owner = room()) {
        owner->m_liveNotifyAnchorList = anchorIds;
    }
}

// Builds one variable-length request for all anchors and sends it; an empty list sends nothing.
void WebReplyStore::registerLiveNotifyGroups(qint64 userId, const QList<qint64>& anchorIds)
{
    if (anchorIds.isEmpty() || !QGroupManger::isInstance()) {
        return;
    }
    // The record is a head followed by its entries, as the network library
    // reads it; the group manager keeps the request's sequence number so
    // that it takes the answer.
    const std::size_t entriesOffset = offsetof(RegisterInterestGroupIdRequest_t, entries);
    const std::size_t count = static_cast<std::size_t>(anchorIds.size());
    // The size is the head plus count entries, but at least the whole declared struct, so that a
    // short list still gives a block that can be read as that type. The vector zero-fills the
    // bytes not written below.
    std::vector<char> block(std::max(sizeof(RegisterInterestGroupIdRequest_t),
                                     entriesOffset + count * sizeof(GroupIdItem_t)));
    RegisterInterestGroupIdRequest_t head{};
    head.user_id = static_cast<std::uint64_t>(userId);
    head.count = static_cast<std::uint32_t>(count);
    // Copies only the bytes before the entries; the loop fills the rest.
    std::memcpy(block.data(), &head, entriesOffset);
    for (std::size_t i = 0; i < count; ++i) {
        GroupIdItem_t entry{};
        entry.number = static_cast<std::uint64_t>(anchorIds.at(static_cast<int>(i)));
        entry.type = kLiveNotifyGroupType;
        // Entry i starts i items after entriesOffset, so the third (i = 2) lies two item sizes
        // further on. Copying bytes avoids forming a GroupIdItem_t reference into a char block.
        std::memcpy(block.data() + entriesOffset + i * sizeof(GroupIdItem_t), &entry, sizeof(entry));
    }
    if (QGroupManger* const groups = QGroupManger::instance()) {
        groups->Send_RegisterInterestGroupIdRequest(
            reinterpret_cast<RegisterInterestGroupIdRequest_t*>(block.data()));
    }
}

void WebReplyStore::groupHeadUploaded(const QString& smallPicture)
{
    QGroupManger* const groups = QGroupManger::isInstance() ? QGroupManger::instance() : nullptr;
    if (groups) {
        groups->RevuploadGroupHead(smallPicture);
    }
}

} // namespace datahub::web::detail
