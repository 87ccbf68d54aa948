// Collections and the union channel list.

#include "Room2TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using roomtest::RoomFixture;
using roomtest::setText;

namespace {

// Feeds union-list and collection answers through the callback interface with deliver, then
// compares the manager's channel map and the signals recorded by the hub with what was sent. The
// two helpers build the raw records. Signal counts add up over a whole test, because nothing
// clears the hub between the answers.
class Room2CollectionsTest : public RoomFixture
{
protected:
    // The vector is taken by value, so the records the answer points to stay alive for the whole
    // deliver call. An empty list goes out as a null pointer with count 0.
    void unionAnswer(std::vector<UnionChannel_s> channels, int error = 0, quint64 uid = 4242)
    {
        GetChannelUnionListResponse_s answer{};
        answer.uid = uid;
        answer.channel_count = static_cast<std::int32_t>(channels.size());
        answer.channels = channels.empty() ? nullptr : channels.data();
        deliver([&](IKoraCallBackNotify& n) {
            n.OnGetChannelUnionList(answer, 1, error, "error code 200");
        });
    }

    static UnionChannel_s channel(quint64 id, std::int32_t level, const char* name)
    {
        UnionChannel_s entry{};
        entry.channel_id = id;
        entry.channel_integral = 99;
        entry.channel_manage_level = level;
        setText(entry.channel_name, name);
        return entry;
    }
};

TEST_F(Room2CollectionsTest, TheUnionListIsReplacedAndAnnouncedForTheOwnUser)
{
    // Three records give two entries because channel 7 comes twice. The id 0x100000001 does not
    // fit in 32 bits: cut short it would be 1 and the lookup below would miss.
    unionAnswer(
        {channel(0x100000001ull, 4, "一号"), channel(7, 2, "seven"), channel(7, 3, "seven again")});
    const QMap<qint64, CONTRIUSER_INFO> channels = manager().channelUnionMap();
    ASSERT_EQ(channels.size(), 2);
    const CONTRIUSER_INFO& big = channels.value(0x100000001LL);
    EXPECT_EQ(big.m_nRankValue2, 0x100000001LL);
    EXPECT_EQ(big.m_nVestLevel, 4);
    EXPECT_EQ(big.m_strRankText, QStringLiteral("一号"));
    EXPECT_EQ(channels.value(7).m_strRankText, QStringLiteral("seven again"))
        << "a later entry replaces";
    EXPECT_EQ(hub().args("UpDataUI_etChannelUnionList_signle"),
              (QVariantList{qlonglong(kOwnUserId)}))
        << "the own user, not the one asked about";

    unionAnswer({}, -1);
    EXPECT_EQ(manager().channelUnionMap().size(), 2) << "a failed answer keeps the list";
    unionAnswer({});
    EXPECT_TRUE(manager().channelUnionMap().isEmpty());
    // One signal for the first list and one for the empty list; the failed answer in between
    // raised none.
    EXPECT_EQ(hub().count("UpDataUI_etChannelUnionList_signle"), 2);
}

TEST_F(Room2CollectionsTest, TheCollectAnswerChangesNothingAndVisitsAreNotConnected)
{
    cmd_resp answer{};
    answer.process_flag = 0;
    deliver([&](IKoraCallBackNotify& n) { n.OnSetCollectionUserChannel(answer, 0, 0, ""); });
    EXPECT_TRUE(hub().names().empty());

    journal().clearCalls();
    DataIntActGlobalSignal::instance()->GetVisitRecordRequest();
    EXPECT_TRUE(callsOf("GetVisitRecord").empty()) << "raising it on the hub does nothing";
}

} // namespace
