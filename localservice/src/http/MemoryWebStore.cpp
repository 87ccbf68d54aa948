/*
 * Keeps the web pages' data in containers in memory, so all of it is gone when the store is. Reads
 * look up with find and hand back a copy, or an empty value when nothing is kept, without creating
 * an entry. Writes replace the whole value under its key. No method takes a lock, so callers have
 * to keep their calls apart.
 */
#include "http/WebStore.h"

#include <algorithm>

namespace kora::localservice {

ProfileEdit MemoryWebStore::profile(std::uint64_t userId) const
{
    const auto it = m_profiles.find(userId);
    return it == m_profiles.end() ? ProfileEdit() : it->second;
}

void MemoryWebStore::saveProfile(std::uint64_t userId, const ProfileEdit& edit)
{
    m_profiles[userId] = edit;
}

ChannelEdit MemoryWebStore::channel(std::uint64_t channelId) const
{
    const auto it = m_channels.find(channelId);
    return it == m_channels.end() ? ChannelEdit() : it->second;
}

void MemoryWebStore::saveChannel(std::uint64_t channelId, const ChannelEdit& edit)
{
    m_channels[channelId] = edit;
}

std::vector<Collected> MemoryWebStore::collections(std::uint64_t userId) const
{
    const auto it = m_collections.find(userId);
    return it == m_collections.end() ? std::vector<Collected>() : it->second;
}

void MemoryWebStore::setCollected(std::uint64_t userId, std::uint64_t channelId, bool collected)
{
    auto& list = m_collections[userId];
    const auto it = std::find_if(list.begin(), list.end(), [channelId](const Collected& entry) {
        return entry.channelId == channelId;
    });
    // Collecting a channel twice, or dropping one that is not there, changes nothing, so a
    // repeated request keeps the entry's mark and its place in the list.
    if (collected && it == list.end()) {
        list.push_back(Collected{channelId, std::string()});
    } else if (!collected && it != list.end()) {
        list.erase(it);
    }
}

bool MemoryWebStore::setCollectionMark(std::uint64_t userId, std::uint64_t channelId,
                                       const std::string& mark)
{
    // For a user without collections this leaves an empty list behind, which reads the same as
    // none.
    auto& list = m_collections[userId];
    for (Collected& entry : list) {
        if (entry.channelId == channelId) {
            entry.mark = mark;
            return true;
        }
    }
    return false;
}

std::string MemoryWebStore::channelRemark(std::uint64_t userId, std::uint64_t channelId) const
{
    const auto it = m_remarks.find({userId, channelId});
    return it == m_remarks.end() ? std::string() : it->second;
}

void MemoryWebStore::setChannelRemark(std::uint64_t userId, std::uint64_t channelId,
                                      const std::string& remark)
{
    m_remarks[{userId, channelId}] = remark;
}

void MemoryWebStore::addReport(const Report& report)
{
    m_reports.push_back(report);
    // Each call adds one report, so removing the one at the front, the oldest, is enough to stay
    // within the cap.
    if (m_reports.size() > kMaxReports) {
        m_reports.erase(m_reports.begin());
    }
}

std::size_t MemoryWebStore::reportCount() const
{
    return m_reports.size();
}

} // namespace kora::localservice
