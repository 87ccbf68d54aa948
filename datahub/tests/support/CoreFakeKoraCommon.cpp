/*
 * Makes the network objects that DataManager gets in a test and links them to the test through a
 * shared journal. CoreFakeInstall stores the journal in a global and registers createFake, which
 * hands that journal to each object it builds. A request is copied into the journal as raw bytes,
 * sized by the recordedSize overloads, and then takes its return value from the scripted results.
 * Callbacks run the other way: the journal calls the receiver given to Init from new threads and
 * counts them in flight. Release relies on that count, so it drops the receiver, waits, and only
 * then deletes the object.
 */
#include "CoreFakeKoraCommon.h"

#include <algorithm>
#include <chrono>
#include <cstddef>

namespace {

std::mutex g_installMutex;
// The factory function takes no argument, so the journal reaches it through this global.
std::shared_ptr<CoreFakeJournal> g_journal;

// The bytes a request occupies: the record, or for a record that ends in a
// list, its head and the entries its count states (none for a count of 0).
template <typename Record>
std::size_t recordedSize(const Record*)
{
    // Serves the fixed-size records; the non-template overloads below win for their own types. A
    // record type with a trailing list needs an overload too, or its entries beyond sizeof are not
    // recorded.
    return sizeof(Record);
}

// With a head of 16 bytes, 3 entries of 8 give 16 + 3 * 8 = 40. A negative count gives the head
// alone, as 0 does; cast to size_t it would become a huge size.
std::size_t listSize(std::size_t headSize, long long count, std::size_t entrySize)
{
    return headSize + (count > 0 ? static_cast<std::size_t>(count) * entrySize : 0);
}

std::size_t recordedSize(const GetFriendBaseInfoListRequest_t* r)
{
    // The head ends where the list begins, so array elements or padding inside the declared struct
    // are not counted twice. The request must really hold friend_count entries of 8 bytes, because
    // record() reads that many.
    return listSize(offsetof(GetFriendBaseInfoListRequest_t, friend_id), r->friend_count, 8);
}

std::size_t recordedSize(const GetUserOnlineStateRequest_t* r)
{
    return listSize(offsetof(GetUserOnlineStateRequest_t, user_id), r->user_count, 8);
}

std::size_t recordedSize(const GetGroupUserBaseInfoRequest_t* r)
{
    return listSize(offsetof(GetGroupUserBaseInfoRequest_t, user_ids), r->count, 8);
}

std::size_t recordedSize(const RegisterInterestGroupIdRequest_t* r)
{
    // The entries here are structs, so their size comes from sizeof, padding included.
    return listSize(offsetof(RegisterInterestGroupIdRequest_t, entries), r->count,
                    sizeof(GroupIdItem_t));
}

std::size_t recordedSize(const UnRegisterInterestGroupIdRequest_t* r)
{
    return listSize(offsetof(UnRegisterInterestGroupIdRequest_t, entries), r->count,
                    sizeof(GroupIdItem_t));
}

std::size_t recordedSize(const HistoryMessageCountRequest_t* r)
{
    return listSize(offsetof(HistoryMessageCountRequest_t, from_user_ids), r->count, 8);
}

// The journal name is the method name turned into a string, and the static type of pRequest picks
// the recordedSize overload. A null request is recorded with no bytes and is not dereferenced.
// Recording comes before nextResult(), so a record hook can still script the result of the very
// request it is watching.
#define FAKE_OP(Operation, Record)                                                               \
    int Operation(const Record* pRequest) override                                               \
    {                                                                                             \
        m_journal->record(#Operation, pRequest, pRequest ? recordedSize(pRequest) : 0);           \
        return m_journal->nextResult();                                                           \
    }

// How long Release waits for callbacks in flight before it reports a hang.
constexpr int kReleaseWaitLimitMs = 5000;

// Every operation of the interface: recorded, answered from the journal.
class CoreFakeKoraCommon final : public IKoraCommon
{
public:
    explicit CoreFakeKoraCommon(std::shared_ptr<CoreFakeJournal> journal)
        : m_journal(std::move(journal))
    {
        m_journal->noteCreated();
    }

    // The call is recorded before the receiver changes, so a record hook that runs for Init still
    // sees the former one in notify().
    void Init(IKoraCallBackNotify* pNotify) override
    {
        m_journal->record("Init", nullptr, 0);
        m_journal->setNotify(pNotify);
    }
    // Returns a fixed 1 and leaves the scripted results for the requests.
    int Start() override
    {
        m_journal->record("Start", nullptr, 0);
        return 1;
    }
    void Stop() override { m_journal->record("Stop", nullptr, 0); }
    // As the real object does: no callback after Release returns, and the
    // object deletes itself.
    void Release() override
    {
        // The receiver goes first, so a fire that begins later finds none; waiting first would let
        // a new callback start between the wait and the clearing. Called from inside a fired
        // callback, the wait cannot succeed, because that callback is itself in flight: it runs to
        // the limit and is recorded as timed out. The object is deleted in either case, so nothing
        // may touch a member after that.
        m_journal->record("Release", nullptr, 0);
        m_journal->setNotify(nullptr);
        m_journal->awaitCallbacksInFlight(kReleaseWaitLimitMs);
        delete this;
    }

    // The override in the macro makes the compiler check each name and record type against
    // IKoraCommon. Some operations share a record type, such as GetHistoryMessage and
    // GetHistoryNotifyMessage, and only the recorded name tells them apart.
    FAKE_OP(Login, LogonRequest_t)
    FAKE_OP(Logout, LogoutRequest_t)
    FAKE_OP(GetFriendIdList, GetFriendIdListRequest_t)
    FAKE_OP(GetFriendBaseInfoList, GetFriendBaseInfoListRequest_t)
    FAKE_OP(GetGroupList, GetGroupListRequest_t)
    FAKE_OP(AddFriend, AddFriendRequest_t)
    FAKE_OP(FriendVerification, FriendVerificationRequest_t)
    FAKE_OP(DeleteFrient, DeleteFrientRequest_t)
    FAKE_OP(AddFriendConfirm, AddFriendConfirmRequest_t)
    FAKE_OP(ChangeBranch, ChangeBranchRequest_t)
    FAKE_OP(GetUserInfo, GetUserInfoRequest_t)
    FAKE_OP(UpdateFriendRemark, UpdateFriendRemarkRequest_t)
    FAKE_OP(SetFriendSetting, SetFriendSettingRequest_t)
    FAKE_OP(GetFriendSetting, GetFriendSettingRequest_t)
    FAKE_OP(GetUserOnlineState, GetUserOnlineStateRequest_t)
    FAKE_OP(AddBranch, AddBranchRequest_t)
    FAKE_OP(DeleteBranch, DeleteBranchRequest_t)
    FAKE_OP(UpdateBranchName, UpdateBranchNameRequest_t)
    FAKE_OP(GetBranchList, GetBranchListRequest_t)
    FAKE_OP(UpdateOnlineState, UpdateOnlineStateRequest_t)
    FAKE_OP(JoinGroup, JoinGroupRequest_t)
    FAKE_OP(QuitGroup, QuitGroupRequest_t)
    FAKE_OP(GetGroupMemberIDList, GetGroupMemberIDListRequest_t)
    FAKE_OP(GetGroupUserBaseInfo, GetGroupUserBaseInfoRequest_t)
    FAKE_OP(KickoutGroupMember, KickoutGroupMemberInfo_t)
    FAKE_OP(SetGroupManager, SetGroupManagerInfo_t)
    FAKE_OP(CreateGroup, CreateGroupRequest_t)
    FAKE_OP(DropGroup, DropGroupRequest_t)
    FAKE_OP(UpdateGroupUserRemark, UpdateGroupUserRemarkInfo_t)
    FAKE_OP(UpdateGroupInfo, UpdateGroupInfo_t)
    FAKE_OP(UpdateGroupSetting, UpdateGroupSettingRequest_t)
    FAKE_OP(GetGroupInfo, GetGroupInfoRequest_t)
    FAKE_OP(UpdateGroupNotice, UpdateGroupNotice_t)
    FAKE_OP(GetGroupCard, GetGroupCardRequest_t)
    FAKE_OP(UpdateGroupCard, UpdateGroupCardRequest_t)
    FAKE_OP(SetGroupMsgMode, SetGroupMsgModeRequest_t)
    FAKE_OP(SetGroupTalkMode, SetGroupTalkModeRequest_t)
    FAKE_OP(GetGroupOption, GetGroupOptionRequest_t)
    FAKE_OP(GetGroupManagerList, GetGroupManagerListRequest_t)
    FAKE_OP(JoinGroupVerify, JoinGroupVerifyRequest_t)
    FAKE_OP(JoinGroupConfirm, JoinGroupConfirmRequest_t)
    FAKE_OP(UpdateUserInfo, UpdateUserInfo_t)
    FAKE_OP(UpdateUserMood, UpdateUserMoodRequest_t)
    FAKE_OP(UpdateUserNickname, UpdateUserNickNameRequest_t)
    FAKE_OP(UpdateUserAvatar, UpdateAvatarRequest_t)
    FAKE_OP(SendMessage, SendMsgRequest_t)
    FAKE_OP(SendGroupMsg, SendGroupMsgRequest_t)
    FAKE_OP(RegisterInterestGroupId, RegisterInterestGroupIdRequest_t)
    FAKE_OP(UnRegisterInterestGroupId, UnRegisterInterestGroupIdRequest_t)
    FAKE_OP(GetHistoryMessageCount, HistoryMessageCountRequest_t)
    FAKE_OP(GetHistoryMessage, HistoryMessageRequest_t)
    FAKE_OP(GetHistoryGroupMessage, HistoryGroupMessageRequest_t)
    FAKE_OP(GetHistoryNotifyMessage, HistoryMessageRequest_t)
    FAKE_OP(EnterChannel, EnterChannelRequest_s)
    FAKE_OP(SetChannelInfo, SetChannelInfoRequest_s)
    FAKE_OP(SetUserInfo, UserInfo_s)
    FAKE_OP(SetChannelBlackList, SetChannelBlackListRequest_s)
    FAKE_OP(SetAmusementTaskFlower, SetAmusementTaskFlowerRequest_s)
    FAKE_OP(GetChannelManager, GetChannelManagerRequest_s)
    FAKE_OP(SetChannelNotice, SetChannelNoticeRequest_s)
    FAKE_OP(GetUserBlackList, GetUserBlackListRequest_s)
    FAKE_OP(SetLiveNotifyMe, SetLiveNotifyMeRequest_s)
    FAKE_OP(ExitChannel, ExitChannelRequest_s)
    FAKE_OP(GetChannelInfo, GetChannelInfoRequest_s)
    FAKE_OP(GetChannelBlackList, GetChannelBlackListRequest_s)
    FAKE_OP(GetAmusementTask, GetAmusementTaskRequest_s)
    FAKE_OP(GetChannelNotice, GetChannelNoticeRequest_s)
    FAKE_OP(GetMicStateInfo, GetMicStateInfoRequest_s)
    FAKE_OP(GetGift, GetGiftRequest_s)
    FAKE_OP(GetSupportTeams, GetSupportTeamsRequest_s)
    FAKE_OP(GetIntimate, GetIntimateRequest_s)
    FAKE_OP(GetAnchorInfo, GetAnchorInfoRequest_s)
    FAKE_OP(GetShowUserInfo, GetUserInfoRequest_s)
    FAKE_OP(SetChannelManageUserInfo, SetChannelManageUserInfoRequest_s)
    FAKE_OP(GetControlGlobal, GetControlGlobalRequest_s)
    FAKE_OP(GetExpendTopUser, GetExpendTopUserRequest_s)
    FAKE_OP(GetVisitRecord, GetVisitRecordRequest_s)
    FAKE_OP(SetCollectionUserChannel, SetCollectionUserChannelRequest_s)
    FAKE_OP(SetAmusementTaskHeart, SetAmusementTaskHeartRequest_s)
    FAKE_OP(GetChannelUnionList, GetChannelUnionListRequest_s)
    FAKE_OP(SetUserBlackList, SetUserBlackListRequest_s)
    FAKE_OP(GetCollectionUserChannel, GetCollectionUserChannelRequest_s)
    FAKE_OP(GetOnlineUserInfo, GetOnlineUserInfoRequest_s)
    FAKE_OP(SendGift, SendGiftRequest_s)
    FAKE_OP(ControlMenuMic, ControlMenuMicRequest_s)
    FAKE_OP(GetMicUserList, GetMicUserListRequest_s)
    FAKE_OP(ControlMicQueue, ControlMicQueueRequest_s)
    FAKE_OP(QueryAccountBalance, QueryAccounBalancetRequest_s)
    FAKE_OP(GetVipUsers, GetVipUsersRequest_s)
    FAKE_OP(GetCarConfig, GetCarConfigRequest_s)
    FAKE_OP(KickChannelUser, KickChannelUserRequest_s)
    FAKE_OP(SetBroadcast, SetBroadcastRequest_s)
    FAKE_OP(GetFreeVoiceUserList, GetFreeVoiceUserListRequest_s)
    FAKE_OP(RequestFreeVoice, RequestFreeVoiceRequest_s)
    FAKE_OP(ShoutTrumpet, ShoutTrumpetRequest_s)
    FAKE_OP(NotifyLiveStart, NotifyLiveStartRequest_s)
    FAKE_OP(GetChannelLimitUserList, GetChannelLimitUserListRequest_s)
    FAKE_OP(SetChannelLimitUser, SetChannelLimitUserRequest_s)
    FAKE_OP(GetChannelWriteLimit, GetChannelWriteLimitRequest_s)
    FAKE_OP(SetChannelWriteLimit, SetChannelWriteLimitRequest_s)
    FAKE_OP(GetGlobalGiftConf, GetGlobalGiftConfRequest_s)
    FAKE_OP(GetGlobalGiftInfo, GetGlobalGiftInfoRequest_s)
    FAKE_OP(GetLevelControlVest, GetLevelControlVestRequest_s)
    FAKE_OP(GetLevelControlVip, GetLevelControlVipRequest_s)
    FAKE_OP(GetLevelControlNoble, GetLevelControlNobleRequest_s)
    FAKE_OP(GetLevelControlAnchor, GetLevelControlAnchorRequest_s)

private:
    // Private, so that the object cannot live on the stack or be deleted from outside through this
    // type; Release is the way out.
    ~CoreFakeKoraCommon() = default;

    // Shared, so the test can go on reading the journal after Release has deleted this object.
    std::shared_ptr<CoreFakeJournal> m_journal;
};

#undef FAKE_OP

IKoraCommon* createFake()
{
    // The pointer is copied under the lock and the object built outside it, so the constructor,
    // which takes the journal's own mutex, does not run with both held.
    std::shared_ptr<CoreFakeJournal> journal;
    {
        std::lock_guard<std::mutex> lock(g_installMutex);
        journal = g_journal;
    }
    if (!journal) {
        return nullptr;
    }
    return new CoreFakeKoraCommon(journal); // deletes itself in Release
}

} // namespace

void CoreFakeJournal::scriptResults(std::initializer_list<int> results)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Appends, so {7} followed by {8} answers 7, then 8, then the default.
    m_scripted.insert(m_scripted.end(), results.begin(), results.end());
}

