// The client's own network library against the service: its login chain,
// interest groups, the entering chain, a room's notices, chat and a gift,
// decoded by the library into the records its users get. The library keeps
// process-wide connections, so this program runs one library user; the other
// room member speaks raw frames.

#include "ServiceHarness.h"

#include "IKoraCallBackNotify.h"
#include "IKoraCommon.h"
#include "ImAnswerRecords.h"
#include "ImRequestRecords.h"
#include "KoraLoginRecords.h"
#include "RoomAnswerRecords.h"
#include "RoomNotifyRecords.h"
#include "RoomRequestRecords.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace kora::localservice::test {
namespace {

// The records are byte-packed: their fields are read by value, never bound
// to a reference (push_back and gtest's macros take references).
template <typename T>
T field(T value)
{
    return value;
}

// Records what the library reports; a test waits on a condition over it.
class Receiver : public IKoraCallBackNotify
{
public:
    virtual ~Receiver() = default;

    void OnSocketError(int, const char* text, int length) override
    {
        record([&] { errors.emplace_back(text, static_cast<std::size_t>(length)); });
    }
    void RecvMsg_LoginResponse(const char* data, int) override
    {
        record([&] { std::memcpy(&login, data, sizeof login); ++logins; });
    }
    void RegisterInterestNotify() override
    {
        record([&] { ++interestRequests; });
    }
    void RecvMsg_RegisterInterestGroupIdResponse(const char* data, int) override
    {
        std::uint32_t code = 0;
        std::memcpy(&code, data, sizeof code);
        record([&] { interestCodes.push_back(code); });
    }
    void RecvMsg_LogoutResponse(const char* data, int) override
    {
        record([&] { std::memcpy(&logout, data, sizeof logout); ++logouts; });
    }
    void OnGetChannelBlackList(const GetChannelBlackListResponse_s& answer, int, int error,
                               const char*) override
    {
        record([&] {
            blackListError = error;
            for (int i = 0; i < answer.user_count; ++i) {
                blackListed.push_back(field(answer.users[i].hacker_u));
            }
            ++blackLists;
        });
    }
    void OnEnterChannel(const EnterChannelResponse_s& answer, int, int error,
                        const char* text) override
    {
        record([&] { entered = answer; enterError = error; enterText = text; ++enters; });
    }
    void OnSendGift(const SendGiftResponse_s& answer, int, int error, const char*) override
    {
        record([&] { giftAnswer = answer; giftError = error; ++giftAnswers; });
    }
    void OnNotifyUserOnline(const UserOnlineNotify_s& notice, int, const char*) override
    {
        record([&] { usersIn.push_back(field(notice.uid)); });
    }
    void OnNotifyExitChannel(const ExitChannelNotify_s& notice, int, const char*) override
    {
        record([&] { usersOut.push_back(field(notice.operator_uid)); });
    }
    void OnNotifySendGift(const SendGiftNotify_s& notice, int, const char*) override
    {
        record([&] { gifts.push_back(notice); });
    }
    void RecvMsg_RecvGroupMsg(const char* data) override
    {
        RecvGroupMsgRequest_t line;
        std::memcpy(&line, data, sizeof line);
        record([&] {
            chat.emplace_back(line.message, field(line.message_len));
            chatGroupTypes.push_back(field(line.group_type));
        });
    }

    bool waitFor(const std::function<bool()>& condition)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), condition);
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> errors;
    LoginResponse_t login{};
    int logins = 0;
    int interestRequests = 0;
    std::vector<std::uint32_t> interestCodes;
    LogoutResponse_t logout{};
    int logouts = 0;
    std::vector<std::uint64_t> blackListed;
    int blackListError = 0;
    int blackLists = 0;
    EnterChannelResponse_s entered{};
    int enterError = 0;
    std::string enterText;
    int enters = 0;
    SendGiftResponse_s giftAnswer{};
    int giftError = 0;
    int giftAnswers = 0;
    std::vector<std::uint64_t> usersIn;
    std::vector<std::uint64_t> usersOut;
    std::vector<SendGiftNotify_s> gifts;
    std::vector<std::string> chat;
    std::vector<std::uint32_t> chatGroupTypes;

private:
    template <typename Change>
    void record(Change change)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            change();
        }
        changed.notify_all();
    }
};

template <std::size_t N>
void setText(char (&field)[N], const std::string& text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

class NetworkLibraryPeerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        library = CreateIKoraCommon();
        ASSERT_NE(library, nullptr);
        library->Init(&receiver);
        ASSERT_EQ(library->Start(), 1);
    }

    void TearDown() override
    {
        library->Stop();
        library->Release();
    }

    void registerRoom(std::uint64_t userId)
    {
        for (std::uint64_t number : {kRoom, ~std::uint64_t{0}}) {
            RegisterInterestGroupIdRequest_t request{};
            request.user_id = userId;
            request.count = 1;
            request.entries[0].number = number;
            request.entries[0].type = 1;
            ASSERT_NE(library->RegisterInterestGroupId(&request), 0);
        }
    }

    std::unique_ptr<LocalService> service = startService();
    Receiver receiver;
    IKoraCommon* library = nullptr;
};

