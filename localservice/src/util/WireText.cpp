#include "util/WireText.h"

#include <cerrno>
#include <iconv.h>

namespace kora::localservice {

std::string toWireGbk(const std::string& utf8)
{
    iconv_t converter = iconv_open("GBK", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return utf8;
    }
    std::string out;
    out.reserve(utf8.size());
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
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
                size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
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

} // namespace kora::localservice
