/*
 * Puts the process-wide data library into a fixed state before each gift area test and lets a test
 * change parts of it. The helpers write into the one ShowDataManager, and those that touch its
 * lists and records directly hold the matching mutex. That state outlives a test, so the
 * GiftAreaTest constructor resets what the helpers can fill. Its destructor first waits for
 * picture downloads, then empties the gift lists and restores the web settings.
 */
#pragma once

// Shared pieces of the gift area's tests: a fixture with a fresh working
// folder and a known room in the data library (own user, anchor, channel,
// gift catalogue, empty gift lists), and helpers that fill the room state.

#include "BackgroundDownload.h"
#include "DataHubRecords.h"
#include "DataIntActGlobalSignal.h"
#include "ShowDataManager.h"
#include "WebApiSettings.h"
#include "giftarea/QGiftThread.h"
#include "show/ShowDataManagerLocks.h"
#include "testsupport/TempDir.h"
#include "testsupport/qt/QtWait.h"

#include <QMutexLocker>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace gatest {

inline ShowDataManager* data()
{
    return ShowDataManager::instance();
}

inline DataIntActGlobalSignal* hub()
{
    return DataIntActGlobalSignal::instance();
}

inline void setSelf(qint64 userId, const QString& nick, int noble = 0, qint64 number = 0)
{
    // Held over all four writes, so a reader taking the same lock never sees a mix of old and new
    // user. Arguments left out reset noble level and number to 0.
    QMutexLocker lock(&ShowDataManagerLocks::roomRecord(data()));
    data()->m_curUserInfo.m_nUserID = userId;
    data()->m_curUserInfo.m_strNickName = nick;
    data()->m_curUserInfo.m_nNobleLevel = noble;
    data()->m_curUserInfo.m_nLumonum = number;
}

inline void setAnchor(qint64 anchorId, const QString& nick = QString(), qint64 number = 0)
{
    QMutexLocker lock(&ShowDataManagerLocks::roomRecord(data()));
    data()->m_curAnchorInfo.m_Anchor_id = anchorId;
    // Both ids get the same value here, so setAnchor(0) clears them together, along with the name
    // and number.
    data()->m_curAnchorInfo.m_nUserID = anchorId;
    data()->m_curAnchorInfo.m_strAnchorText = nick;
    data()->m_curAnchorInfo.m_nLumonum = number;
}

inline void setChannel(quint64 channelId)
{
    data()->setCurrentChannelId(channelId);
}

inline void addUser(qint64 id, const QString& nick, int noble, quint64 car = 0)
{
    SHOW_USER_INFO user;
    user.m_nUserID = id;
    user.m_strNickName = nick;
    user.m_nNobleLevel = noble;
    user.m_nCarTypeId = car;
    // Taken only once the record is filled, so the mutex covers just the insert.
    QMutexLocker lock(&data()->m_onlineUserMutex);
    data()->m_userInfoMap.insert(id, user);
}

// The room's VIP list holds exactly this user (the nobles of a room).
inline void setVip(qint64 id, const QString& nick, int noble)
{
    SHOW_USER_INFO user;
    user.m_nUserID = id;
    user.m_strNickName = nick;
    user.m_nNobleLevel = noble;
    QMutexLocker lock(&data()->m_vipUserMutex);
    data()->m_vipUserList.clear();
    data()->m_vipUserList.append(user);
}

// A catalogue gift with presets and effects (pairs of count and name).
inline GIFT_INFO makeGift(int id, int order, const QString& coin, const QString& bond,
                          std::initializer_list<int> presets = {},
                          std::initializer_list<const char*> effects = {})
{
    GIFT_INFO gift;
    gift.m_nGiftId = id;
    gift.m_nOrder = order;
    gift.m_strLmoney = coin;
    gift.m_strLticket = bond;
    gift.m_strName = QStringLiteral("gift%1").arg(id);
    gift.m_strPicPath = QStringLiteral("/nonexistent/still%1.png").arg(id);
    gift.m_strPicGifPath = QStringLiteral("/nonexistent/anim%1.gif").arg(id);
    gift.m_strSelectpicPath = QStringLiteral("/nonexistent/sel%1.png").arg(id);
    gift.m_strPic = QStringLiteral("p%1").arg(id);
    gift.m_strPicGif = QStringLiteral("g%1").arg(id);
    // Ids count up from 1 in list order: presets {10, 99} give id 1 with count 10 named "n10" and
    // id 2 with count 99 named "n99".
    int group = 1;
    for (int count : presets) {
        GIFT_GROUP preset;
        preset.m_nId = group++;
        preset.m_nCounts = count;
        preset.m_strName = QStringLiteral("n%1").arg(count);
        gift.m_listGroup.append(preset);
    }
    // Effects have their own numbering from 1 and carry only a name, no count.
    int effectId = 1;
    for (const char* name : effects) {
        GIFT_EFFECT effect;
        effect.m_nId = effectId++;
        effect.m_strEffectName = QString::fromUtf8(name);
        gift.m_listEffect.append(effect);
    }
    return gift;
}