void CoreFakeJournal::setDefaultResult(int result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_defaultResult = result;
}

// With {7} scripted and a default of 1, three requests get 7, 1 and 1. Reading and removing happen
// under one lock, so two threads cannot take the same entry.
int CoreFakeJournal::nextResult()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_scripted.empty()) {
        return m_defaultResult;
    }
    const int result = m_scripted.front();
    m_scripted.pop_front();
    return result;
}

void CoreFakeJournal::record(const char* operation, const void* record, std::size_t size)
{
    CoreFakeCall call;
    call.operation = operation;
    if (record && size > 0) {
        // The explicit length keeps zero bytes inside the record, and the copy lets the caller
        // reuse or free the request afterwards.
        call.record.assign(static_cast<const char*>(record), size);
    }
    call.thread = std::this_thread::get_id();
    // The hook is copied under the lock but run after it is released. It may then call the journal
    // itself; with the non-recursive mutex still held, that would deadlock.
    std::function<void(const CoreFakeCall&)> hook;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
        hook = m_recordHook;
    }
    if (hook) {
        hook(call);
    }
}

void CoreFakeJournal::setRecordHook(std::function<void(const CoreFakeCall&)> hook)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_recordHook = std::move(hook);
}

std::vector<CoreFakeCall> CoreFakeJournal::calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

