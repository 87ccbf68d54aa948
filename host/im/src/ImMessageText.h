#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>

class QTextEdit;

// The chat message text that every client of the service sends and reads
// (a compact JSON font header immediately followed by the body, emoticons
// as their codes), written from a chat window's editor and turned into the
// HTML fragment a chat window shows.
namespace ImMessageText {

// The record field that carries a message's UTF-8 bytes.
constexpr int kMaxMessageBytes = 8192;

// The text for what the editor holds: the font header (bold from the
// editor's font; italic, underline, family, colour and size from its current
// format; the sender's nick name and levels) and the body (emoticon pictures
// as codes, plain text, "<" and ">" as "&lt;" and "&gt;", "&" as typed).
// Empty when the editor holds nothing but white space.
QString fromEditor(const QTextEdit& editor, const QString& nickname);

// The UTF-8 bytes, cut after the last whole character that fits.
QByteArray toWire(const QString& text, int maxBytes = kMaxMessageBytes);

// The body's plain text as a reader sees it: the header dropped, "&lt;",
// "&gt;" and "&amp;" shown as "<", ">" and "&" (a typed "&lt;" too).
QString plainBody(const QString& text);

// One message as the chat window shows it: a line with the sender's name
// (escaped) and the time, then the body in its font. The body keeps only the
// emoticon pictures as markup: any "<" or ">" in it is escaped, the font
// family and colour are written only when they pass the strict checks.
QString toHtml(const QString& text, const QString& senderName, const QDateTime& when, bool own);

} // namespace ImMessageText
