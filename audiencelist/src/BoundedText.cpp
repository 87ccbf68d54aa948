/*
 * Cuts text to a byte limit in UTF-8 and copies it into fixed arrays, leaving room for the
 * terminating zero.
 */
#include "BoundedText.h"

#include "FixedText.h"

#include <cstring>

namespace audiencelist::detail {

QByteArray utf8Fitting(const QString& text, std::size_t size)
{
    QByteArray bytes = text.toUtf8();
    if (size == 0) {
        return {};
    }
    const auto limit = static_cast<int>(size - 1);
    if (bytes.size() <= limit) {
        return bytes;
    }
    // With "张三" (6 bytes) and size 6, cut starts at 5, steps back over two continuation bytes to 3
    // and keeps "张" whole.
    int cut = limit;
    // Step back over continuation bytes (10xxxxxx) to a character start.
    while (cut > 0 && (static_cast<unsigned char>(bytes.at(cut)) & 0xC0) == 0x80) {
        --cut;
    }
    bytes.truncate(cut);
    return bytes;
}

std::size_t copyUtf8Bounded(const QString& text, char* target, std::size_t size)
{
    if (!target || size == 0) {
        return 0;
    }
    const QByteArray bytes = utf8Fitting(text, size);
    return kora::copyBounded(target, size, bytes.constData(),
                             static_cast<std::size_t>(bytes.size()));
}

} // namespace audiencelist::detail
