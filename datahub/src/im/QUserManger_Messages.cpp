// Private messages (between friends, and inside a live room), the sent-message
// answer and the message history: the count queries that follow the friend
// list, the history requests that follow the counts, and the history copies.

#include "DataIntActGlobalSignal.h"
#include "QImDataGlobalSingle.h"
#include "QUserManger.h"
#include "im/ImBlockReading.h"
#include "im/ImRequestSupport.h"
#include "im/ImRoomShare.h"
#include "im/ImSharedBlock.h"
#include "managers/BoundedCopy.h"

#include <QMutexLocker>

#include <cstddef>
#include <cstring>
#include <vector>

using detail::ImKey;
using detail::readBlock;
using detail::readElement;

namespace {

// Message types of a private message.
constexpr quint32 kFriendMessage = 0;
constexpr quint32 kRoomPrivateMessage = 100;

// The history window asked for after login: the last two hours.
constexpr quint32 kHistoryWindowSeconds = 7200;

// A received message with its text copied up to its NUL.
template <typename Message> Message copyMessage(const Message& in)
{
    Message out = in;
    detail::copyBounded(out.message, in.message, sizeof(in.message));
    return out;
}

// One allocation for the head and `count` messages (room for one at least,
// as the record declares), filled from the received block.
template <typename Response, typename Message>
void copyHistory(detail::SharedBlock& block, const char* pData, std::size_t messagesOffset,
                 quint32 count)
{
    std::memcpy(block.data(), pData, messagesOffset);
    for (quint32 i = 0; i < count; ++i) {
        const Message message = copyMessage(readElement<Message>(pData, messagesOffset, i));
        std::memcpy(block.data() + messagesOffset + i * sizeof(Message), &message, sizeof(message));
    }
}

template <typename Response, typename Message>
std::size_t historySize(std::size_t messagesOffset, quint32 count)
{
    const std::size_t needed = messagesOffset + std::size_t{count} * sizeof(Message);
    return needed > sizeof(Response) ? needed : sizeof(Response);
}

} // namespace

// ---- Private messages ------------------------------------------------------------

void QUserManger::RecvMsg_RecvSendMessageResponse(const char* pData, int seq)
{
    if (detail::isCurrentAnswer(ImKey::SendMessage, seq)) {
        QImDataGlobalSingle::instance()->RecvMsg_RecvSendMessageResponse(pData, seq);
    }
}

void QUserManger::RecvMsg_RecvMessage(const char* pData)
{
    if (!pData) {
        return;
    }
    const auto message = copyMessage(readBlock<RecvMsgRequest_t>(pData));
    if (message.message_type == kFriendMessage) {
        QImDataGlobalSingle::instance()->RecvMsg_RecvMessage(message);
    } else if (message.message_type == kRoomPrivateMessage) {
        receiveRoomPrivateMessage(static_cast<qint64>(message.from_user_id),
                                  detail::blockText(message.message));
    }
}

void QUserManger::receiveRoomPrivateMessage(qint64 senderId, const QString& text)
{
    if (detail::roomTakePrivateMessage(senderId, text)) {
        DataIntActGlobalSignal::instance()->UpDataUI_RecvPrivateChatMsg(
            senderId, detail::roomOwnUserId(), text);
        return;
    }
    // An unknown partner: the text waits for the partner's address.
    GetUserOnlineStateRequest_t request{};
    request.user_count = 1;
    request.user_id[0] = static_cast<quint64>(senderId);
    Send_GetUserOnlineStateRequest(&request, 2);
}

void QUserManger::receiveRoomPartner(const GetUserOnlineStateResponse_t& head, const char* pData,
                                     qint64 asked)
{
    if (head.user_count < 1) {
        // The server knows no such user: his address will not come.
        if (asked != 0) {
            roomPartnerFailed(asked);
        }
        return;
    }
    const auto entry =
        readElement<UserOnlineState_t>(pData, offsetof(GetUserOnlineStateResponse_t, user_info), 0);
    PRICHATUSER_INFO partner;
    partner.m_nUserID = static_cast<qint64>(entry.user_id);
    partner.m_strMtsAddress = detail::blockText(entry.mts_ip);
    partner.m_nMtsPort = static_cast<int>(entry.mts_port);

    // Waiting texts are shown once each, in order, and only as their own
    // sender's.
    const QStringList pending = detail::roomStorePartner(partner);
    DataIntActGlobalSignal* const room = DataIntActGlobalSignal::instance();
    room->UpdateUI_GetUserOnlineStateResponse();
    const qint64 ownId = detail::roomOwnUserId();
    for (const QString& text : pending) {
        room->UpDataUI_RecvPrivateChatMsg(partner.m_nUserID, ownId, text);
    }
    // An answer about another user leaves the one asked for without an
    // address.
    if (asked != 0 && asked != partner.m_nUserID) {
        roomPartnerFailed(asked);
    }
}

void QUserManger::roomPartnerFailed(qint64 partnerId)
{
    const QStringList pending = detail::roomTakePendingMessages(partnerId);
    DataIntActGlobalSignal* const room = DataIntActGlobalSignal::instance();
    room->UpdateUI_GetUserOnlineStateFailed(partnerId);
    // What the partner wrote has arrived; only a reply cannot go.
    const qint64 ownId = detail::roomOwnUserId();
    for (const QString& text : pending) {
        room->UpDataUI_RecvPrivateChatMsg(partnerId, ownId, text);
    }
}

