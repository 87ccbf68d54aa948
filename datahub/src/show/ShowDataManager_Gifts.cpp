// Gifts and the account balance: sending a gift, the gift catalogue and the
// balance requests, their answers, the room's purchase notices and changes of
// the catalogue.
//
// The gift bar clears m_bBalanceUpdated when it sends a gift and
// m_bBalanceQueried when it asks for the balance, and waits for the answers
// to set them again. An answer that never comes would block the gift bar for
// good, so each request also arms a time-out that gives the flags back.

#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "ShowDataManager.h"
#include "managers/TopicLog.h"
#include "show/ShowCallbackRoutes.h"
#include "show/ShowCallbackTypes.h"
#include "show/room1/RoomRequests.h"
#include "show/room1/RoomText.h"

#include <QMutexLocker>
#include <QTimer>

#include <cstring>

namespace {

const showcallback::RouteRegistration kGiftsRoutes{
    showcallback::route<35, &ShowDataManager::RecvMsg_NotifyQueryAccountBalance>(),
    showcallback::route<37, &ShowDataManager::RecvMsg_NotifySetGift>(),
    showcallback::route<38, &ShowDataManager::RecvMsg_SendGift>(),
    showcallback::route<39, &ShowDataManager::RecvMsg_NotifySendGift>(),
};

constexpr int kKeyGetGift = 22;
constexpr int kKeySendGift = 23;
constexpr int kKeyBalance = 35;

constexpr quint32 kAllCurrencies = 0;

const QString kGiftLog = QStringLiteral("GiftInfo.txt");

} // namespace

// ---- Requests --------------------------------------------------------------

void ShowDataManager::_SendMsg_SendGiftRequest(QString gift_id, int count, int payTpye)
{
    SendGiftRequest_s request{};
    {
        QMutexLocker locker(&m_roomRecordMutex);
        request.uid = static_cast<quint64>(m_curUserInfo.m_nUserID);
        request.ancher_uid = static_cast<quint64>(m_curAnchorInfo.m_Anchor_id);
        request.channel_id = m_curChannelInfo.m_nChannelID;
    }
    bool isNumber = false;
    const uint giftId = gift_id.toUInt(&isNumber, 10);
    request.gift_id = isNumber ? giftId : 0;
    request.count = static_cast<quint32>(count);
    request.currency = static_cast<quint32>(payTpye);

    // The send operation refuses a count of 0 or less (nothing sent, 0).
    const std::optional<int> sequence = room1::detail::sendRoomRequest(
        kKeySendGift, QStringLiteral("发送礼物请求失败"),
        [&](DataManager& dm) { return dm.Send_SendGiftRequest(request); });
    if (!sequence) {
        return; // no network owner: nothing happened
    }
    KORA_TOPIC_LOG(kGiftLog, QStringLiteral("SendGift===SendUserID:%1===AnchorID:%2===GiftID:%3"
                                            "===GiftCount:%4")
                                 .arg(request.uid)
                                 .arg(request.ancher_uid)
                                 .arg(request.gift_id)
                                 .arg(count));
    armAnswerTimeout(m_giftAnswerGeneration, false);
}

void ShowDataManager::_SendMsg_GetGiftRequest()
{
    GetGiftRequest_s request{};
    request.uid = static_cast<quint64>(currentUserId());
    room1::detail::sendRoomRequest(
        kKeyGetGift, QStringLiteral("获取礼物区请求失败"),
        [&](DataManager& dm) { return dm.Send_GetGiftRequest(request); });
}

void ShowDataManager::_SendMsg_GetQueryAccountBalanceRequest()
{
    QueryAccounBalancetRequest_s request{};
    request.uid = static_cast<quint64>(currentUserId());
    request.currency = kAllCurrencies;
    const std::optional<int> sequence = room1::detail::sendRoomRequest(
        kKeyBalance, QStringLiteral("获取账户余额信息请求失败"),
        [&](DataManager& dm) { return dm.Send_GetQueryAccountBalance(request); });
    if (sequence) {
        armAnswerTimeout(m_balanceAnswerGeneration, true);
    }
}

// ---- Time-outs of the two answers the gift bar waits for --------------------

void ShowDataManager::SetGiftAnswerTimeout(int milliseconds)
{
    m_giftAnswerTimeoutMs = milliseconds;
}

int ShowDataManager::GiftAnswerTimeout() const
{
    return m_giftAnswerTimeoutMs;
}

void ShowDataManager::armAnswerTimeout(std::atomic<int>& generation, bool balance)
{
    // An answer or a newer request moves the generation on, which disarms
    // this time-out.
    const int armed = ++generation;
    const int timeout = m_giftAnswerTimeoutMs;
    if (timeout <= 0) {
        return;
    }
    QTimer::singleShot(timeout, this, [this, &generation, armed, balance] {
        if (generation != armed) {
            return;
        }
        KORA_TOPIC_LOG(kGiftLog, balance ? QStringLiteral("账户余额响应超时，允许再次送礼")
                                         : QStringLiteral("送礼响应超时，允许再次送礼"));
        if (balance) {
            m_bBalanceQueried = true;
        }
        m_bBalanceUpdated = true;
    });
}

