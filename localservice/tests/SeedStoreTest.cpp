/*
 * Checks what SeedStore makes of seed JSON, both for the shipped seed and for small broken ones.
 * The first tests load the shipped seed through the harness, look up users and rooms, then parse
 * the texts the store writes and check their shape. The parameterised suite at the end hands
 * broken seeds straight to fromJsonText and expects a std::runtime_error whose text tells the
 * fault. Every test loads its own store, so the order in which they run does not matter.
 */
#include "seed/SeedStore.h"

#include "ServiceHarness.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <stdexcept>

namespace kora::localservice {
namespace {

// A text that does not parse fails the test but still returns a value, since gtest's ASSERT macros
// cannot be used in a function that returns one. Callers therefore assert the shape before they go
// on.
Json::Value parseJson(const std::string& text)
{
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors;
    return value;
}

TEST(SeedStoreTest, ShippedSeedHoldsTheRoomsAndUsersTheTestsUse)
{
    const SeedStore seed = test::shippedSeed();
    const SeedUser* alice = seed.userByLogin("alice");
    ASSERT_NE(alice, nullptr);
    EXPECT_EQ(alice->id, 10001u);
    EXPECT_EQ(alice->balances.at(3), 5000);
    const SeedRoom* room = seed.room(1001);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->anchor, 10003u);
    ASSERT_EQ(room->blackList.size(), 1u);
    EXPECT_EQ(room->blackList[0].userId, 10004u);
    // An unknown id gives a null pointer, not an exception.
    EXPECT_EQ(seed.user(999), nullptr);
    EXPECT_EQ(seed.room(999), nullptr);
}

// The catalogue is read by the client with every value a JSON string and the
// group and effect lists as texts of quoted ids in brackets.
TEST(SeedStoreTest, GiftCatalogueWritesEveryValueAsText)
{
    const SeedStore seed = test::shippedSeed();
    const Json::Value catalogue = parseJson(seed.giftCatalogueJson());
    ASSERT_TRUE(catalogue["globalgiftconf"].isArray());
    ASSERT_EQ(catalogue["globalgiftconf"].size(), seed.gifts().size());
    // Index 2 is the third gift, so this relies on the order of the shipped seed. Were it absent,
    // the const lookup would give a null value and the expectations below would fail without a
    // crash.
    const Json::Value& car = catalogue["globalgiftconf"][2];
    EXPECT_EQ(car["id"].asString(), "3");
    EXPECT_EQ(car["lmoney"].asString(), "100");
    EXPECT_EQ(car["lticket"].asString(), "1000");
    EXPECT_EQ(car["group"].asString(), "[\"2\",\"1\"]");
    EXPECT_EQ(car["effect"].asString(), "[\"1\",\"2\"]");
    for (const Json::Value& gift : catalogue["globalgiftconf"]) {
        for (const std::string& key : gift.getMemberNames()) {
            EXPECT_TRUE(gift[key].isString()) << key;
        }
    }
    EXPECT_EQ(catalogue["globalgifteffect"][1]["effectnum"].asString(), "99");
    EXPECT_EQ(catalogue["globalgiftgroup"][0]["name"].asString(), "十全十美");
}

TEST(SeedStoreTest, ShippedCarsAreListedUnderTheKeyTheClientReads)
{
    // The parsed value needs a name of its own, because `cars` below is a reference into it.
    const Json::Value config = parseJson(test::shippedSeed().carConfigJson());
    const Json::Value& cars = config["carconfig"];
    ASSERT_TRUE(cars.isArray());
    // Without a minimum size, an empty list would pass the loop below unchecked.
    ASSERT_GE(cars.size(), 3u);
    for (const Json::Value& car : cars) {
        // Unlike the gift catalogue, ids are JSON numbers here: asInt() throws on a string.
        EXPECT_GT(car["id"].asInt(), 0);
        EXPECT_FALSE(car["carname"].asString().empty());
        // rfind with position 0 can match only at the start: "car/a.png" gives 0, "x/car/a.png"
        // gives npos.
        EXPECT_EQ(car["carimg"].asString().rfind("car/", 0), 0u);
        EXPECT_EQ(car["brandimg"].asString().rfind("car/", 0), 0u);
    }
}

TEST(SeedStoreTest, ControlTableKeepsTheSeedsGroups)
{
    const Json::Value table = parseJson(test::shippedSeed().controlTableJson());
    ASSERT_TRUE(table["AllVest"]["Vest"].isArray());
    EXPECT_EQ(table["AllVest"]["Vest"][0]["functionlist"].asString(), "[\"10003\"]");
    EXPECT_TRUE(table["AllAnchor"]["Anchor"].isArray());
}

struct BadSeed
{
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    const char* json;
    const char* expected; // part of the error text
};

void PrintTo(const BadSeed& c, std::ostream* os)
{
    *os << c.name;
}

class SeedStoreRefusal : public ::testing::TestWithParam<BadSeed>
{
};

TEST_P(SeedStoreRefusal, NamesWhatIsWrong)
{
    // Caught by hand because the error text matters as well as the type. Any other exception type
    // leaves the test body and gtest reports it as a failure.
    try {
        SeedStore::fromJsonText(GetParam().json);
        FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().expected), std::string::npos) << e.what();
    }
}

// Keep a new seed right in all but one respect, or another check may answer first. UserTwice
// repeats id 1 under logins "a" and "b", while LoginTwice repeats "a" under ids 1 and 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeedStoreRefusal,
    ::testing::Values(
        BadSeed{"NotJson", "{", "not a JSON document"},
        // The client reads the cars under "carconfig" only.
        BadSeed{"CarsUnderAnotherKey", R"({"car_config":{"cars":[]}})", "\"carconfig\""},
        BadSeed{"CarWithoutPicture",
                R"({"car_config":{"carconfig":[{"id":1,"carname":"a","brandimg":"b"}]}})",
                "\"carimg\" must not be empty"},
        BadSeed{"NotObject", "[]", "must be an object"},
        BadSeed{"UserTwice",
                R"({"users":[{"id":1,"login":"a"},{"id":1,"login":"b"}]})", "listed twice"},
        BadSeed{"LoginTwice",
                R"({"users":[{"id":1,"login":"a"},{"id":2,"login":"a"}]})", "used twice"},
        BadSeed{"ZeroId", R"({"users":[{"id":0,"login":"a"}]})", "positive integer"},
        BadSeed{"UnknownFriend", R"({"users":[{"id":1,"login":"a","friends":[7]}]})",
                "unknown friend"},
        BadSeed{"UnknownAnchor",
                R"({"users":[{"id":1,"login":"a"}],"rooms":[{"id":5,"anchor":2}]})",
                "unknown anchor"},
        BadSeed{"BadCurrency",
                R"({"users":[{"id":1,"login":"a","balances":{"9":1}}]})", "unknown currency"},
        BadSeed{"NegativePrice", R"({"gifts":[{"id":1,"lmoney":-1,"lticket":1}]})",
                "number of 0 or more"},
        BadSeed{"EmptyLogin", R"({"users":[{"id":1,"login":""}]})", "must not be empty"}),
    [](const ::testing::TestParamInfo<BadSeed>& info) { return info.param.name; });

} // namespace
} // namespace kora::localservice
