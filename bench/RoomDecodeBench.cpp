// Room frames per second through the room decoders, against the bare parse
// of the same bodies in the same run. The decoders do what every received
// room answer or notification costs the library: look up the decoder, parse
// the body completely, fill the zeroed record and its lists, format the
// status text and call the receiver through the gate. The baseline only
// parses each body into a fresh message. Each side runs five times; the best
// rate of each gives "ratio parse/decode" (target: at most 1.5).
//
//     bench_room_decode [--benchmark_min_time=1]

#include "BenchConnection.h"
#include "IKoraCallBackNotify.h"
#include "RoomAnswerRecords.h"
#include "RoomNotifyRecords.h"
#include "dispatch/HandlerRegistry.h"
#include "dispatch/ShowResponseDispatcher.h"
#include "dispatch/room/RoomNotifyDecoder.h"
#include "roomserver-v1.74.pb.h"
#include "transport/NotifyGate.h"
#include "transport/PacketHeader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace roomserver;

// A receiver like the data library's: it looks at the record and returns
// (the data library copies it into its queue, which is its own cost).
class Receiver : public IKoraCallBackNotify
{
public:
    virtual ~Receiver() = default;
    void OnSocketError(int, const char*, int) override {}
    void OnEnterChannel(const EnterChannelResponse_s& r, int, int, const char*) override
    {
        touch(r);
    }
    // The leading :: picks the global record. With roomserver's names imported above, a bare
    // cmd_resp would be ambiguous with the protobuf message of the same name.
    void OnSetChannelInfo(const ::cmd_resp& r, int, int, const char*) override { touch(r); }
    void OnGetOnlineUserInfo(const GetOnlineUserInfoResponse_s& r, int, int, const char*) override
    {
        touch(r);
    }
    void OnGetMicUserList(const GetMicUserListResponse_s& r, int, int, const char*) override
    {
        touch(r);
    }
    void OnGetUserInfo(const UserInfo_s& r, int, int, const char*) override { touch(r); }
    void OnGetAnchorInfo(const GetAnchorInfoResponse_s& r, int, int, const char*) override
    {
        touch(r);
    }
    void OnNotifyUserOnline(const UserOnlineNotify_s& r, int, const char*) override { touch(r); }
    void OnNotifyExitChannel(const ExitChannelNotify_s& r, int, const char*) override { touch(r); }
    void OnNotifySendGift(const SendGiftNotify_s& r, int, const char*) override { touch(r); }
    void OnNotifyOnlineUserCount(const OnlineUserCountNotify_s& r, int, const char*) override
    {
        touch(r);
    }
    void OnNotifyControlMic(const ControlMicNotify_s& r, int, const char*) override { touch(r); }
    void OnNotifyShoutTrumpet(const ShoutTrumpetNotify_s& r, int, const char*) override
    {
        touch(r);
    }
    void OnNotifySendFlower(const SendFlowerNotify_s& r, int, const char*) override { touch(r); }

private:
    // Handing the record's address to DoNotOptimize makes the compiler treat the record as used,
    // so the work of filling it can't be dropped. No field is read or copied here, which keeps the
    // receiver's own share of the measured time close to nothing.
    template <typename R> static void touch(const R& record) { benchmark::DoNotOptimize(&record); }
};

// ---- The mix --------------------------------------------------------------

void setUser(user_info& m, std::uint64_t uid)
{
    m.set__uid(uid);
    m.set__header_pic_id("avatar/2019/07/" + std::to_string(uid) + ".png");
    m.set__car_id("car-17");
    m.set__grow_value("12345");
    m.set__gender(man_type);
    m.set__platform_type(platform_pc);
    m.set__vip_level(3);
    m.set__anchor_level(0);
    m.set__noble_level(baron_lvl);
    m.set__channel_manage_level(manage_level_vip);
    m.set__anchor_type(anchor_null);
    m.set__calias("viewer" + std::to_string(uid));
    m.set__rear_light_icon("{\"viplevel\":\"3\",\"noblelevel\":\"2\",\"anchortype\":\"0\"}");
    m.set__cidiograph("hello there");
    m.set__channel_id(880001);
    // The same offset is written out by hand in the messages of makeMix: uid 6001 gives 1006001
    // there too. Change both together to keep one user consistent across the mix.
    m.set__lumoid(uid + 1000000);
    m.set__car_type_id(17);
}

