/*
 * Collects bytes from a raw socket until a marker shows up or the stream ends.
 */
#include "RawReplies.h"

#include <Poco/Exception.h>

namespace kora::localservice::test {

std::string receiveUntil(Poco::Net::StreamSocket& socket, const std::string& until)
{
    std::string received;
    char chunk[4096];
    // Searches all the bytes so far, so a marker split over two receives is found. The result may
    // run past the marker, or lack it.
    while (received.find(until) == std::string::npos) {
        int n = 0;
        try {
            n = socket.receiveBytes(chunk, sizeof chunk);
        } catch (const Poco::Exception&) {
            break;
        }
        if (n <= 0) {
            break;
        }
        received.append(chunk, static_cast<std::size_t>(n));
    }
    return received;
}

} // namespace kora::localservice::test
