#pragma once

#include "WidgetKitExport.h"

#include <QObject>
#include <QString>

// The process-wide hub through which the shared room widgets, the chat
// libraries and the room window tell each other about user actions.
//
// Every signal has one forwarding method that does nothing but emit it, so
// that another library emits by calling the method and listens by connecting
// to the signal by signature string. Signal names, argument types, argument
// names and their order in the meta-object are part of the interface.
//
// Two groups:
//  - 19 menu signals, one per action of the user action menu; the room
//    window carries them out (for the kick, black-list and freeze actions it
//    shows the sanction dialogs). The level actions carry only the target:
//    the pending manager change was written into the room state before.
//  - 4 chat signals between the chat input and the chat view: the echo of a
//    public or private message the own user just sent, the notice that no
//    flower is left, and the chat mode (true public, false private).
//
// GUI thread only: created by the first instance() call on the GUI thread,
// emitted there, received there (each receiver runs inside the forwarder).
class WIDGETKIT_EXPORT ShowGlobalSignal : public QObject
{
    Q_OBJECT

public:
    // Creates the hub on the first call; on every call publishes it in
    // g_pGlobal_signal and returns it.
    static ShowGlobalSignal* instance();
    static bool isInstance();
    // Deletes the hub (its connections go with it) and clears both pointers;
    // nothing without a hub. The next instance() creates a new one.
    static void release();

    ~ShowGlobalSignal() override;

    // ---- Menu actions ----
    void menu_PersonInfoClick(qint64 nUserID);
    void menu_SendPriChatBroClick(qint64 nUserID);
    void menu_AttentTAClick();
    void menu_AddFriendClick(qint64 nUserID);
    void menu_AddToMicOrderClick(quint64 userID);
    void menu_KeyWordClick();
    // block_type 1 (talking); operation 1 forbid, 0 allow again.
    void menu_DisTalkClick(qint64 user_id, qint64 block_type, qint64 operation);
    // block_type 2 (typing); operation 1 forbid, 0 allow again.
    void menu_DisWordClick(qint64 user_id, qint64 block_type, qint64 operation);
    // true: reject the user's text messages from now on; false: accept again.
    void menu_DisRecWordClick(qint64 user_id, bool reject_word_msg);
    void menu_DisRecVolClick(qint64 user_id, bool reject_voice_msg);
    // The nickname as it was when the menu was opened.
    void menu_TickOutChnClick(qint64 userId, QString nickName);
    void menu_EncloBlkListListClick(quint64 nUserId);
    void menu_FreezeUserClick();
    void menu_ChnTotManagerClick(qint64 userId); // level 5 (VP)
    void menu_AllChnManagerClick(qint64 userId); // level 4 (MA)
    void menu_SubchnManagerClick(qint64 userId); // level 3 (CA)
    void menu_MemberClick(qint64 userId);        // level 2 (R)
    void menu_GuestClick(qint64 userId);         // level 1 (VIP)
    void menu_VisitorClick(qint64 userId);       // level 0

    // ---- Chat ----
    // Seconds until the next free flower.
    void public_NoEnoughFlowerMessage(int seconds);
    // Own user id and the message text as sent.
    void public_ChatMessage(qint64 userId, QString message);
    // Own user id, the private-chat partner's id, the message text.
    void private_ChatMessage(qint64 userId, qint64 partnerId, QString message);
    // true: public chat; false: private chat.
    void setChatMode(bool publicMode);

signals:
    void single_menu_PersonInfoClick(qlonglong nUserID);
    void single_menu_SendPriChatBroClick(qlonglong nUserID);
    void single_menu_AttentTAClick();
    void single_menu_AddFriendClick(qlonglong nUserID);
    void single_menu_AddToMicOrderClick(qulonglong userID);
    void single_menu_KeyWordClick();
    void single_menu_DisTalkClick(qlonglong user_id, qlonglong block_type, qlonglong operation);
    void single_menu_DisWordClick(qlonglong user_id, qlonglong block_type, qlonglong operation);
    void single_menu_DisRecWordClick(qlonglong user_id, bool reject_word_msg);
    void single_menu_DisRecVolClick(qlonglong user_id, bool reject_voice_msg);
    void single_menu_TickOutChnClick(qlonglong, QString);
    void single_menu_EncloBlkListListClick(qulonglong nUserId);
    void single_menu_FreezeUserClick();
    void single_menu_ChnTotManagerClick(qlonglong);
    void single_menu_AllChnManagerClick(qlonglong);
    void single_menu_SubchnManagerClick(qlonglong);
    void single_menu_MemberClick(qlonglong);
    void single_menu_GuestClick(qlonglong);
    void single_menu_VisitorClick(qlonglong);
    void single_public_NoEnoughFlowerMessage(int);
    void single_public_ChatMessage(qlonglong, QString);
    void single_private_ChatMessage(qlonglong, qlonglong, QString);
    void single_setChatMode(bool);

private:
    ShowGlobalSignal();

    static ShowGlobalSignal* m_pInstance;
};

// The hub as of the last instance() call; null before the first call and
// after release(). Kept for callers that read the global.
extern WIDGETKIT_EXPORT ShowGlobalSignal* g_pGlobal_signal;
