#pragma once

// What the web API changes and must find again after a restart: profile
// edits, channel edits, collections with their notes, the user's remarks on
// channels and the reports received. The web API reaches this state only
// through this interface, so that where it lives (memory, the service's
// database) can change without touching the routes.
//
// Called with the service's state lock held; implementations do not call
// back into the service.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kora::localservice {

class ServiceStore;

// A user's profile as the web API changed it; a field that is not set keeps
// the seed's value.
struct ProfileEdit
{
    std::optional<std::string> nickName;
    std::optional<std::string> sign;
    std::optional<std::string> birthday; // year-month-day
    std::optional<std::string> explain;
    std::optional<std::string> logo;     // picture name on the picture host
    std::optional<std::uint32_t> sex;
    std::optional<std::uint32_t> provinceId;
    std::optional<std::uint32_t> cityId;
    std::optional<std::uint32_t> constellation;
    std::optional<std::uint32_t> zodiac;
};

// A channel as its managers changed it over the web.
struct ChannelEdit
{
    std::optional<std::string> name;
    std::optional<std::string> introduce;
    std::optional<std::string> pic;      // uploaded head picture (picture host name)
    std::optional<std::uint32_t> iconId; // chosen stock head picture
    std::optional<std::int32_t> type;
};

// One collected channel of a user and the user's note on it.
struct Collected
{
    std::uint64_t channelId = 0;
    std::string mark;
};

struct Report
{
    std::uint64_t reporter = 0;
    std::uint64_t channelId = 0;
    std::uint64_t reported = 0;
    std::int32_t type = 0;
    std::string describe;
    std::string evidence; // picture or recording name under the run folder, if any
};

class WebStore
{
public:
    static constexpr std::size_t kMaxReports = 1000;

    virtual ~WebStore() = default;

    virtual ProfileEdit profile(std::uint64_t userId) const = 0;
    virtual void saveProfile(std::uint64_t userId, const ProfileEdit& edit) = 0;

    virtual ChannelEdit channel(std::uint64_t channelId) const = 0;
    virtual void saveChannel(std::uint64_t channelId, const ChannelEdit& edit) = 0;

    // The user's collection, oldest first.
    virtual std::vector<Collected> collections(std::uint64_t userId) const = 0;
    // Adds (keeping an existing note) or removes a channel.
    virtual void setCollected(std::uint64_t userId, std::uint64_t channelId, bool collected) = 0;
    // Sets the note of a collected channel; false when it is not collected.
    virtual bool setCollectionMark(std::uint64_t userId, std::uint64_t channelId,
                                   const std::string& mark) = 0;

    // The user's own remark on a channel ("" when none).
    virtual std::string channelRemark(std::uint64_t userId, std::uint64_t channelId) const = 0;
    virtual void setChannelRemark(std::uint64_t userId, std::uint64_t channelId,
                                  const std::string& remark) = 0;

    // Keeps the latest kMaxReports reports.
    virtual void addReport(const Report& report) = 0;
    virtual std::size_t reportCount() const = 0;
};

// The web state in the service's database (the store's own file, or its
// private in-memory database): profile and channel edits, remarks and
// reports in tables of their own; collections in the store's collection
// table, which the room server's collection requests share. Every change is
// written before the call returns.
class StoredWebStore : public WebStore
{
public:
    // Makes the web tables in the store's database when they are missing.
    explicit StoredWebStore(ServiceStore& store);

    ProfileEdit profile(std::uint64_t userId) const override;
    void saveProfile(std::uint64_t userId, const ProfileEdit& edit) override;
    ChannelEdit channel(std::uint64_t channelId) const override;
    void saveChannel(std::uint64_t channelId, const ChannelEdit& edit) override;
    std::vector<Collected> collections(std::uint64_t userId) const override;
    void setCollected(std::uint64_t userId, std::uint64_t channelId, bool collected) override;
    bool setCollectionMark(std::uint64_t userId, std::uint64_t channelId,
                           const std::string& mark) override;
    std::string channelRemark(std::uint64_t userId, std::uint64_t channelId) const override;
    void setChannelRemark(std::uint64_t userId, std::uint64_t channelId,
                          const std::string& remark) override;
    void addReport(const Report& report) override;
    std::size_t reportCount() const override;

private:
    ServiceStore& m_store;
};

} // namespace kora::localservice
