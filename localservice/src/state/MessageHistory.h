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
    std::uint32_t timeLength = 0;  // 0: no end, else pts before beginTime + timeLength
    std::uint32_t maxCount = 0;    // 0: all; else the latest this many
    std::vector<std::uint32_t> messageTypes; // empty: every type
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

    void addPrivate(const lumo_mts::DownlinkMessageRequest& message);
    void addGroup(const GroupKey& group, const lumo_mts::DownlinkGroupMessageRequest& message);

    // Private messages to `receiver`, from `sender` (0: anyone), oldest first.
    std::vector<lumo_mts::DownlinkMessageRequest>
    privateMessages(std::uint64_t receiver, std::uint64_t sender, const HistoryWindow& window) const;
    std::vector<lumo_mts::DownlinkGroupMessageRequest> groupMessages(const GroupKey& group,
                                                                     const HistoryWindow& window) const;

private:
    ServiceStore& m_store;
};

} // namespace kora::localservice