// Fills a queue entry for both the queue answer and the control-mic notification, so the two carry
// the same five singers, uids 7000 to 7004.
void setQueueUser(queue_mic_user& m, std::uint64_t uid)
{
    m.set__uid(uid);
    m.set__gender(woman_type);
    m.set__channel_manage_level(manage_level_null);
    m.set__calias("singer" + std::to_string(uid));
    m.set__lumoid(uid + 1000000);
    m.set__rear_light_icon("{\"viplevel\":\"1\",\"noblelevel\":\"0\",\"anchortype\":\"2\"}");
    m.set__header_pic_id("avatar/" + std::to_string(uid) + ".png");
    m.set__noble_level(null_lvl);
    m.set__anchor_type(2);
}

// One prebuilt input of the mix. Everything is serialized before timing starts, so neither
// benchmark pays for building messages. The baseline uses only parse and body; the decoding side
// uses frame for an answer, and type and body for a notification.
struct Item
{
    bool answer;           // an answer frame, or a notification message
    std::uint16_t command; // answer command
    std::uint32_t type;    // notification type
    std::string body;
    std::string frame;                             // the answer's whole frame
    std::function<bool(const std::string&)> parse; // the bare parse of the baseline
};

// Keeps the message type M inside a std::function, so items of different types fit in one vector.
// Each call constructs a new M, so no storage is reused from an earlier parse, and DoNotOptimize
// keeps the parsed result from being discarded. It returns false when the bytes are malformed.
template <typename M> std::function<bool(const std::string&)> parser()
{
    return [](const std::string& body) {
        M m;
        const bool ok = m.ParseFromArray(body.data(), static_cast<int>(body.size()));
        benchmark::DoNotOptimize(&m);
        return ok;
    };
}

// Puts a header in front of a serialized body. bodyLength counts the body alone: a 100-byte body
// gives a frame of sizeof h + 100 bytes. The braces zero the fields that aren't set here.
std::string frameOf(std::uint16_t command, const std::string& body)
{
    kora::PacketHeader h{};
    h.magic[0] = 'K';
    h.magic[1] = 'R';
    h.bodyLength = static_cast<std::uint32_t>(body.size());
    h.kind = kora::FrameKind::Answer;
    h.commandId = command;
    h.status = 200;
    h.sequence = 7;
    // The header's bytes are copied as they lie in memory. The explicit length matters, because
    // the header contains zero bytes that would end a C string early.
    return std::string(reinterpret_cast<const char*>(&h), sizeof h) + body;
}

// Serializes once and builds the frame from item.body, so the baseline and the decoder work on
// identical bytes.
template <typename M> Item answer(std::uint16_t command, const M& m)
{
    Item item{true, command, 0, m.SerializeAsString(), {}, parser<M>()};
    item.frame = frameOf(command, item.body);
    return item;
}

// The frame stays empty, since a notification's type and body go to the decoder as separate
// arguments.
template <typename M> Item notification(std::uint32_t type, const M& m)
{
    return Item{false, 0, type, m.SerializeAsString(), {}, parser<M>()};
}

