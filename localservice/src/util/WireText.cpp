#include "util/WireText.h"

#include "util/Utf8Text.h"

#include <cerrno>
#include <iconv.h>
#include <limits>

namespace kora::localservice {

namespace {

// How convert() treats bytes that are no character of the source.
enum class Lenience {
    Replace, // '?' for each, as said below
    Refuse,  // no text at all
};

// Converts `text`; a character the target lacks, or an invalid byte of the
// source, becomes '?'. `sourceIsUtf8` tells how long a skipped character is.
// With Lenience::Refuse, an invalid or cut sequence gives nothing instead.
std::optional<std::string> convert(const std::string& text, const char* to, const char* from,
                                   bool sourceIsUtf8, Lenience lenience = Lenience::Replace)
{
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        if (lenience == Lenience::Refuse) {
            return std::nullopt;
        }
        return text;
    }
    std::string out;
    out.reserve(text.size());
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char buffer[256];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof(buffer);
        const size_t done = iconv(converter, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        if (done == static_cast<size_t>(-1) && errno != E2BIG) {
            if (lenience == Lenience::Refuse) {
                iconv_close(converter);
                return std::nullopt;
            }
            if (errno == EILSEQ) {
                // Skip one character that GBK lacks (or one invalid byte).
                const unsigned char lead = static_cast<unsigned char>(*in);
                size_t length = 1;
                if (sourceIsUtf8) {
                    length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
                } else if (lead >= 0x81 && lead <= 0xFE && inLeft >= 2) {
                    length = 2;
                }
                if (length > inLeft) {
                    length = inLeft;
                }
                out.push_back('?');
                in += length;
                inLeft -= length;
            } else {
                // A sequence cut at the end of the text: keep its bytes.
                out.append(in, inLeft);
                break;
            }
        }
    }
    iconv_close(converter);
    return out;
}

} // namespace

std::string toWireGbk(const std::string& utf8)
{
    return *convert(utf8, "GBK", "UTF-8", true);
}

std::string fromWireGbk(const std::string& gbk)
{
    return *convert(gbk, "UTF-8", "GBK", false);
}

std::optional<std::string> acceptableGbkText(const std::string& gbk, std::size_t maxWireBytes,
                                             bool mayBeEmpty)
{
    if (gbk.size() > maxWireBytes) {
        return std::nullopt;
    }
    std::optional<std::string> text = convert(gbk, "UTF-8", "GBK", false, Lenience::Refuse);
    // Bounded on the wire already: the decoded text only has to be text.
    if (!text || !isAcceptableText(*text, std::numeric_limits<std::size_t>::max(), mayBeEmpty)) {
        return std::nullopt;
    }
    return text;
}

} // namespace kora::localservice
