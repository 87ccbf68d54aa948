#include "PlainText.h"

#include <QLabel>

namespace PlainText {

QString escaped(const QString& text)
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
            break;
        }
    }
    return out;
}

QString toolTip(const QString& text)
{
    if (text.isEmpty()) {
        return QString();
    }
    // "<qt>" makes the tip markup whatever the text holds; the escaped text
    // then shows exactly as written, "&" and "<" included.
    return QLatin1String("<qt>") + escaped(text) + QLatin1String("</qt>");
}

void setPlain(QLabel* label)
{
    if (label) {
        label->setTextFormat(Qt::PlainText);
    }
}

} // namespace PlainText
