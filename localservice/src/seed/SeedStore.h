#pragma once

// The fixed world the service starts from: users, rooms and gifts, read once
// from the seed file. Nothing here changes while the service runs; the
// changing state (sessions, room members, balances) lives in ServiceState.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace kora::localservice {

struct SeedUser
{
    std::uint64_t id = 0;
    std::string login;      // login name
    std::string password;
    std::uint64_t lumoid = 0; // public number
    std::string nickName;
    std::string avatarId;   // text, as the login answer carries it
    std::string avatar;     // picture name
    std::string sign;
    std::string email;
    std::string birthday;   // year-month-day
    std::string city;
    std::uint32_t sex = 0;  // 0 woman, 1 man
    std::uint32_t level = 0;
    std::uint32_t vipLevel = 0;
    std::uint32_t nobleLevel = 0;
    std::uint32_t anchorType = 0;
    std::uint32_t anchorLevel = 0;
    std::vector<std::uint64_t> friends;
    // How the user takes friend requests: 0 at once, 1 each one asked at
    // the user's client, 2 from nobody.
    std::uint32_t friendVerify = 0;
    std::map<std::uint32_t, double> balances; // currency -> amount
    // What the web API shows besides (SeedStore_Web.cpp).
    std::uint32_t provinceId = 0;
    std::uint32_t cityId = 0;
    std::string starPicture;          // the anchor's picture on the picture host
    std::uint32_t anchorValue = 0;    // accumulated towards the next anchor level
    std::vector<std::uint64_t> liveFollows; // anchors whose live start the user is told of
};

struct SeedBlackListEntry
{
    std::uint64_t userId = 0;
    std::string why;
};

struct SeedManager
{
    std::uint64_t userId = 0;
    std::uint32_t level = 0; // manage_level, 6 = owner
};

// The pictures shown behind a room's video while an activity runs.
struct SeedVideoBackground
{
    bool running = false;
    std::string pic1, pic2, pic3; // names on the picture host
    std::string startTime, endTime;
};

// A category of the lobby's room lists, with its sub-categories.
struct SeedCategory
{
    std::uint32_t id = 0;
    std::string name;
    std::string picture; // "<name>_nor.png" and "<name>_sel.png" on the picture host
    std::vector<SeedCategory> sons;
};

struct SeedCity
{
    std::uint32_t id = 0;
    std::string name;
};

struct SeedProvince
{
    std::uint32_t id = 0;
    std::string name;
    std::vector<SeedCity> cities;
};

struct SeedRoom
{
    std::uint64_t id = 0;
    std::string name;
    std::uint64_t anchor = 0; // the user on the first microphone
    std::string notice;
    std::string welcome;
    std::string pic;
    std::string introduce;
    std::string classification;
    std::uint32_t iconId = 0;
    std::uint32_t micTime = 0;
    // The most characters a visitor (manage level 0) may send in one chat
    // line; 0: visitors cannot send text at all.
    std::uint32_t visitorTextLength = 0;
    std::vector<SeedManager> managers;
    std::vector<SeedBlackListEntry> blackList;
    // The lobby's category of the room and, within it, the sub-category (0: none).
    std::uint32_t categoryId = 0;
    std::uint32_t subCategoryId = 0;
    SeedVideoBackground videoBackground;
};

// An instant-messaging group and its members (the owner among them).
struct SeedGroup
{
    std::uint64_t id = 0;
    std::string name;
    std::string intro;
    std::string notice;
    std::uint64_t owner = 0;
    std::uint32_t verifyType = 0;
    std::vector<std::uint64_t> members;
};

// One place of a room's contribution ranking.
struct SeedRanking
{
    std::uint64_t userId = 0;
    std::uint64_t sum = 0;
};

struct SeedGift
{
    std::uint32_t id = 0;
    std::string pid;
    std::string name;
    std::string desc;
    double priceCoin = 0;    // currency 1 ("lmoney")
    double priceTicket = 0;  // currency 3 ("lticket")
    std::uint32_t metacs = 0;
    std::string pic;
    std::string picGif;
    std::string mpicGif;
    std::string selectPic;
    std::uint32_t stype = 0;
    std::vector<std::uint32_t> groups;
    std::vector<std::uint32_t> effects;
};

