// The history queries of the message transfer server: how many private
// messages each sender left, the private messages themselves, and a group's
// chat lines.

#include "mts/MtsProtocol.h"

#include "MessageTransferServer.pb.h"

#include <map>

namespace kora::localservice {
namespace {

// An absent sender in the private history query means "from anyone".
std::uint64_t senderOf(const lumo_mts::HistoryMessageFromUserRequest& request)
{
    return request.has_from_user_id() ? request.from_user_id() : 0;
}

// `total_count`, `count` and `index` at their largest: a key and a 32-bit
// varint each.
constexpr std::size_t kCountsBytes = 3 * (1 + 5);

// The window of stored lines a history request asks for: its time span and
// the most it wants.
template <typename Request> HistoryWindow requestedWindow(const Request& request)
{
    HistoryWindow window;
    window.beginTime = request.begin_time();
    window.timeLength = request.time_length();
    window.maxCount = request.message_count();
    return window;
}

} // namespace

void MtsProtocol::historyCount(Session& session, FrameConnection& connection, const Frame& frame)
{
    lumo_mts::HistoryMessageCountInfoRequest request;
    if (!parseBody(frame, request)) {
        connection.post(encodeAnswer(frame, kBadRequest));
        return;
    }
    if (request.to_user_id() != session.userId) {
        connection.post(encodeAnswer(frame, kForbidden));
        return;
    }
    HistoryWindow window;
    window.beginTime = request.begin_time();
    window.timeLength = request.time_length();
    window.messageTypes.assign(request.message_types().begin(), request.message_types().end());
    // What each sender left for the user: the lines that reached the user
    // live, or that an earlier history answer carried, have been read.
    window.leftOnly = true;
    // Per sender, per message type.
    std::map<std::uint64_t, std::map<std::uint32_t, std::uint32_t>> counts;
    for (const auto& message : m_history.privateMessages(session.userId, 0, window)) {
        ++counts[message.from_user_id()][message.message_type()];
    }
    lumo_mts::HistoryMessageCountInfoResponse reply;
    reply.set_to_user_id(session.userId);
    reply.set_begin_time(request.begin_time());
    reply.set_time_length(request.time_length());
    *reply.mutable_message_types() = request.message_types();
    auto addSender = [&](std::uint64_t sender) {
        auto* info = reply.add_message_count_infos();
        info->set_from_user_id(sender);
        for (const auto& typeCount : counts[sender]) {
            auto* count = info->add_countinfos();
            count->set_message_type(typeCount.first);
            count->set_count(typeCount.second);
        }
    };
    if (request.from_user_ids_size() == 0) {
        for (const auto& sender : counts) {
            addSender(sender.first);
        }
    } else {
        for (std::uint64_t sender : request.from_user_ids()) {
            addSender(sender);
        }
    }
    connection.post(encodeAnswer(frame, kStatusOk, reply));
}

void MtsProtocol::historyFromUser(Session& session, FrameConnection& connection,
                                  const Frame& frame)
{
    lumo_mts::HistoryMessageFromUserRequest request;
    if (!parseBody(frame, request)) {
        connection.post(encodeAnswer(frame, kBadRequest));
        return;
    }
    // A user reads what was sent to him, and what he himself sent to one
    // partner (his side of the conversation, kept with the partner's
    // messages); nobody else's.
    const bool ownLines = request.to_user_id() != session.userId && request.has_from_user_id()
                          && request.from_user_id() == session.userId;
    if (request.to_user_id() != session.userId && !ownLines) {
        connection.post(encodeAnswer(frame, kForbidden));
        return;
    }
    lumo_mts::HistoryMessageFromUserResponse reply;
    reply.set_to_user_id(request.to_user_id());
    if (request.has_from_user_id()) {
        reply.set_from_user_id(request.from_user_id());
    }
    // The client tells private history from stored notices by these types.
    *reply.mutable_message_types() = request.message_types();
    reply.set_is_equeal_message_types(request.is_equeal_message_types());
    reply.set_current_time(ServiceState::now());
    // No answer is larger than a client takes (a larger frame makes it drop
    // the connection): the messages get what the frame has left once the
    // rest of the answer, its three counts at their largest included, is in.
    const std::size_t head = reply.ByteSizeLong() + kCountsBytes;
    if (head >= kMaxBodyLength) {
        connection.post(encodeAnswer(frame, kBadRequest));
        return;
    }
    HistoryWindow window = requestedWindow(request);
    window.messageTypes.assign(request.message_types().begin(), request.message_types().end());
    window.maxBytes = kMaxBodyLength - head;
    const PrivatePage page =
        ownLines ? m_history.privatePage(request.to_user_id(), session.userId, window)
                 : m_history.privatePage(session.userId, senderOf(request), window);
    for (const auto& message : page.messages) {
        *reply.add_messages() = message;
    }
    // What the query found, and that the answer carries the oldest of it
    // from the first on: when `total_count` is more than `index` + `count`,
    // the rest are the newest of it, which the same query with that many as
    // its `message_count` returns.
    reply.set_total_count(static_cast<std::uint32_t>(page.found));
    reply.set_count(static_cast<std::uint32_t>(page.messages.size()));
    reply.set_index(0);
    // The lines an answer carries count as read once it is on its way; the
    // rest stay unread until an answer carries them. Reading his own lines
    // leaves the partner's unread ones unread.
    if (connection.post(encodeAnswer(frame, kStatusOk, reply)) && !ownLines) {
        try {
            m_history.markRead(page);
        } catch (const StoreError& e) {
            // They stay unread: a later answer carries them again.
            noteStoreFailure(connection.log(), e);
        }
    }
}

void MtsProtocol::groupHistory(Session& session, FrameConnection& connection, const Frame& frame)
{
    lumo_mts::HistoryGroupMessageRequest request;
    if (!parseBody(frame, request)) {
        connection.post(encodeAnswer(frame, kBadRequest));
        return;
    }
    const GroupKey group{request.group_id().number(),
                         static_cast<std::uint32_t>(request.group_id().type())};
    // A room's history is for the users inside it (never the black-listed,
    // who cannot enter); a group's for its members.
    const bool member =
        group.type == kRoomGroupType
            ? session.roomId == group.number
            : group.type == kImGroupType
                  ? m_state.store().member(group.number, session.userId).has_value()
                  : session.interests.count(group) > 0;
    if (!member) {
        connection.post(encodeAnswer(frame, kForbidden));
        return;
    }
    HistoryWindow window = requestedWindow(request);
    // Every kept line fits in one answer: a line is at most kMaxMessageBytes
    // of text and 64 bytes of the rest (sender, group, stamp, type, keys and
    // lengths), and a group keeps kPerGroup of them.
    static_assert(MessageHistory::kPerGroup * (kMaxMessageBytes + 64) + 64 < kMaxBodyLength,
                  "a group's history answer stays within the frame limit");
    const auto messages = m_history.groupMessages(group, window);

    lumo_mts::HistoryGroupMessageResponse reply;
    *reply.mutable_group_id() = request.group_id();
    for (const auto& message : messages) {
        *reply.add_messages() = message;
    }
    reply.set_current_time(ServiceState::now());
    reply.set_total_count(static_cast<std::uint32_t>(messages.size()));
    reply.set_count(static_cast<std::uint32_t>(messages.size()));
    reply.set_index(0);
    connection.post(encodeAnswer(frame, kStatusOk, reply));
}

} // namespace kora::localservice