// What a client in a busy room receives: mostly notifications (arrivals,
// gifts, flowers, counts, departures, the queue, a trumpet), a few answers
// (entry, status, the online list page, the queue, profiles).
std::vector<Item> makeMix()
{
    // The result holds 26 items, 6 answers and 20 notifications. Both benchmarks take the count
    // from the vector, so entries can be added without touching them.
    std::vector<Item> mix;
    {
        enter_info_resp m;
        m.set__uid(1001);
        m.set__channel_id(880001);
        m.set__sys_timer(1563000000);
        m.set__errno(0);
        mix.push_back(answer(0x3008, m));
    }
    {
        roomserver::cmd_resp m;
        m.set__uid(1001);
        m.set__channel_id(880001);
        m.set__process_flag(0);
        mix.push_back(answer(0x3001, m));
    }
    {
        online_user_info m;
        m.set__channel_id(880001);
        m.set__index(0);
        m.set__online_count(734);
        // Twenty full profiles in one body, which still counts as a single item in the rates. The
        // online count of 734 is a separate field and doesn't have to match the length of this
        // page.
        for (int i = 0; i < 20; ++i) {
            setUser(*m.add__online_user_info(), 5000 + i);
        }
        mix.push_back(answer(0x3023, m));
    }
    {
        queue_mic_user_list m;
        m.set__channel_id(880001);
        for (int i = 0; i < 5; ++i) {
            setQueueUser(*m.add__queue_mic(), 7000 + i);
        }
        mix.push_back(answer(0x3502, m));
    }
    {
        user_info m;
        setUser(m, 1001);
        mix.push_back(answer(0x3102, m));
    }
    {
        anchor_info m;
        m.set__user_id(9001);
        m.set__anchor_calias("moonlight");
        m.set__anchor_type(anchor_star);
        m.set__anchor_grow_level(12);
        m.set__anchor_header_pic_id("avatar/9001.png");
        m.set__person_explanation("singing every night from eight");
        m.set__lumoid(1009001);
        mix.push_back(answer(0x3112, m));
    }
    for (int i = 0; i < 4; ++i) {
        user_info m;
        setUser(m, 6000 + i);
        mix.push_back(notification(2000, m));
    }
    for (int i = 0; i < 6; ++i) {
        purchase_action_broadcast m;
        m.set__uid(6000 + i);
        m.set__calias("viewer" + std::to_string(6000 + i));
        m.set__lumoid(1006000 + i);
        m.set__usr_noble_level(baron_lvl);
        m.set__ancher_uid(9001);
        m.set__ancher_calias("moonlight");
        m.set__ancher_lumoid(1009001);
        m.set__gift_id(31);
        m.set__count(1 + i);
        m.set__channel_id(880001);
        m.set__continus_pay(i % 2 == 0);
        m.set__continue_count(i);
        mix.push_back(notification(2008, m));
    }
    for (int i = 0; i < 3; ++i) {
        send_flower_notify m;
        // The nested message is created inside m and owned by it, so the pointer must not be
        // deleted or used after m is gone.
        auto* task = m.mutable__flower_task();
        task->set__uid(9001);
        task->set__channel_id(880001);
        task->set__operator_uid(6000 + i);
        task->set__calias("moonlight");
        task->set__operator_calias("viewer" + std::to_string(6000 + i));
        task->set__flower_count(1);
        task->set__time(1563000000 + i);
        m.set__vip_level(2);
        m.set__flower_count(512 + i);
        mix.push_back(notification(2003, m));
    }
    for (int i = 0; i < 3; ++i) {
        online_user_count m;
        m.set__channel_id(880001);
        m.set__user_count(734 + i);
        mix.push_back(notification(2001, m));
    }
    for (int i = 0; i < 2; ++i) {
        user_close m;
        m.set__operator_uid(6100 + i);
        m.set__operator_nick_name("viewer" + std::to_string(6100 + i));
        m.set__operator_lumoid(1006100 + i);
        m.set__channel_id(880001);
        m.set__close_type_(close_default);
        mix.push_back(notification(2009, m));
    }
    {
        notify_control_mic m;
        m.set__uid(7000);
        m.set__nick_name("singer7000");
        m.set__channnel_id(880001);
        m.set__type(queue_mic_mode);
        m.set__action(1);
        for (int i = 0; i < 5; ++i) {
            setQueueUser(*m.add__mic_users(), 7000 + i);
        }
        mix.push_back(notification(2006, m));
    }
    {
        shout_trumpet m;
        m.set__uid(6001);
        m.set__channel_id(880001);
        m.set__msg("everybody come to room 880001 tonight, the best singers are here");
        m.set__time(1563000000);
        m.set__calias("viewer6001");
        m.set__lumoid(1006001);
        mix.push_back(notification(2028, m));
    }
    return mix;
}

