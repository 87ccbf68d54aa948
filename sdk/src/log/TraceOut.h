#pragma once

#include <string>

namespace kora::detail {

// Writes one trace text (its line ends included) to standard output, or to
// the library's log when the program asked for that (KoraTrace.h).
void traceOut(const std::string& text);

} // namespace kora::detail