inline void setCatalogue(const QList<GIFT_INFO>& gifts)
{
    QMutexLocker lock(&ShowDataManagerLocks::giftMap(data()));
    data()->m_giftMap.clear();
    for (const GIFT_INFO& gift : gifts) {
        // The key is the gift's order, not its id, so gifts in one catalogue need different orders
        // to have a key each.
        data()->m_giftMap.insert(gift.m_nOrder, gift);
    }
}

// A received gift from `sender` (user 7, noble level 2) to "anchor" (9).
inline RECV_GIFT_INFO receivedGift(const QString& sender, int giftId, int count)
{
    // Only builds the record; appendReceived puts it in the list. Sender 7 differs from the
    // fixture's own user 1001, so the gift counts as someone else's.
    RECV_GIFT_INFO gift;
    gift.m_nSendUserID = 7;
    gift.m_strSendNickName = sender;
    gift.m_nSendNobleLevel = 2;
    gift.m_nAnchorID = 9;
    gift.m_strAnchorNickName = QStringLiteral("anchor");
    gift.m_nGiftId = giftId;
    gift.m_nCount = count;
    return gift;
}

inline void appendReceived(const RECV_GIFT_INFO& gift)
{
    QMutexLocker lock(&data()->m_giftMutex);
    data()->m_recvGiftList.append(gift);
}

inline int receivedCount()
{
    // The size holds only for the moment of the lock; another thread may change the list right
    // after.
    QMutexLocker lock(&data()->m_giftMutex);
    return data()->m_recvGiftList.size();
}

inline void clearGiftLists()
{
    QGiftThread::ClearGiftLists();
}

inline void setBalances(std::initializer_list<std::pair<int, double>> balances)
{
    QMutexLocker lock(&ShowDataManagerLocks::accountBalance(data()));
    data()->m_accountBalanceMap.clear();
    for (const auto& entry : balances) {
        // Value-initialised, so members not set below hold no leftover stack data. An entry {1,
        // 50.0} is stored under key 1 with currency 1 and remain 50.
        AccountBalance_s balance{};
        balance.remain = entry.second;
        balance.currency = static_cast<std::uint32_t>(entry.first);
        data()->m_accountBalanceMap.insert(entry.first, balance);
    }
}

class GiftAreaTest : public ::testing::Test
{
protected:
    GiftAreaTest() : m_cwd(m_dir.path())
    {
        QStandardPaths::setTestModeEnabled(true);
        // Pictures and pages go to a closed loopback port: nothing leaves the
        // machine, and missing pictures fail at once.
        WebApiSettings::Values values = WebApiSettings::current();
        values.webApiHost = QStringLiteral("127.0.0.1:1");
        values.imageHost = QStringLiteral("127.0.0.1:1");
        values.imageScheme = WebApiSettings::Scheme::Http;
        // The values are a local copy of the current settings with three members changed, so they
        // must be handed back to take effect.
        WebApiSettings::apply(values);
        clearGiftLists();
        setCatalogue({});
        setBalances({});
        setSelf(1001, QStringLiteral("me"));
        setAnchor(0);
        setChannel(500);
        {
            // The inner scopes end each lock before the next is taken, so the constructor never
            // holds both list mutexes.
            QMutexLocker lock(&data()->m_vipUserMutex);
            data()->m_vipUserList.clear();
        }
        {
            QMutexLocker lock(&data()->m_onlineUserMutex);
            data()->m_userInfoMap.clear();
            data()->m_ChannelUserList.clear();
        }
        data()->m_bBalanceUpdated = false;
        data()->m_nGiftCount = 1;
    }
    ~GiftAreaTest() override
    {
        // Picture downloads the test started end before the next test (and
        // before the process does).
        testsupport::qtWaitUntil([] { return commonutil::waitForBackgroundDownloads(0); }, 20000);
        clearGiftLists();
        // Goes back to the defaults, not to the values the constructor read, so settings applied
        // before the test are not kept.
        WebApiSettings::resetToDefaults();
    }

private:
    // Must stay declared before m_cwd: the folder has to exist before it becomes the current one,
    // and m_cwd is destroyed first, while the folder is still there.
    testsupport::TempDir m_dir;
    testsupport::ScopedCurrentDir m_cwd;
};

} // namespace gatest
