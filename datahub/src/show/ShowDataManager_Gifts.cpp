// Gifts and the account balance: sending a gift, the gift catalogue and the
// balance requests, their answers, the room's purchase notices and changes of
// the catalogue.
//
// The gift bar clears m_bBalanceUpdated when it sends a gift and
// m_bBalanceQueried when it asks for the balance, and waits for the answers
// to set them again. An answer that never comes would block the gift bar for
// good, so each request also arms a time-out that gives the flags back.

#include "ShowDataManager.h"

#include "DataIntActGlobalSignal.h"
#include "DataManager.h"
#include "managers/TopicLog.h"
#include "show/room1/RoomRequests.h"

#include <QMutexLocker>
#include <QTimer>

namespace {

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
    room1::detail::sendRoomRequest(kKeyGetGift, QStringLiteral("获取礼物区请求失败"),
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
