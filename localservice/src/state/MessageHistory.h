#pragma once

// The messages the message transfer server keeps for its history queries:
// every private message per receiver and every chat line per group, the
// oldest dropped once a bound is reached. Kept in the service's store, so a
// restart keeps them; called with the state lock held.

#include "state/ServiceState.h"

#include "MessageTransferServer.pb.h"

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

namespace kora::localservice {

// Which stored messages a history query asks for.
struct HistoryWindow
{
    std::uint32_t beginTime = 0;   // pts at or after this
    // 0: no end, else pts up to beginTime + timeLength, that second included
    // (stamps are whole seconds: a window "up to now" holds what was written
    // in the current second).
    std::uint32_t timeLength = 0;
    std::uint32_t maxCount = 0;    // 0: all; else the latest this many
    std::vector<std::uint32_t> messageTypes; // empty: every type
    bool leftOnly = false; // only what the receiver has not read yet
    // 0: no bound; else what a page carries takes at most this many bytes
    // as elements of its answer's list of messages.
    std::size_t maxBytes = 0;
};

// What one history answer carries of the private messages a query found:
// the oldest of them, as many as fit in the window's maxBytes. The rest are
// the newest `found - messages.size()`: the same query asking for that many
// gets them.
struct PrivatePage
{
    std::vector<lumo_mts::DownlinkMessageRequest> messages; // oldest first
    std::size_t found = 0;
    // The stored ids of the carried messages that their receiver has not
    // read yet.
    std::vector<std::int64_t> unread;
};

class MessageHistory
{
public:
    static constexpr std::size_t kPerUser = ServiceStore::kPrivateMessagesPerUser;
    static constexpr std::size_t kPerGroup = ServiceStore::kMessagesPerGroup;

    explicit MessageHistory(ServiceStore& store)
        : m_store(store)
    {
    }

    // `left`: the receiver was not reached, so the message waits as unread.
    // Returns its id.
    std::int64_t addPrivate(const lumo_mts::DownlinkMessageRequest& message, bool left);
    // The message `id` waits as unread after all (its delivery failed).
    void markUnread(std::int64_t id) { m_store.markPrivateMessageUnread(id); }
    // Serialized lines of groups, in their order (the chat line writer's
    // batch).
    void addGroups(const std::vector<StoredGroupMessage>& messages);

    // Private messages to `receiver`, from `sender` (0: anyone), oldest first.
    std::vector<lumo_mts::DownlinkMessageRequest>
    privateMessages(std::uint64_t receiver, std::uint64_t sender, const HistoryWindow& window) const;
    // As privateMessages, cut to what one answer carries.
    PrivatePage privatePage(std::uint64_t receiver, std::uint64_t sender,
                            const HistoryWindow& window) const;
    // The page's unread messages no longer count as unread: called once the
    // answer that carries them has been handed to the receiver's connection.
    void markRead(const PrivatePage& page);
    std::vector<lumo_mts::DownlinkGroupMessageRequest> groupMessages(const GroupKey& group,
                                                                     const HistoryWindow& window) const;

private:
    std::vector<StoredPrivateMessage> findPrivate(std::uint64_t receiver, std::uint64_t sender,
                                                  const HistoryWindow& window) const;
    static std::vector<lumo_mts::DownlinkMessageRequest>
    parsed(const std::vector<StoredPrivateMessage>& stored);

    ServiceStore& m_store;
};

} // namespace kora::localservice
