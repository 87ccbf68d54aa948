#pragma once

// How the web API client reads a reply: the reply text is parsed as a JSON
// document (data only, never run), fields are read by key, and values are
// turned into texts and numbers by fixed rules, so that a missing, null or
// wrong-typed field always gives a defined result instead of a failure.

#include "DataHubExport.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

namespace datahub::web::detail {

// The top-level object or array of a reply; Undefined when the text is no
// JSON document (empty, truncated, trailing garbage, a bare scalar).
DATAHUB_EXPORT QJsonValue parseReply(const QString& text);

// The member `key` of an object; Undefined when the value is no object or has
// no such member.
DATAHUB_EXPORT QJsonValue member(const QJsonValue& value, const char* key);

// The elements of an array in index order; empty for any other value.
DATAHUB_EXPORT QJsonArray elements(const QJsonValue& value);

// A field read as text: a string as it stands, a number in its shortest exact
// decimal form (numberText), true/false as "true"/"false", null as "null", a
// missing field as empty text. Objects and arrays read as empty text.
DATAHUB_EXPORT QString readText(const QJsonValue& value);

// The shortest decimal text that reads back as the same double: plain digits
// for magnitudes from 1e-6 up to below 1e21 (integral values without a
// point), otherwise exponent form ("1.5e+21", "1e-7").
DATAHUB_EXPORT QString numberText(double value);

// A text converted as a decimal 32-bit signed integer; 0 when it is none.
DATAHUB_EXPORT int decimalInt(const QString& text);
// readText, then decimalInt.
DATAHUB_EXPORT int readInt(const QJsonValue& value);

// An id read as text and converted to a signed 64-bit integer: an integral
// text exactly (no loss above 2^53), any other number text as a double
// truncated toward zero; 0 when the text is no number or out of range.
DATAHUB_EXPORT qint64 readInt64(const QJsonValue& value);

// A value as a number: numbers as they are, texts parsed as decimal numbers
// (blank text 0, other text not-a-number), true 1, false and null 0, a
// missing field, an object or an array not-a-number.
DATAHUB_EXPORT double toNumber(const QJsonValue& value);
// toNumber truncated toward zero, taken modulo 2^32 into a signed 32-bit
// integer; not-a-number and infinities give 0.
DATAHUB_EXPORT qint32 toInt32(const QJsonValue& value);
// toNumber truncated toward zero as a signed 64-bit integer; not-a-number,
// infinities and values outside the 64-bit range give 0. Integral numbers
// keep all their digits.
DATAHUB_EXPORT qint64 toInteger(const QJsonValue& value);
// toNumber truncated toward zero, taken modulo 2^16; not-a-number and
// infinities give 0.
DATAHUB_EXPORT quint16 toUInt16(const QJsonValue& value);

// A double truncated toward zero; 0 when not finite or outside the 64-bit
// range.
DATAHUB_EXPORT qint64 truncateToInt64(double value);

} // namespace datahub::web::detail
