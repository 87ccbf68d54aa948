// The singleton, the friend-list queries, the web look-up of a user and the
// locked access to the profile. Requests are in QUserManger_Requests.cpp,
// friend answers in QUserManger_Friends.cpp, private messages and history in
// QUserManger_Messages.cpp.

#include "QUserManger.h"

#include "HttpReqAndResManager.h"
#include "im/ImRequestSupport.h"
#include "managers/SingletonSlot.h"

#include <QMutexLocker>

#include <cstring>
#include <mutex>

using detail::kUnknownOnlineState;

// Both pointers start null as constants, so they are valid before any dynamic initialisation runs;
// the slot below is built with the two of them.
QUserManger* QUserManger::m_pUserInstance = nullptr;
QUserManger* g_pGlobal_UserMer = nullptr;

namespace {

// The slot is a function-local static: it is built on the first call, once even when threads race
// for it, so it does not depend on the order in which source files initialise their globals.
datahub::detail::SingletonSlot<QUserManger>& userManagerSlot()
{
    static datahub::detail::SingletonSlot<QUserManger> slot(QUserManger::m_pUserInstance,
                                                            &g_pGlobal_UserMer);
    return slot;
}

} // namespace

QUserManger* QUserManger::instance()
{
    // Built on the application's thread only, which owns its web requests;
    // owned through m_pUserInstance, release() deletes it.
    return userManagerSlot().instance([] { return new QUserManger; });
}

bool QUserManger::isInstance()
{
    // Asks the slot without handing it a way to build, so the test itself passes no request for a
    // manager to be created.
    return userManagerSlot().existing() != nullptr;
}

void QUserManger::release()
{
    // Its web request objects end their reading threads in its destructor;
    // a reply read meanwhile finds no manager and stores nothing.
    userManagerSlot().release([](QUserManger* manager) { delete manager; });
}

QUserManger::QUserManger()
    : QObject(nullptr), m_pHttpManager(std::make_unique<HttpReqAndResManager>())
{}

QUserManger::~QUserManger() = default;

// ---- Queries ---------------------------------------------------------------

QString QUserManger::GetChatUserName(qint64 userId)
{
    QMutexLocker locker(&m_dataMutex);
    // The first branch holding the user decides. An empty result means either that no branch holds
    // him or that his nickname is empty.
    for (const CROWD_INFO& branch : m_crowInfoMap) {
        const auto found = branch.m_mapFriend.constFind(userId);
        if (found != branch.m_mapFriend.constEnd()) {
            // strnlen stops at the field's size, so a nickname that fills the array without a NUL
            // is not read past its end.
            return QString::fromUtf8(
                found->m_szNickName,
                static_cast<int>(strnlen(found->m_szNickName, sizeof(found->m_szNickName))));
        }
    }
    return QString();
}

// Looks in the one named branch only. The unknown state stands for three cases: no such branch, no
// such friend in it, or a friend whose state has not arrived yet.
int QUserManger::GetOnlineStateFromCrow(qint64 branchId, qint64 userId)
{
    QMutexLocker locker(&m_dataMutex);
    const auto branch = m_crowInfoMap.constFind(branchId);
    if (branch == m_crowInfoMap.constEnd()) {
        return kUnknownOnlineState;
    }
    const auto found = branch->m_mapFriend.constFind(userId);
    return found == branch->m_mapFriend.constEnd() ? kUnknownOnlineState : found->m_nOnlineState;
}

bool QUserManger::GetSendUserPortIp(int& port, QString& address, qint64 userId)
{
    QMutexLocker locker(&m_dataMutex);
    bool held = false;
    // The loop does not stop at the first hit: with the friend in branches 3 and 8, the values
    // from 8 remain, as the map runs in ascending id order. Without a hit, port and address keep
    // what the caller put there. True means a friend record exists, not that its address has
    // arrived.
    for (const CROWD_INFO& branch : m_crowInfoMap) {
        const auto found = branch.m_mapFriend.constFind(userId);
        if (found == branch.m_mapFriend.constEnd()) {
            continue;
        }
        held = true;
        port = static_cast<int>(found->m_nMtsPort);
        address = QString::fromUtf8(
            found->m_szMtsAddress,
            static_cast<int>(strnlen(found->m_szMtsAddress, sizeof(found->m_szMtsAddress))));
    }
    return held;
}

int QUserManger::GetTotalFriendCount()
{
    QMutexLocker locker(&m_dataMutex);
    // Adds up per branch, so a friend held in two branches counts twice: branches of 3 and 2
    // sharing one friend give 5. The sum is unsigned, where overflow wraps instead of being
    // undefined.
    quint32 total = 0;
    for (const CROWD_INFO& branch : m_crowInfoMap) {
        total += static_cast<quint32>(branch.m_nFriendCount);
    }
    return static_cast<int>(total);
}

void QUserManger::ClearFriendCrowInfo()
{
    QMutexLocker locker(&m_dataMutex);
    // RecvMsg_GetBranchListResponse skips branches already held, so emptying the map is what lets
    // the next list fill them afresh. The notified flag stays set here; only clearSignedInState()
    // resets it.
    m_crowInfoMap.clear();
    m_userInfoAnswerMap.clear();
}

