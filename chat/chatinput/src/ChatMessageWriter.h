#pragma once

#include "ChatInputExport.h"

#include <QByteArray>
#include <QColor>
#include <QString>

class QTextEdit;

// Writing the chat message text that every client of the service reads: a
// compact JSON font header with its keys in ascending order, immediately
// followed by the body. The body is the editor's plain text with emoticon
// pictures turned into their codes ("[微笑]") and every "<" and ">" written
// as "&lt;" and "&gt;"; nothing else is escaped ("&" and quotation marks
// pass as typed, so a typed "&lt;" is read as "<" by every client).
namespace ChatMessageWriter {

// The record field that carries the text's UTF-8 bytes.
constexpr int kMaxMessageBytes = 8192;

struct FontHeader
{
    QString family;     // empty: "微软雅黑"
    QColor color;       // written as "#rrggbb" in lower case
    int pointSize = 12; // 0 or less: 12
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QString nickname;
    int manageLevel = 0;
    int nobleLevel = 0;
};

// {"b":"100","c":"#ff0000","f":"...","nickname":"...","nmanagelel":4,"noblelel":0,"s":15}
CHATINPUT_EXPORT QString fontHeaderText(const FontHeader& header);

// The header's font part as the editor shows it now: bold from the editor
// widget's font, italic and underline from the current character format,
// family, colour and size from the current format.
CHATINPUT_EXPORT FontHeader editorFont(const QTextEdit& editor);

// The body from the editor's HTML: emoticon pictures to codes, the plain
// text of the result, "<" and ">" as references.
CHATINPUT_EXPORT QString bodyFromEditorHtml(const QString& html);

// Header followed by body.
CHATINPUT_EXPORT QString messageText(const FontHeader& header, const QString& body);

// The text's UTF-8 bytes, cut after the last whole character that fits into
// maxBytes (a text that fits is returned whole).
CHATINPUT_EXPORT QByteArray fitUtf8(const QString& text, int maxBytes = kMaxMessageBytes);

} // namespace ChatMessageWriter
