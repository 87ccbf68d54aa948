#include "ChatMessageText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

namespace ChatMessageText {
namespace {

// The emoticon names every client of the service shares; the number of a
// name is its 1-based position.
const char kEmotionNames[] =
    "大笑,撇嘴,发怒,调皮,惊讶,呕吐,难过,耍酷,口罩,微笑,色,偷笑,流汗,害怕,傲慢,困,白眼,"
    "可爱,大兵,开心,流泪,奋斗,疑问,嘘,晕,衰,拜拜,敲打,骷髅,得意,害羞,闭嘴,拥抱,发呆,"
    "睡觉,猪头,鼓掌,亲亲,抠鼻,委屈,阴脸,可怜,鄙视,抓狂,抱拳,OK,赞,弱,握手,胜利,玫瑰,"
    "枯萎,吻,心动,心碎,礼物,闪电,炸弹,刀子,粑粑";

FontStyle parseHeader(const QString& candidate)
{
    FontStyle font;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(candidate.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return font;
    }
    const QJsonObject header = document.object();
    const QString family = header.value(QLatin1String("f")).toString();
    const QString color = header.value(QLatin1String("c")).toString();
    const int size = header.value(QLatin1String("s")).toInt(0);
    const QString flags = header.value(QLatin1String("b")).toString();

    font.family = isSafeFontFamily(family) ? family : QString();
    font.color = isSafeColor(color) ? color : QString();
    font.size = size > 0 && size <= kMaxFontSize ? size : 12;
    // A flag is on when its character reads as the number 1.
    font.bold = flags.mid(0, 1).toInt() == 1;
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
        candidate = text.mid(open, close - open + 1);
    } else {
        candidate = text.mid(open);
    }
    parsed.font = parseHeader(candidate);

    parsed.body = escapeAngles(close >= 0 ? text.mid(close + 1) : text);
    if (kind == Kind::Public) {
        parsed.body = codesToPictures(parsed.body);
    }
    return parsed;
}

QString fontSpan(const FontStyle& font, const QString& body, Kind kind)
{
    // The style values are checked again here: a caller may have built the
    // style itself.
    const QString family = isSafeFontFamily(font.family) ? escapeHtml(font.family) : QString();
    const QString color = isSafeColor(font.color) ? font.color : QString();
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

QString escapeHtml(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString escapeAngles(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return out;
}

bool isSafeFontFamily(const QString& family)
{
    static const QRegularExpression pattern(QStringLiteral("^[\\p{L}\\p{N} _.\\-]{1,64}$"));
    return pattern.match(family).hasMatch();
}

bool isSafeColor(const QString& color)
{
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return pattern.match(color).hasMatch();
}

const QStringList& emotionNames()
{
    static const QStringList names = QString::fromUtf8(kEmotionNames).split(QLatin1Char(','));
    return names;
}

QString emotionNamesText()
{
    return QString::fromUtf8(kEmotionNames);
}

QString codesToPictures(const QString& text)
{
    QString result = text;
    int open = result.indexOf(QLatin1Char('['));
    int close = result.indexOf(QLatin1Char(']'));
    while (open >= 0 && close >= 0) {
        const int index =
            close > open ? emotionNames().indexOf(result.mid(open + 1, close - open - 1)) : -1;
        if (index >= 0) {
            const QString picture = QStringLiteral("<img src=\"qrc:/exp/exp/") +
                                    QStringLiteral("%1").arg(index + 1, 2, 10, QLatin1Char('0')) +
                                    QStringLiteral(".gif\"/>");
            result.replace(open, close - open + 1, picture);
            open = result.indexOf(QLatin1Char('['));
            close = result.indexOf(QLatin1Char(']'));
        } else {
            open = result.indexOf(QLatin1Char('['), close + 1);
            close = result.indexOf(QLatin1Char(']'), close + 1);
        }
    }
    return result;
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
        start = result.indexOf(QLatin1String("<img"));
    }
    return result;
}

} // namespace ChatMessageText
