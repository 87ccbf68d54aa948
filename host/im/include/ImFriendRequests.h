#pragma once

#include "LumoImExport.h"

#include "DataHubRecords.h"
#include "HubNetworkRecords.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class PromptWidget;
class QWidget;

// The add-friend exchange as the signed-in user lives it, after a request
// has gone out (the room window sends it, QUserManger::SendFriendVerify):
//
// asker     the answer says how the other user takes requests: at once
//           (the notice follows), asked (a verification request goes out,
//           and the user is told that it waits for the other user), or not
//           at all (the user is told)
// asked     a verification request arrives: a prompt offers to accept or
//           refuse it, and the choice is sent as the confirmation
// both      the add-friend notice: the new friend joins the friend list
//           (`friendAdded` then asks for the friends' profiles, which
//           refreshes the friends window); the asker is told the outcome
//
// Every prompt is placed over the main window. Names come from the room's
// users or the friend list, else the user id; they are shown as plain text.
// Lives on the GUI thread; the hub's signals arrive queued.
class LUMOIM_EXPORT ImFriendRequests : public QObject
{
    Q_OBJECT

public:
    explicit ImFriendRequests(std::function<void()> friendAdded, QObject* parent = nullptr);
    ~ImFriendRequests() override;

    // The window the prompts are centred over (may be null).
    void setMainWindow(QWidget* window);

    // The prompt of a request from `askerId` (null when none came), and the
    // one that tells outcomes.
    PromptWidget* requestPrompt(qint64 askerId) const;
    PromptWidget* notice() const { return m_notice.get(); }

private:
    void onAnswer(AddFriendResponse_t answer);
    void onVerificationSent(FriendVerificationResponse_t answer);
    void onAsked(FriendVerificationRequest_t request);
    void onNotice(AddFriendNotify_t notice);
    // A profile asked for an asker whose name this client did not know.
    void onUserInfo();
    void showRequest(qint64 askerId, const QString& name);
    void confirm(qint64 askerId, bool accept);
    void tell(const QString& text);
    void bringUp(PromptWidget* prompt);
    QString nameOf(qint64 userId) const;

    std::function<void()> m_friendAdded;
    QPointer<QWidget> m_mainWindow;
    std::unique_ptr<PromptWidget> m_notice;
    std::map<qint64, std::unique_ptr<PromptWidget>> m_requests;
    // The greeting each asker sent, to write the prompt again once the
    // asker's name is known.
    std::map<qint64, QString> m_greetings;
    // The users whose request this user accepted: their notice says nothing
    // new to him.
    QSet<qint64> m_accepted;
};
