#pragma once

// The host program's session: what the host side does with the data library
// from start to end, without windows.
//
//   1. The server look-up and the login (LoginFlow, shared with the desktop
//      client).
//   3. Entering the room as the lobby does: the room data manager is given
//      the channel and the own profile, and the entering chain starts with
//      the channel's black list. Once entered, the room's interest groups
//      are registered and the room's first requests go out; the user list is
//      asked for.
//   4. Commands from standard input: public chat, private lines, gifts,
//      entering, leaving and quitting.
//   5. A lost connection is reported; when the network library has
//      recovered it and the data library has logged in again, the session
//      enters its room again.
//   6. Quitting leaves the room, logs out (waiting a bounded time for the
//      answer) and ends the event loop.
//
// Everything here runs on the GUI thread. The hubs report on the network
// and worker threads; their signals reach the session queued, except the few
// whose data must be read during the emission (noted at each).
//
// Lines the session prints start with "host "; see the README of the host
// program for their list.

#include "HostOptions.h"
#include "LoginFlow.h"
#include "OutputSink.h"
#include "UserRecords.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace host {

// The message transfer server's group type of a room (its compere group).
constexpr quint32 kRoomGroupType = 1;

class HostSession : public QObject
{
    Q_OBJECT

public:
    // How long the session waits for the logout answer before it ends
    // anyway.
    static constexpr int kLogoutWaitMs = LoginFlow::kLogoutWaitMs;

    HostSession(const HostOptions& options, bool webConfigured, OutputSink& out,
                QObject* parent = nullptr);
    ~HostSession() override;

    // Starts the look-up. The session reports its end through finished().
    void start();

public slots:
    void handleLine(const QString& line);
    void handleLineTooLong();
    void handleEndOfInput();
    // A stop request from outside (a signal): like the quit command.
    void requestQuit();

signals:
    void finished(int exitCode);

private:
    enum class Phase
    {
        Idle,
        LookingUp,
        LoggingIn,
        Online, // logged in, no room
        Entering,
        InRoom,
        Quitting,
        Done
    };

    // ---- Look-up and login (HostSession.cpp; the flow is LoginFlow's) ----
    void connectHubs();
    void connectLogin();
    void onLoggedIn(quint64 userId, const QString& nickName, bool again);
    void onDisconnected();
    void logout();
    void finish(int exitCode);
    void print(const QString& line);

    // ---- The room (HostSession_Room.cpp) ----
    void enterRoom(quint64 roomId);
    void onEntered();
    void onEnterRefused(const QString& reason);
    void onLeft();
    void onEnterTimeout();
    void sendFirstRoomRequests(quint64 roomId);
    void printUsersIfChanged();
    void printAnchorIfChanged();
    void printQueueIfChanged();
    // Called during the emission of the queue-management notice (its record
    // lives only as long): prints who did what to whom.
    void printQueueAction(const void* record);
    // Called during the emission of the gift signals: takes the received
    // gifts out of the room data manager (the host is their consumer).
    void takeReceivedGifts();
    void takeGiftCombos();
    // Called during the emission of the partner-answer signal: copies the
    // room's private-chat partners.
    void copyChatPartners();
    void onChatPartnersCopied(const QMap<qint64, PRICHATUSER_INFO>& partners);
    // The address of a partner will not come: lines waiting for him are
    // dropped, with an error line.
    void onPartnerUnreachable(qlonglong userId);

    // ---- Commands (HostSession_Commands.cpp) ----
    void say(const QString& text);
    void sendPrivate(quint64 userId, const QString& text);
    void sendFriendMessage(quint64 userId, const QString& text);
    void flushPrivate(quint64 userId);
    void sendGift(quint64 giftId, int count, int currency);
    void leave();
    void quit();
    void commandError(const QString& command, const QString& reason);
    bool inRoom() const { return m_phase == Phase::InRoom; }

    const HostOptions m_options;
    const bool m_webConfigured;
    OutputSink& m_out;

    Phase m_phase = Phase::Idle;
    quint64 m_userId = 0;
    // The room the user wants to be in (0: none); entered again after a
    // re-login.
    quint64 m_wantedRoom = 0;
    LoginFlow m_flow;
    QString m_lastUsersLine;
    QString m_lastAnchorLine;
    QString m_lastQueueLine;
    QTimer m_enterTimer;

    // Private lines waiting for their partner's address, by partner.
    QMap<quint64, QStringList> m_pendingPrivate;
    // Partners whose address is known (GUI thread only).
    QMap<qint64, PRICHATUSER_INFO> m_partners;
};

} // namespace host
