/*
 * Keeps private and group chat messages as serialized protobuf bytes in m_store and answers
 * history queries by parsing them back and filtering them in memory. A query passes each message
 * through the time and type window, then cuts the result to the latest ones. A private page is cut
 * once more to a byte limit and collects the ids of its messages still marked as left. Building a
 * page changes nothing in the store; the caller hands the page to markRead() afterwards to clear
 * those marks.
 */
#include "state/MessageHistory.h"

#include <google/protobuf/io/coded_stream.h>

#include <algorithm>

namespace kora::localservice {
namespace {

bool inWindow(std::uint32_t pts, std::uint32_t type, const HistoryWindow& window)
{
    if (pts < window.beginTime) {
        return false;
    }
    // Both ends count: beginTime 100 with timeLength 50 accepts 100 to 150. The sum is made in 64
    // bits because 4294967290 + 10 would wrap to 4 in 32 bits and shut out the whole window. A
    // timeLength of 0 leaves the end open.
    if (window.timeLength != 0
        && static_cast<std::uint64_t>(pts)
               > static_cast<std::uint64_t>(window.beginTime) + window.timeLength) {
        return false;
    }
    // An empty type list accepts every type.
    return window.messageTypes.empty()
           || std::find(window.messageTypes.begin(), window.messageTypes.end(), type)
                  != window.messageTypes.end();
}

// Drops from the front, so it relies on the store listing the oldest first: of five messages with
// maxCount 2 the first three go. A maxCount of 0 keeps everything.
template <typename Message>
void keepLatest(std::vector<Message>& messages, std::uint32_t maxCount)
{
    if (maxCount != 0 && messages.size() > maxCount) {
        messages.erase(messages.begin(), messages.end() - maxCount);
    }
}

// How many of `messages`, from the first, fit in `maxBytes` (0: all) as the
// elements of a repeated message field: each costs its key (one byte: the
// answers' lists have numbers below 16), its length and its bytes.
template <typename Message>
std::size_t countThatFits(const std::vector<Message>& messages, std::size_t maxBytes)
{
    if (maxBytes == 0) {
        return messages.size();
    }
    std::size_t used = 0;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const std::size_t size = messages[i].ByteSizeLong();
        // A message of 200 bytes costs 1 + 2 + 200 = 203, so a limit of 405 holds one of them and
        // 406 holds two.
        used += 1 + google::protobuf::io::CodedOutputStream::VarintSize64(size) + size;
        if (used > maxBytes) {
            // i messages came before the one that broke the limit. If the very first is too large
            // the count is 0 and the page stays empty.
            return i;
        }
    }
    return messages.size();
}

} // namespace

// The message is filed under its receiver, the key findPrivate() reads by.
std::int64_t MessageHistory::addPrivate(const lumo_mts::DownlinkMessageRequest& message, bool left)
{
    return m_store.addPrivateMessage(message.to_user_id(), message.SerializeAsString(), left);
}

void MessageHistory::addGroups(const std::vector<StoredGroupMessage>& messages)
{
    m_store.addGroupMessages(messages);
}

std::vector<StoredPrivateMessage> MessageHistory::findPrivate(std::uint64_t receiver,
                                                              std::uint64_t sender,
                                                              const HistoryWindow& window) const
{
    std::vector<StoredPrivateMessage> found;
    for (StoredPrivateMessage& stored : m_store.privateMessages(receiver)) {
        lumo_mts::DownlinkMessageRequest message;
        // Bytes that do not parse are skipped, so the results of findPrivate() can be parsed again
        // in parsed() without a check.
        if (!message.ParseFromString(stored.bytes) || (window.leftOnly && !stored.left)) {
            continue;
        }
        // A sender of 0 matches messages from anyone.
        if ((sender == 0 || message.from_user_id() == sender)
            && inWindow(message.message_pts(), message.message_type(), window)) {
            found.push_back(std::move(stored));
        }
    }
    // The cut comes after the filters, so maxCount counts matching messages only.
    keepLatest(found, window.maxCount);
    return found;
}

// Keeps one message per stored entry at the same index; privatePage() depends on that to match
// messages with their ids.
std::vector<lumo_mts::DownlinkMessageRequest>
MessageHistory::parsed(const std::vector<StoredPrivateMessage>& stored)
{
    std::vector<lumo_mts::DownlinkMessageRequest> messages(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        messages[i].ParseFromString(stored[i].bytes);
    }
    return messages;
}

std::vector<lumo_mts::DownlinkMessageRequest>
MessageHistory::privateMessages(std::uint64_t receiver, std::uint64_t sender,
                                const HistoryWindow& window) const
{
    return parsed(findPrivate(receiver, sender, window));
}

PrivatePage MessageHistory::privatePage(std::uint64_t receiver, std::uint64_t sender,
                                        const HistoryWindow& window) const
{
    const std::vector<StoredPrivateMessage> found = findPrivate(receiver, sender, window);
    PrivatePage page;
    // Taken before the byte limit, so a value above messages.size() shows that the page was cut.
    page.found = found.size();
    page.messages = parsed(found);
    page.messages.resize(countThatFits(page.messages, window.maxBytes));
    // Runs over the messages that fit, not over all found: with five found and three fitting, the
    // last two keep their mark and turn up as left again later.
    for (std::size_t i = 0; i < page.messages.size(); ++i) {
        if (found[i].left) {
            page.unread.push_back(found[i].id);
        }
    }
    return page;
}

void MessageHistory::markRead(const PrivatePage& page)
{
    if (!page.unread.empty()) {
        m_store.markPrivateMessagesRead(page.unread);
    }
}

// Applies only the time, type and count limits of the window; leftOnly and maxBytes have no effect
// on groups.
std::vector<lumo_mts::DownlinkGroupMessageRequest>
MessageHistory::groupMessages(const GroupKey& group, const HistoryWindow& window) const
{
    std::vector<lumo_mts::DownlinkGroupMessageRequest> found;
    for (const std::string& bytes : m_store.groupMessages(group.number, group.type)) {
        lumo_mts::DownlinkGroupMessageRequest message;
        if (!message.ParseFromString(bytes)) {
            continue;
        }
        if (inWindow(message.message_pts(), message.message_type(), window)) {
            found.push_back(message);
        }
    }
    keepLatest(found, window.maxCount);
    return found;
}

} // namespace kora::localservice
