#include "ImMessageText.h"

#include "ChatEmotion.h"
#include "ChatHtml.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextDocument>
#include <QTextEdit>

namespace ImMessageText {

namespace {

const QString kDefaultFamily = QStringLiteral("微软雅黑");

struct FontHeader
{
    QString family;
    QString color;
    int size = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

QString escapeAngles(QString text)
{
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return text;
}

// Splits a received text into its font header and its body. Without a
// header the whole text is the body, shown without a font span.
bool splitText(const QString& text, FontHeader* header, QString* body)
{
    const int open = text.indexOf(QLatin1Char('{'));
    const int close = text.indexOf(QLatin1Char('}'));
    if (open < 0 || close < 0) {
        *body = text;
        return false;
    }
    const QString candidate = close < open ? text.mid(open) : text.mid(open, close - open + 1);
    const QJsonDocument document = QJsonDocument::fromJson(candidate.toUtf8());
    if (document.isObject()) {
        const QJsonObject object = document.object();
        header->family = object.value(QStringLiteral("f")).toString();
        header->color = object.value(QStringLiteral("c")).toString();
        header->size = object.value(QStringLiteral("s")).toInt();
        if (header->size == 0) {
            header->size = 12;
        }
        const QString flags = object.value(QStringLiteral("b")).toString();
        header->bold = flags.mid(0, 1) == QLatin1String("1");
        header->italic = flags.mid(1, 1) == QLatin1String("1");
        header->underline = flags.mid(2, 1) == QLatin1String("1");
    }
    *body = text.mid(close + 1);
    return true;
}

} // namespace

QString fromEditor(const QTextEdit& editor, const QString& nickname)
{
    QTextDocument document;
    document.setHtml(ChatEmotion::picturesToCodes(editor.toHtml()));
    const QString plain = document.toPlainText();
    if (plain.trimmed().isEmpty()) {
        return {};
    }
    const QTextCharFormat format = editor.currentCharFormat();
    const QColor color = editor.textColor();
    QString family = editor.currentFont().family();
    if (family.isEmpty()) {
        family = kDefaultFamily;
    }
    int size = static_cast<int>(editor.currentFont().pointSizeF());
    if (size <= 0) {
        size = 12;
    }
    const auto digit = [](bool on) { return on ? QLatin1Char('1') : QLatin1Char('0'); };
    QJsonObject header;
    header.insert(QStringLiteral("b"), QString(digit(editor.font().bold())) +
                                           digit(format.fontItalic()) +
                                           digit(format.fontUnderline()));
    header.insert(QStringLiteral("c"), QStringLiteral("#%1%2%3")
                                           .arg(color.red(), 2, 16, QLatin1Char('0'))
                                           .arg(color.green(), 2, 16, QLatin1Char('0'))
                                           .arg(color.blue(), 2, 16, QLatin1Char('0')));
    header.insert(QStringLiteral("f"), family);
    header.insert(QStringLiteral("nickname"), nickname);
    header.insert(QStringLiteral("nmanagelel"), 0);
    header.insert(QStringLiteral("noblelel"), 0);
    header.insert(QStringLiteral("s"), size);
    // QJsonObject keeps its keys sorted: the compact form is the header.
    // Only "<" and ">" are escaped: "&" passes as typed, as every client
    // of the service writes it.
    return QString::fromUtf8(QJsonDocument(header).toJson(QJsonDocument::Compact)) +
           escapeAngles(plain);
}

QByteArray toWire(const QString& text, int maxBytes)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes) {
        return bytes;
    }
    int cut = maxBytes;
    // Step back over continuation bytes to the start of the cut character.
    while (cut > 0 && (static_cast<unsigned char>(bytes.at(cut)) & 0xC0) == 0x80) {
        --cut;
    }
    return bytes.left(cut);
}

QString plainBody(const QString& text)
{
    FontHeader header;
    QString body;
    splitText(text, &header, &body);
    body.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    body.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    // Last, as the chat window's HTML reads it: "&amp;lt;" is "&lt;".
    body.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return body;
}

QString toHtml(const QString& text, const QString& senderName, const QDateTime& when, bool own)
{
    FontHeader header;
    QString body;
    const bool hasHeader = splitText(text, &header, &body);
    // Only the emoticon pictures become markup; references in the body
    // ("&lt;", also one typed by hand) show as the characters they name, as
    // every reader of the service shows them.
    body = ChatEmotion::codesToPictures(escapeAngles(body));
    body.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    QString shown = body;
    if (hasHeader) {
        const QString family =
            ChatHtml::isSafeFontFamily(header.family) ? ChatHtml::escape(header.family) : QString();
        const QString color =
            ChatHtml::isSafeColor(header.color) ? ChatHtml::escape(header.color) : QString();
        QString open;
        QString close;
        if (header.italic) {
            open += QStringLiteral("<em>");
            close.prepend(QStringLiteral("</em>"));
        }
        if (header.bold) {
            open += QStringLiteral("<strong>");
            close.prepend(QStringLiteral("</strong>"));
        }
        if (header.underline) {
            open += QStringLiteral("<u>");
            close.prepend(QStringLiteral("</u>"));
        }
        shown = QStringLiteral("<span style=\"font-family:'%1'; font-size:%2px; color:%3;\">")
                    .arg(family)
                    .arg(qBound(8, header.size, 40))
                    .arg(color) +
                open + body + close + QStringLiteral("</span>");
    }
    const QString nameColor = own ? QStringLiteral("#2e8b57") : QStringLiteral("#1e64c8");
    return QStringLiteral("<div class=\"im-message\"><span style=\"color:%1;\">%2</span> "
                          "<span style=\"color:#888888;\">%3</span><br/>%4</div>")
        .arg(nameColor, ChatHtml::escape(senderName),
             ChatHtml::escape(when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))), shown);
}

} // namespace ImMessageText
