// The order of the room's lists after the online list's parts: the VIP users
// by VIP level and the noble seats by noble level, highest first, the car
// owners by noble level, lowest first, each newcomer after every user of his
// level already there; a user listed again leaves where he was and keeps the
// row he has where he stays in the same list. Whatever the parts bring, the
// lists are those that filing the users one at a time gives, which a small
// model here does.

#include "RoomTestSupport.h"

#include <QMutexLocker>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

using roomtest::RoomFixture;

namespace {

using roomtest::kOk;

// A user as a part lists him.
struct Listed
{
    quint64 id = 0;
    quint32 vip = 0;
    int noble = 0;
    quint64 car = 0;
};

// A part of the online list; or, with no users, the audience list marking
// the rows it made for everybody in the map and the VIP list.
struct Step
{
    std::vector<Listed> part;
};

const Step kMarkRows{};

// An entry of a list as compared.
struct Entry
{
    qint64 id = 0;
    int level = 0; // the level the list is ordered by
    bool rowMade = false;

    bool operator==(const Entry& other) const
    {
        return id == other.id && level == other.level && rowMade == other.rowMade;
    }
};

void PrintTo(const Entry& entry, std::ostream* out)
{
    *out << entry.id << "@" << entry.level << (entry.rowMade ? "+row" : "");
}

struct Lists
{
    std::vector<Entry> vip;          // VIP level, highest first
    std::map<qint64, bool> ordinary; // the map: whether his row is made
    std::vector<Entry> seats;        // noble level, highest first
    std::vector<Entry> cars;         // noble level, lowest first
};

// Puts the entry after every entry that does not come after it.
void fileAfterItsLevel(std::vector<Entry>& list, const Entry& entry,
                       const std::function<bool(int, int)>& comesFirst)
{
    const auto at = std::upper_bound(
        list.begin(), list.end(), entry,
        [&comesFirst](const Entry& a, const Entry& b) { return comesFirst(a.level, b.level); });
    list.insert(at, entry);
}

void takeFirst(std::vector<Entry>& list, qint64 id)
{
    const auto at =
        std::find_if(list.begin(), list.end(), [id](const Entry& e) { return e.id == id; });
    if (at != list.end()) {
        list.erase(at);
    }
}

// The room's lists as filing the listed users one at a time leaves them.
void fileOneAtATime(Lists& lists, const Listed& user)
{
    const qint64 id = static_cast<qint64>(user.id);
    const int vipLevel = static_cast<int>(user.vip);
    const auto inVip = std::find_if(lists.vip.begin(), lists.vip.end(),
                                    [id](const Entry& e) { return e.id == id; });
    const bool inMap = lists.ordinary.count(id) != 0;
    const bool known = inMap || inVip != lists.vip.end();
    bool rowMade = false;
    if (inMap && vipLevel == 0) {
        rowMade = lists.ordinary[id];
    } else {
        if (inVip != lists.vip.end()) {
            rowMade = vipLevel != 0 && inVip->rowMade;
            lists.vip.erase(inVip);
        }
        lists.ordinary.erase(id);
        if (vipLevel != 0) {
            fileAfterItsLevel(lists.vip, {id, vipLevel, rowMade}, std::greater<int>());
        } else {
            lists.ordinary[id] = rowMade;
        }
    }
    if (known) {
        takeFirst(lists.seats, id);
    }
    if (user.noble != 0) {
        fileAfterItsLevel(lists.seats, {id, user.noble, false}, std::greater<int>());
    }
    if (known) {
        takeFirst(lists.cars, id);
    }
    if (user.car != 0) {
        fileAfterItsLevel(lists.cars, {id, user.noble, rowMade}, std::less<int>());
    }
}

void markRowsMade(Lists& lists)
{
    for (Entry& entry : lists.vip) {
        entry.rowMade = true;
    }
    for (auto& user : lists.ordinary) {
        user.second = true;
    }
}

struct OrderCase
{
    std::string name;
    std::vector<Step> steps;
};

// Three parts of fifty; from the second on, every fifth user is one of the
// previous part's, most with another VIP or noble level.
std::vector<Step> partsOfFifty()
{
    std::vector<Step> steps;
    for (int part = 0; part < 3; ++part) {
        Step step;
        for (int i = 0; i < 50; ++i) {
            const int n = part * 50 + i;
            const quint64 id = part > 0 && i % 5 == 0 ? static_cast<quint64>(n - 50 + 7) + 3000
                                                      : static_cast<quint64>(n) + 3000;
            step.part.push_back({id, static_cast<quint32>((n * 7) % 4),
                                 (n * 3) % 5 < 2 ? 1 + n % 3 : 0,
                                 n % 4 == 1 ? static_cast<quint64>(1 + n % 6) : 0});
        }
        steps.push_back(step);
        steps.push_back(kMarkRows);
    }
    return steps;
}

const std::vector<OrderCase>& orderCases()
{
    static const std::vector<OrderCase> cases = {
        {"levels shared across parts",
         {{{{1, 2}, {2, 3}, {3, 2}, {4, 1}, {5, 3}, {6, 0, 2, 4}, {7, 2, 2, 3}, {8, 0, 5, 1}}},
          kMarkRows,
          {{{9, 2}, {10, 3}, {11, 1}, {12, 2, 5, 2}, {13, 0, 2, 8}, {14, 3, 2}, {15, 0, 1, 3}}},
          {{{16, 1}, {17, 2}, {18, 3, 5, 6}, {19, 0, 0, 9}, {20, 2, 2, 2}}}}},
        {"a listed user comes again with other levels",
         {{{{1, 2}, {2, 3, 3, 4}, {3, 1}, {4, 2, 1, 1}}},
          kMarkRows,
          {{{5, 2}, {2, 1, 1, 4}, {6, 2, 1, 1}, {3, 3, 3}, {4, 2, 1, 1}, {7, 2}}}}},
        {"a listed user moves between the map and the VIP list",
         {{{{1, 0, 2, 5}, {2, 3}, {3, 0}, {4, 2, 4, 2}, {5, 2}}},
          kMarkRows,
          {{{6, 2}, {1, 2, 2, 5}, {2, 0}, {3, 0, 3, 1}, {4, 0}, {7, 2, 4, 2}}},
          kMarkRows,
          {{{1, 0, 2, 5}, {8, 2}, {3, 0, 3, 1}}}}},
        {"a user twice in one part",
         {{{{1, 2}, {2, 2}, {3, 2, 2, 1}}},
          kMarkRows,
          {{{4, 2},
            {5, 1},
            {4, 3},
            {6, 0},
            {6, 2},
            {7, 2},
            {7, 0},
            {8, 2, 3, 4},
            {8, 2, 1, 4},
            {2, 2},
            {2, 2},
            {5, 1},
            {3, 2, 2, 1},
            {9, 2, 2, 1}}}}},
        {"parts of fifty with users of the previous part among them", partsOfFifty()},
    };
    return cases;
}

class RoomOnlineUsersOrderTest : public RoomFixture
{
protected:
    void answerPart(const std::vector<Listed>& listed)
    {
        std::vector<UserInfo_s> users;
        for (const Listed& l : listed) {
            UserInfo_s user{};
            user.uid = l.id;
            user.vip_level = l.vip;
            user.noble_level = l.noble;
            user.car_type_id = l.car;
            roomtest::setText(user.calias, ("user" + std::to_string(l.id)).c_str());
            user.channel_manage_level = 1;
            user.channel_id = kChannelId;
            users.push_back(user);
        }
        GetOnlineUserInfoResponse_s res{};
        res.channel_id = kChannelId;
        res.user_count = static_cast<int>(users.size());
        res.users = users.data();
        deliver([&](IKoraCallBackNotify& n) { n.OnGetOnlineUserInfo(res, 1, 0, kOk); });
    }

