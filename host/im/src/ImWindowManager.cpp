#include "ImWindowManager.h"

#include "DialogPlacement.h"
#include "ImChatWindow.h"
#include "ImFriendRequests.h"
#include "ImFriendsWindow.h"
#include "ImMessageText.h"
#include "ImReadMarks.h"
#include "QGroupManger.h"
#include "QImDataGlobalSingle.h"
#include "QUserManger.h"
#include "WindowActivation.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

// The friend messages copied on the network thread, waiting for the GUI
// thread. Shared with the hub connection, so that an emission still running
// while the manager goes away touches only this object.
class ImWindowManager::Inbox
{
public:
    void push(const RecvMsgRequest_t& message)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.push_back(message);
    }
    std::deque<RecvMsgRequest_t> take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::deque<RecvMsgRequest_t> taken;
        taken.swap(m_messages);
        return taken;
    }

    // Set and cleared on the GUI thread only.
    std::function<void(const RecvMsgRequest_t&)> deliver;

private:
    std::mutex m_mutex;
    std::deque<RecvMsgRequest_t> m_messages;
};

ImWindowManager::ImWindowManager(QObject* parent)
    : QObject(parent),
      m_friends(std::make_unique<ImFriendsWindow>()),
      m_friendRequests(std::make_unique<ImFriendRequests>([this] { requestFriendProfiles(); })),
      m_readMarks(std::make_unique<ImReadMarks>()),
      m_inbox(std::make_shared<Inbox>())
{
    const USER_INFO own = QUserManger::instance()->signedInProfile();
    m_ownId = QUserManger::instance()->ownUserId();
    m_ownNickname = own.m_strNickName;
    m_friends->setOwnName(m_ownNickname, m_ownId);
    connect(m_friends.get(), &ImFriendsWindow::openPrivateChat, this,
            &ImWindowManager::openPrivateChat);
    connect(m_friends.get(), &ImFriendsWindow::openGroupChat, this,
            &ImWindowManager::openGroupChat);
    m_inbox->deliver = [this](const RecvMsgRequest_t& message) { receivePrivate(message, true); };
    m_groupAnswerTimer = new QTimer(this);
    m_groupAnswerTimer->setSingleShot(true);
    m_groupAnswerTimer->setInterval(kGroupAnswerWaitMs);
    connect(m_groupAnswerTimer, &QTimer::timeout, this, &ImWindowManager::groupAnswersOverdue);
    connect(QGroupManger::instance(), &QGroupManger::GroupLineAnswered, this,
            &ImWindowManager::onGroupLineAnswered);
    connectHub();
    refreshFriends();
    refreshGroups();
    requestLists();
}

ImWindowManager::~ImWindowManager()
{
    QObject::disconnect(m_messageConnection);
    m_inbox->deliver = nullptr;
}

