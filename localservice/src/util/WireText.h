#pragma once

// Texts that the protocol carries in the local 8-bit code page of Windows
// peers (the channel notice and the like) travel as GBK; the seed holds them
// as UTF-8.

#include <string>

namespace kora::localservice {

// The UTF-8 text in GBK. Characters that GBK cannot hold become '?'; an
// invalid UTF-8 sequence is passed on byte for byte.
std::string toWireGbk(const std::string& utf8);
// The GBK text of a peer in UTF-8, the same way back.
std::string fromWireGbk(const std::string& gbk);

} // namespace kora::localservice