    // What the audience list does once it has made its rows.
    void markRoomRowsMade()
    {
        QMutexLocker locker(&manager().m_onlineUserMutex);
        for (SHOW_USER_INFO& user : manager().m_ChannelUserList) {
            user.m_bRowMade = true;
        }
        for (SHOW_USER_INFO& user : manager().m_userInfoMap) {
            user.m_bRowMade = true;
        }
    }

    Lists roomLists()
    {
        const auto entries = [](const QList<SHOW_USER_INFO>& list, int SHOW_USER_INFO::*level) {
            std::vector<Entry> result;
            for (const SHOW_USER_INFO& user : list) {
                result.push_back({user.m_nUserID, user.*level, user.m_bRowMade});
            }
            return result;
        };
        Lists lists;
        QMutexLocker locker(&manager().m_onlineUserMutex);
        lists.vip = entries(manager().m_ChannelUserList, &SHOW_USER_INFO::m_nVipLevel);
        for (const SHOW_USER_INFO& user : manager().m_userInfoMap) {
            lists.ordinary[user.m_nUserID] = user.m_bRowMade;
        }
        lists.cars = entries(manager().m_carUserList, &SHOW_USER_INFO::m_nNobleLevel);
        QMutexLocker vipLocker(&manager().m_vipUserMutex);
        lists.seats = entries(manager().m_vipUserList, &SHOW_USER_INFO::m_nNobleLevel);
        return lists;
    }
};

TEST_F(RoomOnlineUsersOrderTest, ListsAreThoseOfFilingTheUsersOneAtATime)
{
    for (const OrderCase& c : orderCases()) {
        SCOPED_TRACE(c.name);
        manager().ResetShowDate();
        manager().setCurrentChannelId(kChannelId);
        Lists expected;
        int stepNumber = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE("after step " + std::to_string(++stepNumber));
            if (step.part.empty()) {
                markRoomRowsMade();
                markRowsMade(expected);
                continue;
            }
            answerPart(step.part);
            for (const Listed& user : step.part) {
                fileOneAtATime(expected, user);
            }
            const Lists held = roomLists();
            EXPECT_EQ(held.vip, expected.vip) << "VIP users by VIP level";
            EXPECT_EQ(held.ordinary, expected.ordinary) << "ordinary users and their rows";
            EXPECT_EQ(held.seats, expected.seats) << "noble seats by noble level";
            EXPECT_EQ(held.cars, expected.cars) << "car owners by noble level";
        }
    }
}

} // namespace
