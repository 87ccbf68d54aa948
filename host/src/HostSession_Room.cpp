// Entering and leaving the room, the room's first requests, the audience
// and the received gifts.

#include "DataIntActGlobalSignal.h"
#include "HostSession.h"
#include "QGroupManger.h"
#include "ShowDataManager.h"

#include <QMutexLocker>

#include <algorithm>

namespace host {

namespace {

// The group that reaches every room (all 64 bits set).
constexpr quint64 kAllRoomsGroup = ~quint64{0};

void registerInterest(quint64 userId, quint64 groupNumber)
{
    RegisterInterestGroupIdRequest_t request{};
    request.user_id = userId;
    request.count = 1;
    request.entries[0].number = groupNumber;
    request.entries[0].type = kRoomGroupType;
    QGroupManger::instance()->Send_RegisterInterestGroupIdRequest(&request);
}

} // namespace

void HostSession::enterRoom(quint64 roomId)
{
    ShowDataManager* room = ShowDataManager::instance();
    if (room->currentChannelId() != 0) {
        // A room of an earlier login: its state is gone with the connection.
        room->ResetShowDate();
    }
    room->GetCurUserInfoFromIM();
    room->setCurrentChannelId(roomId);
    m_wantedRoom = roomId;
    // Partners' addresses are learnt again in the new room (or login).
    m_partners.clear();
    m_pendingPrivate.clear();
    m_phase = Phase::Entering;
    m_lastUsersLine.clear();
    m_lastAnchorLine.clear();
    m_lastQueueLine.clear();
    print(QStringLiteral("host entering room=%1").arg(roomId));
    // The chain stops without a word on an error answer (an unknown room):
    // the wait is bounded here.
    m_enterTimer.start();
    DataIntActGlobalSignal::instance()->GetChannelBlackListRequest();
}

void HostSession::onEntered()
{
    if (m_phase != Phase::Entering) {
        return;
    }
    const quint64 roomId = ShowDataManager::instance()->currentChannelId();
    if (roomId == 0 || roomId != m_wantedRoom) {
        return;
    }
    m_phase = Phase::InRoom;
    m_enterTimer.stop();
    print(QStringLiteral("host entered room=%1 user=%2").arg(roomId).arg(m_userId));
    sendFirstRoomRequests(roomId);
}

void HostSession::sendFirstRoomRequests(quint64 roomId)
{
    // The room's public chat and notices, and the notices of every room.
    registerInterest(m_userId, roomId);
    registerInterest(m_userId, kAllRoomsGroup);

    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    hub->GetChannelInfoRequest(static_cast<int>(roomId));
    hub->GetChannelWriteLimit();
    hub->GetQueryAccountBalanceRequest();
    hub->GetChannelManagerRequest();
    emit hub->SendMsg_GetGiftRequest();
    hub->GetAmusementTaskRequest();
    hub->GetVipUsersRequest();
    hub->GetExpendTopUserRequest();
    hub->GetCarConfigRequest();
    hub->GetChannelNoticeRequest();
    hub->GetMicStateInfoRequest();
    // What the audience list asks for when it opens.
    hub->GetOnlineUserInfoRequest();
    if (m_webConfigured) {
        hub->GetChnInfo(static_cast<qlonglong>(roomId));
    }
}

void HostSession::onEnterRefused(const QString& reason)
{
    if (m_phase != Phase::Entering) {
        return;
    }
    m_enterTimer.stop();
    print(QStringLiteral("host enter-refused room=%1 reason=%2").arg(m_wantedRoom).arg(reason));
    m_wantedRoom = 0;
    m_phase = Phase::Online;
    // Later answers of the chain name a channel that is no longer current.
    ShowDataManager::instance()->ResetShowDate();
}

void HostSession::onEnterTimeout()
{
    onEnterRefused(QStringLiteral("no-answer"));
}

void HostSession::onLeft()
{
    m_enterTimer.stop();
    const quint64 roomId = ShowDataManager::instance()->currentChannelId();
    ShowDataManager::instance()->ResetShowDate();
    m_partners.clear();
    m_pendingPrivate.clear();
    m_lastUsersLine.clear();
    m_lastAnchorLine.clear();
    m_lastQueueLine.clear();
    if (m_phase == Phase::InRoom || m_phase == Phase::Entering) {
        m_phase = Phase::Online;
    }
    print(QStringLiteral("host left room=%1").arg(roomId));
}

void HostSession::printUsersIfChanged()
{
    if (m_phase != Phase::InRoom) {
        return;
    }
    ShowDataManager* room = ShowDataManager::instance();
    QList<qint64> ids;
    for (const SHOW_USER_INFO& user : room->GetOnLineUserList()) {
        ids.append(user.m_nUserID);
    }
    std::sort(ids.begin(), ids.end());
    QStringList texts;
    for (qint64 id : ids) {
        texts.append(QString::number(id));
    }
    const QString line = QStringLiteral("host users room=%1 count=%2 ids=%3")
                             .arg(room->currentChannelId())
                             .arg(ids.size())
                             .arg(texts.join(QLatin1Char(',')));
    if (line == m_lastUsersLine) {
        return;
    }
    m_lastUsersLine = line;
    print(line);
}

void HostSession::printAnchorIfChanged()
{
    if (m_phase != Phase::InRoom) {
        return;
    }
    const ANCHOR_INFO anchor = ShowDataManager::instance()->currentAnchorInfo();
    const QString line = QStringLiteral("host anchor room=%1 id=%2 nick=%3")
                             .arg(ShowDataManager::instance()->currentChannelId())
                             .arg(anchor.m_Anchor_id)
                             .arg(quoted(anchor.m_strAnchorText));
    if (line == m_lastAnchorLine) {
        return;
    }
    m_lastAnchorLine = line;
    print(line);
}

void HostSession::printQueueIfChanged()
{
    if (m_phase != Phase::InRoom) {
        return;
    }
    ShowDataManager* room = ShowDataManager::instance();
    QStringList ids;
    for (const MicUserCell& cell : room->GetMicUserList().m_listMicUser) {
        ids.append(QString::number(cell.m_nUserID));
    }
    const QString line = QStringLiteral("host queue room=%1 ids=%2")
                             .arg(room->currentChannelId())
                             .arg(ids.join(QLatin1Char(',')));
    if (line == m_lastQueueLine) {
        return;
    }
    m_lastQueueLine = line;
    print(line);
}

void HostSession::printQueueAction(const void* record)
{
    const auto* action = static_cast<const MicControlMenu*>(record);
    if (!action) {
        return;
    }
    const QString line = QStringLiteral("host queue-action by=%1 user=%2 action=%3")
                             .arg(action->operator_id)
                             .arg(action->to_uid)
                             .arg(action->action);
    // Printed on the session's thread, after what the hub announced before.
    QMetaObject::invokeMethod(
        this, [this, line] { print(line); }, Qt::QueuedConnection);
}

void HostSession::takeReceivedGifts()
{
    // Runs on the room callback worker, during the emission: the manager is
    // the published one or none (released), never built or waited for here.
    ShowDataManager* const room = ShowDataManager::instance();
    if (!room) {
        return;
    }
    QList<RECV_GIFT_INFO> gifts;
    {
        QMutexLocker locker(&room->m_giftMutex);
        gifts.swap(room->m_recvGiftList);
    }
    for (const RECV_GIFT_INFO& gift : gifts) {
        print(QStringLiteral("host gift-received from=%1 anchor=%2 gift=%3 count=%4")
                  .arg(gift.m_nSendUserID)
                  .arg(gift.m_nAnchorID)
                  .arg(gift.m_nGiftId)
                  .arg(gift.m_nCount));
    }
}

void HostSession::takeGiftCombos()
{
    // Runs on the room callback worker, during the emission: the manager is
    // the published one or none (released), never built or waited for here.
    ShowDataManager* const room = ShowDataManager::instance();
    if (!room) {
        return;
    }
    QList<RECV_GIFT_INFO_CONTINUE> combos;
    {
        QMutexLocker locker(&room->m_giftMutex);
        combos.swap(room->m_giftContinueList);
    }
    for (const RECV_GIFT_INFO_CONTINUE& combo : combos) {
        print(QStringLiteral("host gift-combo from=%1 gift=%2 count=%3 step=%4")
                  .arg(combo.m_nSendUserID)
                  .arg(combo.m_nGiftId)
                  .arg(combo.m_nCount)
                  .arg(combo.m_nContinueState));
    }
}

void HostSession::copyChatPartners()
{
    // Runs on the network thread that has just stored the partner; the copy
    // goes to the GUI thread.
    ShowDataManager* const room = ShowDataManager::instance();
    if (!room) {
        return;
    }
    const QMap<qint64, PRICHATUSER_INFO> partners = room->privateChatPartners();
    QMetaObject::invokeMethod(
        this, [this, partners] { onChatPartnersCopied(partners); }, Qt::QueuedConnection);
}

void HostSession::onChatPartnersCopied(const QMap<qint64, PRICHATUSER_INFO>& partners)
{
    for (auto it = partners.begin(); it != partners.end(); ++it) {
        m_partners.insert(it.key(), it.value());
        flushPrivate(static_cast<quint64>(it.key()));
    }
}

void HostSession::onPartnerUnreachable(qlonglong userId)
{
    const QStringList lines = m_pendingPrivate.take(static_cast<quint64>(userId));
    if (!lines.isEmpty()) {
        commandError(QStringLiteral("pm"),
                     QStringLiteral("partner %1 not found, %2 line(s) not sent")
                         .arg(userId)
                         .arg(lines.size()));
    }
}

} // namespace host