CoreFakeCall CoreFakeJournal::lastCall() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An empty journal gives a blank call with an empty operation name, because back() needs an
    // element.
    return m_calls.empty() ? CoreFakeCall() : m_calls.back();
}

std::vector<std::string> CoreFakeJournal::operations() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> names;
    for (const CoreFakeCall& call : m_calls) {
        names.push_back(call.operation);
    }
    return names;
}

// Drops the recorded calls only; scripted results, receiver, hook and counters stay.
void CoreFakeJournal::clearCalls()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
}

void CoreFakeJournal::setNotify(IKoraCallBackNotify* notify)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_notify = notify;
}

// The lock covers reading the pointer, not the receiver's lifetime, which the journal does not
// own.
IKoraCallBackNotify* CoreFakeJournal::notify() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_notify;
}

bool CoreFakeJournal::fireOnOwnThread(const std::function<void(IKoraCallBackNotify&)>& callback)
{
    return fireConcurrently({callback});
}

bool CoreFakeJournal::fireConcurrently(
    const std::vector<std::function<void(IKoraCallBackNotify&)>>& callbacks)
{
    // Read once, so all the threads call the same receiver even if it is replaced meanwhile.
    IKoraCallBackNotify* receiver = notify();
    if (!receiver) {
        return false;
    }
    std::vector<std::thread> threads;
    for (const auto& callback : callbacks) {
        {
            // Counted before the thread starts, so a wait that begins while the thread is still
            // starting up does not see 0.
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_inFlight;
        }
        threads.emplace_back([this, receiver, callback] {
            // Runs without the lock, so the callback may use the journal. The count is lowered
            // under the lock afterwards, so that a waiter checking it cannot miss the change.
            callback(*receiver);
            std::lock_guard<std::mutex> lock(m_mutex);
            --m_inFlight;
            m_inFlightEnded.notify_all();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    return true;
}

// The caller must keep the journal alive until the thread is joined, since the thread holds only a
// plain pointer to it.
std::thread CoreFakeJournal::fireInBackground(std::function<void(IKoraCallBackNotify&)> callback)
{
    IKoraCallBackNotify* receiver = nullptr;
    {
        // Reading the receiver and raising the count form one locked step. Against Release this
        // leaves two outcomes: the receiver is already gone and nothing starts, or the callback is
        // already counted and Release waits for it.
        std::lock_guard<std::mutex> lock(m_mutex);
        receiver = m_notify;
        if (!receiver) {
            // Not joinable, so the caller must check joinable() first; join() on it would throw.
            return std::thread();
        }
        ++m_inFlight;
    }
    return std::thread([this, receiver, callback = std::move(callback)] {
        callback(*receiver);
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_inFlight;
        m_inFlightEnded.notify_all();
    });
}

void CoreFakeJournal::awaitCallbacksInFlight(int limitMs)
{
    bool ended = false;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Returns at once when nothing is in flight. The result is the condition's value at the
        // end, so false means that a callback was still running at the limit.
        ended = m_inFlightEnded.wait_for(lock, std::chrono::milliseconds(limitMs),
                                         [this] { return m_inFlight == 0; });
    }
    if (!ended) {
        // Called after the lock's scope has ended, because record() takes the same mutex.
        record("ReleaseWaitTimedOut", nullptr, 0);
    }
}

int CoreFakeJournal::created() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_created;
}

void CoreFakeJournal::noteCreated()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_created;
}

CoreFakeInstall::CoreFakeInstall(std::shared_ptr<CoreFakeJournal> journal)
{
    {
        std::lock_guard<std::mutex> lock(g_installMutex);
        // Stored before the factory is switched, so the first object requested through createFake
        // already finds its journal.
        g_journal = std::move(journal);
    }
    m_previous = detail::setKoraCommonFactory(&createFake);
}

CoreFakeInstall::~CoreFakeInstall()
{
    // The reverse of the constructor's order: the factory goes back first, then the journal is
    // dropped. Objects still alive keep their own reference to it.
    detail::setKoraCommonFactory(m_previous);
    std::lock_guard<std::mutex> lock(g_installMutex);
    g_journal.reset();
}
