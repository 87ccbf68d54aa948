#pragma once

// Hands stored chat lines to their recipients on the recipients' own event
// loops. The line writer gives a batch here once it is stored; each loop
// that has a sender or a recipient of the batch gets one task, which builds
// the bytes of each of its connections (acknowledgements and pushes in the
// lines' order) and writes them at once. So the work of a line to a
// thousand users is shared by the loops that serve them, a thousand copies
// cost a few tasks instead of a thousand, and a peer that reads slowly only
// queues: the loop writes it what its socket takes and goes on.

#include "net/FrameConnection.h"

#include <memory>
#include <string>
#include <vector>

namespace kora::localservice {

struct DeliveredLine
{
    FrameConnection::Pointer sender;
    std::string answer;       // the sender's acknowledgement
    std::string pushTemplate; // the push to each recipient (encodePushTemplate)
    // Who hears it; the sender, when among them, gets the answer instead.
    std::shared_ptr<const std::vector<FrameConnection::Pointer>> recipients;
};

// Any thread; returns once the loops have their tasks. `lines` are in the
// order they are to arrive.
void deliverLines(std::vector<DeliveredLine> lines);

} // namespace kora::localservice