void ImWindowManager::connectHub()
{
    QImDataGlobalSingle* hub = QImDataGlobalSingle::instance();
    connect(hub, &QImDataGlobalSingle::Signal_GetBranchListResponse, this,
            &ImWindowManager::requestFriendProfiles);
    connect(hub, &QImDataGlobalSingle::Signal_GetFriendBaseInfoListResponse, this,
            &ImWindowManager::refreshFriends);
    connect(hub, &QImDataGlobalSingle::Signal_DeleteFrientNotify, this,
            &ImWindowManager::refreshFriends);
    connect(hub, &QImDataGlobalSingle::Signal_GetUserOnlineStateResponse, this,
            &ImWindowManager::onOnlineState);
    connect(hub, &QImDataGlobalSingle::Signal_FriendStateNotify, this,
            &ImWindowManager::onOnlineState);
    connect(hub, &QImDataGlobalSingle::Signal_GetGroupListResponse, this,
            &ImWindowManager::onGroupList);
    connect(hub, &QImDataGlobalSingle::Signal_GetUserInfoResponse, this,
            &ImWindowManager::onUserInfo);
    connect(hub, &QImDataGlobalSingle::Signal_GetGroupInfoReqsponse, this,
            &ImWindowManager::refreshGroups);
    connect(hub, &QImDataGlobalSingle::Signal_GetGroupUserBaseInfoResponse, this,
            &ImWindowManager::onGroupMembers);
    connect(hub, &QImDataGlobalSingle::Signal_RecvGroupMsg, this,
            [this](RecvGroupMsgRequest_t message) { receiveGroup(message, true); });
    // The history copies come from the network thread as raw pointers. Only
    // an explicitly queued connection carries them through the meta-type that
    // keeps the copy alive until the slot has returned; a default connection
    // queues any pointer as a bare void*, and the copy would be gone (freed
    // by the data library right after the emission) before it is read here.
    connect(hub, &QImDataGlobalSingle::Signal_GetHistoryMessageResponse, this,
            &ImWindowManager::onPrivateHistory, Qt::QueuedConnection);
    connect(hub, &QImDataGlobalSingle::Signal_GetHistoryGroupMessageResponse, this,
            &ImWindowManager::onGroupHistory, Qt::QueuedConnection);
    // The hub keeps only the last friend message: it is copied during the
    // emission and handed to the GUI thread.
    const std::shared_ptr<Inbox> inbox = m_inbox;
    m_messageConnection = connect(
        hub, &QImDataGlobalSingle::Signal_RecvMessage, QCoreApplication::instance(),
        [inbox, hub] {
            inbox->push(hub->lastRecvMsg());
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [inbox] {
                    for (const RecvMsgRequest_t& message : inbox->take()) {
                        if (inbox->deliver) {
                            inbox->deliver(message);
                        }
                    }
                },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

void ImWindowManager::requestLists()
{
    if (m_ownId == 0) {
        return;
    }
    GetBranchListRequest_t branches{};
    branches.user_id = static_cast<quint64>(m_ownId);
    QUserManger::instance()->Send_GetBranchListRequest(branches);
    GetGroupListRequest_t groups{};
    groups.user_id = static_cast<quint64>(m_ownId);
    QGroupManger::instance()->Send_GetGroupListRequest(groups);
    // A list the data library holds already (an earlier session of this
    // process) is not announced again: ask for the profiles at once.
    if (QUserManger::instance()->branchListNotified()) {
        requestFriendProfiles();
    }
}

void ImWindowManager::requestFriendProfiles()
{
    QList<quint64> ids;
    const QMap<qint64, CROWD_INFO> branches = QUserManger::instance()->friendBranches();
    for (const CROWD_INFO& branch : branches) {
        for (auto it = branch.m_mapFriend.keyBegin(); it != branch.m_mapFriend.keyEnd(); ++it) {
            if (!ids.contains(static_cast<quint64>(*it))) {
                ids.append(static_cast<quint64>(*it));
            }
        }
    }
    refreshFriends();
    if (ids.isEmpty()) {
        return;
    }
    // The owner id, the count, then the ids end to end.
    const std::size_t idsOffset = offsetof(GetFriendBaseInfoListRequest_t, friend_id);
    std::vector<char> block(std::max(sizeof(GetFriendBaseInfoListRequest_t),
                                     idsOffset + sizeof(quint64) * static_cast<std::size_t>(ids.size())));
    const quint64 owner = static_cast<quint64>(m_ownId);
    const quint32 count = static_cast<quint32>(ids.size());
    std::memcpy(block.data() + offsetof(GetFriendBaseInfoListRequest_t, user_id), &owner,
                sizeof(owner));
    std::memcpy(block.data() + offsetof(GetFriendBaseInfoListRequest_t, friend_count), &count,
                sizeof(count));
    for (int i = 0; i < ids.size(); ++i) {
        const quint64 id = ids.at(i);
        std::memcpy(block.data() + idsOffset + sizeof(quint64) * static_cast<std::size_t>(i), &id,
                    sizeof(id));
    }
    QUserManger::instance()->Send_GetFriendBaseInfoListRequest(
        reinterpret_cast<GetFriendBaseInfoListRequest_t*>(block.data()));
}

void ImWindowManager::refreshFriends()
{
    m_friends->setFriends(QUserManger::instance()->friendBranches());
    for (auto& [id, chat] : m_privateChats) {
        if (chat.window) {
            chat.window->setPeer(peerName(id, false), isPeerOnline(id));
        }
    }
}

void ImWindowManager::onGroupList()
{
    const QMap<qint64, GROUP_INFO> groups = QGroupManger::instance()->groups();
    for (auto it = groups.keyBegin(); it != groups.keyEnd(); ++it) {
        if (m_groupInfoAsked.contains(*it)) {
            continue;
        }
        m_groupInfoAsked.insert(*it);
        GetGroupInfoRequest_t request{};
        request.user_id = static_cast<quint64>(m_ownId);
        request.group_id = static_cast<quint64>(*it);
        QGroupManger::instance()->Send_GetGroupInfoRequest(request);
    }
    refreshGroups();
}

void ImWindowManager::refreshGroups()
{
    m_friends->setGroups(QGroupManger::instance()->groups());
    for (auto& [id, chat] : m_groupChats) {
        if (chat.window) {
            chat.window->setPeer(peerName(id, true), true);
        }
    }
}

void ImWindowManager::onUserInfo()
{
    for (const GetUserInfoResponse_t& answer : QUserManger::instance()->userInfoAnswers()) {
        const qint64 userId = static_cast<qint64>(answer.friend_id);
        const auto found = m_privateChats.find(userId);
        if (found == m_privateChats.end()) {
            continue;
        }
        // A partner who is no friend is named by his user information.
        const QString nickname = QString::fromUtf8(
            answer.nick_name, static_cast<int>(qstrnlen(answer.nick_name, sizeof(answer.nick_name))));
        const bool named = !nickname.isEmpty() && !QUserManger::instance()->isFriend(userId) &&
                           m_partnerNames.value(userId) != nickname;
        if (named) {
            m_partnerNames.insert(userId, nickname);
        }
        ImChatWindow* window = found->second.window.get();
        if (!window) {
            continue;
        }
        window->setPeerNumber(answer.lumo_number);
        window->setPeer(peerName(userId, false), isPeerOnline(userId));
        if (named) {
            // His lines shown so far bear his number: shown again by name.
            redraw(userId, false, found->second);
        }
    }
}

void ImWindowManager::onGroupMembers()
{
    for (auto& [id, chat] : m_groupChats) {
        if (!chat.messages.isEmpty()) {
            redraw(id, true, chat);
        }
    }
}

void ImWindowManager::redraw(qint64 peerId, bool group, Conversation& chat)
{
    ImChatWindow* window = chat.window.get();
    if (!window) {
        return;
    }
    window->clearMessages();
    for (const Message& message : qAsConst(chat.messages)) {
        window->appendMessage(message.text, senderName(message.sender, group ? peerId : 0),
                              message.when, message.sender == m_ownId, false);
    }
}

void ImWindowManager::onOnlineState(qint64 userId, int state)
{
    m_friends->setOnlineState(userId, state);
    if (!QUserManger::instance()->isFriend(userId)) {
        m_partnerStates.insert(userId, state);
    }
    const auto found = m_privateChats.find(userId);
    if (found != m_privateChats.end() && found->second.window) {
        found->second.window->setPeer(peerName(userId, false), ImFriendsWindow::isOnline(state));
    }
}

void ImWindowManager::setMainWindow(QWidget* window)
{
    m_mainWindow = window;
    m_friendRequests->setMainWindow(window);
}

void ImWindowManager::showFriends()
{
    // The first time over the main window, on its screen: left to itself it
    // opened where no window manager placed it, the screen's corner, over
    // the room's own buttons. Later where the user last had it.
    if (!m_friends->testAttribute(Qt::WA_Moved)) {
        DialogPlacement::centreOver(m_friends.get(), m_mainWindow.data());
    }
    WindowActivation::bringToFront(m_friends.get());
}

QString ImWindowManager::peerName(qint64 peerId, bool group) const
{
    if (group) {
        return QGroupManger::instance()->GetChatGroupName(peerId);
    }
    const QString name = QUserManger::instance()->GetChatUserName(peerId);
    return name.isEmpty() ? m_partnerNames.value(peerId) : name;
}

QString ImWindowManager::senderName(qint64 senderId, qint64 groupId) const
{
    if (senderId == m_ownId) {
        return m_ownNickname.isEmpty() ? QString::number(senderId) : m_ownNickname;
    }
    if (groupId != 0) {
        const QMap<qint64, GROUP_INFO> groups = QGroupManger::instance()->groups();
        const QString member =
            groups.value(groupId).m_mapMember.value(senderId).m_strNickName;
        if (!member.isEmpty()) {
            return member;
        }
    }
    const QString name = peerName(senderId, false);
    return name.isEmpty() ? QString::number(senderId) : name;
}

bool ImWindowManager::isPeerOnline(qint64 userId) const
{
    if (QUserManger::instance()->isFriend(userId)) {
        return isFriendOnline(userId);
    }
    const auto found = m_partnerStates.constFind(userId);
    return found != m_partnerStates.constEnd() && ImFriendsWindow::isOnline(*found);
}

bool ImWindowManager::isFriendOnline(qint64 userId) const
{
    const QMap<qint64, CROWD_INFO> branches = QUserManger::instance()->friendBranches();
    for (const CROWD_INFO& branch : branches) {
        const auto found = branch.m_mapFriend.constFind(userId);
        if (found != branch.m_mapFriend.constEnd()) {
            return ImFriendsWindow::isOnline(found->m_nOnlineState);
        }
    }
    return false;
}
