#include "ChatMessageWriter.h"

#include "ChatEmotion.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextDocument>
#include <QTextEdit>

namespace ChatMessageWriter {

QString fontHeaderText(const FontHeader& header)
{
    const auto flag = [](bool on) { return on ? QLatin1Char('1') : QLatin1Char('0'); };
    QString flags;
    flags += flag(header.bold);
    flags += flag(header.italic);
    flags += flag(header.underline);
    const QColor color = header.color.isValid() ? header.color : QColor(Qt::black);
    const QString colorText = QStringLiteral("#%1%2%3")
                                  .arg(color.red(), 2, 16, QLatin1Char('0'))
                                  .arg(color.green(), 2, 16, QLatin1Char('0'))
                                  .arg(color.blue(), 2, 16, QLatin1Char('0'));

    // QJsonObject keeps its keys sorted, which is the order the text needs.
    QJsonObject object;
    object.insert(QStringLiteral("b"), flags);
    object.insert(QStringLiteral("c"), colorText);
    object.insert(QStringLiteral("f"),
                  header.family.isEmpty() ? QStringLiteral("微软雅黑") : header.family);
    object.insert(QStringLiteral("nickname"), header.nickname);
    object.insert(QStringLiteral("nmanagelel"), header.manageLevel);
    object.insert(QStringLiteral("noblelel"), header.nobleLevel);
    object.insert(QStringLiteral("s"), header.pointSize > 0 ? header.pointSize : 12);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

FontHeader editorFont(const QTextEdit& editor)
{
    FontHeader header;
    const QTextCharFormat format = editor.currentCharFormat();
    header.bold = editor.font().bold();
    header.italic = format.fontItalic();
    header.underline = format.fontUnderline();
    header.family = editor.fontFamily();
    header.color = editor.textColor();
    header.pointSize = static_cast<int>(editor.fontPointSize());
    return header;
}

QString bodyFromEditorHtml(const QString& html)
{
    QTextDocument document;
    document.setHtml(ChatEmotion::picturesToCodes(html));
    // Only the angle brackets: every client of the service writes "&" and
    // quotation marks as they are typed, and its readers show a typed
    // reference ("&lt;") as the character it names.
    QString body = document.toPlainText();
    body.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    body.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return body;
}

QString messageText(const FontHeader& header, const QString& body)
{
    return fontHeaderText(header) + body;
}

QByteArray fitUtf8(const QString& text, int maxBytes)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes) {
        return bytes;
    }
    int end = maxBytes;
    // Step back over continuation bytes to the start of the character that
    // does not fit.
    while (end > 0 && (static_cast<unsigned char>(bytes.at(end)) & 0xC0) == 0x80) {
        --end;
    }
    bytes.truncate(end);
    return bytes;
}

} // namespace ChatMessageWriter