TEST_F(NetworkLibraryPeerTest, LogsInEntersARoomAndFollowsIt)
{
    LogonRequest_t logon{};
    setText(logon.host, "127.0.0.1");
    logon.port = service->accessPort();
    setText(logon.login_name, "alice");
    setText(logon.password, "alice-pw");
    logon.online_state = 1;
    logon.terminal_type = 6;
    ASSERT_NE(library->Login(&logon), 0);

    // The access answer opened the message-transfer login, whose answer asks
    // for the interest groups: the whole chain ran against the service.
    ASSERT_TRUE(receiver.waitFor([&] { return receiver.interestRequests == 1; }));
    EXPECT_EQ(field(receiver.login.code), 0);
    EXPECT_EQ(field(receiver.login.user_id), 10001u);
    EXPECT_STREQ(receiver.login.nick_name, "Alice");
    const std::uint64_t alice = receiver.login.user_id;

    registerRoom(alice);
    ASSERT_TRUE(receiver.waitFor([&] { return receiver.interestCodes.size() == 2; }));
    EXPECT_EQ(receiver.interestCodes, (std::vector<std::uint32_t>{0, 0}));

    GetChannelBlackListRequest_s blackList{alice, kRoom, 0, 200};
    ASSERT_NE(library->GetChannelBlackList(&blackList), 0);
    ASSERT_TRUE(receiver.waitFor([&] { return receiver.blackLists == 1; }));
    EXPECT_EQ(receiver.blackListError, 0);
    EXPECT_EQ(receiver.blackListed, (std::vector<std::uint64_t>{10004}));

    EnterChannelRequest_s enter{kRoom, alice, 6, 0};
    ASSERT_NE(library->EnterChannel(&enter), 0);
    ASSERT_TRUE(receiver.waitFor([&] { return receiver.enters == 1; }));
    EXPECT_EQ(receiver.enterError, 0);
    EXPECT_EQ(receiver.enterText, "error code 200");
    EXPECT_EQ(field(receiver.entered.channel_id), kRoom);
    EXPECT_EQ(field(receiver.entered.uid), alice);
    EXPECT_EQ(field(receiver.entered.err_no), 0);

    // Another user comes in, talks and leaves.
    TestUser bob = loginUser(*service, "bob", "bob-pw");
    ASSERT_EQ(enterRoom(bob, kRoom).header.status, kStatusOk);
    ASSERT_TRUE(receiver.waitFor([&] { return receiver.usersIn.size() == 1; }));
    EXPECT_EQ(receiver.usersIn[0], bob.id);

    lumo_mts::UplinkGroupMessageRequest line;
    line.set_from_user_id(bob.id);
    line.mutable_group_id()->set_number(kRoom);
    line.mutable_group_id()->set_type(lumo_im_group::COMPERE_GROUP_TYPE);
    line.set_message("你好 Alice");
    ASSERT_EQ(call(*bob.mts, Cmd::UplinkGroupMessage, line).header.status, kStatusOk);
    ASSERT_TRUE(receiver.waitFor([&] { return receiver.chat.size() == 1; }));
    EXPECT_EQ(receiver.chat[0], "你好 Alice");
    EXPECT_EQ(receiver.chatGroupTypes[0], 1u);

    SendGiftRequest_s gift{alice, 10003, kRoom, 1, 2, 3};
    ASSERT_NE(library->SendGift(&gift), 0);
    ASSERT_TRUE(receiver.waitFor([&] { return receiver.giftAnswers == 1 && receiver.gifts.size() == 1; }));
    EXPECT_EQ(receiver.giftError, 0);
    EXPECT_DOUBLE_EQ(field(receiver.giftAnswer.remain), 5000 - 2 * 10);
    EXPECT_EQ(field(receiver.gifts[0].uid), alice);
    EXPECT_EQ(field(receiver.gifts[0].gift_id), 1u);
    EXPECT_EQ(field(receiver.gifts[0].count), 2u);
    EXPECT_EQ(field(receiver.gifts[0].group_id), kRoom);

    bob.access->close();
    ASSERT_TRUE(receiver.waitFor([&] { return receiver.usersOut.size() == 1; }));
    EXPECT_EQ(receiver.usersOut[0], bob.id);

    LogoutRequest_t logout{alice, 6};
    ASSERT_NE(library->Logout(&logout), 0);
    ASSERT_TRUE(receiver.waitFor([&] { return receiver.logouts == 1; }));
    EXPECT_EQ(field(receiver.logout.code), 0);
    EXPECT_EQ(field(receiver.logout.user_id), alice);
}

TEST_F(NetworkLibraryPeerTest, AWrongPasswordReachesTheLibraryAsItsResultCode)
{
    LogonRequest_t logon{};
    setText(logon.host, "127.0.0.1");
    logon.port = service->accessPort();
    setText(logon.login_name, "alice");
    setText(logon.password, "wrong");
    logon.terminal_type = 6;
    ASSERT_NE(library->Login(&logon), 0);
    ASSERT_TRUE(receiver.waitFor([&] { return receiver.logins == 1; }));
    EXPECT_EQ(field(receiver.login.code), 401);
    EXPECT_EQ(field(receiver.login.user_id), 0u);
    EXPECT_STREQ(receiver.login.msg, "wrong user name or password");
    EXPECT_STREQ(receiver.login.token, "");
}

} // namespace
} // namespace kora::localservice::test
