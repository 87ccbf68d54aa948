/*
 * Walks a text sequence by sequence: the lead byte fixes how many bytes follow and how far the
 * second one may range, and the first fault ends the walk. The size and emptiness limits are
 * tested ahead of it, so an oversized text is refused without being read.
 */
#include "util/Utf8Text.h"

#include <cstddef>
#include <cstdint>

namespace kora::localservice {

bool isValidUtf8Text(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        if (lead == 0) {
            return false;
        }
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The bounds narrow the second byte alone. For E0 80 80 the length is 3 and low becomes
        // 0xa0, so the second byte 0x80 is refused.
        std::size_t length = 0;
        std::uint32_t low = 0x80;  // the smallest second byte allowed
        std::uint32_t high = 0xbf; // the largest
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            if (lead == 0xe0) {
                low = 0xa0; // overlong below U+0800
            } else if (lead == 0xed) {
                high = 0x9f; // surrogates
            }
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            if (lead == 0xf0) {
                low = 0x90; // overlong below U+10000
            } else if (lead == 0xf4) {
                high = 0x8f; // above U+10FFFF
            }
        } else {
            return false; // a continuation byte, an overlong lead or beyond
        }
        // Must stand before the reads below: a text ending in a lone E4 needs three bytes and has
        // one.
        if (i + length > text.size()) {
            return false;
        }
        const auto second = static_cast<std::uint8_t>(text[i + 1]);
        if (second < low || second > high) {
            return false;
        }
        // A two-byte sequence skips this loop, its second byte being checked already.
        for (std::size_t k = 2; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + k]);
            if (next < 0x80 || next > 0xbf) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

bool isAcceptableText(std::string_view text, std::size_t maxBytes, bool mayBeEmpty)
{
    return text.size() <= maxBytes && (mayBeEmpty || !text.empty()) && isValidUtf8Text(text);
}

} // namespace kora::localservice
