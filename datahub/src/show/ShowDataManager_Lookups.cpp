// Small questions about the room that the user interface asks many times a
// second (who is this user, which picture belongs to this gift, which banner
// goes with this combo count), the orders of the room's sorted lists, and the
// combo-gift queue.

#include "QUserManger.h"
#include "ShowDataManager.h"

#include <QMutexLocker>

// ---- Users -------------------------------------------------------------------

bool ShowDataManager::GetUserInfo(qint64 userId, SHOW_USER_INFO& userInfo)
{
    QMutexLocker locker(&m_onlineUserMutex);
    if (const SHOW_USER_INFO* user = findOnlineUser(userId)) {
        userInfo.Copy(*user);
        return true;
    }
    return false;
}

QString ShowDataManager::GetUserNickname(quint64 userId)
{
    SHOW_USER_INFO user;
    return GetUserInfo(static_cast<qint64>(userId), user) ? user.m_strNickName : QString();
}

NobleLel ShowDataManager::GetUserNoble(quint64 userId)
{
    SHOW_USER_INFO user;
    return GetUserInfo(static_cast<qint64>(userId), user)
               ? static_cast<NobleLel>(user.m_nNobleLevel)
               : null_lvl;
}

QList<SHOW_USER_INFO> ShowDataManager::GetOnLineUserList()
{
    QMutexLocker locker(&m_onlineUserMutex);
    QList<SHOW_USER_INFO> users = m_userInfoMap.values();
    users.append(m_ChannelUserList);
    return users;
}

QList<SHOW_USER_INFO> ShowDataManager::carOwners()
{
    QMutexLocker locker(&m_onlineUserMutex);
    // A list of its own, made under the lock. A shared one would do while
    // the reader holds it, but the arrivals change the list in place once
    // theirs is the only reference, and Qt tests that with a relaxed load:
    // nothing would order the reader's last look at a shared list before
    // that change.
    QList<SHOW_USER_INFO> owners = m_carUserList;
    owners.detach();
    return owners;
}

qint64 ShowDataManager::onlineUserCount()
{
    QMutexLocker locker(&m_onlineUserMutex);
    return m_nOnlineUserCount;
}

void ShowDataManager::GetCurUserInfoFromIM()
{
    const QUserManger* const users = QUserManger::instance();
    if (!users) {
        return;
    }
    const USER_INFO profile = users->signedInProfile();
    QMutexLocker locker(&m_roomRecordMutex);
    // The room's manage level and the account name stay the room's own.
    const int vestLevel = m_curUserInfo.m_nVestLevel;
    const QString userName = m_curUserInfo.m_strUserName;
    static_cast<USER_INFO&>(m_curUserInfo) = profile;
    m_curUserInfo.m_nVestLevel = vestLevel;
    m_curUserInfo.m_strUserName = userName;
}

// ---- Microphone ------------------------------------------------------------

MicUserList ShowDataManager::GetMicUserList()
{
    QMutexLocker locker(&m_micUserMutex);
    return m_MicUserList;
}

MacStateInfo& ShowDataManager::GetMacStateInfo()
{
    return m_macStateInfo;
}

bool ShowDataManager::GetMicSpeakState()
{
    return m_bMicSpeakState;
}

bool ShowDataManager::GetMicSpeakRet()
{
    return m_bMicSpeakRet;
}

int ShowDataManager::GetChannelLimitType()
{
    return m_nChannelLimitType;
}

// ---- Gifts -------------------------------------------------------------------

QMap<int, GIFT_INFO> ShowDataManager::giftCatalogue() const
{
    // The map is shared, not copied: a later replacement detaches the
    // writer's side, so the reader keeps a whole catalogue.
    QMutexLocker locker(&m_giftMapMutex);
    return m_giftMap;
}

QMap<int, double> ShowDataManager::accountRemains() const
{
    QMap<int, double> remains;
    QMutexLocker locker(&m_accountBalanceMutex);
    for (auto it = m_accountBalanceMap.cbegin(); it != m_accountBalanceMap.cend(); ++it) {
        // The record is packed as it comes off the wire: the value is copied
        // out, never bound to a reference to a misaligned double.
        const double remain = it.value().remain;
        remains.insert(it.key(), remain);
    }
    return remains;
}