// ---- History -------------------------------------------------------------------------

void QUserManger::requestHistoryCounts()
{
    QList<QList<qint64>> branches;
    {
        QMutexLocker locker(&m_dataMutex);
        for (const CROWD_INFO& branch : m_crowInfoMap) {
            // A branch without friends has nothing to ask for; the branches
            // after it still do.
            if (!branch.m_mapFriend.isEmpty()) {
                branches.append(branch.m_mapFriend.keys());
            }
        }
    }
    const quint64 ownId = static_cast<quint64>(ownUserId());
    const quint32 now = detail::nowSeconds();
    const std::size_t idsOffset = offsetof(HistoryMessageCountRequest_t, from_user_ids);
    for (const QList<qint64>& friendIds : branches) {
        std::vector<char> block = detail::listRecord<HistoryMessageCountRequest_t>(
            idsOffset, static_cast<std::size_t>(friendIds.size()), sizeof(quint64));
        HistoryMessageCountRequest_t head{};
        head.to_user_id = ownId;
        head.begin_time = now - kHistoryWindowSeconds;
        head.time_length = kHistoryWindowSeconds;
        head.count = static_cast<quint32>(friendIds.size());
        std::memcpy(block.data(), &head, idsOffset);
        for (int i = 0; i < friendIds.size(); ++i) {
            const quint64 id = static_cast<quint64>(friendIds.at(i));
            std::memcpy(block.data() + idsOffset + sizeof(quint64) * static_cast<std::size_t>(i),
                        &id, sizeof(id));
        }
        SendMsg_GetHistoryMessageCountRequest(
            reinterpret_cast<HistoryMessageCountRequest_t*>(block.data()));
    }
}

void QUserManger::RecvMsg_GetHistoryMessageCountResponse(const char* pData, int /*seq*/)
{
    if (!pData) {
        return;
    }
    const auto head = detail::readHead<GetHistoryMessageCountResponse_t>(
        pData, offsetof(GetHistoryMessageCountResponse_t, message_count_infos));
    const quint64 ownId = static_cast<quint64>(ownUserId());
    const std::size_t offset = offsetof(GetHistoryMessageCountResponse_t, message_count_infos);
    for (quint32 i = 0; i < head.user_count; ++i) {
        const auto entry = readElement<HistoryCountItem_t>(pData, offset, i);
        if (entry.count == 0) {
            // Nothing unread; a query for no count would bring back every
            // stored line of the conversation.
            continue;
        }
        HistoryMessageRequest_t request{};
        request.from_user_id = entry.from_user_id;
        request.to_user_id = ownId;
        request.begin_time = head.begin_time;
        request.time_length = head.time_length;
        request.message_count = entry.count;
        Send_GetHistoryMessageRequest(request);
    }
}

void QUserManger::RecvMsg_GetHistoryMessageResponse(const char* pData, int seq)
{
    if (!pData || !takePendingHistory(static_cast<int>(ImKey::GetHistoryMessage), seq)) {
        return;
    }
    const std::optional<HistoryMessageRequest_t> asked = takeHistoryRequest(seq);
    const auto head = detail::readHead<HistoryMessageResponse_t>(
        pData, offsetof(HistoryMessageResponse_t, messages));
    const std::size_t offset = offsetof(HistoryMessageResponse_t, messages);
    detail::SharedBlock block(
        historySize<HistoryMessageResponse_t, RecvMsgRequest_t>(offset, head.count));
    copyHistory<HistoryMessageResponse_t, RecvMsgRequest_t>(block, pData, offset, head.count);
    QImDataGlobalSingle::instance()->RecvMsg_GetHistoryMessageResponse(
        block.as<HistoryMessageResponse_t>());
    // An answer carries what fits in a frame: `count` of the `total_count`
    // messages its query found, the oldest from `index` on. The rest are the
    // newest, which the same query asking for that many brings. Each request
    // for the rest asks for fewer than the one before, and an answer that
    // carries nothing is not followed, so this ends whatever a peer answers.
    const quint64 carried = quint64{head.index} + head.count;
    if (!asked || head.count == 0 || head.total_count <= carried) {
        return;
    }
    const quint64 rest = head.total_count - carried;
    if (asked->message_count == 0 || rest < asked->message_count) {
        HistoryMessageRequest_t next = *asked;
        next.message_count = static_cast<quint32>(rest);
        Send_GetHistoryMessageRequest(next);
    }
}

void QUserManger::RecvMsg_GetHistoryGroupMessageResponse(const char* pData, int seq)
{
    if (!pData || !takePendingHistory(static_cast<int>(ImKey::GetHistoryGroupMessage), seq)) {
        return;
    }
    const auto head = detail::readHead<HistoryGroupMessageResponse_t>(
        pData, offsetof(HistoryGroupMessageResponse_t, messages));
    const std::size_t offset = offsetof(HistoryGroupMessageResponse_t, messages);
    detail::SharedBlock block(
        historySize<HistoryGroupMessageResponse_t, RecvGroupMsgRequest_t>(offset, head.count));
    copyHistory<HistoryGroupMessageResponse_t, RecvGroupMsgRequest_t>(block, pData, offset,
                                                                      head.count);
    QImDataGlobalSingle::instance()->RecvMsg_GetHistoryGroupMessageResponse(
        block.as<HistoryGroupMessageResponse_t>());
}
