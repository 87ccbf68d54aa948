/*
 * Parses a reply into a JSON value and converts its fields without ever reporting an error to the
 * caller. A failed parse becomes Undefined, which member passes along and the readers turn into
 * empty text, 0 or not-a-number, so callers can chain look-ups unchecked. Conversions follow two
 * routes: readInt and readInt64 go through the field's text, while toInt32, toInteger and toUInt16
 * go through its numeric value. The routes differ for fractions, booleans and oversized values, so
 * exchanging one reader for another can change results. No state is kept between calls.
 */
#include "JsonReading.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QVariant>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace datahub::web::detail {

namespace {

// 2^63 as a double: the first value above the signed 64-bit range.
constexpr double kTwoTo63 = 9223372036854775808.0;

bool isExactInteger(const QJsonValue& value, qint64* out)
{
    // The variant's type tells whether the value is held as a 64-bit integer or as a double. On
    // false, *out is left untouched, and the caller falls back to the double.
    const QVariant variant = value.toVariant();
    if (variant.type() == QVariant::LongLong) {
        *out = variant.toLongLong();
        return true;
    }
    return false;
}

} // namespace

QJsonValue parseReply(const QString& text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        return QJsonValue(QJsonValue::Undefined);
    }
    if (document.isArray()) {
        return document.array();
    }
    if (document.isObject()) {
        return document.object();
    }
    return QJsonValue(QJsonValue::Undefined);
}

QJsonValue member(const QJsonValue& value, const char* key)
{
    if (!value.isObject()) {
        return QJsonValue(QJsonValue::Undefined);
    }
    return value.toObject().value(QLatin1String(key));
}

QJsonArray elements(const QJsonValue& value)
{
    return value.isArray() ? value.toArray() : QJsonArray();
}

// Splits the number into its digits and a decimal exponent, then places the point by hand.
// Example: 1234.5 is written as "1.2345e+03", which gives the digits "12345", k = 5 and n = 4.
QString numberText(double value)
{
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(value)) {
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    }
    // Also true for negative zero, which therefore reads as "0" without a sign.
    if (value == 0) {
        return QStringLiteral("0");
    }
    // The shortest digits that read back as the same double, in scientific
    // form: d[.ddd]e±x.
    char buffer[64];
    // The sign is put back at the end, so only the magnitude is written. At most 17 digits, a
    // point and an exponent are needed, well within 64 characters. The text is not
    // zero-terminated, hence the string built from two pointers.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific);
    const std::string scientific(buffer, result.ptr);
    const auto ePos = scientific.find('e');
    std::string digits = scientific.substr(0, ePos);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exponent = std::stoi(scientific.substr(ePos + 1));
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1; // value = 0.digits * 10^n

    std::string text;
    // Whole number: 1500 has the digits "15" and n = 4, so two zeros are added.
    if (k <= n && n <= 21) {
        text = digits + std::string(static_cast<size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        // The point falls inside the digits: with n = 4, "12345" becomes "1234.5".
        text =
            digits.substr(0, static_cast<size_t>(n)) + '.' + digits.substr(static_cast<size_t>(n));
    } else if (-6 < n && n <= 0) {
        // Small fraction: 0.00012 has the digits "12" and n = -3, giving "0." with three zeros and
        // then "12". The limit lets 1e-6 (n = -5) through and sends 1e-7 (n = -6) to the exponent
        // form.
        text = "0." + std::string(static_cast<size_t>(-n), '0') + digits;
    } else {
        // Exponent form: 1.5e21 has n = 22, so e = 21 and the text is "1.5e+21". A single digit
        // gets no point, as in "1e-7".
        const int e = n - 1;
        text = digits.substr(0, 1);
        if (k > 1) {
            text += '.' + digits.substr(1);
        }
        text += 'e';
        text += e < 0 ? '-' : '+';
        text += std::to_string(std::abs(e));
    }
    if (value < 0) {
        text.insert(text.begin(), '-');
    }
    return QString::fromStdString(text);
}

