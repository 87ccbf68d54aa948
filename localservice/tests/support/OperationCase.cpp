/*
 * Runs one table row against a live service with two users: the asker works through the client's
 * library, the observer over raw frame connections. The observer's frames are counted before the
 * operation is sent, then the asker's answer is checked, and last the observer's count is compared
 * with the earlier one. Keep-alive requests serve as markers in the stream: once their answers are
 * back, the frames sent ahead of them are recorded too.
 */
#include "OperationCase.h"

#include "ops/OperationTable.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kora::localservice::test {
namespace {

void enterThroughLibrary(LibraryUser& user)
{
    // Registers two interests, the room and the number with all bits set, each awaited before the
    // next step, as registerRoomInterest() does for a raw user.
    for (std::uint64_t number : {kRoom, ~std::uint64_t{0}}) {
        RegisterInterestGroupIdRequest_t interest{};
        interest.user_id = user.id();
        interest.count = 1;
        interest.entries[0].number = number;
        interest.entries[0].type = 1;
        const int seq = user.library().RegisterInterestGroupId(&interest);
        // A sequence number of 0 means the library sent nothing, so there would be no answer to
        // wait for.
        ASSERT_NE(seq, 0);
        ASSERT_TRUE(user.recorder().waitFor("RecvMsg_RegisterInterestGroupIdResponse", seq));
    }
    EnterChannelRequest_s enter{kRoom, user.id(), 6, 0};
    const int seq = user.library().EnterChannel(&enter);
    ASSERT_NE(seq, 0);
    const auto answer = user.recorder().waitFor("OnEnterChannel", seq);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->error, 0);
}

// The command of the operation a case is named after (the longest name the
// case's name starts with: "AddFriendConfirmUnasked" is AddFriendConfirm).
std::uint16_t commandOf(const std::string& caseName)
{
    std::uint16_t command = 0;
    std::size_t longest = 0;
    for (const Operation& operation : operations()) {
        const std::string name = operation.name;
        // rfind(name, 0) can match only at position 0, which makes it a prefix test. If no
        // operation fits, the command stays 0.
        if (caseName.rfind(name, 0) == 0 && name.size() > longest) {
            longest = name.size();
            command = operation.command;
        }
    }
    return command;
}

// The frames of the observer that count as hearing about the operation.
std::function<bool(const Frame&)> matcher(Heard heard, std::uint32_t what)
{
    // `what` is a message type for a room notice but a command id for the two pushes. Those share
    // one filter; the caller picks the connection to watch.
    switch (heard) {
    case Heard::RoomNotice:
        return [what](const Frame& frame) {
            lumo_mts::DownlinkGroupMessageRequest message;
            return frame.header.commandId == Cmd::DownlinkGroupMessage
                   && message.ParseFromString(frame.body) && message.message_type() == what;
        };
    case Heard::AccessPush:
    case Heard::MtsPush:
        return [what](const Frame& frame) {
            return frame.header.commandId == what && frame.header.kind == FrameKind::Push;
        };
    case Heard::Nothing:
        break;
    }
    // Anything the service pushes.
    return [](const Frame& frame) { return frame.header.kind == FrameKind::Push; };
}

std::size_t countOf(const FrameClient& client, const std::function<bool(const Frame&)>& match)
{
    const auto frames = client.frames();
    return static_cast<std::size_t>(std::count_if(frames.begin(), frames.end(), match));
}

} // namespace

void runOperationCase(LocalService& service, const OperationCase& c)
{
    LibraryUser asker(service, c.asker, std::string(c.asker) + "-pw");
    TestUser observer = loginUser(service, c.observer, std::string(c.observer) + "-pw");
    if (c.inRoom) {
        ASSERT_EQ(enterRoom(observer, kRoom).header.status, kStatusOk);
        enterThroughLibrary(asker);
    }
    OperationWorld world{service, asker, observer};
    // An empty std::function would throw when called.
    if (c.prepare) {
        c.prepare(world);
    }
    // Whatever came before is behind these answers.
    ASSERT_TRUE(observer.mts->waitForAnswer(observer.mts->request(Cmd::MtsKeepAlive)));
    ASSERT_TRUE(observer.access->waitForAnswer(observer.access->request(Cmd::KeepAlive)));
    FrameClient& watched = c.heard == Heard::AccessPush ? *observer.access : *observer.mts;
    const auto match = matcher(c.heard, c.what);
    // The client keeps its frames from login on, so earlier matches have to be counted: with 2
    // before, the operation must bring the count to 3.
    const std::size_t before = countOf(watched, match);
    const std::size_t pushesBefore = countOf(*observer.mts, matcher(Heard::Nothing, 0))
                                     + countOf(*observer.access, matcher(Heard::Nothing, 0));

    const int seq = c.send(world);
    ASSERT_NE(seq, 0) << "the library sent nothing";
    // A replayed push does not carry the request's number, so such a case accepts any answer of
    // that name.
    const auto answer = asker.recorder().waitFor(c.answer, c.matchSeq ? seq : -1);
    ASSERT_TRUE(answer) << "no " << c.answer;
    // Callbacks starting with "On" are room answers, which carry their own error flag and text: a
    // status of 5 must give -1 and "error code 5". The others are judged by the recorded frame
    // status of their command.
    if (std::string(c.answer).rfind("On", 0) == 0) {
        EXPECT_EQ(answer->error, c.status == kStatusOk ? 0 : -1);
        EXPECT_EQ(answer->text, "error code " + std::to_string(c.status));
    } else {
        EXPECT_EQ(asker.recorder().statusOf(commandOf(c.name)), c.status);
    }

    if (c.heard != Heard::Nothing) {
        EXPECT_GE(watched.waitForCount(match, before + 1).size(), before + 1)
            << c.observer << " did not hear " << c.what;
        return;
    }
    // Nothing reached the observer: a keep-alive on each connection comes
    // back behind anything the operation could have caused.
    ASSERT_TRUE(observer.mts->waitForAnswer(observer.mts->request(Cmd::MtsKeepAlive)));
    ASSERT_TRUE(observer.access->waitForAnswer(observer.access->request(Cmd::KeepAlive)));
    // Counts pushes on both connections, whatever their command, so an unexpected one on either
    // fails the case.
    EXPECT_EQ(countOf(*observer.mts, matcher(Heard::Nothing, 0))
                  + countOf(*observer.access, matcher(Heard::Nothing, 0)),
              pushesBefore);
}

} // namespace kora::localservice::test
