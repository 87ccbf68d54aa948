// The printer of the hubs' signals, on the data library's real hubs.

#include "SignalTap.h"

#include "DataIntActGlobalSignal.h"
#include "OutputSink.h"
#include "QImDataGlobalSingle.h"

#include <QPixmap>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <thread>
#include <vector>

namespace host {
namespace {

// A sink over a temporary file, read back as lines.
class CapturedOutput
{
public:
    // The sink is built from m_file, which works because m_file is declared first and members are
    // initialised in the order of their declaration.
    CapturedOutput() : m_file(std::tmpfile()), m_sink(m_file) {}
    ~CapturedOutput() { std::fclose(m_file); }
    OutputSink& sink() { return m_sink; }
    // Returns what has been written so far. The flush brings buffered output into the file before
    // it is read from the start. Splitting leaves an empty piece after the last line end, which
    // SkipEmptyParts removes.
    QStringList lines()
    {
        std::fflush(m_file);
        std::rewind(m_file);
        QByteArray bytes;
        char chunk[4096];
        std::size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, m_file)) > 0) {
            bytes.append(chunk, static_cast<int>(n));
        }
        // Back to the end, so that later lines are appended. C also requires a positioning call
        // between reading a stream and writing to it again.
        std::fseek(m_file, 0, SEEK_END);
        return QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    std::FILE* m_file;
    OutputSink m_sink;
};

// One call on the hub and the line it must produce. The call is a function because each hub method
// takes different arguments.
struct EmitCase
{
    const char* name;
    std::function<void(DataIntActGlobalSignal&)> emitSignal;
    const char* line;
};

// Test names and failure messages show the case by its name.
void PrintTo(const EmitCase& c, std::ostream* os)
{
    *os << c.name;
}

class SignalTapLines : public ::testing::TestWithParam<EmitCase>
{
};

TEST_P(SignalTapLines, PrintsOneLinePerEmission)
{
    // Declared before the tap and so destroyed after it, since the tap must not outlive its sink.
    // The hub is shared by the tests, and the tap's end here keeps it from printing during the
    // next one.
    CapturedOutput output;
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    SignalTap tap(hub, QStringLiteral("room"), output.sink());
    GetParam().emitSignal(*hub);
    // Comparing the whole list also fails when the call emits an additional signal.
    EXPECT_EQ(output.lines(), QStringList{QString::fromUtf8(GetParam().line)});
}

// The printed name and arguments are those of the signal, not of the method called: GetChnInfo(7,
// true) gives SetChnInfo_from(true), without the 7. The number 9223372036854775807 is the largest
// signed 64-bit value and shows that nothing is cut to 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Hub, SignalTapLines,
    ::testing::Values(
        EmitCase{"NoArgument", [](DataIntActGlobalSignal& h) { h.UpDataUI_EnterChannel(); },
                 "room UpDataUI_EnterChannel_signle()"},
        EmitCase{"NumberAndText",
                 [](DataIntActGlobalSignal& h) {
                     h.UpDataUI_RecvPublicChatMsg(10002, QString::fromUtf8("你好 \"Alice\""));
                 },
                 "room UpDataUI_RecvPublicChatMsg_signle(10002, \"你好 \\\"Alice\\\"\")"},
        EmitCase{"TextWithLineBreaks",
                 [](DataIntActGlobalSignal& h) {
                     h.UpDataUI_RecvPrivateChatMsg(1, 2, QStringLiteral("a\nb\tc\\d\x01"));
                 },
                 "room UpDataUI_RecvPrivateChatMsg_signle(1, 2, \"a\\nb\\tc\\\\d\\x01\")"},
        EmitCase{"NegativeAndLarge",
                 [](DataIntActGlobalSignal& h) {
                     h.UpdataUI_NotifySetChannelLimitUser(-1, 9223372036854775807LL, 0, 1);
                 },
                 "room UpdataUI_NotifySetChannelLimitUser_signle(-1, 9223372036854775807, 0, 1)"},
        EmitCase{"Boolean", [](DataIntActGlobalSignal& h) { h.GetChnInfo(7, true); },
                 "room SetChnInfo_from(true)"},
        EmitCase{"ByteArrayAsItsSize",
                 [](DataIntActGlobalSignal& h) { h.UploadChnHead(1001, QByteArray(300, 'x')); },
                 "room UploadChnHead_signle(1001, <300 bytes>)"},
        EmitCase{"RecordByItsType",
                 [](DataIntActGlobalSignal& h) { h.UpdateVideoBackPics(VIDEOBACKGROUND()); },
                 "room UpdateVideoBackPics_signle(<VIDEOBACKGROUND>)"},
        EmitCase{"PictureByItsType",
                 [](DataIntActGlobalSignal& h) { h.UpdateUi_GetUserSystemHeadPic(QPixmap()); },
                 "room UpdateUi_GetUserSystemHeadPic_Signal(<QPixmap>)"}),
    [](const ::testing::TestParamInfo<EmitCase>& info) { return std::string(info.param.name); });

