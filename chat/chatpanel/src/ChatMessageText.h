#pragma once

#include "ChatPanelExport.h"

#include <QString>
#include <QStringList>

// Reading the chat message text that every client of the service sends: a
// compact JSON font header ({"b":"100","c":"#ff0000","f":"...","s":15, ...})
// immediately followed by the body, in which "<" and ">" travel as "&lt;" and
// "&gt;" and emoticons stand as their names in square brackets ("[微笑]").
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

// "&", "<", ">", '"' and "'" as character references: for names, reasons and
// every other text of users or the server that enters a fragment.
CHATPANEL_EXPORT QString escapeHtml(const QString& text);

// Only "<" and ">" as references: the body rule of the message text.
CHATPANEL_EXPORT QString escapeAngles(const QString& text);

// The style-value patterns.
CHATPANEL_EXPORT bool isSafeFontFamily(const QString& family);
CHATPANEL_EXPORT bool isSafeColor(const QString& color);

// The 60 emoticon names in number order, and as one comma-separated text.
CHATPANEL_EXPORT const QStringList& emotionNames();
CHATPANEL_EXPORT QString emotionNamesText();

// Emoticon codes to <img src="qrc:/exp/exp/NN.gif"/> tags. The first "[" and
// the first "]" are taken; a name that matches (case-sensitively) is
// replaced and the search starts again from the beginning, anything else is
// skipped past its "]".
CHATPANEL_EXPORT QString codesToPictures(const QString& text);

// Removes every "<img" ... ">" span (pictures rejected by the user).
CHATPANEL_EXPORT QString removePictures(const QString& html);

} // namespace ChatMessageText
