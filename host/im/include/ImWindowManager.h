#pragma once

#include "LumoImExport.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <map>
#include <memory>

class ImChatWindow;
class ImFriendRequests;
class ImFriendsWindow;
class ImReadMarks;
class QTimer;
class QWidget;
struct HistoryGroupMessageResponse_t;
struct HistoryMessageResponse_t;
struct RecvGroupMsgRequest_t;
struct RecvMsgRequest_t;

// The instant-messaging windows of the desktop program: the friends and
// groups window, one private chat window per friend and one group chat
// window per group. The program creates the manager once the user has
// logged in and destroys it at logout; the windows go with it.
//
// The manager asks the data library for the friend and group lists, keeps
// the windows up to date from the friend, group and message signals of the
// instant-messaging hub (QImDataGlobalSingle), sends what is typed in a chat
// window (QUserManger, QGroupManger), and brings every received message to
// its conversation: the window is opened when there is none, and flashed when
// it is not the active one; the friends window marks unread conversations.
// The history the data library fetches after login is shown in the same way.
// A friend added through the add-friend exchange (ImFriendRequests) joins
// the list, and the friends' profiles are asked for again. A partner who is
// no friend is named by his user information and shown online or offline by
// the state asked for him when his window opens.
//
// Lives on the GUI thread. The hub's signals arrive queued, except the
// friend message, whose text is only readable during its emission: it is
// copied there (on the network thread) and handed over queued.
class LUMOIM_EXPORT ImWindowManager : public QObject
{
    Q_OBJECT

public:
    explicit ImWindowManager(QObject* parent = nullptr);
    // How long a sent group line waits for the service's answer before it
    // is reported as not sent.
    static constexpr int kGroupAnswerWaitMs = 10000;
    ~ImWindowManager() override;

    // Shows the friends and groups window and brings it to the front.
    void showFriends();
    // Opens (or brings to the front) the conversation with a friend or in a
    // group.
    void openPrivateChat(qint64 userId);
    void openGroupChat(qint64 groupId);
    // The program's main window: the add-friend prompts are placed over it,
    // and the friends window opens over it the first time.
    void setMainWindow(QWidget* window);
    // The add-friend exchange (its answers, prompts and notices).
    ImFriendRequests* friendRequests() const { return m_friendRequests.get(); }

signals:
    // A message was added to a conversation (a friend's id or a group's id):
    // its sender and the body as plain text.
    void messageShown(qint64 peerId, bool group, qint64 senderId, const QString& body);

private:
    struct Message
    {
        qint64 sender = 0;
        QString text; // header and body, as received
        QDateTime when;
    };
    struct Conversation
    {
        std::unique_ptr<ImChatWindow> window;
        QList<Message> messages; // shown, or to be shown when the window opens
        QSet<QString> seen;      // sender, time and text of each, against repeats
        int unread = 0;
        bool historyAsked = false; // the conversation's recent lines, both sides
    };
    class Inbox;

    void connectHub();
    void requestLists();
    void requestFriendProfiles();
    void refreshFriends();
    void refreshGroups();
    void onGroupList();
    void onOnlineState(qint64 userId, int state);

    ImChatWindow* openConversation(qint64 peerId, bool group, bool activate);
    Conversation& conversation(qint64 peerId, bool group);
    void receive(qint64 peerId, bool group, const Message& message, bool live);
    void receivePrivate(const RecvMsgRequest_t& message, bool live);
    void receiveGroup(const RecvGroupMsgRequest_t& message, bool live);
    void onPrivateHistory(HistoryMessageResponse_t* history);
    // Asks the service for the latest lines of a conversation with a friend,
    // his and the user's own, once per session.
    void requestConversationHistory(qint64 userId);
    // Whether a fetched line is one the conversation shows already (its own
    // lines carry this client's clock, the service's copy the service's).
    static bool alreadyShown(const Conversation& chat, const Message& message);
    void onGroupHistory(HistoryGroupMessageResponse_t* history);
    void sendPrivate(qint64 userId, const QString& text);
    void sendGroup(qint64 groupId, const QString& text);
    // The service's answer to the group line its send numbered `seq`.
    void onGroupLineAnswered(int seq, int result);
    void groupAnswersOverdue();
    void markRead(qint64 peerId, bool group);
    // A group's lines up to the newest shown have been read, across log-ins.
    void markGroupRead(qint64 groupId, const Conversation& chat);
    void onUserInfo();
    // A group's members have been named: lines shown by a member's number
    // are shown again by name.
    void onGroupMembers();
    // Shows a conversation's kept lines again, with the senders' names of now.
    void redraw(qint64 peerId, bool group, Conversation& chat);

    QString peerName(qint64 peerId, bool group) const;
    QString senderName(qint64 senderId, qint64 groupId) const;
    bool isFriendOnline(qint64 userId) const;
    // A friend's state from the friend list; a partner who is no friend
    // (somebody who wrote, or was written to) by the state asked for him.
    bool isPeerOnline(qint64 userId) const;

    qint64 m_ownId = 0;
    QString m_ownNickname;
    std::unique_ptr<ImFriendsWindow> m_friends;
    std::unique_ptr<ImFriendRequests> m_friendRequests;
    QPointer<QWidget> m_mainWindow;
    std::map<qint64, Conversation> m_privateChats;
    std::map<qint64, Conversation> m_groupChats;
    QSet<qint64> m_groupInfoAsked;
    // Private-chat partners who are no friends: the nickname their user
    // information gave and the online state asked for them.
    QMap<qint64, QString> m_partnerNames;
    QMap<qint64, int> m_partnerStates;
    std::unique_ptr<ImReadMarks> m_readMarks;
    // Group lines sent and not yet answered, by the number their send
    // returned: a line is shown once the service took it (a group that only
    // its managers may talk in refuses the others' lines).
    struct AwaitedGroupLine
    {
        qint64 groupId = 0;
        Message message;
    };
    QMap<int, AwaitedGroupLine> m_awaitedGroupLines;
    // Runs only while lines wait; lines still unanswered then are reported.
    QTimer* m_groupAnswerTimer = nullptr; // child
    std::shared_ptr<Inbox> m_inbox;
    QMetaObject::Connection m_messageConnection;
};
