/*
 * Converts between emoticon numbers, names, bracketed codes and resource picture paths. Numbers
 * start at 1 and follow the order of one name list; 0 means no match. The two text conversions,
 * picturesToCodes and codesToPictures, rest on these lookups and leave what they do not recognise
 * in place.
 */
#include "ChatEmotion.h"

namespace ChatEmotion {
namespace {

const QString kPicturePrefix = QStringLiteral(":/exp/exp/");
const QString kPictureSuffix = QStringLiteral(".gif");

QString twoDigits(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

} // namespace

const QStringList& names()
{
    // A name's position fixes its number and so its picture file; reordering the list would make
    // existing codes show other pictures. code() needs at least kCount entries here.
    static const QStringList list =
        QString::fromUtf8(
            "大笑,撇嘴,发怒,调皮,惊讶,呕吐,难过,耍酷,口罩,微笑,色,偷笑,流汗,害怕,傲慢,困,白眼,"
            "可爱,大兵,开心,流泪,奋斗,疑问,嘘,晕,衰,拜拜,敲打,骷髅,得意,害羞,闭嘴,拥抱,发呆,"
            "睡觉,猪头,鼓掌,亲亲,抠鼻,委屈,阴脸,可怜,鄙视,抓狂,抱拳,OK,赞,弱,握手,胜利,玫瑰,"
            "枯萎,吻,心动,心碎,礼物,闪电,炸弹,刀子,粑粑")
            .split(QLatin1Char(','));
    return list;
}

int numberOfName(const QString& name)
{
    // indexOf gives -1 for an unknown name, which becomes 0; "撇嘴" at index 1 becomes 2.
    return names().indexOf(name) + 1;
}

QString picturePath(int number)
{
    if (number < 1 || number > kCount) {
        return {};
    }
    // Number 7 gives ":/exp/exp/07.gif".
    return kPicturePrefix + twoDigits(number) + kPictureSuffix;
}

int numberOfPicturePath(const QString& path)
{
    QString local = path;
    if (local.startsWith(QLatin1String("qrc:"))) {
        // Removes only "qrc" and keeps the colon, so "qrc:/exp/exp/07.gif" becomes the resource
        // form ":/exp/exp/07.gif".
        local.remove(0, 3);
    }
    // The exact length leaves two characters between prefix and suffix, which makes at(0) and
    // at(1) below valid.
    if (local.size() != kPicturePrefix.size() + 2 + kPictureSuffix.size() ||
        !local.startsWith(kPicturePrefix) || !local.endsWith(kPictureSuffix)) {
        return 0;
    }
    const QString digits = local.mid(kPicturePrefix.size(), 2);
    // toInt alone would also accept a sign or a leading space, such as "+7".
    if (!digits.at(0).isDigit() || !digits.at(1).isDigit()) {
        return 0;
    }
    const int number = digits.toInt();
    return number >= 1 && number <= kCount ? number : 0;
}

QString code(int number)
{
    if (number < 1 || number > kCount) {
        return {};
    }
    return QLatin1Char('[') + names().at(number - 1) + QLatin1Char(']');
}

QString picturesToCodes(const QString& html)
{
    static const QString kTagStart = QStringLiteral("<img src=");
    static const QString kTagEnd = QStringLiteral("/>");
    QString text = html;
    int start = text.indexOf(kTagStart);
    while (start >= 0) {
        const int end = text.indexOf(kTagEnd, start);
        if (end < 0) {
            break;
        }
        const int tagLength = end + kTagEnd.size() - start;
        const QString tag = text.mid(start, tagLength);
        const int prefix = tag.indexOf(kPicturePrefix);
        const int suffix = tag.indexOf(kPictureSuffix);
        // At least one character must stand between prefix and suffix. Unlike numberOfPicturePath,
        // this accepts a number of any length, so "7" and "07" both give 7.
        if (prefix >= 0 && suffix > prefix + kPicturePrefix.size()) {
            const int digitsAt = prefix + kPicturePrefix.size();
            bool ok = false;
            const int number = tag.mid(digitsAt, suffix - digitsAt).toInt(&ok);
            if (ok && number >= 1 && number <= kCount) {
                text.replace(start, tagLength, code(number));
                // Searching again from the start still ends, because each replacement puts a
                // shorter code in place of a tag.
                start = text.indexOf(kTagStart);
                continue;
            }
        }
        // Another image stays as it is; the search goes on behind it, or it would find the same
        // tag forever.
        start = text.indexOf(kTagStart, start + tagLength);
    }
    return text;
}

QString codesToPictures(const QString& text)
{
    QString result = text;
    int open = result.indexOf(QLatin1Char('['));
    int close = result.indexOf(QLatin1Char(']'));
    while (open >= 0 && close >= 0) {
        // A closing bracket may come before the opening one. In "] [OK]" the first pass has close
        // 0 and open 2, so number is 0; the next pass finds the pair at 2 and 5 and replaces it.
        const int number = close > open ? numberOfName(result.mid(open + 1, close - open - 1)) : 0;
        if (number > 0) {
            const QString picture =
                QStringLiteral("<img src=\"qrc") + picturePath(number) + QStringLiteral("\"/>");
            result.replace(open, close - open + 1, picture);
            open = result.indexOf(QLatin1Char('['));
            close = result.indexOf(QLatin1Char(']'));
        } else {
            // Both searches move past the same closing bracket, so an unknown code such as "[abc]"
            // is stepped over as a whole.
            open = result.indexOf(QLatin1Char('['), close + 1);
            close = result.indexOf(QLatin1Char(']'), close + 1);
        }
    }
    return result;
}

} // namespace ChatEmotion
