// The rights table: built from the control-global answer, searched by
// HasAuthority from any thread, replaced whole by each good answer.

#include "RoomTestSupport.h"

#include <gtest/gtest.h>

using roomtest::RoomFixture;

namespace {

class RoomAuthorityTest : public RoomFixture
{
protected:
    void answer(const char* json, int error = 0)
    {
        LevelControl_s res{};
        res.json = json;
        deliver(
            [&](IKoraCallBackNotify& n) { n.OnGetControlGlobal(res, 1, error, "error code 200"); });
    }

    bool has(int gradeClass, int level, int right)
    {
        return manager().HasAuthority(static_cast<AuthorityGradeClass>(gradeClass), level, right);
    }
};

struct Check
{
    int gradeClass;
    int level;
    int right;
    bool expected;
};

const char kFullTable[] = R"({
  "AllVest": {"Vest": [
    {"id": "1", "icon": "a.png", "level": "0", "name": "guest", "functionlist": "[\"1\"]"},
    {"id": "2", "icon": "b.png", "level": "1", "name": "member", "functionlist": "[\"2\"]"},
    {"id": "3", "icon": "c.png", "level": "2", "name": "manager", "functionlist": "[\"3\", 4]"}
  ]},
  "AllVip": {"Vip": [
    {"id": "1", "name": "vip1", "functionlist": "7,8"},
    {"id": "2", "name": "vip2", "functionlist": "9"}
  ]},
  "AllAnchor": {"Anchor": [
    {"id": "1", "name": "plain", "functionlist": "5,,6"},
    "not an object"
  ]}
})";

TEST_F(RoomAuthorityTest, LevelsHoldTheirCodesAndThoseOfTheLevelsBelow)
{
    answer(kFullTable);
    const Check checks[] = {
        // Manage levels count from 0; each holds the codes of the ones below.
        {0, 0, 1, true},
        {0, 0, 3, false},
        {0, 1, 1, true},
        {0, 1, 2, true},
        {0, 2, 1, true},
        {0, 2, 2, true},
        {0, 2, 3, true},
        {0, 2, 4, false}, // a number instead of a string reads as 0
        {0, 2, 0, true},
        {0, 3, 1, false},
        // VIP levels count from 1.
        {1, 0, 7, false},
        {1, 1, 7, true},
        {1, 1, 8, true},
        {1, 1, 9, false},
        {1, 2, 9, true},
        {1, 2, 7, true},
        // No "AllNoble": the class is absent.
        {2, 1, 7, false},
        {2, 0, 0, false},
        // Anchor types count from 0; an empty part reads as 0; an entry that
        // is no object still makes its level, with the code 0 of its empty
        // text.
        {3, 0, 5, true},
        {3, 0, 0, true},
        {3, 0, 6, true},
        {3, 1, 6, true},
        {3, 1, 0, true},
        {3, 2, 5, false},
    };
    for (const Check& c : checks) {
        EXPECT_EQ(has(c.gradeClass, c.level, c.right), c.expected)
            << "class " << c.gradeClass << " level " << c.level << " right " << c.right;
    }
}

TEST_F(RoomAuthorityTest, FailedAnswerKeepsTheTableAndInvalidTextEmptiesIt)
{
    answer(kFullTable);
    ASSERT_TRUE(has(1, 1, 7));
    answer(R"({"AllVip":{"Vip":[]}})", -1);
    EXPECT_TRUE(has(1, 1, 7)) << "an answer with an error flag changes nothing";

    answer(R"({"AllVip":{"Vip":[{"functionlist":"40"}]}})");
    EXPECT_FALSE(has(1, 1, 7)) << "a good answer replaces the whole table";
    EXPECT_TRUE(has(1, 1, 40));
    EXPECT_FALSE(has(0, 0, 1)) << "groups missing from the answer are absent";

    answer("{not json");
    EXPECT_FALSE(has(1, 1, 40));
}

TEST_F(RoomAuthorityTest, GroupWhoseValueIsNoArrayIsLeftOut)
{
    answer(
        R"({"AllVest":{"Vest":{"functionlist":"[\"1\"]"}},"AllNoble":{"Noble":[{"functionlist":"3"}]}})");
    EXPECT_FALSE(has(0, 0, 1));
    EXPECT_TRUE(has(2, 1, 3));
}

} // namespace