// What a benchmark function needs, built anew on each call. Member order matters: answers and
// context are initialized from gate and connection, so these must stay declared above them.
struct Setup
{
    Receiver receiver;
    kora::NotifyGate gate;
    netbench::BenchConnection connection; // never connected: the answers are decoded
    kora::dispatch::ShowResponseDispatcher answers{gate, connection};
    kora::dispatch::Context context{gate, connection};
    std::vector<Item> mix = makeMix();

    Setup() { gate.set(&receiver); }
    // The destructor body runs before any member is destroyed, so the gate lets go of the receiver
    // while both still exist.
    ~Setup() { gate.clear(&receiver); }
};

// The baseline. Setup is built before the loop and so isn't timed; one iteration parses the body
// of every item in the mix once.
void BM_BareParse(benchmark::State& state)
{
    Setup setup;
    for (auto _ : state) {
        for (const Item& item : setup.mix) {
            if (!item.parse(item.body)) {
                // SkipWithError doesn't leave the function, so the return is needed. It also
                // bypasses SetItemsProcessed, which leaves the failed run without a rate for the
                // reporter to pick up.
                state.SkipWithError("a body did not parse");
                return;
            }
        }
    }
    // Counts items, not passes: 1,000 iterations over 26 items make 26,000. The library divides
    // this by the time to get items_per_second, which RatioReporter reads.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(setup.mix.size()));
}

// Runs the same mix in the same order as the baseline, but through the decoders up to the
// receiver, so the two rates differ by what decoding and dispatch add.
void BM_DecodeAndDispatch(benchmark::State& state)
{
    Setup setup;
    for (auto _ : state) {
        for (const Item& item : setup.mix) {
            // Process gets only the frame's address, not its size, so the header written by
            // frameOf has to be right. Notifications skip the framing and go straight to the room
            // decoder.
            const int delivered =
                item.answer ? setup.answers.Process(item.frame.data())
                            : kora::dispatch::room::DecodeRoomNotify(setup.context, 880001, 1,
                                                                     item.type, item.body, 42);
            // Any result but 1 ends the run, so an item that a decoder turns down can't pass as a
            // fast one and raise the rate.
            if (delivered != 1) {
                state.SkipWithError("a frame was not delivered");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(setup.mix.size()));
}

// The registered function names are also the keys main looks up; rename a function and its string
// in main together.
BENCHMARK(BM_BareParse)->Repetitions(5);
BENCHMARK(BM_DecodeAndDispatch)->Repetitions(5);

// Prints the usual console table and, on the side, remembers the best rate per benchmark function
// for main to read after the run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Best of the repetitions for each side: the machine is shared, and
        // both sides get the same chance.
        for (const Run& run : runs) {
            const auto it = run.counters.find("items_per_second");
            // With repetitions the library also reports aggregates such as mean and standard
            // deviation. These are not measured runs, so only RT_Iteration entries count; a run
            // without the counter is passed over.
            if (run.run_type == Run::RT_Iteration && it != run.counters.end()) {
                // function_name leaves out the repetition suffix, so all five runs share one key.
                // A new key starts at 0.0, so the first rate replaces it: 90, 120, 110 leaves 120.
                double& best = m_rates[run.run_name.function_name];
                best = std::max(best, static_cast<double>(it->second.value));
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Gives 0.0 for a name that has no recorded rate, for example one excluded by
    // --benchmark_filter.
    double rate(const std::string& name) const
    {
        const auto it = m_rates.find(name);
        return it == m_rates.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> m_rates;
};

} // namespace

int main(int argc, char** argv)
{
    // Takes the library's own flags, such as --benchmark_min_time, out of argv and applies them,
    // so it must come before the run.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double parse = reporter.rate("BM_BareParse");
    const double decode = reporter.rate("BM_DecodeAndDispatch");
    // Both rates are needed for a ratio, and the check rules out dividing by zero. If only one
    // benchmark ran or one failed throughout, the line is left out.
    if (parse > 0 && decode > 0) {
        // Above 1 means decoding is slower than the bare parse: 300,000 parsed against 200,000
        // decoded per second prints 1.50, just on the target.
        std::printf(
            "room frames/s bare parse %.0f, decode and dispatch %.0f, ratio parse/decode %.2f "
            "(target <= 1.50)\n",
            parse, decode, parse / decode);
    }
    return 0;
}