// ---- Answers and notices -----------------------------------------------------

void ShowDataManager::RecvMsg_SendGift(SendGiftResponse_s res, int err_no, const char*)
{
    const qint64 ownId = currentUserId();
    if (res.uid != static_cast<quint64>(ownId)) {
        return;
    }
    // Any answer ends the wait: a failed one leaves the gift bar waiting for
    // the next balance answer instead.
    ++m_giftAnswerGeneration;
    if (err_no == 0) {
        KORA_TOPIC_LOG(kGiftLog, QStringLiteral("发送礼物响应===发送者ID:%1=====").arg(ownId));
        {
            QMutexLocker locker(&m_accountBalanceMutex);
            const auto it = m_accountBalanceMap.find(static_cast<int>(res.currency));
            if (it != m_accountBalanceMap.end()) {
                it->remain = res.remain;
            }
        }
        m_bBalanceUpdated = true;
    }
    DataIntActGlobalSignal::instance()->UpDataUI_SendGift(static_cast<qlonglong>(res.uid));
}

void ShowDataManager::RecvMsg_NotifyQueryAccountBalance(QueryAccountBalanceResponse_s res, int,
                                                        int err_no, const char*)
{
    if (res.uid != static_cast<quint64>(currentUserId())) {
        return;
    }
    if (err_no == 0) {
        QMutexLocker locker(&m_accountBalanceMutex);
        for (int i = 0; res.accounts && i < res.account_count; ++i) {
            // Currencies the answer does not name keep their balance.
            const AccountBalance_s account = res.accounts[i];
            m_accountBalanceMap.insert(static_cast<int>(account.currency), account);
        }
    }
    // Also after an error, so that the gift bar never waits for ever.
    ++m_balanceAnswerGeneration;
    m_bBalanceUpdated = true;
    m_bBalanceQueried = true;
}

void ShowDataManager::RecvMsg_NotifySendGift(SendGiftNotify_s res, int, const char*)
{
    {
        QMutexLocker locker(&m_roomRecordMutex);
        if (res.ancher_uid != static_cast<quint64>(m_curAnchorInfo.m_Anchor_id) ||
            res.channel_id != m_curChannelInfo.m_nChannelID) {
            locker.unlock();
            KORA_TOPIC_LOG(kGiftLog, QStringLiteral("ChannelID or Anchor_id return"));
            return;
        }
    }
    RECV_GIFT_INFO gift;
    gift.m_nSendUserID = res.uid;
    gift.m_strSendNickName = room1::detail::utf8Text(res.calias);
    gift.m_nSendNobleLevel = res.usr_noble_level;
    gift.m_nAnchorID = res.ancher_uid;
    gift.m_strAnchorNickName = room1::detail::utf8Text(res.ancher_calias);
    gift.m_nGiftId = static_cast<int>(res.gift_id);
    gift.m_nCount = static_cast<int>(res.count);
    gift.m_bContinue = res.continus_pay;
    KORA_TOPIC_LOG(kGiftLog, QStringLiteral("RecvGift===发送者ID:%1===主播ID:%2===礼物ID:%3==="
                                            "GiftCount：%4===Continue:%5===主播昵称:%6")
                                 .arg(gift.m_nSendUserID)
                                 .arg(gift.m_nAnchorID)
                                 .arg(gift.m_nGiftId)
                                 .arg(gift.m_nCount)
                                 .arg(gift.m_bContinue ? 1 : 0)
                                 .arg(gift.m_strAnchorNickName));
    {
        QMutexLocker locker(&m_giftMutex);
        m_recvGiftList.append(gift);
    }
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    hub->UpDateUI_ReceiveGift();
    // A combo, or a count that has a combo background: one banner.
    if (gift.m_bContinue || GetstarBg(gift.m_nGiftId, gift.m_nCount) != 0) {
        Giftcontinue(res.uid, gift.m_nGiftId, gift.m_nCount, res.continue_count);
        hub->UpDateUI_ReceiveGiftFlash();
    }
}

void ShowDataManager::RecvMsg_NotifySetGift(SetGiftNotify_s res, int err_no, const char* err_msg)
{
    if (err_no != 0) {
        return;
    }
    const int length = res.json ? static_cast<int>(strnlen(res.json, res.json_length)) : 0;
    KORA_TOPIC_LOG(QStringLiteral("NotifySetGiftmodify.txt"),
                   QStringLiteral("变更后礼物json为：%1==================")
                       .arg(QString::fromUtf8(res.json, length)));
    // Read exactly like an answer to the catalogue request, through its
    // handler; the record below carries its own copy of the text.
    GetGiftResponse_s catalogue{};
    catalogue.json = res.json;
    catalogue.json_length = static_cast<quint32>(length);
    handleCallbackNow(showcallback::makeCallbackData<36>(catalogue, err_no, err_msg));
}
