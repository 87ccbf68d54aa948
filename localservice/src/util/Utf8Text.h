#pragma once

// Texts that the service stores and later writes into JSON and pages must be
// well-formed UTF-8: a peer's broken bytes are refused where they come in.

#include <string_view>

namespace kora::localservice {

// True for well-formed UTF-8 (RFC 3629: no overlong forms, no surrogates,
// nothing above U+10FFFF) without NUL bytes.
bool isValidUtf8Text(std::string_view text);

} // namespace kora::localservice
