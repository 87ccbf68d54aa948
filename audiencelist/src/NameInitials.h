#pragma once

// Initial letters of nicknames for the audience search: a text is encoded
// in GBK and every first-level GB2312 character becomes the first letter of
// its pinyin (the code ranges of that level follow pinyin order).

#include <QByteArray>
#include <QString>

namespace audiencelist::detail {

// Texts are considered up to this many GBK bytes (a buffer of 100 with its
// terminating zero); a double-byte character cut by the limit is dropped.
constexpr int kMaxTextBytes = 99;

// The letter ('a' to 'z') of a GB2312 code, or 0 when none holds it.
char initialOfCode(quint16 code);
// Whether start <= code <= end, as unsigned 16-bit values.
bool codeInRange(quint16 start, quint16 end, quint16 code);
// Writes the initials of a zero-terminated GBK string into out, which the
// caller zero-fills and makes at least as long as the input.
void writeInitials(const char* gbk, char* out);

// The GBK bytes of a text, limited as described above.
QByteArray limitedGbk(const QString& text);
// The initials of a text: its limited GBK form through writeInitials, up to
// the first zero.
QByteArray initialsOf(const QString& text);

} // namespace audiencelist::detail