QMap<int, CARCONFIG> ShowDataManager::carConfigs() const
{
    // Shared, not copied, like the gift catalogue.
    QMutexLocker locker(&m_carConfigMutex);
    return m_carConfigMap;
}

QString ShowDataManager::GetGiftPath(qint64 giftId)
{
    QMutexLocker locker(&m_giftMapMutex);
    for (const GIFT_INFO& gift : qAsConst(m_giftMap)) {
        if (static_cast<qint64>(gift.m_nGiftId) == giftId) {
            return gift.m_strPicPath;
        }
    }
    return QString();
}

qint64 ShowDataManager::GetstarBg(qint64 giftId, qint64 count)
{
    QMutexLocker locker(&m_giftMapMutex);
    const GIFT_INFO* found = nullptr;
    for (const GIFT_INFO& gift : qAsConst(m_giftMap)) {
        if (static_cast<qint64>(gift.m_nGiftId) == giftId) {
            found = &gift;
            break;
        }
    }
    if (!found) {
        return 0;
    }
    const QList<GIFT_GROUP>& groups = found->m_listGroup;
    const QList<GIFT_EFFECT>& effects = found->m_listEffect;
    if (groups.isEmpty() || count < groups.first().m_nCounts || count > groups.last().m_nCounts) {
        return 0;
    }
    // The last pair of neighbouring groups that holds the count decides; a
    // count equal to the upper group's count takes the upper one.
    qint64 effectId = 0;
    for (int i = 0; i + 1 < groups.size(); ++i) {
        const qint64 lower = groups.at(i).m_nCounts;
        const qint64 upper = groups.at(i + 1).m_nCounts;
        if (lower <= count && count <= upper) {
            const int picked = count == upper ? i + 1 : i;
            effectId = picked < effects.size() ? effects.at(picked).m_nId : 0;
        }
    }
    return effectId;
}

void ShowDataManager::Giftcontinue(quint64 sendUserId, qint64 giftId, qint64 count,
                                   qint64 continueState)
{
    RECV_GIFT_INFO_CONTINUE combo;
    combo.m_nSendUserID = sendUserId;
    combo.m_nSendNobleLevel = GetUserNoble(sendUserId);
    combo.m_strSendNickName = GetUserNickname(sendUserId);
    combo.m_nGiftId = giftId;
    combo.m_strGiftPath = GetGiftPath(giftId);
    combo.m_nStarBg = GetstarBg(giftId, count);
    combo.m_nCount = count;
    combo.m_nContinueState = continueState;
    QMutexLocker locker(&m_giftMutex);
    m_giftContinueList.append(combo);
}

// ---- Orders ------------------------------------------------------------------

bool ShowDataManager::AdminManagerSort(SHOW_USER_INFO first, SHOW_USER_INFO second)
{
    return first.m_nVestLevel > second.m_nVestLevel;
}

bool ShowDataManager::GiftEfectSort(GIFT_EFFECT first, GIFT_EFFECT second)
{
    return first.m_nId < second.m_nId;
}

bool ShowDataManager::GiftGroupSort(GIFT_GROUP first, GIFT_GROUP second)
{
    return first.m_nId < second.m_nId;
}

bool ShowDataManager::SupportCarUserSort(SHOW_USER_INFO first, SHOW_USER_INFO second)
{
    return first.m_nNobleLevel < second.m_nNobleLevel;
}

bool ShowDataManager::SupporthonUserSort(SHOW_USER_INFO first, SHOW_USER_INFO second)
{
    return first.m_nNobleLevel > second.m_nNobleLevel;
}

bool ShowDataManager::SupportOnlineUserSort(SHOW_USER_INFO first, SHOW_USER_INFO second)
{
    return first.m_nVipLevel > second.m_nVipLevel;
}

bool ShowDataManager::SupportNobleUserSort(CONTRIUSER_INFO first, CONTRIUSER_INFO second)
{
    return static_cast<quint64>(first.m_nRankValue1) > static_cast<quint64>(second.m_nRankValue1);
}

bool ShowDataManager::SupportTeamSort(SUPPORTGRP_INFO first, SUPPORTGRP_INFO second)
{
    return first.m_nIntimateValue > second.m_nIntimateValue;
}
