#pragma once

// Texts that the service stores and later writes into JSON and pages must be
// well-formed UTF-8: a peer's broken bytes are refused where they come in.

#include <cstddef>
#include <string_view>

namespace kora::localservice {

// True for well-formed UTF-8 (RFC 3629: no overlong forms, no surrogates,
// nothing above U+10FFFF) without NUL bytes.
bool isValidUtf8Text(std::string_view text);

// The one check at the door for every text that a peer asks the service to
// keep or to hand on to other users (names, signs, notices, remarks, chat
// lines, ...): well-formed UTF-8 as above, at most `maxBytes` bytes, and
// not empty unless `mayBeEmpty`. Texts that travel in GBK are checked once
// decoded (wireGbkText).
bool isAcceptableText(std::string_view text, std::size_t maxBytes, bool mayBeEmpty = true);

} // namespace kora::localservice
