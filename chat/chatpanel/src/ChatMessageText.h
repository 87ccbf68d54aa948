#pragma once

#include "ChatPanelExport.h"

#include <QString>
#include <QStringList>

// Reading the chat message text that every client of the service sends: a
// compact JSON font header ({"b":"100","c":"#ff0000","f":"...","s":15, ...})
// immediately followed by the body, in which "<" and ">" travel as "&lt;" and
// "&gt;" ("&" as typed: a reference in the body is shown as its character)
// and emoticons stand as their names in square brackets ("[微笑]").
//
// The reader turns such a text into parts that the chat view puts into its
// HTML fragments. Nothing that came from the peer reaches a fragment without
// passing through here: the body keeps no "<" or ">" of its own, the font
// family and colour are only used when they pass strict patterns, and the
// size is a plain integer.
namespace ChatMessageText {

// Where a text comes from; it decides the fallbacks and the unit of the size.
enum class Kind
{
    Public,   // room chat: a default header when none is found; sizes in pt
    Private,  // private chat: no header, no font span; sizes in px
    Broadcast // channel broadcast: no header gives an empty style; sizes in pt
};

struct FontStyle
{
    QString family; // empty, or a family name that passed isSafeFontFamily
    QString color;  // empty, or "#" and six hexadecimal digits
    int size = 12;  // points or pixels, 1 to kMaxFontSize
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

struct Parsed
{
    // False only for a private message without a header: the body is then
    // shown without a font span.
    bool hasFont = true;
    FontStyle font;
    // Safe to put into element content: no "<" or ">" of the sender's; for
    // a public message the emoticon codes are already pictures.
    QString body;
};

// The header a public message without one is read with.
CHATPANEL_EXPORT QString defaultHeader();

// Sizes beyond this (and 0 or less) are read as 12.
constexpr int kMaxFontSize = 72;

// Splits a received text into font and body.
CHATPANEL_EXPORT Parsed read(const QString& text, Kind kind);

// The font span around a body: family, size with the kind's unit, colour and
// the em/strong/u tags that apply. The body is inserted as it is.
CHATPANEL_EXPORT QString fontSpan(const FontStyle& font, const QString& body, Kind kind);

// Only "<" and ">" as references: the body rule of the message text.
CHATPANEL_EXPORT QString escapeAngles(const QString& text);

// Names, reasons and other texts of users or the server are escaped with
// ChatHtml::escape, style values checked with ChatHtml's patterns, and
// emoticon codes turned into pictures with ChatEmotion::codesToPictures (the
// chat library's shared helpers).

// Removes every "<img" ... ">" span (pictures rejected by the user).
CHATPANEL_EXPORT QString removePictures(const QString& html);

} // namespace ChatMessageText