void QUserManger::clearSignedInState()
{
    {
        // The profile lock is released before the data lock is taken. The two are not nested here,
        // so no lock order has to be kept.
        QMutexLocker locker(&m_profileMutex);
        m_userInfo = USER_INFO();
        m_tempInfo = USER_TEMPINFO();
        m_tempInfo2 = USER_TEMPINFO();
    }
    QMutexLocker locker(&m_dataMutex);
    m_crowInfoMap.clear();
    m_userInfoAnswerMap.clear();
    m_nFriendSettingResult = 0;
    m_nFriendVerifyType = 0;
    m_nFriendQuestionType = 0;
    std::memset(m_szFriendAnswer, 0, sizeof(m_szFriendAnswer));
    std::memset(m_szFriendSettingMsg, 0, sizeof(m_szFriendSettingMsg));
    m_nAddFriendId = 0;
    // Lets the next branch list be announced to the hub again.
    m_bBranchListNotified = false;
    m_nOnlineStateMode = 0;
    // With the notes per sequence number gone, a late online-state answer finds mode 0 and partner
    // 0 and is dropped without storing or announcing anything.
    m_onlineStateModes.clear();
    m_roomPartnerRequests.clear();
    m_pendingHistory.clear();
    m_historyRequests.clear();
}

void QUserManger::GetUserInfo(qint64 userId)
{
    // A compact JSON object with the one member "userid", behind the session
    // fields. Written here rather than by QJsonDocument, which holds numbers
    // as doubles: the id stays whole beyond 2^53.
    const QByteArray json = "{\"userid\":" + QByteArray::number(userId) + '}';
    m_pHttpManager->m_reqUserInfo.SetPostData(json);
    m_pHttpManager->m_reqUserInfo.PostRequest();
}

// ---- Locked access -----------------------------------------------------------

qint64 QUserManger::ownUserId() const
{
    QMutexLocker locker(&m_profileMutex);
    return m_userInfo.m_nUserID;
}

USER_INFO QUserManger::signedInProfile() const
{
    QMutexLocker locker(&m_profileMutex);
    // The copy is made while the lock is held, so the caller can read it without a lock; changes
    // to it do not reach the manager.
    return m_userInfo;
}

void QUserManger::setSignedInProfile(const USER_INFO& profile)
{
    QMutexLocker locker(&m_profileMutex);
    m_userInfo = profile;
}

void QUserManger::setSignedInHeadPixmap(const QPixmap& picture)
{
    QMutexLocker locker(&m_profileMutex);
    // Sets the picture alone. Copying the profile, changing it and storing it whole would
    // overwrite fields another thread changed in between.
    m_userInfo.m_headPixmap = picture;
}

QMap<qint64, CROWD_INFO> QUserManger::friendBranches() const
{
    QMutexLocker locker(&m_dataMutex);
    // QMap is implicitly shared, so this copy is cheap and the lock is held briefly; a later
    // change to either map leaves the other as it was.
    return m_crowInfoMap;
}

QList<GetUserInfoResponse_t> QUserManger::userInfoAnswers() const
{
    QMutexLocker locker(&m_dataMutex);
    return m_userInfoAnswerMap.values();
}

bool QUserManger::branchListNotified() const
{
    QMutexLocker locker(&m_dataMutex);
    return m_bBranchListNotified;
}

int QUserManger::onlineStateMode() const
{
    QMutexLocker locker(&m_dataMutex);
    return m_nOnlineStateMode;
}

qint64 QUserManger::addFriendId() const
{
    QMutexLocker locker(&m_dataMutex);
    return m_nAddFriendId;
}

bool QUserManger::isFriend(qint64 userId) const
{
    QMutexLocker locker(&m_dataMutex);
    for (const CROWD_INFO& branch : m_crowInfoMap) {
        if (branch.m_mapFriend.contains(userId)) {
            return true;
        }
    }
    return false;
}

bool QUserManger::noteNewFriend(qint64 userId)
{
    QMutexLocker locker(&m_dataMutex);
    // first() below needs a non-empty map, so without any branch the friend is not noted.
    if (m_crowInfoMap.isEmpty()) {
        return false;
    }
    // All branches are searched before inserting, so a friend already held elsewhere keeps his
    // record and is not added a second time.
    for (const CROWD_INFO& branch : m_crowInfoMap) {
        if (branch.m_mapFriend.contains(userId)) {
            return false;
        }
    }
    // A reference into the map, so the insertion changes the held branch, the one with the lowest
    // id. Only id and state are set here; nickname and avatar come with a base info answer.
    CROWD_INFO& first = m_crowInfoMap.first();
    FriendBaseInfo friendInfo;
    friendInfo.m_nUserID = userId;
    friendInfo.m_nOnlineState = kUnknownOnlineState;
    first.m_mapFriend.insert(userId, friendInfo);
    first.m_nFriendCount = first.m_mapFriend.size();
    return true;
}