QString readText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        qint64 integer = 0;
        // Integers are printed from their 64-bit value, because a double cannot hold every integer
        // above 2^53: 9007199254740993 would come out as 9007199254740992.
        if (isExactInteger(value, &integer)) {
            return QString::number(integer);
        }
        return numberText(value.toDouble());
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Array:
    case QJsonValue::Object:
    case QJsonValue::Undefined:
        break;
    }
    return QString();
}

int decimalInt(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // The whole text must be an integer in range: "12abc", "1.5", "" and "2147483648" all give 0.
    return ok ? value : 0;
}

int readInt(const QJsonValue& value)
{
    // Fractions are not truncated on this route: 2.5 becomes the text "2.5" and then 0, not 2.
    return decimalInt(readText(value));
}

qint64 truncateToInt64(double value)
{
    if (!std::isfinite(value)) {
        return 0;
    }
    const double truncated = std::trunc(value);
    // The bounds differ on purpose: -2^63 is a valid qint64, but 2^63 is not. The test has to come
    // before the cast, which is undefined for a value out of range.
    if (truncated >= kTwoTo63 || truncated < -kTwoTo63) {
        return 0;
    }
    return static_cast<qint64>(truncated);
}

qint64 readInt64(const QJsonValue& value)
{
    const QString text = readText(value);
    bool ok = false;
    const qint64 integer = text.toLongLong(&ok, 10);
    if (ok) {
        return integer;
    }
    // Reached by texts such as "123.9", which gives 123, or "1e3", which gives 1000. A whole
    // number too large for 64 bits also comes here and ends as 0 through the range check.
    const double number = text.toDouble(&ok);
    return ok ? truncateToInt64(number) : 0;
}

double toNumber(const QJsonValue& value)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    switch (value.type()) {
    case QJsonValue::Double:
        return value.toDouble();
    case QJsonValue::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QJsonValue::Null:
        return 0.0;
    case QJsonValue::String: {
        const QString text = value.toString().trimmed();
        if (text.isEmpty()) {
            return 0.0;
        }
        bool ok = false;
        const double number = text.toDouble(&ok);
        return ok ? number : nan;
    }
    case QJsonValue::Array:
    case QJsonValue::Object:
    case QJsonValue::Undefined:
        break;
    }
    return nan;
}

qint32 toInt32(const QJsonValue& value)
{
    qint64 integer = 0;
    if (value.isDouble() && isExactInteger(value, &integer)) {
        // Keeps the low 32 bits, which matches the modulo below: 4294967297 gives 1 on either
        // path.
        return static_cast<qint32>(static_cast<quint32>(static_cast<quint64>(integer)));
    }
    const double number = toNumber(value);
    if (!std::isfinite(number)) {
        return 0;
    }
    // Truncate, then reduce modulo 2^32 in floating point (exact for doubles).
    double modulo = std::fmod(std::trunc(number), 4294967296.0);
    // fmod keeps the sign of its first argument, so a negative remainder is moved into the range
    // from 0 to below 2^32, where the cast to quint32 is defined. For -1 this gives 4294967295,
    // which reads as -1 again once signed.
    if (modulo < 0) {
        modulo += 4294967296.0;
    }
    const auto unsignedValue = static_cast<quint32>(modulo);
    return static_cast<qint32>(unsignedValue);
}

qint64 toInteger(const QJsonValue& value)
{
    qint64 integer = 0;
    if (value.isDouble() && isExactInteger(value, &integer)) {
        return integer;
    }
    // Unlike toInt32, a value too large for the type does not wrap but gives 0.
    return truncateToInt64(toNumber(value));
}

quint16 toUInt16(const QJsonValue& value)
{
    // Going through 32 bits first does no harm, as 2^32 is a multiple of 2^16: -1 gives 65535 and
    // 65537 gives 1.
    return static_cast<quint16>(static_cast<quint32>(toInt32(value)));
}

} // namespace datahub::web::detail
