#pragma once

// Texts that the protocol carries in the local 8-bit code page of Windows
// peers (the channel notice, trumpets, the collection remark) travel as
// GBK; the service keeps them as UTF-8.

#include <cstddef>
#include <optional>
#include <string>

namespace kora::localservice {

// The UTF-8 text in GBK. Characters that GBK cannot hold become '?'; an
// invalid UTF-8 sequence is passed on byte for byte.
std::string toWireGbk(const std::string& utf8);
// The GBK text of a peer in UTF-8, the same way back.
std::string fromWireGbk(const std::string& gbk);
// A GBK text that a peer asks the service to keep or to hand on, in UTF-8:
// nothing when it is longer than `maxWireBytes` on the wire, when its bytes
// are not GBK, or when the decoded text fails the check that every text
// from a peer passes (isAcceptableText; empty only when `mayBeEmpty`).
std::optional<std::string> acceptableGbkText(const std::string& gbk, std::size_t maxWireBytes,
                                             bool mayBeEmpty = true);

} // namespace kora::localservice
