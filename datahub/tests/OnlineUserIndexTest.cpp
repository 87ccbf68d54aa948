// The index of the room's online users keeps its own table of slots: after
// any sequence of filings, re-filings, removals, clears and reservations it
// tells the same as a plain map of the same changes.

#include "OnlineUserIndex.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace {

using Places = std::map<qint64, OnlineUserIndex::Place>;

void expectSame(const OnlineUserIndex& index, const Places& model,
                const std::vector<qint64>& ids, const std::string& step)
{
    ASSERT_EQ(index.size(), static_cast<int>(model.size())) << step;
    for (const qint64 id : ids) {
        const auto it = model.find(id);
        const OnlineUserIndex::Place place = index.placeOf(id);
        ASSERT_EQ(place.listed, it != model.end()) << step << ", user " << id;
        if (it != model.end()) {
            ASSERT_EQ(place.vip, it->second.vip) << step << ", user " << id;
            ASSERT_EQ(place.vipLevel, it->second.vipLevel) << step << ", user " << id;
        }
    }
}

TEST(OnlineUserIndexTest, AnEmptyIndexHoldsNobody)
{
    OnlineUserIndex index;
    EXPECT_FALSE(index.placeOf(7).listed);
    index.remove(7); // harmless
    index.clear();
    EXPECT_EQ(index.size(), 0);
    EXPECT_FALSE(index.placeOf(0).listed) << "id 0 is a user id like any other";
}

TEST(OnlineUserIndexTest, AFiledUserIsFoundWhereHeWasLastFiled)
{
    OnlineUserIndex index;
    index.fileOrdinary(5);
    index.fileVip(6, 3);
    index.fileVip(5, 2); // moved to the VIP list
    index.fileOrdinary(6); // and back
    EXPECT_EQ(index.size(), 2);
    const OnlineUserIndex::Place five = index.placeOf(5);
    EXPECT_TRUE(five.listed && five.vip);
    EXPECT_EQ(five.vipLevel, 2);
    const OnlineUserIndex::Place six = index.placeOf(6);
    EXPECT_TRUE(six.listed);
    EXPECT_FALSE(six.vip);
}

// Many ids in a small table collide and wrap around its end; removals in
// the middle of a run of collided users must leave every other user
// findable. Each sequence is checked against a map after every change.
TEST(OnlineUserIndexTest, AnySequenceOfChangesTellsTheSameAsAMap)
{
    struct SequenceCase
    {
        const char* name;
        unsigned seed;
        int steps;
        qint64 firstId;
        qint64 idRange;
    };
    const SequenceCase cases[] = {
        {"few ids, many collisions", 1, 4000, 0, 24},
        {"ids around zero", 2, 4000, -40, 80},
        {"a growing audience", 3, 6000, 100000, 3000},
        {"large ids", 4, 3000, 9223372036854775000LL, 500},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(c.seed);
        std::uniform_int_distribution<qint64> anyId(c.firstId, c.firstId + c.idRange - 1);
        std::uniform_int_distribution<int> anyStep(0, 99);
        std::vector<qint64> ids;
        for (qint64 id = c.firstId; id < c.firstId + c.idRange; ++id) {
            ids.push_back(id);
        }
        OnlineUserIndex index;
        Places model;
        for (int step = 0; step < c.steps; ++step) {
            const qint64 id = anyId(random);
            const int kind = anyStep(random);
            if (kind < 40) {
                index.fileOrdinary(id);
                model[id] = OnlineUserIndex::Place{true, false, 0};
            } else if (kind < 60) {
                const int level = 1 + kind % 5;
                index.fileVip(id, level);
                model[id] = OnlineUserIndex::Place{true, true, level};
            } else if (kind < 98) {
                index.remove(id);
                model.erase(id);
            } else if (kind == 98) {
                index.reserve(static_cast<int>(model.size()) + 50);
            } else if (step % 7 == 0) {
                index.clear();
                model.clear();
            }
            // Checking every id after every change is quadratic: the large
            // range is checked every so often.
            if (c.idRange <= 100 || step % 97 == 0) {
                expectSame(index, model, ids, "step " + std::to_string(step));
            }
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
        }
        expectSame(index, model, ids, "at the end");
    }
}

} // namespace
