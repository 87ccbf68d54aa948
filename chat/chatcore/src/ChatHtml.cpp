/*
 * Prepares names, message text and font settings for the chat page's HTML and script. Names are
 * shortened, text is escaped, font values are checked against a pattern, and scriptString turns
 * any text into a quoted script literal.
 */
#include "ChatHtml.h"

#include "PlainText.h"

#include <QRegularExpression>

namespace ChatHtml {

QString shortName(const QString& name, int maxCharacters)
{
    if (name.size() <= maxCharacters || maxCharacters < 1)
        return name;
    // The ellipsis takes one of the allowed places: "abcdef" with a limit of 4 becomes "abc…".
    int keep = maxCharacters - 1;
    // Cutting after a high surrogate would leave half a character, so the whole pair is dropped.
    if (keep > 0 && name.at(keep - 1).isHighSurrogate())
        --keep;
    return name.left(keep) + QChar(0x2026);
}

QString escape(const QString& text)
{
    return PlainText::escaped(text);
}

bool isSafeFontFamily(const QString& family)
{
    // Quotes, semicolons and angle brackets do not match, so a family name cannot end the
    // attribute or style it is put into.
    static const QRegularExpression pattern(QStringLiteral("^[\\p{L}\\p{N} _.\\-]{1,64}$"));
    return pattern.match(family).hasMatch();
}

bool isSafeColor(const QString& color)
{
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return pattern.match(color).hasMatch();
}

bool isSafeFontSize(const QString& size)
{
    // This limits the digits, not the value: "999" passes.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{1,3}$"));
    return pattern.match(size).hasMatch();
}

QString scriptString(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        const ushort u = c.unicode();
        switch (u) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\'':
            out += QLatin1String("\\'");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (u < 0x20 || u == 0x7f || u == 0x2028 || u == 0x2029 || u == '<' || u == '>') {
                out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
            } else {
                out += c;
            }
        }
    }
    out += QLatin1Char('"');
    return out;
}

} // namespace ChatHtml
