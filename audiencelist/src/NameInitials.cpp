/*
 * Encodes a text as GBK, cuts it at a character boundary, then walks the bytes once, copying ASCII
 * and replacing each two-byte character by the letter whose range holds its code. A character
 * outside the ranges writes a zero, so initialsOf returns only what precedes the first such
 * character.
 */
#include "NameInitials.h"

#include <QTextCodec>

#include <array>

namespace audiencelist::detail {

namespace {

// Both ends belong to the range.
struct InitialRange
{
    char letter;
    quint16 first;
    quint16 last;
};

// First-level GB2312 characters in pinyin order; i, u and v start no
// syllable and have no range.
const std::array<InitialRange, 23> kRanges = {{
    {'a', 0xB0A1, 0xB0C4}, {'b', 0xB0C5, 0xB2C0}, {'c', 0xB2C1, 0xB4ED}, {'d', 0xB4EE, 0xB6E9},
    {'e', 0xB6EA, 0xB7A1}, {'f', 0xB7A2, 0xB8C0}, {'g', 0xB8C1, 0xB9FD}, {'h', 0xB9FE, 0xBBF6},
    {'j', 0xBBF7, 0xBFA5}, {'k', 0xBFA6, 0xC0AB}, {'l', 0xC0AC, 0xC2E7}, {'m', 0xC2E8, 0xC4C2},
    {'n', 0xC4C3, 0xC5B5}, {'o', 0xC5B6, 0xC5BD}, {'p', 0xC5BE, 0xC6D9}, {'q', 0xC6DA, 0xC8BA},
    {'r', 0xC8BB, 0xC8F5}, {'s', 0xC8F6, 0xCBF9}, {'t', 0xCBFA, 0xCDD9}, {'w', 0xCDDA, 0xCEF3},
    {'x', 0xCEF4, 0xD1B8}, {'y', 0xD1B9, 0xD4D0}, {'z', 0xD4D1, 0xD7F9},
}};

} // namespace

bool codeInRange(quint16 start, quint16 end, quint16 code)
{
    return start <= code && code <= end;
}

char initialOfCode(quint16 code)
{
    // The ranges do not overlap, so the first match is the only one: 0xB0A1 gives 'a', while
    // 0xD7FA lies past the last range and gives 0.
    for (const InitialRange& range : kRanges) {
        if (codeInRange(range.first, range.last, code)) {
            return range.letter;
        }
    }
    return 0;
}

void writeInitials(const char* gbk, char* out)
{
    if (!gbk || !out) {
        return;
    }
    // Where char is signed, lead bytes would be negative and pass the ASCII test below.
    const auto* in = reinterpret_cast<const unsigned char*>(gbk);
    int j = 0;
    for (int i = 0; in[i] != 0;) {
        if (in[i] < 0x80) {
            out[j++] = static_cast<char>(in[i]);
            ++i;
            continue;
        }
        if (in[i + 1] == 0) {
            // A lone lead byte paired with the terminating zero is no
            // character, even where its code would fall into a range.
            out[j] = 0;
            break;
        }
        // The lead byte is the high one: 0xB0 and 0xA1 make 0xB0A1, hence 'a'. Two bytes in give
        // one byte out, so out never outgrows the input. The walk goes on after a zero result.
        out[j++] = initialOfCode(static_cast<quint16>(in[i] * 256 + in[i + 1]));
        i += 2;
    }
}

QByteArray limitedGbk(const QString& text)
{
    QTextCodec* codec = QTextCodec::codecForName("GBK");
    const QByteArray bytes = codec ? codec->fromUnicode(text) : text.toLatin1();
    int end = 0;
    while (end < bytes.size()) {
        const int length = static_cast<unsigned char>(bytes.at(end)) < 0x80 ? 1 : 2;
        // After 98 ASCII bytes a two-byte character would end at 100, over the limit of 99, so 98
        // bytes are kept.
        if (end + length > kMaxTextBytes || end + length > bytes.size()) {
            break;
        }
        end += length;
    }
    return bytes.left(end);
}

QByteArray initialsOf(const QString& text)
{
    const QByteArray gbk = limitedGbk(text);
    // The zero fill supplies the terminator, which writeInitials does not write after a complete
    // walk.
    char out[kMaxTextBytes + 1] = {};
    writeInitials(gbk.constData(), out);
    return QByteArray(out); // up to the first zero
}

} // namespace audiencelist::detail