TEST(SignalTapTest, PrintsBothSignalsOfAForwarderThatEmitsTwo)
{
    CapturedOutput output;
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    SignalTap tap(hub, QStringLiteral("room"), output.sink());
    hub->ChangeUserInfo(5);
    // This is the largest unsigned 64-bit value; read as signed it would print as -1. The expected
    // line also has a second argument, true, that this call does not spell out.
    hub->CreatePlayWidget(18446744073709551615ULL);
    EXPECT_EQ(output.lines(),
              (QStringList{"room signal_ChangeUserInfo(5)",
                           "room Signal_CreatePlayWidget(18446744073709551615, true)"}));
}

TEST(SignalTapTest, PrefixesTheInstantMessagingHub)
{
    CapturedOutput output;
    QImDataGlobalSingle* hub = QImDataGlobalSingle::instance();
    SignalTap tap(hub, QStringLiteral("im"), output.sink());
    hub->RecvMsg_LoginResponse();
    hub->RecvMsg_GetUserOnlineStateResponse(10003, 1);
    EXPECT_EQ(output.lines(), (QStringList{"im Signal_LoginResponse()",
                                           "im Signal_GetUserOnlineStateResponse(10003, 1)"}));
}

// The inner block ends the tap while the hub lives on. The second emission must then add nothing,
// so exactly one line is expected for two calls.
TEST(SignalTapTest, StopsPrintingWhenItGoes)
{
    CapturedOutput output;
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    {
        SignalTap tap(hub, QStringLiteral("room"), output.sink());
        EXPECT_GT(tap.signalCount(), 100);
        hub->UpDataUI_ExitChannel();
    }
    hub->UpDataUI_ExitChannel();
    EXPECT_EQ(output.lines(), QStringList{"room UpDataUI_ExitChannel_signle()"});
}

// Four threads emit 300 times each through one tap, which must give 1200 whole lines. The long
// text makes it more likely that a line written in pieces would be torn by another thread.
TEST(SignalTapTest, LinesFromSeveralThreadsNeverMix)
{
    CapturedOutput output;
    DataIntActGlobalSignal* hub = DataIntActGlobalSignal::instance();
    SignalTap tap(hub, QStringLiteral("room"), output.sink());
    constexpr int kThreads = 4;
    constexpr int kPerThread = 300;
    const QString longText(500, QLatin1Char('w'));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop changes it while the threads
        // run. The references stay valid, as the threads are joined before the test leaves this
        // scope.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                hub->UpDataUI_RecvPublicChatMsg(t, longText);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Read only after the joins: lines() moves the position in the same file the threads write to.
    const QStringList lines = output.lines();
    ASSERT_EQ(lines.size(), kThreads * kPerThread);
    int perThread[kThreads] = {};
    for (const QString& line : lines) {
        bool matched = false;
        for (int t = 0; t < kThreads; ++t) {
            // A line has to equal one of the four expected texts in full, so a mixture of two
            // lines matches none of them.
            if (line == QStringLiteral("room UpDataUI_RecvPublicChatMsg_signle(%1, \"%2\")")
                            .arg(t)
                            .arg(longText)) {
                ++perThread[t];
                matched = true;
            }
        }
        // The line is over 500 characters long, so a failure shows only its beginning.
        ASSERT_TRUE(matched) << line.left(80).toStdString();
    }
    // The total alone would not notice a line lost from one thread and doubled for another; the
    // count for each thread does.
    for (int count : perThread) {
        EXPECT_EQ(count, kPerThread);
    }
}

} // namespace
} // namespace host
