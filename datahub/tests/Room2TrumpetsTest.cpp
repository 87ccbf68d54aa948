// Trumpets: shouts go out and come in in the Windows peers' code page (GBK)
// and are passed on from any room.

#include "Room2TestSupport.h"
#include "show/room1/WireText.h"

#include <gtest/gtest.h>

#include <vector>

using roomtest::recordOf;
using roomtest::RoomFixture;

namespace {

using Names = std::vector<QByteArray>;

// Covers both directions of a shout, the request sent and the notice received, and the answers to
// requests. The fixture's hub records the signals that are compared.
class Room2TrumpetsTest : public RoomFixture
{
};

TEST_F(Room2TrumpetsTest, ALongShoutIsCutTo8191Bytes)
{
    const QString shout(5000, QChar(0x558a)); // 10 000 bytes in GBK
    manager()._SendMsg_ShoutTrumpet(shout);
    const auto request = recordOf<ShoutTrumpetRequest_s>(callsOf("ShoutTrumpet").front());
    // Reading stops at the first zero byte, so the size also shows that the text is terminated
    // right after the cut.
    const QByteArray sent(request.msg);
    EXPECT_EQ(sent.size(), 8191);
    // The cut counts bytes, not characters: 8191 is 4095 whole two-byte characters and the first
    // byte of the next.
    EXPECT_EQ(sent, room1::detail::toWireGbk(shout).left(8191));
}

TEST_F(Room2TrumpetsTest, ShoutsFromAnyRoomArePassedOn)
{
    const QByteArray nick = room1::detail::toWireGbk(QStringLiteral("路人"));
    const QByteArray text = room1::detail::toWireGbk(QStringLiteral("大家好"));
    ShoutTrumpetNotify_s notice{};
    notice.uid = 31;
    notice.channel_id = kChannelId + 7;
    // Copied without a terminator; the zero-initialised notice supplies it.
    std::memcpy(notice.calias, nick.constData(), static_cast<std::size_t>(nick.size()));
    std::memcpy(notice.msg, text.constData(), static_cast<std::size_t>(text.size()));
    deliver([&](IKoraCallBackNotify& n) { n.OnNotifyShoutTrumpet(notice, -1, ""); });
    EXPECT_EQ(hub().args("sigUpDataUI_NotifyShoutTrumpet"),
              (QVariantList{31LL, QStringLiteral("路人"), QStringLiteral("大家好")}));
}

TEST_F(Room2TrumpetsTest, EveryAnswerIsReported)
{
    // A failure and a success must both raise the signal.
    manager().RecvMsg_ShoutTrumpet(ShoutTrumpetResponse_s{}, -1, "error code 500");
    manager().RecvMsg_ShoutTrumpet(ShoutTrumpetResponse_s{}, 0, "");
    EXPECT_EQ(hub().names(), (Names{"sigUpDataUI_ShoutTrumpet", "sigUpDataUI_ShoutTrumpet"}));
}

} // namespace
