/*
 * Turns a frame's status into the text passed along with a room answer, and reports answers that
 * cannot be delivered as command errors.
 */
#include "dispatch/room/RoomAnswerSkeleton.h"

namespace kora::dispatch::room {

StatusText::StatusText(std::uint16_t status)
{
    static constexpr char kPrefix[] = "error code ";
    constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;
    std::memcpy(text, kPrefix, kPrefixLength);
    char digits[5];
    std::size_t count = 0;
    unsigned value = status;
    // The do loop runs at least once, so status 0 still yields a digit. Status 503 is stored as 3,
    // 0, 5 and then copied backwards.
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    std::size_t at = kPrefixLength;
    while (count > 0) {
        text[at++] = digits[--count];
    }
    text[at] = '\0';
}

void reportAnswerError(const Context& context, const PacketHeader& header)
{
    context.notify.call([&](IKoraCallBackNotify& receiver) {
        receiver.OnCmdResponseError(header.commandId, header.status, kAnswerUnparsable);
    });
}

} // namespace kora::dispatch::room
