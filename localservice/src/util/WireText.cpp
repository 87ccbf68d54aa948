#include "util/WireText.h"

#include <cerrno>
#include <iconv.h>

namespace kora::localservice {

namespace {

// Converts `text`; a character the target lacks, or an invalid byte of the
// source, becomes '?'. `sourceIsUtf8` tells how long a skipped character is.
std::string convert(const std::string& text, const char* to, const char* from, bool sourceIsUtf8)
{
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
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
    return convert(utf8, "GBK", "UTF-8", true);
}

std::string fromWireGbk(const std::string& gbk)
{
    return convert(gbk, "UTF-8", "GBK", false);
}

} // namespace kora::localservice
