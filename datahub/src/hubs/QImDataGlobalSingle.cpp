/*
 * Owns the single shared hub object and turns received records into typed Qt signals. instance()
 * creates the hub on first use and release() deletes it; one lock guards the pointer, and
 * g_pImDataGloSignal changes along with it. Handlers given a byte pointer ignore null and
 * otherwise emit values copied out of the buffer. Messages are split by type: one kind is stored
 * for lastRecvMsg() and announced, the other goes to DataIntActGlobalSignal.
 */
#include "QImDataGlobalSingle.h"

#include "DataIntActGlobalSignal.h"

#include <cstring>
#include <mutex>

QImDataGlobalSingle* QImDataGlobalSingle::m_pImDateInstance = nullptr;
QImDataGlobalSingle* g_pImDataGloSignal = nullptr;

namespace {

constexpr std::uint32_t kFriendMessage = 0;
constexpr std::uint32_t kRoomPrivateMessage = 1;

std::mutex& imHubInstanceLock()
{
    static std::mutex lock;
    return lock;
}

// A copy of the record that data points to; the caller checked data.
template <typename Record>
Record copyRecord(const char* data)
{
    // memcpy works at any alignment, but data must hold at least sizeof(Record) bytes and Record
    // must be trivially copyable.
    Record record;
    std::memcpy(&record, data, sizeof(Record));
    return record;
}

} // namespace

QImDataGlobalSingle::QImDataGlobalSingle()
    : QObject(nullptr)
    , m_lastRecvMsg{}
{
    registerDataHubMetaTypes();
}

QImDataGlobalSingle::~QImDataGlobalSingle()
{
    const std::lock_guard<std::mutex> locker(imHubInstanceLock());
    // False after release(), which has already cleared the pointers; a newer hub is then left
    // alone.
    if (m_pImDateInstance == this) {
        m_pImDateInstance = nullptr;
        g_pImDataGloSignal = nullptr;
    }
}

QImDataGlobalSingle* QImDataGlobalSingle::instance()
{
    const std::lock_guard<std::mutex> locker(imHubInstanceLock());
    if (!m_pImDateInstance) {
        m_pImDateInstance = new QImDataGlobalSingle; // owned through m_pImDateInstance
        g_pImDataGloSignal = m_pImDateInstance;
    }
    return m_pImDateInstance;
}

bool QImDataGlobalSingle::isInstance()
{
    const std::lock_guard<std::mutex> locker(imHubInstanceLock());
    return m_pImDateInstance != nullptr;
}

void QImDataGlobalSingle::release()
{
    QImDataGlobalSingle* hub = nullptr;
    {
        const std::lock_guard<std::mutex> locker(imHubInstanceLock());
        hub = m_pImDateInstance;
        m_pImDateInstance = nullptr;
        g_pImDataGloSignal = nullptr;
    }
    // Deleted outside the lock, because the destructor takes the same non-recursive mutex.
    delete hub;
}

RecvMsgRequest_t QImDataGlobalSingle::lastRecvMsg() const
{
    const std::lock_guard<std::mutex> locker(m_lastRecvMsgMutex);
    return m_lastRecvMsg;
}

void QImDataGlobalSingle::RecvMsg_AddFriendNotify(const char* pData)
{
    if (pData) {
        emit Signal_AddFriendNotify(copyRecord<AddFriendNotify_t>(pData));
    }
}

void QImDataGlobalSingle::RecvMsg_AddFriendResponse(const char* pData)
{
    if (pData) {
        emit Signal_AddFriendResponse(copyRecord<AddFriendResponse_t>(pData));
    }
}

void QImDataGlobalSingle::RecvMsg_FriendVerificationRequest(const char* pData)
{
    if (pData) {
        emit Signal_FriendVerificationRequest(copyRecord<FriendVerificationRequest_t>(pData));
    }
}

void QImDataGlobalSingle::RecvMsg_FriendVerificationResponse(const char* pData)
{
    if (pData) {
        emit Signal_FriendVerificationResponse(copyRecord<FriendVerificationResponse_t>(pData));
    }
}

void QImDataGlobalSingle::RecvMsg_KickoutGroupMemberNotify(const char* pData)
{
    if (!pData) {
        return;
    }
    qint64 ids[2] = {};
    std::memcpy(ids, pData, sizeof(ids));
    emit Signal_KickoutGroupMemberNotify(ids[0], ids[1]);
}

void QImDataGlobalSingle::RecvMsg_RecvMessage(RecvMsgRequest_t message)
{
    // Types other than 0 and 1 are dropped without a signal.
    if (message.message_type == kFriendMessage) {
        {
            // Store first, unlock, then emit: a directly connected slot may call lastRecvMsg(),
            // which locks this mutex.
            const std::lock_guard<std::mutex> locker(m_lastRecvMsgMutex);
            m_lastRecvMsg = message;
        }
        emit Signal_RecvMessage();
    } else if (message.message_type == kRoomPrivateMessage) {
        // Bounded by the field size, so text that fills it without a terminator is not overrun.
        const int length = static_cast<int>(strnlen(message.message, sizeof(message.message)));
        DataIntActGlobalSignal::instance()->UpDataUI_RecvPrivateChatMsg(
            static_cast<qlonglong>(message.from_user_id), 0,
            QString::fromUtf8(message.message, length));
    }
}