struct SeedGiftGroup
{
    std::uint32_t id = 0;
    std::uint32_t counts = 0;
    std::string name;
    std::string desc;
};

struct SeedGiftEffect
{
    std::uint32_t id = 0;
    std::uint32_t effectNum = 0;
    std::string effectName;
};

class SeedStore
{
public:
    // Reads a seed document; throws std::runtime_error naming what is wrong.
    static SeedStore fromJsonText(const std::string& text);
    static SeedStore fromFile(const std::string& path);

    const std::vector<SeedUser>& users() const { return m_users; }
    const std::vector<SeedRoom>& rooms() const { return m_rooms; }
    const std::vector<SeedGift>& gifts() const { return m_gifts; }

    const std::vector<SeedGroup>& groups() const { return m_groups; }
    const std::vector<SeedGiftGroup>& giftGroups() const { return m_giftGroups; }
    const std::vector<SeedGiftEffect>& giftEffects() const { return m_giftEffects; }
    // The users the seed lines up for a room's microphones; each takes a place
    // at the end of the queue on entering the room.
    std::vector<std::uint64_t> micQueue(std::uint64_t roomId) const;
    // A room's contribution ranking, highest first.
    std::vector<SeedRanking> ranking(std::uint64_t roomId) const;

    const SeedUser* user(std::uint64_t id) const;
    const SeedUser* userByLogin(const std::string& login) const;
    const SeedRoom* room(std::uint64_t id) const;
    const SeedGift* gift(std::uint32_t id) const;
    // The running service's copy of the seed is changed in place (profiles,
    // room settings); users and rooms are never added or removed.
    SeedUser* mutableUser(std::uint64_t id);
    SeedRoom* mutableRoom(std::uint64_t id);

    // The lobby's categories in their order, and the provinces with their
    // cities, for the web API.
    const std::vector<SeedCategory>& categories() const { return m_categories; }
    const std::vector<SeedProvince>& provinces() const { return m_provinces; }
    const SeedProvince* province(std::uint32_t id) const;
    // The city with this id in any province, and its province.
    const SeedCity* city(std::uint32_t id, const SeedProvince** province = nullptr) const;

    // The gift catalogue as the room server hands it out: one JSON object
    // with "globalgifteffect", "globalgiftgroup" and "globalgiftconf".
    const std::string& giftCatalogueJson() const { return m_giftCatalogueJson; }
    // The rights table (levels and their right codes) as JSON text.
    const std::string& controlTableJson() const { return m_controlTableJson; }
    // The car configuration as JSON text.
    const std::string& carConfigJson() const { return m_carConfigJson; }

private:
    void index();
    // Groups, queues and rankings (SeedStore_Social.cpp).
    void readSocial(const Json::Value& root);
    // The web API's parts of the document (SeedStore_Web.cpp).
    void readWebParts(const Json::Value& root);
    void checkWebParts() const;

    std::vector<SeedUser> m_users;
    std::vector<SeedRoom> m_rooms;
    std::vector<SeedGift> m_gifts;
    std::vector<SeedGiftGroup> m_giftGroups;
    std::vector<SeedGiftEffect> m_giftEffects;
    std::vector<SeedGroup> m_groups;
    std::map<std::uint64_t, std::vector<std::uint64_t>> m_micQueues;
    std::map<std::uint64_t, std::vector<SeedRanking>> m_rankings;
    std::vector<SeedCategory> m_categories;
    std::vector<SeedProvince> m_provinces;
    std::map<std::uint64_t, std::size_t> m_userById;
    std::map<std::string, std::size_t> m_userByLogin;
    std::map<std::uint64_t, std::size_t> m_roomById;
    std::map<std::uint32_t, std::size_t> m_giftById;
    std::string m_giftCatalogueJson;
    std::string m_controlTableJson;
    std::string m_carConfigJson;
};

} // namespace kora::localservice
