/*
 * Parses JSON out of raw character buffers and reads numbers that arrive as JSON strings, with
 * defaults in place of errors for bad input.
 */
#include "show/room1/RoomText.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cstring>

namespace room1::detail {

QJsonObject jsonObjectOf(const char* text, int length)
{
    if (!text) {
        return {};
    }
    const int size = length >= 0 ? static_cast<int>(strnlen(text, static_cast<std::size_t>(length)))
                                 : static_cast<int>(std::strlen(text));
    return QJsonDocument::fromJson(QByteArray(text, size)).object();
}

std::optional<int> decorationNumber(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // A missing key reads as Undefined, not Null, so it passes this test and ends as 0.
    if (value.isNull()) {
        return std::nullopt;
    }
    bool ok = false;
    const int number = value.toString().toInt(&ok, 10);
    return ok ? number : 0;
}

} // namespace room1::detail
