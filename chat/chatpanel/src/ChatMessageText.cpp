/*
 * Splits a received chat text into a font style and a body that can go into HTML, and builds the
 * span that joins the two again. read() cuts the text at its first braces, parseHeader() turns the
 * JSON part into checked style values, and the rest is escaped. fontSpan() should get the same
 * kind as read(), since the kind sets both the fallbacks and the size unit. The functions share no
 * state.
 */
#include "ChatMessageText.h"

#include "ChatEmotion.h"
#include "ChatHtml.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

namespace ChatMessageText {
namespace {

FontStyle parseHeader(const QString& candidate)
{
    FontStyle font;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(candidate.toUtf8(), &error);
    // Text that isn't a JSON object gives the default style: no family, no colour, size 12 and no
    // flags.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return font;
    }
    const QJsonObject header = document.object();
    const QString family = header.value(QLatin1String("f")).toString();
    const QString color = header.value(QLatin1String("c")).toString();
    const int size = header.value(QLatin1String("s")).toInt(0);
    const QString flags = header.value(QLatin1String("b")).toString();

    font.family = ChatHtml::isSafeFontFamily(family) ? family : QString();
    font.color = ChatHtml::isSafeColor(color) ? color : QString();
    // A missing or non-numeric size arrives as 0 and becomes 12, as does 73; 72 is kept.
    font.size = size > 0 && size <= kMaxFontSize ? size : 12;
    // A flag is on when its character reads as the number 1.
    font.bold = flags.mid(0, 1).toInt() == 1;
    // "100" gives bold alone. A string that is too short yields an empty piece, which converts to
    // 0, so the flag stays off.
    font.italic = flags.mid(1, 1).toInt() == 1;
    font.underline = flags.mid(2, 1).toInt() == 1;
    return font;
}

} // namespace

QString defaultHeader()
{
    return QString::fromUtf8(R"({"b":"000","c":"#000000","f":"微软雅黑","s":12 })");
}

Parsed read(const QString& text, Kind kind)
{
    Parsed parsed;
    const int open = text.indexOf(QLatin1Char('{'));
    const int close = text.indexOf(QLatin1Char('}'));

    QString candidate;
    if (open < 0 || close < 0) {
        switch (kind) {
        case Kind::Public:
            candidate = defaultHeader();
            break;
        case Kind::Private:
            parsed.hasFont = false;
            parsed.body = escapeAngles(text);
            return parsed;
        case Kind::Broadcast:
            break; // an empty candidate fails to parse: empty style, size 12
        }
    } else if (close > open) {
        // The header ends at the first "}", so it has to be a flat object: {"s":15}hi gives
        // {"s":15} here and "hi" as the body.
        candidate = text.mid(open, close - open + 1);
    } else {
        candidate = text.mid(open);
    }
    parsed.font = parseHeader(candidate);

    parsed.body = escapeAngles(close >= 0 ? text.mid(close + 1) : text);
    if (kind == Kind::Public) {
        // Escaping comes first: the picture tags added here would otherwise be turned into visible
        // text.
        parsed.body = ChatEmotion::codesToPictures(parsed.body);
    }
    return parsed;
}

QString fontSpan(const FontStyle& font, const QString& body, Kind kind)
{
    // The style values are checked again here: a caller may have built the
    // style itself.
    const QString family = ChatHtml::isSafeFontFamily(font.family) ? ChatHtml::escape(font.family) : QString();
    const QString color = ChatHtml::isSafeColor(font.color) ? font.color : QString();
    const int size = font.size > 0 && font.size <= kMaxFontSize ? font.size : 12;
    const QLatin1String unit =
        kind == Kind::Private ? QLatin1String("px; color:") : QLatin1String("pt; color:");
    QString html = QStringLiteral("<span style=\"font-family:'") + family +
                   QStringLiteral("'; font-size:") + QString::number(size) + unit + color +
                   QStringLiteral(";\">");
    if (font.italic) {
        html += QLatin1String("<em>");
    }
    if (font.bold) {
        html += QLatin1String("<strong>");
    }
    if (font.underline) {
        html += QLatin1String("<u>");
    }
    html += body;
    if (font.underline) {
        html += QLatin1String("</u>");
    }
    if (font.bold) {
        html += QLatin1String("</strong>");
    }
    if (font.italic) {
        html += QLatin1String("</em>");
    }
    html += QLatin1String("</span >");
    return html;
}

QString escapeAngles(const QString& text)
{
    QString out = text;
    // "&" is left alone, so a "&lt;" that arrives already escaped still shows as "<".
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return out;
}

QString removePictures(const QString& html)
{
    QString result = html;
    int start = result.indexOf(QLatin1String("<img"));
    while (start >= 0) {
        const int end = result.indexOf(QLatin1Char('>'), start);
        if (end < 0) {
            break;
        }
        result.remove(start, end - start + 1);
        // The search starts again at the front because a removal can join the text around it into
        // a new tag: "<im<img a>g b>" becomes "<img b>", which the next round removes. Each round
        // shortens the text, so the loop ends.
        start = result.indexOf(QLatin1String("<img"));
    }
    return result;
}

} // namespace ChatMessageText
