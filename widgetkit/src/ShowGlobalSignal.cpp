/*
 * Relays user interface events of the room from the code that raises them to whoever connected to
 * the hub, so the two sides need not know each other. A caller gets the single hub from instance()
 * and calls a menu or chat method, which emits the signal of the same name prefixed with single_.
 * These methods keep no state and check nothing; an event without a connected receiver is lost.
 */
#include "ShowGlobalSignal.h"

ShowGlobalSignal* ShowGlobalSignal::m_pInstance = nullptr;
// Mirrors m_pInstance for code that reads the global: null until the first instance() call and
// again after release().
ShowGlobalSignal* g_pGlobal_signal = nullptr;

ShowGlobalSignal::ShowGlobalSignal() : QObject(nullptr) {}

ShowGlobalSignal::~ShowGlobalSignal() = default;

ShowGlobalSignal* ShowGlobalSignal::instance()
{
    if (m_pInstance == nullptr) {
        // Owned by the static pointer until release(); the hub has no parent.
        m_pInstance = new ShowGlobalSignal();
    }
    g_pGlobal_signal = m_pInstance;
    return m_pInstance;
}

// Lets a caller test for the hub without creating it, as instance() would.
bool ShowGlobalSignal::isInstance()
{
    return m_pInstance != nullptr;
}

void ShowGlobalSignal::release()
{
    if (m_pInstance == nullptr) {
        return;
    }
    // Deleting the hub drops its connections, and pointers kept from instance() dangle. A later
    // instance() makes a new hub, to which receivers must connect again.
    delete m_pInstance;
    m_pInstance = nullptr;
    g_pGlobal_signal = nullptr;
}

void ShowGlobalSignal::menu_PersonInfoClick(qint64 nUserID)
{
    emit single_menu_PersonInfoClick(nUserID);
}

void ShowGlobalSignal::menu_SendPriChatBroClick(qint64 nUserID)
{
    emit single_menu_SendPriChatBroClick(nUserID);
}

// Carries no user id, so a receiver must get the target elsewhere; the same holds for
// menu_KeyWordClick and menu_FreezeUserClick.
void ShowGlobalSignal::menu_AttentTAClick()
{
    emit single_menu_AttentTAClick();
}

void ShowGlobalSignal::menu_AddFriendClick(qint64 nUserID)
{
    emit single_menu_AddFriendClick(nUserID);
}

void ShowGlobalSignal::menu_AddToMicOrderClick(quint64 userID)
{
    emit single_menu_AddToMicOrderClick(userID);
}

void ShowGlobalSignal::menu_KeyWordClick()
{
    emit single_menu_KeyWordClick();
}

// block_type and operation pass through unchanged, so caller and receiver must agree on their
// values.
void ShowGlobalSignal::menu_DisTalkClick(qint64 user_id, qint64 block_type, qint64 operation)
{
    emit single_menu_DisTalkClick(user_id, block_type, operation);
}

void ShowGlobalSignal::menu_DisWordClick(qint64 user_id, qint64 block_type, qint64 operation)
{
    emit single_menu_DisWordClick(user_id, block_type, operation);
}

void ShowGlobalSignal::menu_DisRecWordClick(qint64 user_id, bool reject_word_msg)
{
    emit single_menu_DisRecWordClick(user_id, reject_word_msg);
}

void ShowGlobalSignal::menu_DisRecVolClick(qint64 user_id, bool reject_voice_msg)
{
    emit single_menu_DisRecVolClick(user_id, reject_voice_msg);
}

void ShowGlobalSignal::menu_TickOutChnClick(qint64 userId, QString nickName)
{
    emit single_menu_TickOutChnClick(userId, nickName);
}

void ShowGlobalSignal::menu_EncloBlkListListClick(quint64 nUserId)
{
    emit single_menu_EncloBlkListListClick(nUserId);
}

void ShowGlobalSignal::menu_FreezeUserClick()
{
    emit single_menu_FreezeUserClick();
}

void ShowGlobalSignal::menu_ChnTotManagerClick(qint64 userId)
{
    emit single_menu_ChnTotManagerClick(userId);
}

void ShowGlobalSignal::menu_AllChnManagerClick(qint64 userId)
{
    emit single_menu_AllChnManagerClick(userId);
}

void ShowGlobalSignal::menu_SubchnManagerClick(qint64 userId)
{
    emit single_menu_SubchnManagerClick(userId);
}

void ShowGlobalSignal::menu_MemberClick(qint64 userId)
{
    emit single_menu_MemberClick(userId);
}

void ShowGlobalSignal::menu_GuestClick(qint64 userId)
{
    emit single_menu_GuestClick(userId);
}

void ShowGlobalSignal::menu_VisitorClick(qint64 userId)
{
    emit single_menu_VisitorClick(userId);
}

void ShowGlobalSignal::public_NoEnoughFlowerMessage(int seconds)
{
    emit single_public_NoEnoughFlowerMessage(seconds);
}

void ShowGlobalSignal::public_ChatMessage(qint64 userId, QString message)
{
    emit single_public_ChatMessage(userId, message);
}

// The user comes first and the partner second; both are qint64, so the compiler does not notice a
// swap.
void ShowGlobalSignal::private_ChatMessage(qint64 userId, qint64 partnerId, QString message)
{
    emit single_private_ChatMessage(userId, partnerId, message);
}

void ShowGlobalSignal::setChatMode(bool publicMode)
{
    emit single_setChatMode(publicMode);
}
