#pragma once

// Reading the texts of the network library's room records: fixed character
// arrays (UTF-8, NUL-terminated at most at their end) and the small JSON
// objects that the room server puts into some of their text fields.

#include <QJsonObject>
#include <QString>

#include <cstddef>
#include <optional>

namespace room1::detail {

// A fixed array's text up to its NUL, never past its end.
template <std::size_t N> QString utf8Text(const char (&text)[N])
{
    std::size_t length = 0;
    while (length < N && text[length] != '\0') {
        ++length;
    }
    return QString::fromUtf8(text, static_cast<int>(length));
}

// The top-level object of a JSON text up to its NUL (or `length` bytes when
// given); an empty object when the text is no JSON object.
QJsonObject jsonObjectOf(const char* text, int length = -1);

// A decimal number that the room server writes as a JSON string inside a
// decoration text ("noblelevel", "anchortype", "viplevel"): no value (keep
// the field) for JSON null; 0 for a missing key, a value that is no string,
// or a string that is no number.
std::optional<int> decorationNumber(const QJsonObject& object, const char* key);

} // namespace room1::detail
